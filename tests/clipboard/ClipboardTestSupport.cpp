/*
 * Converts model items and clipboard blocks into plain values that one EXPECT_EQ can compare.
 * BlockOf serialises a subtree to bytes, Padded brings bytes to clipboard size, and Shape flattens
 * a subtree into rows that PrintTo spells out on a mismatch.
 */
#include "ClipboardTestSupport.h"
#include "tests/support/WorkedExamples.h"

#include "model/TemplateWalk.h"

#include <gtest/gtest.h>

namespace cliptest {

const std::vector<std::uint8_t>& Example1() {
    return worked::ClipBytes1();
}

const std::vector<std::uint8_t>& Example2() {
    return worked::ClipBytes2();
}

Template WithChildParameterTemplate() {
    return worked::SectionWithChildParameter();
}

QByteArray ToQByteArray(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Needs `size` >= data.size(), because the difference is unsigned. 24 bytes padded to 3072 gain
// 3048 zeros.
QByteArray Padded(const std::vector<std::uint8_t>& data, std::size_t size) {
    QByteArray out = ToQByteArray(data);
    out.append(QByteArray(static_cast<qsizetype>(size - data.size()), '\0'));
    return out;
}

std::vector<std::uint8_t> BlockOf(const Template& tmpl, ItemAddress address) {
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(WriteClipBlock(tmpl, address, block)) << "no block for address " << address;
    return block;
}

void PrintTo(const ShapeRow& row, std::ostream* out) {
    *out << "{depth " << row.depth << ", kind " << int(row.item.kind) << ", name \"" << row.item.name << "\", text \""
         << row.item.text << "\", " << int(row.item.choiceOne) << int(row.item.newLine) << int(row.item.tab)
         << (row.item.childList != 0 ? ", parent}" : "}");
}

std::vector<ShapeRow> Shape(const Template& tmpl, ItemAddress address) {
    std::vector<ShapeRow> rows;
    VisitSubtree(tmpl, address, [&](ItemAddress, const TemplateItem& item, std::size_t depth) {
        ShapeRow row{depth, item};
        // Reduces list numbers to 1, so lists 2 and 5 compare equal. An index that leads to an
        // empty list becomes 0, the same as having no list.
        row.item.childList = tmpl.ItemCount(item.ChildListIndex()) != 0 && item.childList != 0 ? 1 : 0;
        rows.push_back(std::move(row));
    });
    return rows;
}

}  // namespace cliptest
