// One item of a template and how it is addressed: the values that the template,
// its index of list parents and the history's records all hold.
//
// Standard C++ only, like the rest of the model.
#pragma once

#include "model/CompactString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Length-counted Windows-1251 bytes; every byte value, 0 included, is kept.
using ByteString = std::string;

// list index * 65536 + position; the first top-level item has address 0.
using ItemAddress = std::uint32_t;

// The kind byte of an item. A file may hold any byte there and keeps it; these are
// the two kinds the editor creates and tells apart.
namespace ItemKind {
inline constexpr std::uint8_t Parameter = 0;
inline constexpr std::uint8_t Section = 1;
}  // namespace ItemKind

inline constexpr std::size_t MaxListCount = 65535;     // lists per template
inline constexpr std::size_t MaxItemsPerList = 65535;  // items per list
inline constexpr std::size_t MaxStringBytes = 65535;   // bytes per string

constexpr std::uint16_t AddressList(ItemAddress a) {
    return static_cast<std::uint16_t>(a >> 16);
}
constexpr std::uint16_t AddressPosition(ItemAddress a) {
    return static_cast<std::uint16_t>(a & 0xFFFFu);
}
constexpr ItemAddress MakeAddress(std::uint32_t list, std::uint32_t position) {
    return (list << 16) | (position & 0xFFFFu);
}

// 40 bytes: a template of a million items holds a million of these. Aligned to 8,
// so that the heap addresses inside both strings lie on pointer boundaries.
struct alignas(8) TemplateItem {
    std::int32_t childList = 0;  // 0 = no children; readers use the low 16 bits
    CompactString name;
    CompactString text;
    std::uint8_t kind = ItemKind::Section;
    std::uint8_t choiceOne = 1;
    std::uint8_t newLine = 0;
    std::uint8_t tab = 0;

    std::uint16_t ChildListIndex() const { return static_cast<std::uint16_t>(childList); }
    bool operator==(const TemplateItem&) const = default;
};

static_assert(sizeof(TemplateItem) == 40);
static_assert((offsetof(TemplateItem, name) + CompactString::kPointerOffset) % alignof(char*) == 0 &&
              (offsetof(TemplateItem, text) + CompactString::kPointerOffset) % alignof(char*) == 0);

using ItemList = std::vector<TemplateItem>;
