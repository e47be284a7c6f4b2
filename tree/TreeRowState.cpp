#include "tree/TreeRowState.h"

#include <algorithm>
#include <cstddef>

namespace {

using RowPath = TreeRowState::RowPath;

// True when `path` runs through a sibling of `at` (or `at` itself): it shares
// the rows of `at`'s ancestors and goes at least as deep.
bool AmongSiblingsOf(const RowPath& path, const RowPath& at) {
    if (at.empty() || path.size() < at.size()) return false;
    return std::equal(at.begin(), at.end() - 1, path.begin());
}

// Applies `move` to every path that runs through a sibling of `at`; a path for
// which it returns false is dropped (an open row), or cleared (the selection).
template <typename Move>
void MovePaths(TreeRowState& state, const RowPath& at, Move move) {
    const std::size_t level = at.empty() ? 0 : at.size() - 1;
    std::erase_if(state.openRows, [&](RowPath& path) { return AmongSiblingsOf(path, at) && !move(path[level]); });
    if (AmongSiblingsOf(state.selectedRows, at) && !move(state.selectedRows[level])) state.selectedRows.clear();
}

}  // namespace

void TreeRowState::SubtreeRemoved(const RowPath& at) {
    if (at.empty()) return;
    const std::uint32_t row = at.back();
    MovePaths(*this, at, [row](std::uint32_t& r) {
        if (r == row) return false;
        if (r > row) --r;
        return true;
    });
}

void TreeRowState::SubtreeInserted(const RowPath& at) {
    if (at.empty()) return;
    const std::uint32_t row = at.back();
    MovePaths(*this, at, [row](std::uint32_t& r) {
        if (r >= row) ++r;
        return true;
    });
}

void TreeRowState::SiblingsSwapped(const RowPath& upper) {
    if (upper.empty()) return;
    const std::uint32_t row = upper.back();
    MovePaths(*this, upper, [row](std::uint32_t& r) {
        if (r == row)
            r = row + 1;
        else if (r == row + 1)
            r = row;
        return true;
    });
}

void TreeRowState::SubtreeMoved(const RowPath& from, const RowPath& to) {
    if (from.empty() || to.empty()) return;
    const auto inMoved = [&](const RowPath& path) {
        return path.size() >= from.size() && std::equal(from.begin(), from.end(), path.begin());
    };
    // The paths inside the moved subtree, below its top.
    std::vector<RowPath> movedOpen;
    for (const RowPath& path : openRows)
        if (inMoved(path)) movedOpen.emplace_back(path.begin() + static_cast<std::ptrdiff_t>(from.size()), path.end());
    const bool selectionMoves = inMoved(selectedRows);
    RowPath selectedTail;
    if (selectionMoves)
        selectedTail.assign(selectedRows.begin() + static_cast<std::ptrdiff_t>(from.size()), selectedRows.end());

    SubtreeRemoved(from);
    SubtreeInserted(to);
    const auto under = [&](const RowPath& tail) {
        RowPath path = to;
        path.insert(path.end(), tail.begin(), tail.end());
        return path;
    };
    for (const RowPath& tail : movedOpen) openRows.push_back(under(tail));
    if (selectionMoves) selectedRows = under(selectedTail);
}
