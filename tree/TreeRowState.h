// Which items of the tree are open and which one is selected, held as row paths
// from the top level (the row of each ancestor among its siblings, then the
// item's own). A rebuild from the template gives every item the row it had, so
// the state taken before a rebuild can be given back after it. When the tree's
// shape changes in between (an item taken out or put in, two siblings swapped),
// the paths are moved with it first, so that each one still names its item.
#pragma once

#include <cstdint>
#include <vector>

struct TreeRowState {
    using RowPath = std::vector<std::uint32_t>;

    std::vector<RowPath> openRows;  // parents before their children
    RowPath selectedRows;           // empty: nothing selected

    // The item at `at` left with its subtree: what lay in it is forgotten (a
    // selection there too), and its later siblings move up one row.
    void SubtreeRemoved(const RowPath& at);
    // A collapsed item came in at `at`: the siblings from that row on move down.
    void SubtreeInserted(const RowPath& at);
    // The item at `upper` and its next sibling traded places, subtrees and all.
    void SiblingsSwapped(const RowPath& upper);
    // The item at `from` went with its subtree to `to` (its path afterwards):
    // what was open in it stays open there, a selection in it moves with it,
    // and the siblings at both places move up or down one row.
    void SubtreeMoved(const RowPath& from, const RowPath& to);
};
