// The editing commands of the tree. Their step orders matter: the tree reports
// a selection change synchronously, so at every SelectItem and DeleteItem the
// template and the item data of every item that may become selected agree.
#include "tree/TemplateTree.h"

#include "tree/ItemRules.h"

#include <algorithm>

bool CTemplateTree::NewSection(bool asChild) {
    return NewItem(ItemKind::Section, asChild);
}

bool CTemplateTree::NewParameter(bool asChild) {
    return NewItem(ItemKind::Parameter, asChild);
}

bool CTemplateTree::NewItem(std::uint8_t kind, bool asChild) {
    const TreeItem selected = GetSelectedItem();
    if (!selected) return false;
    // Also for a sibling, which creates no list: the limit is the command's, not the model's.
    if (m_tmpl.ListCount() >= MaxListCount) return false;

    ItemAddress newAddress = 0;
    bool siblingsShifted = false;
    // The model also refuses a list that is full (MaxItemsPerList); then there is
    // no item for a tree item to show.
    if (!m_changes->InsertItem(m_tmpl, GetItemData(selected), asChild, kind, newAddress, siblingsShifted)) return false;

    const TreeItem parent = GetParentItem(selected);
    const std::uint8_t image = ImageIndexFor(kind, 1);
    const TreeItem item = asChild ? InsertItem(selected, kInsertLast, TreeLabel::FromItem(), image, image + 1)
                                  : InsertItem(parent, selected, TreeLabel::FromItem(), image, image + 1);
    SetItemData(item, newAddress);
    // Only the later siblings still carry their old positions here; neither the
    // new item nor its ancestors are among them.
    SelectItem(item);
    if (siblingsShifted) RenumberChildren(parent);
    return true;
}

bool CTemplateTree::DeleteSelected(AfterDeletion after) {
    const TreeItem selected = GetSelectedItem();
    if (!selected) return false;
    const ItemAddress address = GetItemData(selected);
    const TreeItem parent = GetParentItem(selected);
    if (!parent && !GetNextSiblingItem(selected) && !GetPrevSiblingItem(selected)) return false;

    std::optional<std::vector<std::uint16_t>> removedLists = ListsShownBelow(selected);
    const TemplateItem* item = m_tmpl.ItemAt(address);
    bool rebuild = item != nullptr && item->ChildListIndex() != 0;
    // A child list that loses its last item goes with it.
    const std::uint16_t list = AddressList(address);
    const bool emptiesList =
        parent && list < m_tmpl.ListCount() && m_tmpl.ItemCount(list) == (item != nullptr ? 1u : 0u);
    const std::optional<ItemAddress> emptiedListParent =
        emptiesList ? std::optional<ItemAddress>(GetItemData(parent)) : std::nullopt;

    // The tree item goes first: the selection moves and is reported while the
    // template still holds every item as the item data say.
    DeleteItem(selected);
    RenumberChildren(parent);
    // A parent left without children has nothing to show open.
    if (parent && !ItemHasChildren(parent)) Expand(parent, false);

    const std::size_t listsBefore = m_tmpl.ListCount();
    m_changes->DeleteItem(m_tmpl, address, emptiedListParent);
    if (emptiesList) {
        if (removedLists) removedLists->push_back(list);
        rebuild = true;
    }

    if (rebuild) {
        if (removedLists && listsBefore - m_tmpl.ListCount() == removedLists->size())
            ShowListsRemoved(*removedLists, listsBefore, after);
        else
            RebuildFromScratch(after);
    }
    return true;
}

std::optional<std::vector<std::uint16_t>> CTemplateTree::ListsShownBelow(TreeItem item) const {
    std::vector<std::uint16_t> lists;
    std::vector<TreeItem> pending{item};
    const TreeNodes& nodes = m_model->Nodes();
    while (!pending.empty()) {
        const TreeItem n = pending.back();
        pending.pop_back();
        const TemplateItem* it = m_tmpl.ItemAt(GetItemData(n));
        if (it == nullptr) return std::nullopt;
        const std::uint16_t child = it->ChildListIndex();
        const auto children = nodes.Children(n.node);
        if (child == 0) {
            if (!children.empty()) return std::nullopt;
            continue;
        }
        // What a sound template has: the child list above the item's own list,
        // shown in full right here and nowhere else.
        if (child >= m_tmpl.ListCount() || child <= AddressList(GetItemData(n)) ||
            children.size() != m_tmpl.ItemCount(child) ||
            (!children.empty() && AddressList(nodes.Data(children.front())) != child))
            return std::nullopt;
        lists.push_back(child);
        for (TreeNodes::NodeId c : children) pending.push_back(TreeItem{c});
    }
    return lists;
}

void CTemplateTree::ShowListsRemoved(std::vector<std::uint16_t> removed, std::size_t listsBefore, AfterDeletion after) {
    // What deleting all items and rebuilding would give, without reading the
    // template again: the remaining items keep their rows, their data move to
    // the lists' new indices.
    std::sort(removed.begin(), removed.end());
    std::vector<std::uint16_t> newList(listsBefore);
    std::size_t below = 0;
    for (std::size_t l = 0; l < listsBefore; ++l) {
        while (below < removed.size() && removed[below] < l) ++below;
        newList[l] = static_cast<std::uint16_t>(l - below);
    }
    if (after == AfterDeletion::KeepPlace) {
        // The selection stays on its node; the remap reports no change, and the
        // item it shows is the same one, at its new address. The view keeps its
        // open items and its scroll position through the layout change by itself.
        m_model->RemapLists(newList);
        return;
    }
    // As in an emptied tree: nothing is selected while addresses move, then
    // everything is collapsed and the first item selected.
    SelectItem({});
    collapseAll();
    m_model->RemapLists(newList);
    SelectItem(GetRootItem());
}

void CTemplateTree::RebuildFromScratch(AfterDeletion after) {
    if (after == AfterDeletion::KeepPlace) {
        // Taken after the deleted item left the tree, so the rows are those that
        // the rebuild gives, as far as a damaged template lets them be.
        const TreeRowState state = SaveRowState();
        DeleteAllItems();
        RebuildTree();
        RestoreRowState(state);
        return;
    }
    DeleteAllItems();
    RebuildTree();
    SelectItem(GetRootItem());
}

void CTemplateTree::ApplyProperties(const ByteString& name, const ByteString& text, std::uint8_t choiceOne,
                                    std::uint8_t newLine, std::uint8_t tab) {
    const TreeItem selected = GetSelectedItem();
    if (!selected) return;
    m_changes->SetItemProperties(m_tmpl, GetItemData(selected), name, text, choiceOne, newLine, tab);
    // The label is read from the item, so the new name or text shows as soon as
    // the view hears of the change.
    SetItemText(selected, TreeLabel::FromItem());

    int image = 0;
    int selectedImage = 0;
    GetItemImage(selected, image, selectedImage);
    if (choiceOne != 0 && image % 4 != 0)
        SetItemImage(selected, image - 2, selectedImage - 2);
    else if (choiceOne == 0 && image % 4 == 0)
        SetItemImage(selected, image + 2, selectedImage + 2);

    if (m_host != nullptr) {
        ByteString path;
        GetResultPath(selected, path);
        m_host->ShowResult(path);
    }
}

TreeItem CTemplateTree::PasteSubtree(const ClipSubtree& subtree, TreeItem target, PastePlace place) {
    if (!IsItem(target)) return {};
    PastedItems pasted;
    try {
        if (!m_changes->PasteSubtree(m_tmpl, GetItemData(target), place, subtree, pasted)) return {};
    } catch (...) {
        // What went in is a change like any other: the tree shows it.
        ShowPasted(subtree, target, place, pasted);
        throw;
    }
    return ShowPasted(subtree, target, place, pasted);
}

TreeItem CTemplateTree::ShowPasted(const ClipSubtree& subtree, TreeItem target, PastePlace place,
                                   const PastedItems& pasted) {
    if (pasted.count == 0) return {};
    // The tree item of every node; a node's parent always comes before it.
    std::vector<TreeItem> shown(pasted.count);
    for (std::size_t i = 0; i < pasted.count; ++i) {
        const ClipNode& node = subtree.nodes[i];
        const bool top = node.parent == ClipNode::npos;
        const bool asChild = !top || place == PastePlace::AsChild;
        const TreeItem where = top ? target : shown[node.parent];
        // From the source's kind, not the model's: the label reads the same
        // either way, since the model's kind is 1 exactly when the source's is.
        const std::uint8_t image = ImageIndexFor(node.item.kind, node.item.choiceOne);
        TreeItem after = where;
        if (top && place == PastePlace::Before) {
            const TreeItem previous = GetPrevSiblingItem(where);
            after = previous ? previous : kInsertFirst;
        }
        const TreeItem item = asChild
                                  ? InsertItem(where, kInsertLast, TreeLabel::FromItem(), image, image + 1)
                                  : InsertItem(GetParentItem(where), after, TreeLabel::FromItem(), image, image + 1);
        SetItemData(item, pasted.created[i]);
        shown[i] = item;
    }
    if (pasted.siblingsShifted) RenumberChildren(GetParentItem(shown.front()));
    return shown.front();
}
