#include "model/ListCompaction.h"

std::vector<bool> CollectSubtreeLists(const std::vector<ItemList>& lists, std::size_t start, std::size_t keep) {
    std::vector<bool> removed(lists.size(), false);
    std::vector<std::size_t> pending{start};
    removed[start] = true;
    while (!pending.empty()) {
        const std::size_t list = pending.back();
        pending.pop_back();
        for (const TemplateItem& item : lists[list]) {
            const std::size_t child = item.ChildListIndex();
            if (child == 0 || child >= lists.size() || child == keep || removed[child]) continue;
            removed[child] = true;
            pending.push_back(child);
        }
    }
    return removed;
}

// Taking the lists out one at a time and decrementing every link greater than
// the removed index gives exactly this result, at the cost of one pass over the
// template per list. A link that names a removed list itself (the parent of the
// top removed list) shifts like any other, so it keeps its value unless removed
// lists lie below the one it names.
void RemoveListsShiftingLinks(std::vector<ItemList>& lists, const ListRenumbering& renumbering) {
    if (renumbering.RemovedCount() == 0) return;
    CompactLists(
        lists, renumbering.KeptCount(), ListOrder::Kept, [&](std::size_t l) { return renumbering.NewIndexOf(l); },
        [&](std::int32_t v) { return renumbering.ShiftedLink(v); });
}
