// Depth-first, pre-order walks over the item tree without recursion, so that a
// chain 65534 lists deep costs heap, not stack. Every list is entered at most
// once, whatever the child links say, so a damaged template cannot loop.
#pragma once

#include "Template.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// What a walk reached: an item, its depth (0 for the items the walk started
// with), and the list below it that the walk enters next. `children` is null
// when the walk enters none: no link, a link out of range, or a list that this
// walk has entered already (a cycle or a list named twice).
struct WalkStep {
    ItemAddress address;
    const TemplateItem& item;
    std::size_t depth;
    const ItemList* children;
};

// One walk over one template: parents before their children, siblings in list
// order. The step function returns false to stop the walk; List and Subtree
// then return false as well. A walk object enters each list at most once over
// all its calls, so use a fresh one per walk.
class TemplateWalk {
public:
    explicit TemplateWalk(const Template& tmpl) : m_tmpl(tmpl), m_entered(tmpl.ListCount(), false) {}

    // The items of `list` and everything below them; nothing when the list does not exist.
    template <typename Step>
    bool List(std::uint16_t list, Step&& step) {
        if (list >= m_entered.size() || m_entered[list]) return true;
        m_entered[list] = true;
        return Walk(list, 0, step);
    }

    // The item at `address` and its subtree; nothing when the address is invalid.
    template <typename Step>
    bool Subtree(ItemAddress address, Step&& step) {
        const TemplateItem* item = m_tmpl.ItemAt(address);
        if (item == nullptr) return true;
        // The item's own list counts as entered: a damaged link back to it must
        // not walk the item's siblings as its descendants.
        m_entered[AddressList(address)] = true;
        const ItemList* children = Enter(*item);
        if (!step(WalkStep{address, *item, 0, children})) return false;
        return children == nullptr || Walk(item->ChildListIndex(), 1, step);
    }

private:
    // The item's child list when the walk may enter it, marked as entered.
    const ItemList* Enter(const TemplateItem& item) {
        const std::uint16_t child = item.ChildListIndex();
        if (child == 0 || child >= m_entered.size() || m_entered[child]) return nullptr;
        m_entered[child] = true;
        return &m_tmpl.Lists()[child];
    }

    template <typename Step>
    bool Walk(std::uint16_t start, std::size_t depth, Step& step) {
        struct Frame {
            std::uint16_t list;
            std::size_t next;
            std::size_t depth;
        };
        const std::vector<ItemList>& lists = m_tmpl.Lists();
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
            const ItemList* children = Enter(item);
            if (!step(WalkStep{MakeAddress(list, static_cast<std::uint32_t>(position)), item, level, children}))
                return false;
            if (children != nullptr) stack.push_back(Frame{item.ChildListIndex(), 0, level + 1});  // `top` is stale now
        }
        return true;
    }

    const Template& m_tmpl;
    std::vector<bool> m_entered;
};

// The same walks for callers that need every item and nothing else.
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
