// What the clipboard tests share: the two blocks of the format's worked
// examples, blocks from templates, and a subtree in a form that compares
// whole (fields and shape, no list indices).
#pragma once

#include "model/ClipBlock.h"
#include "model/Template.h"

#include <QByteArray>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace cliptest {

// A section "Новый раздел" without children: 24 bytes.
const std::vector<std::uint8_t>& Example1();
// The same section with one child parameter "Новый параметр": 52 bytes.
const std::vector<std::uint8_t>& Example2();

// The template that example 2 was copied from: the start-up section with one
// new child parameter.
Template WithChildParameterTemplate();

QByteArray ToQByteArray(const std::vector<std::uint8_t>& bytes);
// The data padded with zeros to `size` bytes.
QByteArray Padded(const std::vector<std::uint8_t>& data, std::size_t size = kClipBlockUnit);
// The block of the item at `address` with its subtree.
std::vector<std::uint8_t> BlockOf(const Template& tmpl, ItemAddress address);

// One item of a subtree in pre-order, with its depth below the top item.
struct ShapeRow {
    std::size_t depth;
    TemplateItem item;  // childList reduced to 0/1: whether the item has children
    bool operator==(const ShapeRow&) const = default;
};
void PrintTo(const ShapeRow& row, std::ostream* out);
std::vector<ShapeRow> Shape(const Template& tmpl, ItemAddress address);

}  // namespace cliptest
