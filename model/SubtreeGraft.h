// Moving a subtree without copying it: the item and the lists that
// TakeSubtreeOut took out go in again elsewhere, the lists appended at the end
// with the links inside the subtree renumbered to their new indices, and come
// back out into the same record, renumbered back, for PutSubtreeBack. A move of
// a large subtree then costs its removal and one pass over its own items.
#pragma once

#include "model/LinkIndex.h"
#include "model/TemplateSubtree.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the grafted item goes: right after the target, as the last item of
// the target's child list (created when it has none), or right before it.
enum class GraftPlace : std::uint8_t { After, LastChild, Before };

struct GraftResult {
    ItemAddress address = 0;   // where the item stands now
    bool listCreated = false;  // the target's child list came with it
};

// Puts the item and subtree lists of `taken` (a record of TakeSubtreeOut on the
// same lists, not yet put back) in at `place` of `target`. Nothing changes
// (nullopt) when the target does not exist, when MaxListCount would be passed,
// or when a link inside the subtree names a list outside it or has bits beyond
// 16 (a damaged template, which only a copy can move). On success `taken` keeps
// what PutSubtreeBack needs besides the items and lists themselves.
std::optional<GraftResult> GraftSubtree(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& taken,
                                        ItemAddress target, GraftPlace place);

// The inverse: takes the subtree grafted at `at` out again (with the list the
// graft created under `createdListParent`) and gives `taken` its item and
// lists back with their links as TakeSubtreeOut left them. False, nothing
// changed, when the lists no longer fit the record.
bool UngraftSubtree(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& taken, ItemAddress at,
                    std::optional<ItemAddress> createdListParent);
