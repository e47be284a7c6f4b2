// The tree control of the tree pane. It mirrors the one Template: one tree item
// per template item, each carrying the ItemAddress of its item as item data.
//
// Underneath it is a QTreeView over a compact model of our own (TreeItemModel):
// a template of a million items costs some 25 bytes per item here, where a
// QTreeWidget item costs about 500. Labels are not copied into the tree; each
// item reads its label from the template through its item data.
//
// Handles: an ItemAddress names a template item (the model's, stored as each tree
// item's data); a TreeItem names a tree item for the commands and the panes; its
// NodeId (TreeItem::node) is the node store's index, and a QModelIndex appears only
// where the QTreeView is spoken to.
//
// The selection is the view's current item, and the selection model always
// follows it. OnSelChanged runs synchronously inside whatever moved it: a call
// of SelectItem, the deletion of the selected item, a click or a key.
#pragma once

#include "model/Template.h"
#include "tree/TemplateChanges.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeItemModel.h"
#include "tree/TreeRowState.h"

#include <QTreeView>

#include <optional>
#include <span>
#include <utility>
#include <vector>

// A tree item's label: by default the label rule applied to the template item
// that the item data names (nothing is copied), or a text of the item's own.
struct TreeLabel {
    std::optional<ByteString> text;

    static TreeLabel FromItem() { return {}; }
    static TreeLabel Text(ByteString t) { return TreeLabel{std::move(t)}; }
};

class CTemplateTree : public QTreeView {
    Q_OBJECT
public:
    // Items at this depth (0 = top level) or deeper are never opened. QTreeView lays
    // out open levels by recursion, some 320 bytes of stack per level: a chain
    // opened 26,000 levels deep overflows an 8 MB stack. Deeper items can still be
    // selected and edited; they stay inside their closed ancestor.
    static constexpr std::size_t kMaxOpenDepth = 1024;
    // A result path is shown up to this many bytes; a longer one is cut there and
    // ends in kResultPathCutMark. Texts of up to 65,535 bytes down a chain of a
    // thousand sections join to tens of megabytes, which no line shows usefully and
    // which every key press in the pane would build and lay out anew. Any single
    // text fits whole.
    static constexpr std::size_t kResultPathShownBytes = 64 * 1024;
    static constexpr char kResultPathCutMark = '\x85';  // "…" in Windows-1251

    // `host` may be null: then selection changes and result paths go nowhere.
    CTemplateTree(Template& tmpl, TreeHost* host, QWidget* parent = nullptr);
    ~CTemplateTree() override;

    // ---- Tree-view operations. Handles that name no item are refused (false,
    // none, 0 or an empty text), never undefined.

    // Inserts under `parent` (kTreeRoot: the top level) at `insertAfter`: kInsertFirst,
    // kInsertLast or a child of `parent`. The new item is collapsed, its data 0.
    TreeItem InsertItem(TreeItem parent, TreeItem insertAfter, const TreeLabel& label, int image, int selectedImage);
    bool SetItemData(TreeItem item, ItemAddress address);
    ItemAddress GetItemData(TreeItem item) const;
    bool SetItemText(TreeItem item, const TreeLabel& label);
    ByteString GetItemText(TreeItem item) const;
    bool SetItemImage(TreeItem item, int image, int selectedImage);
    bool GetItemImage(TreeItem item, int& image, int& selectedImage) const;
    TreeItem GetSelectedItem() const;
    TreeItem GetParentItem(TreeItem item) const;
    // The first child; for none, the first top-level item.
    TreeItem GetChildItem(TreeItem item) const;
    TreeItem GetNextSiblingItem(TreeItem item) const;
    TreeItem GetPrevSiblingItem(TreeItem item) const;
    TreeItem GetRootItem() const;
    // Opens the item's collapsed ancestors (down to kMaxOpenDepth), then makes it the
    // selection. None clears it.
    bool SelectItem(TreeItem item);
    // Removes the item with its subtree. When the selection lies in it, the selection
    // first moves to the next sibling, else the previous one, else the parent (none
    // for an only top-level item), and that change is reported before anything is removed.
    bool DeleteItem(TreeItem item);
    // Removes everything without selecting anything on the way; no change is reported.
    bool DeleteAllItems();
    bool ItemHasChildren(TreeItem item) const;
    bool IsExpanded(TreeItem item) const;
    bool Expand(TreeItem item, bool open);
    std::size_t GetCount() const;
    // The pictures that image indices name (the pane loads 8 of them).
    void SetImageList(std::vector<QPixmap> images);
    const std::vector<QPixmap>& GetImageList() const;

    // The Qt side of an item, for the view's own use and for tests.
    QModelIndex IndexOf(TreeItem item) const;
    TreeItem ItemFromIndex(const QModelIndex& index) const;
    const TreeItemModel& Model() const { return *m_model; }

    // ---- The tree of the template.

    // Shows the template afresh: AdoptNodes(BuildTreeNodes(template)).
    void RebuildTree();
    // Replaces whatever the tree shows with `nodes`, built from this tree's
    // template as it is now (BuildTreeNodes, perhaps on another thread), in
    // one reset of the view: nothing selected, nothing open, no change
    // reported, as after DeleteAllItems and a rebuild.
    void AdoptNodes(TreeNodes nodes);
    // Rewrites the position half of the item data of `parent`'s children (none:
    // the top level) in tree order.
    void RenumberChildren(TreeItem parent);
    // Brings the tree in step with a template that just gained the leaf at
    // `address`, its later siblings moved one position on: one row goes in and
    // its siblings are renumbered, so the other rows, what is open and the
    // scroll position stay. Returns the new item; none, with nothing changed,
    // when the tree does not show the leaf's parent and siblings as the
    // template had them.
    TreeItem ShowLeafInserted(ItemAddress address);
    // The same for a template that just gained the item at `address` with its
    // subtree and the lists that hold it, as the undo of a delete puts them
    // back: the other items' addresses move to the lists' new indices, then the
    // subtree's rows go in below the item's parent, closed. Returns the new
    // item; none when the tree does not show the parent as the template has
    // it, which may leave the addresses moved: the caller then rebuilds.
    TreeItem ShowSubtreeInserted(ItemAddress address);
    // The same for a template that just lost the leaf at `address`: its row goes
    // and its later siblings are renumbered. Returns the sibling that took its
    // place, else the previous one; none, with nothing changed, when the tree
    // does not show that leaf among as many siblings as the template has left.
    // A selection on the leaf moves as DeleteItem moves it, reported with the
    // siblings' data already current.
    TreeItem ShowLeafRemoved(ItemAddress address);
    // The same for a template that just lost the item at `address` with its
    // subtree and the lists that only it used (the undo of a create, paste or
    // duplicate that made lists, the redo of a cut): the other items'
    // addresses move to the lists' new indices, its later siblings one
    // position back, then its rows go; the rest stays as it is. A selection in
    // the subtree moves as DeleteItem moves it, reported with the data
    // current. `near`, an address in the template as it is now, may name the
    // item's parent or a sibling, through which it is found without a pass
    // over all items. Returns the sibling that took its place, else the
    // previous one, else the parent; none, with nothing changed, when the tree
    // does not show the subtree as the template had it.
    TreeItem ShowSubtreeRemoved(ItemAddress address, std::optional<ItemAddress> near = std::nullopt);
    // The same for a template whose item at `upper` just traded places with
    // its next sibling, subtrees and all: one row moves, the two are
    // renumbered, and what is open stays open. Returns the item now at
    // `upper`; none, with nothing changed, when the tree does not fit.
    TreeItem ShowSiblingsSwapped(ItemAddress upper);
    // The same for a template in which the item that `item` shows just went
    // with its subtree to `to` (indent, outdent, a drop, and their undo and
    // redo): its row moves there with the rows below it, open as they were,
    // and every address that moved is renumbered. Returns the item; none when
    // the tree does not fit the change, which may leave addresses moved but
    // every row where it was: the caller then rebuilds.
    TreeItem ShowSubtreeMoved(TreeItem item, ItemAddress to);
    // The tree item of the template item at `address`, found through the
    // template's list parents (one step per level), else by one pass.
    TreeItem FindShownItem(ItemAddress address);
    // Selects `item` as SelectItem does; when it is selected already, it is
    // reported again and brought into view, since a change may have given it
    // a new address and place.
    void SelectItemAfterChange(TreeItem item);
    // The texts of the top-level ancestor down to the item itself, joined; cut
    // after kResultPathShownBytes bytes. The cost follows the item's depth and the
    // bytes shown, never the length of the whole path.
    void GetResultPath(TreeItem item, ByteString& path) const;
    // Hands the selected item and its result path to the host.
    void OnSelChanged();
    // The tree item that shows the template item at `address`; none when no item
    // does. Given the addresses from its top-level ancestor down to it (as
    // FindItem reports them), the lookup takes one step per level; otherwise, or
    // when the path does not fit the tree, one pass over all tree items.
    TreeItem FindItemByAddress(ItemAddress address, std::span<const ItemAddress> path = {}) const;

    // ---- Opening and closing

    // Opens every item that has children, down to kMaxOpenDepth, in one layout;
    // the selection stays and is scrolled into view. A large tree shows the
    // wait cursor meanwhile.
    void ExpandAll();
    // Closes every item; a selection that closing hides moves to its top-level
    // ancestor, as collapsing an item by hand moves it to that item.
    void CollapseAll();

    // ---- Editing commands; each works on the selected item.

    // False when nothing is selected, the template holds MaxListCount lists or the
    // model refuses the item.
    bool NewSection(bool asChild);
    bool NewParameter(bool asChild);
    // False when nothing is selected or the selection is the only top-level item.
    // A deletion that moves list indices (the item had children, or was the last
    // child of its parent) shows the tree as a rebuild does: `after` says whether
    // with the first top-level item selected and everything collapsed, or with
    // the open items, the selection the deletion chose and the scroll position
    // kept.
    enum class AfterDeletion : std::uint8_t { ShowFirstItem, KeepPlace };
    bool DeleteSelected(AfterDeletion after = AfterDeletion::ShowFirstItem);
    void ApplyProperties(const ByteString& name, const ByteString& text, std::uint8_t choiceOne, std::uint8_t newLine,
                         std::uint8_t tab);
    // Pastes `subtree` at `place` of `target` through the template changes and
    // shows its items, closed; none is selected. Returns the new top item, none
    // when the subtree does not fit (nothing changed). An exception half-way
    // passes on after the items that went in are shown. Each item's pictures
    // follow its kind in `subtree`: a kind byte of 2 shows the section pictures
    // until the next rebuild.
    TreeItem PasteSubtree(const ClipSubtree& subtree, TreeItem target, PastePlace place);
    // Where the editing commands send their changes of the template;
    // null: straight to the template. `changes` must outlive the tree's use of it.
    void SetTemplateChanges(TemplateChanges* changes) { m_changes = changes ? changes : &m_directChanges; }

    // ---- The tree's place, across a rebuild from the template

    // The open items and the selection, by rows; the cost follows the rows shown.
    TreeRowState SaveRowState() const;
    // Opens the rows again, keeps the scroll position and selects the selection's
    // row (the first item when it names none).
    void RestoreRowState(const TreeRowState& state);
    // The item's row path; empty for none.
    TreeRowState::RowPath RowsOf(TreeItem item) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool IsItem(TreeItem item) const { return m_model->Nodes().IsItem(item.node); }
    bool NewItem(std::uint8_t kind, bool asChild);
    // The tree item that shows the item whose child list is `list` (kTreeRoot
    // for list 0), found through the template's list parents, one step per
    // level; nullopt when the tree shows no such item.
    std::optional<TreeItem> ListOwner(std::uint16_t list);
    // The child lists of `item` and of every item below it, when the tree shows
    // them as a sound template has them; nullopt otherwise.
    std::optional<std::vector<std::uint16_t>> ListsShownBelow(TreeItem item) const;
    // Brings the tree in step with the template after `removed` (indices among
    // `listsBefore` lists) left it, as a rebuild would show it, but the items
    // that stay keep their rows, their open state and the selection.
    void ShowListsRemoved(std::vector<std::uint16_t> removed, std::size_t listsBefore, AfterDeletion after);
    // A rebuild from the template after a deletion, shown as `after` says.
    void RebuildFromScratch(AfterDeletion after);
    TreeItem ItemAtRows(std::span<const std::uint32_t> rows) const;
    // The tree items of the first `pasted.count` nodes of a paste into the template.
    TreeItem ShowPasted(const ClipSubtree& subtree, TreeItem target, PastePlace place, const PastedItems& pasted);
    void OpenAncestors(TreeItem item);
    void OnCollapsed(const QModelIndex& index);
    void OnExpanded(const QModelIndex& index);
    bool IsTooDeepToOpen(TreeItem item) const;

    Template& m_tmpl;
    TreeHost* m_host;
    DirectTemplateChanges m_directChanges;
    TemplateChanges* m_changes = &m_directChanges;
    TreeItemModel* m_model;  // child of this view
    bool m_closingTooDeep = false;
    bool m_collapsingAll = false;
};
