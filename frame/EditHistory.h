// The window's undo and redo in one place: the one TemplateHistory, the
// template changes through which the tree's commands record into it, and the
// bringing of the tree in step after a step was undone or redone.
//
// Every change to the template is a command of the history, made on its way
// in: the tree's create, delete, paste and property commands reach it as
// TemplateChanges, the information fields through EditInfo, the moves through
// MoveItem. Nothing is recorded after the fact.
#pragma once

#include "model/TemplateHistory.h"
#include "tree/TemplateChanges.h"
#include "tree/TreeRowState.h"

#include <optional>

class CTemplateTree;

class EditHistory final : public TemplateChanges {
public:
    explicit EditHistory(Template& tmpl) : m_template(tmpl) {}

    // The tree whose commands record here and which Travel brings in step.
    void SetTree(CTemplateTree* tree);
    TemplateHistory& History() { return m_history; }
    const TemplateHistory& History() const { return m_history; }

    // ---- TemplateChanges, for the tree's commands
    bool InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted) override;
    // The history finds the emptied list's parent by itself.
    void DeleteItem(Template& tmpl, ItemAddress address, std::optional<ItemAddress>) override;
    // Typing into the name or the text of one item is one step; every click on
    // a check box or a choice is a step of its own.
    bool SetItemProperties(Template& tmpl, ItemAddress address, const ByteString& name, const ByteString& text,
                           std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) override;
    bool PasteSubtree(Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree,
                      PastedItems& pasted) override;

    // ---- The frame's own commands
    // An information field's new value; typing into one field is one step.
    void EditInfo(InfoField field, const ByteString& value);
    // Swaps the selected item with its previous or next sibling and shows it
    // selected, the open rows kept. False when there is no such sibling.
    bool MoveItem(MoveDirection direction);

    // How a command that may meet the template's limits ended: done, refused
    // because it cannot be done here, or refused at MaxListCount or
    // MaxItemsPerList. A refused command changes nothing.
    enum class Outcome : std::uint8_t { Done, Refused, AtLimit };
    // The moves of the selected item with its subtree: indent (the last child
    // of its previous sibling), outdent (the next sibling of its parent), and a
    // drop at `place` of the item at `target`. Each shows the item selected and
    // scrolled into view, with what was open kept open, inside it too.
    Outcome Indent();
    Outcome Outdent();
    Outcome MoveSelectedTo(ItemAddress target, PastePlace place);
    // The same for the item at `item` (a drop of a dragged item).
    Outcome MoveItemTo(ItemAddress item, ItemAddress target, PastePlace place);
    // A copy of the item at `item` with its subtree, every byte kept, at
    // `place` of `target`: one paste step; the copy is selected.
    Outcome CopyItemTo(ItemAddress item, ItemAddress target, PastePlace place);
    // A copy of the selected item with its subtree right after it, selected.
    Outcome DuplicateSelected();
    // Undo (forward = false) or Redo, with the tree brought in step: the open
    // rows carried across the change, the changed item selected. The caller
    // brings the panes in step with what the change says.
    HistoryChange Travel(bool forward);
    // The template was replaced (New, Open, a file read): nothing to undo, and
    // the template as it is now is the saved one.
    void Reset();

    // While one lives, deletions are recorded as `kind` (the delete of a cut).
    class DeletesAs {
    public:
        DeletesAs(EditHistory& history, EditKind kind) : m_owner(history), m_was(history.m_deleteAs) {
            history.m_deleteAs = kind;
        }
        ~DeletesAs() { m_owner.m_deleteAs = m_was; }
        DeletesAs(const DeletesAs&) = delete;
        DeletesAs& operator=(const DeletesAs&) = delete;

    private:
        EditHistory& m_owner;
        EditKind m_was;
    };

private:
    // The tree's open rows before a structural change that `effect` describes,
    // moved for the item that goes out or the siblings that swap.
    TreeRowState RowsAcross(const StructureEffect& effect) const;
    // The tree shows the template anew after a structural change, with the open
    // rows of `rows` (moved for an item that `effect` puts in) and `select`
    // selected, its ancestors opened (the first item when it names none).
    // For a move, `movedFrom` is the moved item's row path before the change.
    void ShowStructureChange(TreeRowState rows, const StructureEffect& effect, std::optional<ItemAddress> select,
                             const TreeRowState::RowPath& movedFrom = {});
    // Why a move or copy to `place` of `target` was refused.
    Outcome Refusal(ItemAddress target, PastePlace place) const;
    // Brings the tree in step after an undone or redone step. The tree still
    // shows the template as it was before the step, so the rows across the
    // change are read from it here.
    void ShowChange(const HistoryChange& change, bool forward, const StructureEffect& effect);
    // A structural change followed in place, by the effect it has on the tree,
    // with `select` selected. False, nothing changed, when the tree does not
    // fit it; a tree that the change left out of step is rebuilt here.
    bool ShowInPlace(const StructureEffect& effect, std::optional<ItemAddress> select);
    // The copy that a command just put in with its subtree at `top`, shown in
    // place and selected; `rows` are the tree's rows before, for a rebuild.
    void ShowInserted(const TreeRowState& rows, ItemAddress top);
    // A leaf put in or taken out without a change of lists, followed in place:
    // one row in or out, its siblings renumbered, `select` selected. False,
    // nothing changed, for any other step or a tree that does not fit it.
    bool ShowLeafChange(const StructureEffect& effect, std::optional<ItemAddress> select);

    Template& m_template;
    TemplateHistory m_history;
    CTemplateTree* m_tree = nullptr;
    EditKind m_deleteAs = EditKind::Delete;
};
