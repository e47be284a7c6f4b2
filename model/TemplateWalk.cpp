/*
 * Runs plain visitors over the tree by wrapping each in a step that returns true, so no visitor
 * can stop a walk; every call builds a fresh TemplateWalk, since its entered marks last as long as
 * the object.
 */
#include "model/TemplateWalk.h"

#include <algorithm>

void VisitList(const Template& tmpl, std::uint16_t list, const ItemVisitor& visit) {
    TemplateWalk(tmpl).List(list, [&visit](const WalkStep& step) {
        visit(step.address, step.item, step.depth);
        return true;
    });
}

void VisitSubtree(const Template& tmpl, ItemAddress address, const ItemVisitor& visit) {
    TemplateWalk(tmpl).Subtree(address, [&visit](const WalkStep& step) {
        visit(step.address, step.item, step.depth);
        return true;
    });
}

TemplateStats ComputeStats(const Template& tmpl) {
    TemplateStats stats;
    stats.lists = tmpl.ListCount();
    // Summed without following links, so items in lists the walk below cannot reach still count.
    for (const ItemList& list : tmpl.Lists()) stats.items += list.size();
    VisitList(tmpl, 0, [&](ItemAddress, const TemplateItem&, std::size_t depth) {
        // Depth counts from 0: an item two links below list 0 has depth 2 and makes 3 levels.
        stats.depth = std::max(stats.depth, depth + 1);
    });
    return stats;
}
