// Taking lists out of a template's list sequence and moving the others to new
// indices in one pass, with the child links of the remaining items rewritten.
// Each caller decides the new indices and how a link follows them: a deletion
// shifts every link by the lists removed below it, damaged links included,
// while the repair renumbers lists whose links it has already checked.
#pragma once

#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The new index of a list that is dropped.
inline constexpr std::uint32_t kDroppedList = 0xFFFFFFFFu;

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
