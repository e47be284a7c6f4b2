// The clipboard block of a copied subtree: one item record, each record of an
// item with children followed by a list block with its children's records, depth
// first. No header and no length: the structure lies in the nesting alone.
// This is only the byte format; the clipboard itself belongs to the editor.
#pragma once

#include "Template.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kClipBlockUnit = 1024;

// Serialises the item at `address` with its whole subtree into a block whose size
// is the smallest multiple of 1024 (at least 1024) that holds the data; padding
// bytes are zero. False when the address is invalid or a count or length does not
// fit 16 bits.
bool WriteClipBlock(const Template& tmpl, ItemAddress address, std::vector<std::uint8_t>& block);
// Exact number of data bytes the subtree takes (before padding); 0 for an invalid address.
std::size_t ClipDataSize(const Template& tmpl, ItemAddress address);

// One pasted item in a detached subtree. Items are in pre-order: parents before
// children, siblings in order, so `parent` is always smaller than the own index.
struct ClipNode {
    TemplateItem item;   // childList holds has-children (0 or 1)
    std::size_t parent;  // index of the parent in ClipSubtree::nodes; npos for the top item
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

struct ClipSubtree {
    std::vector<ClipNode> nodes;   // nodes[0] is the copied item
    std::size_t newListCount = 0;  // child lists that pasting would create
};

// Parses a whole block with full bounds checks. nullopt (and `error` set) when any
// count or length runs past the end of the block. A has-children 1 followed by a
// count of 0 is an item without children; any non-zero has-children counts as 1.
std::optional<ClipSubtree> ParseClipBlock(std::span<const std::uint8_t> block, std::string* error = nullptr);
