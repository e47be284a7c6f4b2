/*
 * Moves a taken-out subtree into another place by handing over its item and lists instead of
 * copying them, and can undo that move. GraftSubtree checks the target, the list count and every
 * link first, and only then renumbers the links, appends the lists and inserts the item.
 * UngraftSubtree runs the same path backwards and refills the same record, so the two must be
 * called in turn on one `taken`. LinkMap does the renumbering in both directions, and the link
 * index is kept in step with the lists or forgotten.
 */
#include "model/SubtreeGraft.h"

#include <algorithm>
#include <utility>

namespace {

// The records of `taken.lists` that belong to the subtree: all but the item's
// own list that emptied and went with it.
std::vector<std::size_t> SubtreeEntries(const RemovedSubtree& taken) {
    // These are positions in `taken.lists`, not list indices: with listIndices {2, 5, 6}, the
    // item's address in list 2 and parentLinkCleared set, the result is {1, 2}.
    std::vector<std::size_t> entries;
    entries.reserve(taken.listIndices.size());
    const std::uint32_t ownList = AddressList(taken.address);
    for (std::size_t j = 0; j < taken.listIndices.size(); ++j)
        if (!(taken.parentLinkCleared && taken.listIndices[j] == ownList)) entries.push_back(j);
    return entries;
}

// Renumbers links from the indices `from` to the indices `to` (the same
// positions): one lookup per link in a table over the 16-bit indices, since a
// large subtree has a link for every one of its lists.
class LinkMap {
public:
    // The table is sized from the last entry, so `from` must end with its largest index. From {4,
    // 7} to {10, 11} gives eight entries: 10 at 4, 11 at 7 and -1 elsewhere.
    LinkMap(const std::vector<std::uint32_t>& from, const std::vector<std::uint32_t>& to)
        : m_to(from.empty() ? 0 : from.back() + 1, -1) {
        for (std::size_t i = 0; i < from.size(); ++i) m_to[from[i]] = static_cast<std::int32_t>(to[i]);
    }
    // False for a link that names none of `from` or has bits beyond 16.
    bool Maps(std::int32_t link) const { return link == 0 || Find(link) >= 0; }
    // An unmapped link would be overwritten with -1, so GraftSubtree passes every link through
    // Maps before it rewrites one. Zero means no child list and stays zero.
    void Rewrite(std::int32_t& link) const {
        if (link != 0) link = Find(link);
    }

private:
    std::int32_t Find(std::int32_t link) const {
        if (link < 0 || static_cast<std::size_t>(link) >= m_to.size()) return -1;
        return m_to[static_cast<std::size_t>(link)];
    }
    std::vector<std::int32_t> m_to;  // -1: not mapped
};

}  // namespace

std::optional<GraftResult> GraftSubtree(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& taken,
                                        ItemAddress target, GraftPlace place) {
    const std::size_t targetList = AddressList(target);
    if (!taken.holdsItem || targetList >= lists.size() || AddressPosition(target) >= lists[targetList].size())
        return std::nullopt;
    const std::uint16_t children = lists[targetList][AddressPosition(target)].ChildListIndex();
    // A link to a missing list gives no place to append to. Zero passes, since it asks for a new
    // list.
    if (place == GraftPlace::LastChild && children >= lists.size()) return std::nullopt;
    const bool needsList = place == GraftPlace::LastChild && children == 0;
    const std::vector<std::size_t> entries = SubtreeEntries(taken);
    // The index the first grafted list will get. With 10 lists and a childless target, the created
    // list becomes 10 and the grafted ones start at 11.
    const std::size_t base = lists.size() + (needsList ? 1 : 0);
    if (base + entries.size() > MaxListCount) return std::nullopt;

    std::vector<std::uint32_t> oldIndices;
    std::vector<std::uint32_t> newIndices;
    // The r-th entry gets index base + r, which holds only because the lists are appended below in
    // this same order.
    for (std::size_t r = 0; r < entries.size(); ++r) {
        oldIndices.push_back(taken.listIndices[entries[r]]);
        newIndices.push_back(static_cast<std::uint32_t>(base + r));
    }
    const LinkMap map(oldIndices, newIndices);
    // All links are checked before the first is rewritten, so a refusal leaves `taken` as it was.
    if (!map.Maps(taken.item.childList)) return std::nullopt;
    for (const std::size_t e : entries)
        for (const TemplateItem& item : taken.lists[e])
            if (!map.Maps(item.childList)) return std::nullopt;

    // Whatever may run out of memory happens before the lists change.
    lists.reserve(base + entries.size());
    // Only an index that covers exactly the present lists can be updated step by step; otherwise
    // it is dropped at the end.
    const bool indexed = index.Known() && index.Size() == lists.size();
    if (indexed) index.Reserve(base + entries.size());
    index.ForgetDangling();

    map.Rewrite(taken.item.childList);
    for (const std::size_t e : entries)
        for (TemplateItem& item : taken.lists[e]) map.Rewrite(item.childList);
    GraftResult result;
    std::size_t destList = targetList;
    // For a target at position 3, After gives 4 and Before gives 3, which pushes the target itself
    // to 4.
    std::size_t destPosition = AddressPosition(target) + (place == GraftPlace::After ? 1 : 0);
    if (place == GraftPlace::LastChild) {
        if (needsList) {
            lists.emplace_back();
            lists[targetList][AddressPosition(target)].childList = static_cast<std::int32_t>(lists.size() - 1);
            if (indexed) index.Append(target);
            result.listCreated = true;
        }
        destList = lists[targetList][AddressPosition(target)].ChildListIndex();
        // A list created just above is empty, so the item lands at position 0.
        destPosition = lists[destList].size();
    }
    for (const std::size_t e : entries) lists.push_back(std::move(taken.lists[e]));
    ItemList& destination = lists[destList];
    destination.insert(destination.begin() + static_cast<std::ptrdiff_t>(destPosition), std::move(taken.item));
    if (indexed) {
        // The item and the siblings after it, and every grafted item, name
        // their lists from where they stand now.
        index.Resize(lists.size());
        index.ReparentFrom(lists, destList, destPosition);
        for (std::size_t l = base; l < lists.size(); ++l) index.ReparentFrom(lists, l, 0);
    } else {
        index.Forget();
    }
    result.address = MakeAddress(static_cast<std::uint32_t>(destList), static_cast<std::uint32_t>(destPosition));
    return result;
}

bool UngraftSubtree(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& taken, ItemAddress at,
                    std::optional<ItemAddress> createdListParent) {
    const std::vector<std::size_t> entries = SubtreeEntries(taken);
    RemovedSubtree grafted = TakeSubtreeOut(lists, index, at, createdListParent, true);
    if (!grafted.holdsItem) return false;
    // When the list the graft created goes out too, it stands first in the new record, ahead of
    // the subtree's lists, and has no counterpart among `entries`.
    const std::size_t offset = grafted.parentLinkCleared ? 1 : 0;
    // A different number of lists means the subtree is no longer the one grafted, so it goes
    // straight back.
    if (grafted.listIndices.size() != entries.size() + offset) {
        PutSubtreeBack(lists, index, grafted);
        return false;
    }
    std::vector<std::uint32_t> newIndices(grafted.listIndices.begin() + static_cast<std::ptrdiff_t>(offset),
                                          grafted.listIndices.end());
    std::vector<std::uint32_t> oldIndices;
    for (const std::size_t e : entries) oldIndices.push_back(taken.listIndices[e]);
    // The graft's map reversed: lists 4 and 7 that were grafted as 10 and 11 get their links
    // turned from 10 to 4 and from 11 to 7.
    const LinkMap map(newIndices, oldIndices);
    map.Rewrite(grafted.item.childList);
    taken.item = std::move(grafted.item);
    // Each list returns to the slot it was moved from. The slot of an own list that emptied is
    // skipped, and the address and list indices in `taken` are not touched, as PutSubtreeBack
    // still needs them.
    for (std::size_t r = 0; r < entries.size(); ++r) {
        ItemList& list = grafted.lists[offset + r];
        for (TemplateItem& item : list) map.Rewrite(item.childList);
        taken.lists[entries[r]] = std::move(list);
    }
    return true;
}
