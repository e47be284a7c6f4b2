#include "tree/TemplateTree.h"

#include "model/TemplateWalk.h"
#include "tree/ItemRules.h"
#include "tree/TreeLinesStyle.h"
#include "tree/TreeNodesBuild.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <limits>

namespace {

// One style object serves every tree; the application owns it, so it outlives
// the views that use it.
QStyle* BranchLinesStyle() {
    static QStyle* style = [] {
        auto* s = new TreeLinesStyle;
        s->setParent(QCoreApplication::instance());
        return s;
    }();
    return style;
}

bool IsImageIndex(int i) {
    return i >= 0 && i <= std::numeric_limits<std::uint8_t>::max();
}

// The nodes below `top` in pre-order (the order of VisitList) and the child
// lists their data name, when the children of every parent show one list from
// position 0 on; nullopt otherwise.
struct ShownSubtree {
    std::vector<TreeNodes::NodeId> below;
    std::vector<std::uint16_t> lists;
};
std::optional<ShownSubtree> ShownBelow(const TreeNodes& nodes, TreeNodes::NodeId top) {
    ShownSubtree shown;
    std::vector<TreeNodes::NodeId> pending{top};
    while (!pending.empty()) {
        const TreeNodes::NodeId node = pending.back();
        pending.pop_back();
        if (node != top) shown.below.push_back(node);
        const auto children = nodes.Children(node);
        if (children.empty()) continue;
        const std::uint16_t list = AddressList(nodes.Data(children.front()));
        for (std::size_t k = 0; k < children.size(); ++k)
            if (nodes.Data(children[k]) != MakeAddress(list, static_cast<std::uint32_t>(k))) return std::nullopt;
        shown.lists.push_back(list);
        for (std::size_t r = children.size(); r-- > 0;) pending.push_back(children[r]);
    }
    return shown;
}

// Every list index before a change to its index after it, when the lists
// `gone` (sorted, indices before) went out, the lists `added` (sorted, indices
// after) came in and every other list kept its place in the order. A list that
// went maps to 0.
std::vector<std::uint16_t> ListsAcross(std::span<const std::uint16_t> gone, std::span<const std::uint16_t> added,
                                       std::size_t listsBefore) {
    std::vector<std::uint16_t> newList(listsBefore, 0);
    auto out = gone.begin();
    auto in = added.begin();
    std::size_t next = 0;
    for (std::size_t l = 0; l < listsBefore; ++l) {
        if (out != gone.end() && *out == l) {
            ++out;
            continue;
        }
        for (; in != added.end() && *in == next; ++in) ++next;
        newList[l] = static_cast<std::uint16_t>(next++);
    }
    return newList;
}

bool KeepsEveryList(std::span<const std::uint16_t> newList, std::span<const std::uint16_t> gone) {
    auto out = gone.begin();
    for (std::size_t l = 0; l < newList.size(); ++l) {
        if (out != gone.end() && *out == l) {
            ++out;
            continue;
        }
        if (newList[l] != l) return false;
    }
    return true;
}

bool HasRepeats(std::vector<std::uint16_t>& lists) {
    std::sort(lists.begin(), lists.end());
    return std::adjacent_find(lists.begin(), lists.end()) != lists.end();
}

}  // namespace

CTemplateTree::CTemplateTree(Template& tmpl, TreeHost* host, QWidget* parent)
    : QTreeView(parent), m_tmpl(tmpl), m_host(host), m_model(new TreeItemModel(tmpl, this)) {
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);    // buttons and lines at the top level as well
    setUniformRowHeights(true);  // only the visible rows are ever measured
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Dropped files are the frame's business; the tree lets them pass to it.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setMouseTracking(true);
    // The item under the pointer is hot-tracked (drawn by TreeLinesStyle);
    // the selection stays where it is.
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setStyle(BranchLinesStyle());
    connect(this, &QTreeView::collapsed, this, &CTemplateTree::OnCollapsed);
    connect(this, &QTreeView::expanded, this, &CTemplateTree::OnExpanded);
}

CTemplateTree::~CTemplateTree() = default;

// ---- Tree-view operations

TreeItem CTemplateTree::InsertItem(TreeItem parent, TreeItem insertAfter, const TreeLabel& label, int image,
                                   int selectedImage) {
    const TreeNodes& nodes = m_model->Nodes();
    if (parent && !IsItem(parent)) return {};
    if (!IsImageIndex(image) || !IsImageIndex(selectedImage)) return {};
    std::uint32_t row;
    if (insertAfter == kInsertFirst) {
        row = 0;
    } else if (insertAfter == kInsertLast) {
        row = static_cast<std::uint32_t>(nodes.Children(parent.node).size());
    } else if (IsItem(insertAfter) && nodes.Parent(insertAfter.node) == parent.node) {
        row = nodes.Row(insertAfter.node) + 1;
    } else {
        return {};
    }
    const TreeNodes::NodeId node = m_model->InsertNode(parent.node, row, 0, static_cast<std::uint8_t>(image),
                                                       static_cast<std::uint8_t>(selectedImage));
    if (node == TreeNodes::kRoot) return {};
    if (label.text) m_model->SetFixedLabel(node, *label.text);
    return TreeItem{node};
}

bool CTemplateTree::SetItemData(TreeItem item, ItemAddress address) {
    if (!IsItem(item)) return false;
    m_model->SetData(item.node, address);
    return true;
}

ItemAddress CTemplateTree::GetItemData(TreeItem item) const {
    return IsItem(item) ? m_model->Nodes().Data(item.node) : 0;
}

bool CTemplateTree::SetItemText(TreeItem item, const TreeLabel& label) {
    if (!IsItem(item)) return false;
    if (label.text)
        m_model->SetFixedLabel(item.node, *label.text);
    else
        m_model->UseDerivedLabel(item.node);
    return true;
}

ByteString CTemplateTree::GetItemText(TreeItem item) const {
    return m_model->Label(item.node);
}

bool CTemplateTree::SetItemImage(TreeItem item, int image, int selectedImage) {
    if (!IsItem(item) || !IsImageIndex(image) || !IsImageIndex(selectedImage)) return false;
    m_model->SetImages(item.node, static_cast<std::uint8_t>(image), static_cast<std::uint8_t>(selectedImage));
    return true;
}

bool CTemplateTree::GetItemImage(TreeItem item, int& image, int& selectedImage) const {
    if (!IsItem(item)) return false;
    image = m_model->Nodes().Image(item.node);
    selectedImage = m_model->Nodes().SelectedImage(item.node);
    return true;
}

TreeItem CTemplateTree::GetSelectedItem() const {
    return ItemFromIndex(currentIndex());
}

TreeItem CTemplateTree::GetParentItem(TreeItem item) const {
    return IsItem(item) ? TreeItem{m_model->Nodes().Parent(item.node)} : TreeItem{};
}

TreeItem CTemplateTree::GetChildItem(TreeItem item) const {
    if (item && !IsItem(item)) return {};
    const auto children = m_model->Nodes().Children(item.node);
    return children.empty() ? TreeItem{} : TreeItem{children.front()};
}

TreeItem CTemplateTree::GetNextSiblingItem(TreeItem item) const {
    if (!IsItem(item)) return {};
    const TreeNodes& nodes = m_model->Nodes();
    const auto siblings = nodes.Children(nodes.Parent(item.node));
    const std::size_t next = nodes.Row(item.node) + std::size_t{1};
    return next < siblings.size() ? TreeItem{siblings[next]} : TreeItem{};
}

TreeItem CTemplateTree::GetPrevSiblingItem(TreeItem item) const {
    if (!IsItem(item)) return {};
    const TreeNodes& nodes = m_model->Nodes();
    const std::uint32_t row = nodes.Row(item.node);
    return row == 0 ? TreeItem{} : TreeItem{nodes.Children(nodes.Parent(item.node))[row - 1]};
}

TreeItem CTemplateTree::GetRootItem() const {
    return GetChildItem({});
}

void CTemplateTree::OpenAncestors(TreeItem item) {
    std::vector<TreeItem> ancestors;  // parent first, top-level ancestor last
    for (TreeItem p = GetParentItem(item); p; p = GetParentItem(p)) ancestors.push_back(p);
    std::vector<QModelIndex> closed;
    for (std::size_t k = 0; k < ancestors.size(); ++k) {
        const std::size_t depth = ancestors.size() - 1 - k;
        if (depth >= kMaxOpenDepth) continue;
        const QModelIndex index = IndexOf(ancestors[k]);
        if (!isExpanded(index)) closed.push_back(index);
    }
    // With a layout pending, expanding only records the state; the one layout
    // afterwards costs the visible rows instead of one pass per opened level.
    if (closed.size() > 1) scheduleDelayedItemsLayout();
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) expand(*it);
}

bool CTemplateTree::SelectItem(TreeItem item) {
    if (!item) {
        setCurrentIndex({});
        return true;
    }
    if (!IsItem(item)) return false;
    OpenAncestors(item);
    setCurrentIndex(IndexOf(item));
    return true;
}

bool CTemplateTree::DeleteItem(TreeItem item) {
    if (!IsItem(item)) return false;
    const TreeItem selected = GetSelectedItem();
    if (selected == item || m_model->Nodes().IsAncestor(item.node, selected.node)) {
        // Moved here, before anything is removed, so the report comes while every
        // remaining item's data still agrees with the template.
        TreeItem next = GetNextSiblingItem(item);
        if (!next) next = GetPrevSiblingItem(item);
        if (!next) next = GetParentItem(item);
        SelectItem(next);
    }
    m_model->RemoveNode(item.node);
    return true;
}

bool CTemplateTree::DeleteAllItems() {
    m_model->Clear();
    return true;
}

bool CTemplateTree::ItemHasChildren(TreeItem item) const {
    return IsItem(item) && !m_model->Nodes().Children(item.node).empty();
}

bool CTemplateTree::IsExpanded(TreeItem item) const {
    return IsItem(item) && isExpanded(IndexOf(item));
}

bool CTemplateTree::Expand(TreeItem item, bool open) {
    if (!IsItem(item)) return false;
    setExpanded(IndexOf(item), open);
    return true;
}

std::size_t CTemplateTree::GetCount() const {
    return m_model->Nodes().ItemCount();
}

void CTemplateTree::SetImageList(std::vector<QPixmap> images) {
    if (!images.empty()) setIconSize(images.front().size());
    m_model->SetImageList(std::move(images));
}

const std::vector<QPixmap>& CTemplateTree::GetImageList() const {
    return m_model->ImageList();
}

QModelIndex CTemplateTree::IndexOf(TreeItem item) const {
    return m_model->IndexOf(item.node);
}

TreeItem CTemplateTree::ItemFromIndex(const QModelIndex& index) const {
    const TreeNodes::NodeId node = m_model->NodeOf(index);
    return IsItem(TreeItem{node}) ? TreeItem{node} : TreeItem{};
}

// ---- The tree of the template

void CTemplateTree::RebuildTree() {
    AdoptNodes(BuildTreeNodes(m_tmpl));
}

void CTemplateTree::AdoptNodes(TreeNodes nodes) {
    m_model->AdoptNodes(std::move(nodes));
}

void CTemplateTree::RenumberChildren(TreeItem parent) {
    if (parent && !IsItem(parent)) return;
    TreeItemModel::DataBatch batch(*m_model, parent.node);
    std::uint32_t position = 0;
    for (TreeItem child = GetChildItem(parent); child; child = GetNextSiblingItem(child), ++position) {
        const ItemAddress old = m_model->Nodes().Data(child.node);
        batch.Set(child.node, MakeAddress(AddressList(old), position));
    }
}

std::optional<TreeItem> CTemplateTree::ListOwner(std::uint16_t list) {
    if (list == 0) return kTreeRoot;
    std::vector<ItemAddress> path;
    for (std::optional<ItemAddress> owner = m_tmpl.ListParent(list); owner;
         owner = m_tmpl.ListParent(AddressList(*owner))) {
        path.push_back(*owner);
        // Links that run in a circle: no sound template, no tree to follow it.
        if (path.size() > m_tmpl.ListCount()) return std::nullopt;
    }
    if (path.empty()) return std::nullopt;
    std::reverse(path.begin(), path.end());
    const TreeItem owner = FindItemByAddress(path.back(), path);
    if (!owner) return std::nullopt;
    return owner;
}

TreeItem CTemplateTree::ShowLeafInserted(ItemAddress address) {
    const TemplateItem* item = m_tmpl.ItemAt(address);
    if (item == nullptr || item->ChildListIndex() != 0) return {};
    const std::uint16_t list = AddressList(address);
    const std::optional<TreeItem> parent = ListOwner(list);
    if (!parent) return {};
    const std::size_t count = m_tmpl.ItemCount(list);
    const std::uint32_t row = AddressPosition(address);
    const auto siblings = m_model->Nodes().Children(parent->node);
    if (siblings.size() + 1 != count || row > siblings.size()) return {};
    const TreeItem after = row == 0 ? kInsertFirst : TreeItem{siblings[row - 1]};
    const int image = ImageIndexFor(item->kind, item->choiceOne);
    const TreeItem shown = InsertItem(*parent, after, TreeLabel::FromItem(), image, image + 1);
    if (!shown) return {};
    SetItemData(shown, address);
    if (row + 1 < count) RenumberChildren(*parent);
    return shown;
}

TreeItem CTemplateTree::ShowSubtreeInserted(ItemAddress address) {
    const TemplateItem* top = m_tmpl.ItemAt(address);
    const std::uint16_t list = AddressList(address);
    if (top == nullptr) return {};
    // The lists that came in: the item's own when it is alone in it, and every
    // child list of the subtree.
    std::vector<std::uint16_t> added;
    if (list != 0 && m_tmpl.ItemCount(list) == 1) added.push_back(list);
    const std::uint16_t child = top->ChildListIndex();
    if (child != 0) {
        added.push_back(child);
        VisitList(m_tmpl, child, [&](ItemAddress, const TemplateItem& item, std::size_t) {
            if (const std::uint16_t c = item.ChildListIndex(); c != 0) added.push_back(c);
        });
    }
    if (HasRepeats(added) || added.size() > m_tmpl.ListCount()) return {};
    // Pictures by the rule only once every address is current, so that none is
    // read from an item that a later sibling's old position names.
    bool remapped = false;
    if (!added.empty()) {
        // Every list the tree knew, by its index before, to its index now.
        const std::vector<std::uint16_t> newList = ListsAcross({}, added, m_tmpl.ListCount() - added.size());
        remapped = !KeepsEveryList(newList, {});
        if (remapped) m_model->RemapLists(newList, false);
    }
    const std::optional<TreeItem> parent = ListOwner(list);
    if (!parent) return {};
    const std::size_t count = m_tmpl.ItemCount(list);
    const std::uint32_t row = AddressPosition(address);
    if (m_model->Nodes().Children(parent->node).size() + 1 != count || row > count - 1) return {};
    TreeNodes::NodeId shown = TreeNodes::kRoot;
    {
        TreeItemModel::SubtreeInsert insert(*m_model, parent->node, row);
        const std::uint8_t image = ImageIndexFor(top->kind, top->choiceOne);
        shown = insert.Top(address, image, static_cast<std::uint8_t>(image + 1));
        // The item last added at each depth below the top, as RebuildTree keeps them.
        std::vector<TreeNodes::NodeId> lastAtDepth{shown};
        if (child != 0) {
            insert.ReserveChildren(shown, m_tmpl.ItemCount(child));
            VisitList(m_tmpl, child, [&](ItemAddress at, const TemplateItem& item, std::size_t depth) {
                const std::uint8_t picture = ImageIndexFor(item.kind, item.choiceOne);
                const TreeNodes::NodeId node =
                    insert.Append(lastAtDepth[depth], at, picture, static_cast<std::uint8_t>(picture + 1));
                if (lastAtDepth.size() <= depth + 1) lastAtDepth.resize(depth + 2);
                lastAtDepth[depth + 1] = node;
                if (const std::uint16_t c = item.ChildListIndex(); c != 0)
                    if (const std::size_t children = m_tmpl.ItemCount(c); children != 0)
                        insert.ReserveChildren(node, children);
            });
        }
    }
    if (row + 1 < count) RenumberChildren(*parent);
    if (remapped) m_model->PicturesByRule();
    return TreeItem{shown};
}

TreeItem CTemplateTree::ShowLeafRemoved(ItemAddress address) {
    const std::uint16_t list = AddressList(address);
    const std::size_t left = list < m_tmpl.ListCount() ? m_tmpl.ItemCount(list) : 0;
    const std::optional<TreeItem> parent = left != 0 ? ListOwner(list) : std::nullopt;
    if (!parent) return {};
    const auto siblings = m_model->Nodes().Children(parent->node);
    const std::uint32_t row = AddressPosition(address);
    if (siblings.size() != left + 1 || row >= siblings.size()) return {};
    const TreeItem gone{siblings[row]};
    if (GetItemData(gone) != address || ItemHasChildren(gone)) return {};
    const TreeItem stays{siblings[row + 1 < siblings.size() ? row + 1 : row - 1]};
    {
        // The later siblings take their new positions first, so that a
        // selection that moves off the leaf reports the item it shows.
        TreeItemModel::DataBatch batch(*m_model, parent->node);
        for (std::size_t k = row + 1u; k < siblings.size(); ++k)
            batch.Set(siblings[k], MakeAddress(list, static_cast<std::uint32_t>(k - 1)));
    }
    DeleteItem(gone);
    return stays;
}

TreeItem CTemplateTree::FindShownItem(ItemAddress address) {
    const std::uint16_t list = AddressList(address);
    if (list < m_tmpl.ListCount()) {
        if (const std::optional<TreeItem> owner = ListOwner(list)) {
            const auto children = m_model->Nodes().Children(owner->node);
            const std::uint32_t row = AddressPosition(address);
            if (row < children.size() && m_model->Nodes().Data(children[row]) == address)
                return TreeItem{children[row]};
        }
    }
    return FindItemByAddress(address);
}

void CTemplateTree::SelectItemAfterChange(TreeItem item) {
    if (GetSelectedItem() != item) {
        SelectItem(item);
        return;
    }
    // The same row, perhaps at a new address and place: the panes hear of it
    // again, and it is brought into view.
    OpenAncestors(item);
    OnSelChanged();
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

TreeItem CTemplateTree::ShowSubtreeRemoved(ItemAddress address, std::optional<ItemAddress> near) {
    const TreeNodes& nodes = m_model->Nodes();
    const std::uint16_t list = AddressList(address);
    const std::uint32_t row = AddressPosition(address);
    const auto childAt = [&](TreeItem parent) {
        const auto children = nodes.Children(parent.node);
        return row < children.size() && nodes.Data(children[row]) == address ? TreeItem{children[row]} : TreeItem{};
    };
    // Under the owner of its list while its siblings keep that list; under
    // `near` or beside it when it was an only child; else one pass.
    TreeItem gone;
    if (list < m_tmpl.ListCount())
        if (const std::optional<TreeItem> owner = ListOwner(list)) gone = childAt(*owner);
    if (!gone && near) {
        if (const TreeItem n = FindShownItem(*near)) {
            gone = childAt(n);
            if (!gone) gone = childAt(GetParentItem(n));
        }
    }
    if (!gone) gone = FindItemByAddress(address);
    if (!gone) return {};

    const TreeItem parent = GetParentItem(gone);
    const auto siblings = nodes.Children(parent.node);
    std::optional<ShownSubtree> shown = ShownBelow(nodes, gone.node);
    if (!shown || (siblings.size() < 2 && !parent)) return {};
    std::vector<std::uint16_t>& removed = shown->lists;
    const bool listGone = siblings.size() == 1;
    if (listGone) removed.push_back(list);
    if (HasRepeats(removed)) return {};
    const std::size_t listsBefore = m_tmpl.ListCount() + removed.size();
    if (list >= listsBefore || (!removed.empty() && removed.back() >= listsBefore)) return {};
    const std::vector<std::uint16_t> newList = ListsAcross(removed, {}, listsBefore);
    // The template as it is now must hold the rest as the tree will show it.
    const std::uint16_t listNow = listGone ? 0 : newList[list];
    if (!listGone && m_tmpl.ItemCount(listNow) + 1 != siblings.size()) return {};
    if (listGone) {
        // Its parent lost the link to the list that went.
        const ItemAddress owner = GetItemData(parent);
        if (AddressList(owner) >= newList.size()) return {};
        const TemplateItem* item = m_tmpl.ItemAt(MakeAddress(newList[AddressList(owner)], AddressPosition(owner)));
        if (item == nullptr || item->ChildListIndex() != 0) return {};
    }

    const bool remapped = !KeepsEveryList(newList, removed);
    if (remapped) m_model->RemapLists(newList, false);
    const TreeItem stays{siblings.size() == 1 ? parent.node : siblings[row + 1 < siblings.size() ? row + 1 : row - 1]};
    {
        // The later siblings take their new positions first, so that a
        // selection that moves off the subtree reports the item it shows.
        TreeItemModel::DataBatch batch(*m_model, parent.node);
        for (std::size_t k = row + 1u; k < siblings.size(); ++k)
            batch.Set(siblings[k], MakeAddress(listNow, static_cast<std::uint32_t>(k - 1)));
    }
    DeleteItem(gone);
    if (parent && !ItemHasChildren(parent)) Expand(parent, false);
    if (remapped) m_model->PicturesByRule();
    return stays;
}

TreeItem CTemplateTree::ShowSiblingsSwapped(ItemAddress upper) {
    const TreeNodes& nodes = m_model->Nodes();
    const std::uint16_t list = AddressList(upper);
    const std::uint32_t row = AddressPosition(upper);
    const std::optional<TreeItem> parent = list < m_tmpl.ListCount() ? ListOwner(list) : std::nullopt;
    if (!parent) return {};
    const auto siblings = nodes.Children(parent->node);
    if (siblings.size() != m_tmpl.ItemCount(list) || row + 1u >= siblings.size()) return {};
    const TreeNodes::NodeId first = siblings[row];
    const TreeNodes::NodeId second = siblings[row + 1];
    const TemplateItem* nowUpper = m_tmpl.ItemAt(upper);
    const TemplateItem* nowLower = m_tmpl.ItemAt(upper + 1);
    const auto shownList = [&](TreeNodes::NodeId node) {
        const auto children = nodes.Children(node);
        return children.empty() ? std::uint16_t{0} : AddressList(nodes.Data(children.front()));
    };
    // Each item with its subtree now stands where the other stood.
    if (nodes.Data(first) != upper || nodes.Data(second) != upper + 1 || nowUpper == nullptr || nowLower == nullptr ||
        shownList(second) != nowUpper->ChildListIndex() || shownList(first) != nowLower->ChildListIndex())
        return {};
    if (!m_model->MoveNode(second, parent->node, row)) return {};
    TreeItemModel::DataBatch batch(*m_model, parent->node);
    batch.Set(second, upper);
    batch.Set(first, upper + 1);
    return TreeItem{second};
}

TreeItem CTemplateTree::ShowSubtreeMoved(TreeItem item, ItemAddress to) {
    const TreeNodes& nodes = m_model->Nodes();
    const TemplateItem* top = m_tmpl.ItemAt(to);
    if (!IsItem(item) || top == nullptr) return {};
    const ItemAddress from = GetItemData(item);
    const TreeItem oldParent = GetParentItem(item);
    const std::size_t oldSiblings = nodes.Children(oldParent.node).size();
    const std::uint32_t oldRow = nodes.Row(item.node);
    if (AddressPosition(from) != oldRow) return {};
    std::optional<ShownSubtree> shown = ShownBelow(nodes, item.node);
    if (!shown) return {};
    std::vector<std::uint16_t>& gone = shown->lists;
    const bool listGone = oldSiblings == 1 && oldParent;
    if (listGone) gone.push_back(AddressList(from));

    // The subtree as the template holds it now, in the order of the tree's
    // nodes, each node's parent checked on the way.
    const std::uint16_t toList = AddressList(to);
    std::vector<std::uint16_t> added;
    if (toList != 0 && m_tmpl.ItemCount(toList) == 1) added.push_back(toList);
    std::vector<ItemAddress> newData;
    newData.reserve(shown->below.size());
    bool fits = true;
    std::size_t height = 0;
    if (const std::uint16_t child = top->ChildListIndex(); child != 0) {
        added.push_back(child);
        std::vector<TreeNodes::NodeId> lastAtDepth{item.node};
        VisitList(m_tmpl, child, [&](ItemAddress at, const TemplateItem& it, std::size_t depth) {
            const std::size_t k = newData.size();
            if (!fits || k >= shown->below.size() || depth >= lastAtDepth.size() ||
                nodes.Parent(shown->below[k]) != lastAtDepth[depth]) {
                fits = false;
                return;
            }
            newData.push_back(at);
            lastAtDepth.resize(depth + 1);
            lastAtDepth.push_back(shown->below[k]);
            height = std::max(height, depth + 1);
            if (const std::uint16_t c = it.ChildListIndex(); c != 0) added.push_back(c);
        });
    }
    if (!fits || newData.size() != shown->below.size() || HasRepeats(gone) || HasRepeats(added) ||
        added.size() > m_tmpl.ListCount())
        return {};
    const std::size_t listsBefore = m_tmpl.ListCount() - added.size() + gone.size();
    if (AddressList(from) >= listsBefore || (!gone.empty() && gone.back() >= listsBefore)) return {};
    const std::vector<std::uint16_t> newList = ListsAcross(gone, added, listsBefore);

    // From here on the rows stay as they were if the tree turns out not to
    // fit, though addresses may have moved.
    const bool remapped = !KeepsEveryList(newList, gone);
    if (remapped) m_model->RemapLists(newList, false);
    if (!listGone) {
        const auto siblings = nodes.Children(oldParent.node);
        TreeItemModel::DataBatch batch(*m_model, oldParent.node);
        const std::uint16_t listNow = newList[AddressList(from)];
        for (std::size_t k = oldRow + 1u; k < siblings.size(); ++k)
            batch.Set(siblings[k], MakeAddress(listNow, static_cast<std::uint32_t>(k - 1)));
    }
    const std::optional<TreeItem> newParent = ListOwner(toList);
    if (!newParent || *newParent == item || nodes.IsAncestor(item.node, newParent->node)) return {};
    const std::size_t stay = nodes.Children(newParent->node).size() - (*newParent == oldParent ? 1u : 0u);
    if (stay + 1 != m_tmpl.ItemCount(toList) || AddressPosition(to) > stay) return {};
    std::size_t depth = 0;
    for (TreeItem p = *newParent; p; p = GetParentItem(p)) ++depth;
    // Rows opened deeper than the view can lay out are closed by a rebuild.
    if (depth + height >= kMaxOpenDepth) return {};

    shown->below.push_back(item.node);
    newData.push_back(to);
    if (!m_model->MoveNode(item.node, newParent->node, AddressPosition(to), shown->below, newData)) return {};
    RenumberChildren(*newParent);
    if (oldParent && !ItemHasChildren(oldParent)) Expand(oldParent, false);
    if (remapped) m_model->PicturesByRule();
    return item;
}

void CTemplateTree::GetResultPath(TreeItem item, ByteString& path) const {
    path.clear();
    // Top-down order is wanted, the parent links run bottom-up: gather the texts
    // (one step per ancestor, whatever their lengths), then join from the top only
    // as far as the path is shown.
    std::vector<std::string_view> texts;
    std::size_t length = 0;
    for (TreeItem t = IsItem(item) ? item : TreeItem{}; t; t = GetParentItem(t)) {
        if (const TemplateItem* it = m_tmpl.ItemAt(GetItemData(t))) {
            texts.push_back(it->text);
            length += it->text.size();
        }
    }
    path.reserve(std::min(length, kResultPathShownBytes + 1));
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        const std::string_view text = *it;
        const std::size_t room = kResultPathShownBytes - path.size();
        if (text.size() > room) {
            path.append(text, 0, room);
            path += kResultPathCutMark;
            return;
        }
        path += text;
    }
}

void CTemplateTree::OnSelChanged() {
    const TreeItem selected = GetSelectedItem();
    if (!selected || m_host == nullptr) return;
    const TemplateItem* item = m_tmpl.ItemAt(GetItemData(selected));
    if (item == nullptr) return;  // only a tree out of step with its template gets here
    m_host->OnItemSelected(*item);
    ByteString path;
    GetResultPath(selected, path);
    m_host->ShowResult(path);
}

TreeItem CTemplateTree::FindItemByAddress(ItemAddress address, std::span<const ItemAddress> path) const {
    const TreeNodes& nodes = m_model->Nodes();
    if (!path.empty() && path.back() == address) {
        // The tree invariant: an item's row among its siblings is its position in its list.
        TreeNodes::NodeId node = TreeNodes::kRoot;
        for (const ItemAddress step : path) {
            const auto children = nodes.Children(node);
            const std::uint16_t row = AddressPosition(step);
            if (row >= children.size() || nodes.Data(children[row]) != step) {
                node = TreeNodes::kRoot;
                break;
            }
            node = children[row];
        }
        if (node != TreeNodes::kRoot) return TreeItem{node};
    }
    return TreeItem{nodes.FindData(address)};
}

// ---- Opening and closing

void CTemplateTree::ExpandAll() {
    // Expanding item by item under a pending layout only records each one; the one
    // layout afterwards lays out every row that is now shown. QTreeView's own
    // expandAll would open the levels below kMaxOpenDepth too, by recursion.
    const bool large = GetCount() > 10000;
    if (large) QApplication::setOverrideCursor(Qt::WaitCursor);
    scheduleDelayedItemsLayout();
    const TreeNodes& nodes = m_model->Nodes();
    struct Level {
        std::span<const TreeNodes::NodeId> children;
        std::size_t next;
    };
    std::vector<Level> stack{{nodes.Children(TreeNodes::kRoot), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        const TreeNodes::NodeId node = level.children[level.next++];
        const auto children = nodes.Children(node);
        // stack.size() - 1 is the node's depth.
        if (children.empty() || stack.size() > kMaxOpenDepth) continue;
        expand(m_model->IndexOf(node));
        stack.push_back({children, 0});
    }
    executeDelayedItemsLayout();
    if (currentIndex().isValid()) scrollTo(currentIndex());
    if (large) QApplication::restoreOverrideCursor();
}

void CTemplateTree::CollapseAll() {
    const TreeItem selected = GetSelectedItem();
    // Where QTreeView reports every item that collapseAll closes, those reports
    // must not move the selection one ancestor after another.
    m_collapsingAll = true;
    collapseAll();
    m_collapsingAll = false;
    TreeItem top = selected;
    while (GetParentItem(top)) top = GetParentItem(top);
    if (top != selected)
        SelectItem(top);
    else if (currentIndex().isValid())
        scrollTo(currentIndex());
}

TreeRowState::RowPath CTemplateTree::RowsOf(TreeItem item) const {
    TreeRowState::RowPath rows;
    for (TreeItem i = IsItem(item) ? item : TreeItem{}; i; i = GetParentItem(i))
        rows.push_back(m_model->Nodes().Row(i.node));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

TreeItem CTemplateTree::ItemAtRows(std::span<const std::uint32_t> rows) const {
    TreeNodes::NodeId node = TreeNodes::kRoot;
    for (const std::uint32_t row : rows) {
        const auto children = m_model->Nodes().Children(node);
        if (row >= children.size()) return {};
        node = children[row];
    }
    return TreeItem{node};
}

TreeRowState CTemplateTree::SaveRowState() const {
    TreeRowState state;
    state.selectedRows = RowsOf(GetSelectedItem());
    // Only open items lead further down, so this costs the rows that are shown.
    std::vector<std::pair<TreeNodes::NodeId, std::vector<std::uint32_t>>> pending{{TreeNodes::kRoot, {}}};
    while (!pending.empty()) {
        auto [node, rows] = std::move(pending.back());
        pending.pop_back();
        if (node != TreeNodes::kRoot) state.openRows.push_back(rows);
        const auto children = m_model->Nodes().Children(node);
        for (std::size_t r = children.size(); r-- > 0;) {
            if (m_model->Nodes().Children(children[r]).empty() || !isExpanded(m_model->IndexOf(children[r]))) continue;
            std::vector<std::uint32_t> childRows = rows;
            childRows.push_back(static_cast<std::uint32_t>(r));
            pending.emplace_back(children[r], std::move(childRows));
        }
    }
    return state;
}

void CTemplateTree::RestoreRowState(const TreeRowState& state) {
    scheduleDelayedItemsLayout();
    for (const std::vector<std::uint32_t>& rows : state.openRows) {
        const TreeItem item = ItemAtRows(rows);
        if (ItemHasChildren(item)) expand(IndexOf(item));
    }
    // The rows are back before the one layout runs, so the scroll position is
    // never cut down to a shorter tree and stays as it was.
    executeDelayedItemsLayout();
    const TreeItem selected = ItemAtRows(state.selectedRows);
    SelectItem(selected ? selected : GetRootItem());
}

// ---- View behaviour

void CTemplateTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // The selection follows at once, so the item reported is the one shown selected
    // (a click moves the current item before the selection).
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
    OnSelChanged();
}

QItemSelectionModel::SelectionFlags CTemplateTree::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
    // There is always exactly the current item selected: no Ctrl-deselect, no
    // selection on release or while dragging.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    if (event && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void CTemplateTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // QTreeView opens every ancestor of the row it scrolls to, one level at a time;
    // below kMaxOpenDepth it scrolls to the deepest ancestor that can show instead.
    std::vector<TreeItem> chain;  // the item first, the top-level ancestor last
    for (TreeItem i = ItemFromIndex(index); i; i = GetParentItem(i)) chain.push_back(i);
    if (chain.size() <= kMaxOpenDepth + 1) {
        QTreeView::scrollTo(index, hint);
        return;
    }
    QTreeView::scrollTo(IndexOf(chain[chain.size() - 1 - kMaxOpenDepth]), hint);
}

void CTemplateTree::mouseMoveEvent(QMouseEvent* event) {
    // A drag that the user starts does nothing: neither moves items nor the selection.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CTemplateTree::startDrag(Qt::DropActions) {
}

bool CTemplateTree::IsTooDeepToOpen(TreeItem item) const {
    // Stops counting at the limit: opening a whole deep chain asks this for every level.
    std::size_t depth = 0;
    for (TreeItem p = GetParentItem(item); p; p = GetParentItem(p))
        if (++depth >= kMaxOpenDepth) return true;
    return false;
}

void CTemplateTree::OnExpanded(const QModelIndex& index) {
    if (!IsTooDeepToOpen(ItemFromIndex(index))) return;
    m_closingTooDeep = true;
    collapse(index);
    m_closingTooDeep = false;
}

void CTemplateTree::OnCollapsed(const QModelIndex& index) {
    if (m_closingTooDeep || m_collapsingAll) return;
    // As in the platform control, a selection hidden by collapsing moves to the
    // item that was collapsed.
    const TreeItem collapsed = ItemFromIndex(index);
    if (collapsed && m_model->Nodes().IsAncestor(collapsed.node, GetSelectedItem().node)) SelectItem(collapsed);
}
