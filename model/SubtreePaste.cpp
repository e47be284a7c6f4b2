/*
 * Copies a subtree out of a template into a flat list of nodes and pastes such a list back in.
 * CopySubtree writes parents before children, and InsertClipSubtree relies on that order to find
 * each parent's new address. PasteClipSubtree checks the fit first, then inserts node by node
 * through InsertCopiedItem.
 */
#include "model/SubtreePaste.h"

#include "model/TemplateWalk.h"

#include <algorithm>

bool SubtreeFits(const Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree) {
    const TemplateItem* item = tmpl.ItemAt(target);
    if (subtree.nodes.empty() || item == nullptr) return false;
    std::size_t newLists = subtree.newListCount;
    if (place != PastePlace::AsChild) {
        if (tmpl.ItemCount(AddressList(target)) >= MaxItemsPerList) return false;
    } else if (const std::uint16_t children = item->ChildListIndex(); children != 0) {
        // A link to a missing list only exists in an unrepaired damaged template.
        if (children >= tmpl.ListCount() || tmpl.ItemCount(children) >= MaxItemsPerList) return false;
    } else {
        // The target's first child brings its list.
        ++newLists;
    }
    // Capping the count at the limit keeps the unsigned subtraction from wrapping: a template
    // already over it has room for 0 new lists.
    return newLists <= MaxListCount - std::min(tmpl.ListCount(), MaxListCount);
}

std::optional<ClipSubtree> CopySubtree(const Template& tmpl, ItemAddress address) {
    if (tmpl.ItemAt(address) == nullptr) return std::nullopt;
    ClipSubtree copy;
    // The node last copied at each depth: the walk is pre-order, so the parent
    // of a node at depth d is the one last copied at depth d - 1.
    std::vector<std::size_t> lastAtDepth;
    // With nodes A, B, C, D at depths 0, 1, 2, 1, D reads lastAtDepth[0] and gets A as its parent.
    // The entry C left at depth 2 is overwritten before a deeper node can read it.
    TemplateWalk(tmpl).Subtree(address, [&](const WalkStep& step) {
        const std::size_t parent = step.depth == 0 ? ClipNode::npos : lastAtDepth[step.depth - 1];
        ClipNode node{step.item, parent};
        const bool hasChildren = step.children != nullptr && !step.children->empty();
        // Only a mark that children follow, not a list index: the real link arises when the first
        // child is inserted.
        node.item.childList = hasChildren ? 1 : 0;
        copy.newListCount += hasChildren ? 1 : 0;
        if (lastAtDepth.size() <= step.depth) lastAtDepth.resize(step.depth + 1);
        lastAtDepth[step.depth] = copy.nodes.size();
        copy.nodes.push_back(std::move(node));
        return true;
    });
    return copy;
}

void InsertClipSubtree(const ClipSubtree& subtree, ItemAddress target, PastePlace place, const InsertClipNode& insert,
                       PastedItems& pasted) {
    pasted.created.assign(subtree.nodes.size(), 0);
    pasted.count = 0;
    pasted.siblingsShifted = false;
    for (std::size_t i = 0; i < subtree.nodes.size(); ++i) {
        const ClipNode& node = subtree.nodes[i];
        const bool top = node.parent == ClipNode::npos;
        bool shifted = false;
        const std::optional<ItemAddress> address =
            insert(node.item, top ? target : pasted.created[node.parent], top ? place : PastePlace::AsChild, shifted);
        // Later nodes may hang below the refused one, whose address was never set.
        if (!address) break;
        pasted.created[i] = *address;
        if (top) pasted.siblingsShifted = shifted;
        // Counted only after the insertion returned, so an exception leaves the count at the items
        // that really went in.
        ++pasted.count;
    }
}

std::optional<ItemAddress> InsertCopiedItem(Template& tmpl, const TemplateItem& item, ItemAddress where,
                                            PastePlace place, bool& siblingsShifted, CopyKind kinds) {
    const std::uint8_t kind = item.kind == ItemKind::Section ? ItemKind::Section : ItemKind::Parameter;
    ItemAddress address = 0;
    // Without AsChild the item always goes in right after `where`, for Before as well.
    if (!tmpl.InsertItem(where, place == PastePlace::AsChild, kind, address, siblingsShifted)) return std::nullopt;
    if (place == PastePlace::Before) {
        // In after the target, then the two trade places: the target and its
        // later siblings end one position further on.
        tmpl.SwapWithNextSibling(where);
        // With `where` at position 3 the new item went in at 4; after the swap it stands at 3 and
        // the target at 4. So something shifted even if the target was the last item.
        address = where;
        siblingsShifted = true;
    }
    // Replaces the default name or text of a fresh item. The child link is left out, as it belongs
    // to the source's numbering.
    tmpl.SetItemProperties(address, item.name, item.text, item.choiceOne, item.newLine, item.tab);
    if (kinds == CopyKind::Exact && item.kind != kind) tmpl.SetItemKind(address, item.kind);
    return address;
}

bool PasteClipSubtree(Template& tmpl, const ClipSubtree& subtree, ItemAddress target, PastePlace place,
                      PastedItems& pasted, CopyKind kinds) {
    // Cleared before the check, so a refused paste does not leave an earlier result behind.
    pasted = PastedItems{};
    if (!SubtreeFits(tmpl, target, place, subtree)) return false;
    InsertClipSubtree(
        subtree, target, place,
        [&tmpl, kinds](const TemplateItem& item, ItemAddress where, PastePlace at, bool& shifted) {
            return InsertCopiedItem(tmpl, item, where, at, shifted, kinds);
        },
        pasted);
    // One inserted item is enough for true; `pasted.count` tells how many went in.
    return pasted.count != 0;
}
