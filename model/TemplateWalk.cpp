#include "model/TemplateWalk.h"

#include <algorithm>
#include <vector>

namespace {

// Walks `start` and everything below it, entering each list at most once, so a
// link that names a list twice or loops back adds nothing.
void WalkFrom(const Template& tmpl, std::vector<bool>& entered, std::uint16_t start, std::size_t depth,
              const ItemVisitor& visit) {
    struct Frame {
        std::uint16_t list;
        std::size_t next;
        std::size_t depth;
    };
    const std::vector<ItemList>& lists = tmpl.Lists();
    entered[start] = true;
    std::vector<Frame> stack{{start, 0, depth}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const ItemList& items = lists[top.list];
        if (top.next == items.size()) {
            stack.pop_back();
            continue;
        }
        const std::uint16_t list = top.list;
        const std::size_t position = top.next++;
        const std::size_t level = top.depth;
        const TemplateItem& item = items[position];
        visit(MakeAddress(list, static_cast<std::uint32_t>(position)), item, level);
        const std::uint16_t child = item.ChildListIndex();
        if (child == 0 || child >= lists.size() || entered[child]) continue;
        entered[child] = true;
        stack.push_back(Frame{child, 0, level + 1});
    }
}

}  // namespace

void VisitList(const Template& tmpl, std::uint16_t list, const ItemVisitor& visit) {
    if (list >= tmpl.ListCount()) return;
    std::vector<bool> entered(tmpl.ListCount(), false);
    WalkFrom(tmpl, entered, list, 0, visit);
}

void VisitSubtree(const Template& tmpl, ItemAddress address, const ItemVisitor& visit) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return;
    visit(address, *item, 0);
    const std::uint16_t child = item->ChildListIndex();
    if (child == 0 || child >= tmpl.ListCount() || child == AddressList(address)) return;
    std::vector<bool> entered(tmpl.ListCount(), false);
    // The item's own list counts as entered: a damaged link back to it must not
    // walk the item's siblings as its descendants.
    entered[AddressList(address)] = true;
    WalkFrom(tmpl, entered, child, 1, visit);
}

TemplateStats ComputeStats(const Template& tmpl) {
    TemplateStats stats;
    stats.lists = tmpl.ListCount();
    for (const ItemList& list : tmpl.Lists()) stats.items += list.size();
    VisitList(tmpl, 0, [&](ItemAddress, const TemplateItem&, std::size_t depth) {
        stats.depth = std::max(stats.depth, depth + 1);
    });
    return stats;
}
