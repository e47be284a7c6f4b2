/*
 * Checks the depth-first walk over a template's lists, where an item comes before its children and
 * these before its next sibling. The visiting functions hand a callback the address, item and
 * depth, while TemplateWalk passes a step that also tells which list is entered next and lets the
 * callback stop the walk. Links may be damaged, so a list is entered at most once per walk, which
 * is what makes a cycle end.
 */
#include "ModelTestSupport.h"
#include "model/TemplateWalk.h"

#include <gtest/gtest.h>

using modeltest::FromLinks;

namespace {

using Visit = std::pair<std::string, std::size_t>;

std::vector<Visit> Walk(const Template& t, std::uint16_t list) {
    std::vector<Visit> seen;
    VisitList(t, list, [&](ItemAddress address, const TemplateItem& item, std::size_t depth) {
        // Compares pointers, not contents: the address must lead to the very item passed along,
        // not to an equal one elsewhere.
        EXPECT_EQ(t.ItemAt(address), &item);
        seen.emplace_back(item.name, depth);
    });
    return seen;
}

}  // namespace

TEST(TemplateWalk, PreOrderWithDepths) {
    const Template t = FromLinks({{1, 2}, {0}, {3}, {0, 0}});
    EXPECT_EQ(Walk(t, 0),
              (std::vector<Visit>{{"L0I0", 0}, {"L1I0", 1}, {"L0I1", 0}, {"L2I0", 1}, {"L3I0", 2}, {"L3I1", 2}}));
    // Depth counts from the list where the walk starts, so L2I0 is at 0 here and at 1 in the walk
    // from the top.
    EXPECT_EQ(Walk(t, 2), (std::vector<Visit>{{"L2I0", 0}, {"L3I0", 1}, {"L3I1", 1}}));
    // The lists are 0 to 3; starting at one that does not exist visits nothing.
    EXPECT_TRUE(Walk(t, 4).empty());

    std::vector<Visit> subtree;
    VisitSubtree(t, 1, [&](ItemAddress, const TemplateItem& item, std::size_t depth) {
        subtree.emplace_back(item.name, depth);
    });
    EXPECT_EQ(subtree, (std::vector<Visit>{{"L0I1", 0}, {"L2I0", 1}, {"L3I0", 2}, {"L3I1", 2}}));
    subtree.clear();
    VisitSubtree(t, MakeAddress(1, 1), [&](ItemAddress, const TemplateItem& item, std::size_t depth) {
        subtree.emplace_back(item.name, depth);
    });
    EXPECT_TRUE(subtree.empty());

    const TemplateStats stats = ComputeStats(t);
    EXPECT_EQ(stats.lists, 4u);
    EXPECT_EQ(stats.items, 6u);
    // Depth is a number of levels, not the largest depth value: L3I0 sits at depth 2, which makes
    // three levels. An empty template has none.
    EXPECT_EQ(stats.depth, 3u);
    EXPECT_EQ(ComputeStats(Template{}).depth, 0u);
}

TEST(TemplateWalk, DamagedLinksEnterEveryListOnce) {
    // A cycle, a list named twice, a dangling link and a link back to list 0.
    const Template t = FromLinks({{1, 1}, {2, 9}, {1, 0x10000}});
    // L0I0 enters list 1 and L1I0 enters list 2. L2I0 points back to 1, L1I1 to the missing list
    // 9, and L0I1 to list 1 a second time, so these three show up without children.
    EXPECT_EQ(Walk(t, 0),
              (std::vector<Visit>{{"L0I0", 0}, {"L1I0", 1}, {"L2I0", 2}, {"L2I1", 2}, {"L1I1", 1}, {"L0I1", 0}}));
    std::size_t count = 0;
    // The start item's own list counts as entered from the beginning, so its sibling L2I1 is not
    // visited either.
    VisitSubtree(t, MakeAddress(2, 0), [&](ItemAddress, const TemplateItem&, std::size_t) { ++count; });
    EXPECT_EQ(count, 3u);  // L2I0, then list 1: L1I0 (whose link back to 2 is not followed), L1I1
}

TEST(TemplateWalk, EachStepNamesTheListItEntersNext) {
    // L0I0 enters list 1; L1I0 names list 1 again (already entered), L1I1 a list
    // that does not exist; L0I1 enters list 2, which is empty.
    const Template t = FromLinks({{1, 2}, {1, 7}, {}});
    std::vector<std::pair<std::string, const ItemList*>> steps;
    EXPECT_TRUE(TemplateWalk(t).List(0, [&](const WalkStep& step) {
        steps.emplace_back(step.item.name, step.children);
        return true;
    }));
    const auto& lists = t.Lists();
    // `children` points into the template's own lists and is null when the walk enters nothing.
    // For L0I1 it is set although list 2 is empty, so a set pointer does not promise that a deeper
    // item follows.
    EXPECT_EQ(steps, (std::vector<std::pair<std::string, const ItemList*>>{
                         {"L0I0", &lists[1]}, {"L1I0", nullptr}, {"L1I1", nullptr}, {"L0I1", &lists[2]}}));

    // The subtree of L1I0: its link back to its own list enters nothing.
    steps.clear();
    EXPECT_TRUE(TemplateWalk(t).Subtree(MakeAddress(1, 0), [&](const WalkStep& step) {
        steps.emplace_back(step.item.name, step.children);
        return true;
    }));
    EXPECT_EQ(steps, (std::vector<std::pair<std::string, const ItemList*>>{{"L1I0", nullptr}}));
}

TEST(TemplateWalk, AStepReturningFalseStopsTheWalk) {
    const Template t = FromLinks({{1, 2}, {0, 0}, {0}});
    // The full order is L0I0, L1I0, L1I1, L0I1, L2I0. The walk thus stops at the first item,
    // inside a child list, and back on the top list after a child list was finished. With stopAt
    // 1, stopping in list 1 must also end the walk of list 0.
    for (const std::size_t stopAt : {0u, 1u, 3u}) {
        std::vector<std::string> names;
        const bool finished = TemplateWalk(t).List(0, [&](const WalkStep& step) {
            names.emplace_back(step.item.name);
            return names.size() <= stopAt;
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(names.size(), stopAt + 1) << stopAt;
    }
    std::size_t all = 0;
    EXPECT_TRUE(TemplateWalk(t).Subtree(0, [&](const WalkStep&) { return ++all != 0; }));
    EXPECT_EQ(all, 3u);
    // No item has this address, so the callback never runs and the walk counts as finished, even
    // though the callback would have stopped it.
    EXPECT_TRUE(TemplateWalk(t).Subtree(MakeAddress(5, 0), [&](const WalkStep&) { return false; }));
}
