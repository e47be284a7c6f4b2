// The edit history's primitives over a template's lists: taking an item out with
// its whole subtree into a record, and putting the record back exactly.
// `Template::ExtractSubtree` and `Template::RestoreSubtree` are these on the
// template's own lists and index of list parents; TemplateHistory.h builds undo
// and redo on them.
#pragma once

#include "model/LinkIndex.h"
#include "model/TemplateItem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What a removal took out of the template: the removed items themselves and
// where they stood, never a copy of the rest, so that the restoration can put
// back every item, list and link value exactly as it was.
struct RemovedSubtree {
    struct Relinked {
        ItemAddress address;     // the item, as it stood before the removal
        std::int32_t childList;  // its link before the removal
    };
    bool holdsItem = false;   // false: nothing was removed
    ItemAddress address = 0;  // where the item stood
    TemplateItem item;        // the item, its childList as it was
    // Every removed list with its index before the removal, ascending: the
    // item's subtree and, when parentLinkCleared, the item's emptied list.
    std::vector<std::uint32_t> listIndices;
    std::vector<ItemList> lists;
    bool parentLinkCleared = false;
    ItemAddress parent = 0;       // the emptied list's parent, before the removal
    std::int32_t parentLink = 0;  // its childList before
    // True when the removal renumbered through the index of list parents,
    // which only sound links allow: the moved lists' links then follow from
    // listIndices. False when every greater link was shifted by a pass over
    // the template; `relinked` then holds each link that the pass changed.
    bool renumberedByIndex = false;
    std::vector<Relinked> relinked;

    // Bytes held, inline and on the heap: what keeping this record costs.
    std::size_t Bytes() const;
};

// See Template::ExtractSubtree.
RemovedSubtree TakeSubtreeOut(std::vector<ItemList>& lists, LinkIndex& index, ItemAddress address,
                              std::optional<ItemAddress> emptiedListParent, bool keepOtherLinks);
// See Template::RestoreSubtree.
bool PutSubtreeBack(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& removed);
