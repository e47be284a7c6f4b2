// Row paths follow the items they name when the tree's shape changes.
#include "tree/TreeRowState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Path = TreeRowState::RowPath;

// A path lists row numbers from the top level down, so {2, 3, 1} is child 1 of child 3 of
// top-level row 2. Each case takes a fresh copy, because the calls under test change the state in
// place.
TreeRowState Sample() {
    TreeRowState state;
    // Open: 1, 1.0, 2, 2.3, 3 and 0.4 (another parent's children); selected 2.3.1.
    state.openRows = {{0, 4}, {1}, {1, 0}, {2}, {2, 3}, {3}};
    state.selectedRows = {2, 3, 1};
    return state;
}

TEST(TreeRowState, PathsMoveWithTheirItems) {
    const struct Case {
        const char* what;
        void (TreeRowState::*change)(const Path&);
        // The removed row, the row a new item takes, or the upper of two swapped neighbours: {2,
        // 2} swaps 2.2 with 2.3, so the open {2, 3} becomes {2, 2}.
        Path at;
        // Compared in order: surviving paths keep their places in the vector even when their new
        // numbers are no longer ascending, as after the swap of 1 and 2.
        std::vector<Path> open;
        // Empty when the selected row went away with a removed ancestor; no neighbour is chosen
        // here.
        Path selected;
    } cases[] = {
        {"top-level row 1 removed", &TreeRowState::SubtreeRemoved, {1}, {{0, 4}, {1}, {1, 3}, {2}}, {1, 3, 1}},
        {"the selection's ancestor removed",
         &TreeRowState::SubtreeRemoved,
         {2, 3},
         {{0, 4}, {1}, {1, 0}, {2}, {3}},
         {}},
        {"a later child removed: nothing before it moves",
         &TreeRowState::SubtreeRemoved,
         {2, 5},
         {{0, 4}, {1}, {1, 0}, {2}, {2, 3}, {3}},
         {2, 3, 1}},
        {"a child of 0 removed before 0.4",
         &TreeRowState::SubtreeRemoved,
         {0, 1},
         {{0, 3}, {1}, {1, 0}, {2}, {2, 3}, {3}},
         {2, 3, 1}},
        {"inserted at top-level row 2",
         &TreeRowState::SubtreeInserted,
         {2},
         {{0, 4}, {1}, {1, 0}, {3}, {3, 3}, {4}},
         {3, 3, 1}},
        {"inserted at the end of 2's children",
         &TreeRowState::SubtreeInserted,
         {2, 4},
         {{0, 4}, {1}, {1, 0}, {2}, {2, 3}, {3}},
         {2, 3, 1}},
        {"inserted inside the selection's parent before it",
         &TreeRowState::SubtreeInserted,
         {2, 3, 0},
         {{0, 4}, {1}, {1, 0}, {2}, {2, 3}, {3}},
         {2, 3, 2}},
        {"top-level rows 1 and 2 swapped",
         &TreeRowState::SiblingsSwapped,
         {1},
         {{0, 4}, {2}, {2, 0}, {1}, {1, 3}, {3}},
         {1, 3, 1}},
        {"rows 2.2 and 2.3 swapped",
         &TreeRowState::SiblingsSwapped,
         {2, 2},
         {{0, 4}, {1}, {1, 0}, {2}, {2, 2}, {3}},
         {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeRowState state = Sample();
        (state.*c.change)(c.at);
        EXPECT_EQ(state.openRows, c.open);
        EXPECT_EQ(state.selectedRows, c.selected);
    }
}

TEST(TreeRowState, AnEmptyPathChangesNothing) {
    // An empty path names no row, so all three calls must leave both the open rows and the
    // selection alone.
    for (auto change :
         {&TreeRowState::SubtreeRemoved, &TreeRowState::SubtreeInserted, &TreeRowState::SiblingsSwapped}) {
        TreeRowState state = Sample();
        (state.*change)({});
        EXPECT_EQ(state.openRows, Sample().openRows);
        EXPECT_EQ(state.selectedRows, Sample().selectedRows);
    }
}

}  // namespace

namespace {

// Open: 1, 1.0, 2, 2.3, 3 and 0.4; selected 2.3.1 (the sample above).
TEST(TreeRowState, AMovedSubtreeTakesItsOpenRowsAndTheSelectionAlong) {
    const struct {
        const char* what;
        Path from;
        // The row is counted after the subtree has left its old place. Moving {1} to {3} first
        // turns 2 into 1 and 3 into 2, then puts the item at 3, so 1.0 ends as 3.0.
        Path to;
        std::vector<Path> open;
        Path selected;
    } cases[] = {
        {"indent: 2 becomes the last child of 1",
         {2},
         {1, 5},
         {{0, 4}, {1}, {1, 0}, {2}, {1, 5}, {1, 5, 3}},
         {1, 5, 3, 1}},
        {"outdent: 2.3 becomes the next sibling of 2", {2, 3}, {3}, {{0, 4}, {1}, {1, 0}, {2}, {4}, {3}}, {3, 1}},
        {"a closed leaf moves between others", {0, 1}, {2, 0}, {{0, 3}, {1}, {1, 0}, {2}, {2, 4}, {3}}, {2, 4, 1}},
        {"down in its own list, past the open 3", {1}, {3}, {{0, 4}, {1}, {1, 3}, {2}, {3}, {3, 0}}, {1, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TreeRowState state = Sample();
        // A removal followed by an insertion would not do: the removal drops the open rows and the
        // selection inside the subtree, which must arrive with it.
        state.SubtreeMoved(c.from, c.to);
        std::vector<Path> open = state.openRows;
        std::vector<Path> expected = c.open;
        // Both lists are sorted because only the set of open rows matters after a move, not where
        // the moved paths stand in the vector.
        std::sort(open.begin(), open.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(open, expected);
        EXPECT_EQ(state.selectedRows, c.selected);
    }
}

}  // namespace
