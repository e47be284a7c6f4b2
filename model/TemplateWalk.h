// Depth-first, pre-order walks over the item tree without recursion, so that a
// chain 65534 lists deep costs heap, not stack. Every list is entered at most
// once, whatever the child links say, so a damaged template cannot loop.
#pragma once

#include "Template.h"

#include <cstddef>
#include <functional>

// Called for every item reached, parents before their children, siblings in
// list order; depth 0 for the items of the first list walked.
using ItemVisitor = std::function<void(ItemAddress address, const TemplateItem& item, std::size_t depth)>;

// Walks the items of `list` and everything below them.
void VisitList(const Template& tmpl, std::uint16_t list, const ItemVisitor& visit);
// Walks the item at `address` (depth 0) and its subtree; nothing when the address is invalid.
void VisitSubtree(const Template& tmpl, ItemAddress address, const ItemVisitor& visit);

struct TemplateStats {
    std::size_t lists = 0;  // every list of the template, ListCount()
    std::size_t items = 0;  // the items of all lists together
    std::size_t depth = 0;  // levels of items reachable from list 0 (0 for an empty template)
};
TemplateStats ComputeStats(const Template& tmpl);
