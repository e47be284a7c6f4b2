// Taking lists out of a template's list sequence and moving the others to new
// indices in one pass, with the child links of the remaining items rewritten.
// Each caller decides the new indices and how a link follows them: a deletion
// shifts every link by the lists removed below it, damaged links included,
// while the repair renumbers lists whose links it has already checked.
#pragma once

#include "model/TemplateItem.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The new index of a list that is dropped.
inline constexpr std::uint32_t kDroppedList = 0xFFFFFFFFu;

// Where every list goes when the marked lists are taken out and the others move
// down in their order: the count of marked lists below each index, taken once
// and read by every road of a removal (the compaction, the index of list
// parents, the addresses that must follow the moved lists).
class ListRenumbering {
public:
    explicit ListRenumbering(const std::vector<bool>& removed) : m_removedBelow(removed.size() + 1, 0) {
        for (std::size_t i = 0; i < removed.size(); ++i)
            m_removedBelow[i + 1] = m_removedBelow[i] + (removed[i] ? 1u : 0u);
    }

    std::size_t OldCount() const { return m_removedBelow.size() - 1; }
    std::uint32_t RemovedCount() const { return m_removedBelow.back(); }
    std::size_t KeptCount() const { return OldCount() - RemovedCount(); }
    bool Removed(std::size_t list) const { return m_removedBelow[list + 1] != m_removedBelow[list]; }
    // The marked lists below index `list`; all of them for an index past the end.
    std::uint32_t RemovedBelow(std::size_t list) const {
        return list <= OldCount() ? m_removedBelow[list] : RemovedCount();
    }
    // The index list `list` moves to, or kDroppedList when it is taken out.
    std::uint32_t NewIndexOf(std::size_t list) const {
        return Removed(list) ? kDroppedList : static_cast<std::uint32_t>(list - m_removedBelow[list]);
    }
    // A positive link shifted by the marked lists below the one it names, as
    // taking them out one at a time and decrementing every greater link would
    // leave it: a link naming a marked list then names the next kept one, and
    // one past the end stays past the end.
    std::int32_t ShiftedLink(std::int32_t link) const {
        return link - static_cast<std::int32_t>(RemovedBelow(static_cast<std::size_t>(link)));
    }

private:
    std::vector<std::uint32_t> m_removedBelow;  // [i]: marked lists at indices below i
};

// The lists that hang below `start`, `start` included, each at most once: a
// damaged template may name a list twice or loop back, and neither may make the
// collection run forever. `keep` is never collected, so that the list holding
// the item being deleted survives whatever its subtree's links say.
std::vector<bool> CollectSubtreeLists(const std::vector<ItemList>& lists, std::size_t start, std::size_t keep);

// True when no list below `list` is marked. Sound links only ever lead upwards,
// so the removals through the index of list parents, which rely on that, check
// it first.
inline bool NoneRemovedBelow(const std::vector<bool>& removed, std::size_t list) {
    for (std::size_t i = 0; i < list; ++i)
        if (removed[i]) return false;
    return true;
}

// Takes the marked lists out in one compaction and shifts every remaining
// positive link by ShiftedLink, whatever it names: the road of a removal that
// cannot trust the index of list parents.
void RemoveListsShiftingLinks(std::vector<ItemList>& lists, const ListRenumbering& renumbering);

enum class ListOrder {
    Kept,     // the kept lists stay in their order: they move down in place
    Changed,  // any order: the lists are moved into a new sequence
};

// Puts list l at newIndexOf(l), or drops it when that is kDroppedList, then
// replaces every positive childList of the kept items with relink(childList).
// The kept lists must take each index of 0 .. keptCount - 1 exactly once. A
// link of 0 names no list, and a negative one is damage that only the repair
// interprets, so both are left as they are.
// The map and the rule are template parameters, inlined into the loops: the
// deletions run this over templates of a million items, and a map held as a
// table would cost a pass of its own.
template <typename NewIndexOf, typename Relink>
void CompactLists(std::vector<ItemList>& lists, std::size_t keptCount, ListOrder order, NewIndexOf&& newIndexOf,
                  Relink&& relink) {
    if (order == ListOrder::Kept) {
        // In ascending order every target slot lies at or below the current
        // list, and its own list has already moved out or is dropped.
        for (std::size_t l = 0; l < lists.size(); ++l) {
            const std::uint32_t to = newIndexOf(l);
            if (to != kDroppedList && to != l) lists[to] = std::move(lists[l]);
        }
        lists.resize(keptCount);
    } else {
        std::vector<ItemList> moved(keptCount);
        for (std::size_t l = 0; l < lists.size(); ++l) {
            const std::uint32_t to = newIndexOf(l);
            if (to != kDroppedList) moved[to] = std::move(lists[l]);
        }
        lists = std::move(moved);
    }
    // Most items have no children: the rewrite is laid out off the loop's path,
    // so that an item without a link costs one branch that is not taken.
    for (ItemList& list : lists)
        for (TemplateItem& item : list)
            if (item.childList > 0) [[unlikely]]
                item.childList = relink(item.childList);
}
