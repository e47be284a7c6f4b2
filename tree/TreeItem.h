// TreeItem: the handle by which callers name a tree item: the index of its node in the
// tree's node store. Handles are plain values; one whose item was deleted names
// nothing (or, after the node was reused, a newer item), as with any tree view.
#pragma once

#include <cstddef>
#include <cstdint>

struct TreeItem {
    std::uint32_t node = 0;  // 0 names no item; as a parent it stands for the top level

    constexpr TreeItem() = default;
    constexpr TreeItem(std::nullptr_t) {}
    constexpr explicit TreeItem(std::uint32_t n) : node(n) {}

    constexpr explicit operator bool() const { return node != 0; }
    friend constexpr bool operator==(TreeItem, TreeItem) = default;
};

// Insert-after positions beside an existing sibling. Node indices stay far below
// these values (the store refuses to grow that far).
inline constexpr TreeItem kInsertFirst{0xFFFF0001u};
inline constexpr TreeItem kInsertLast{0xFFFF0002u};
// As a parent: the top level.
inline constexpr TreeItem kTreeRoot{};
