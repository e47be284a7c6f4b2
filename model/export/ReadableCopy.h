// The readable copy of a template: what a person who does not run the editor
// gets on paper, in a word processor or in an e-mail. One layout for every
// output, decided here once; the writers (export/) only render its blocks.
//
// The layout: the information strings that are set ("Автор:", "Организация:",
// "Дата:"), then the items in tree order. A section is a heading of its depth
// (levels beyond six become indented paragraphs), its text the lines below it;
// a parameter is marked "Параметр:" with its initial text, so that fixed text
// and what is filled in are told apart; insertion options and the choice mode
// follow as a short note where they are set. Texts are UTF-8 with their line
// breaks kept; bytes that are no text are shown as "[xHH]", never dropped.
#pragma once

#include "model/Template.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace readable {

enum class BlockKind : std::uint8_t {
    Information,  // label and value of one information string
    Heading,      // a section's name
    Text,         // a section's text
    Parameter,    // label and a parameter's initial text
    Note,         // how the item is put together, in parentheses
};

struct Block {
    BlockKind kind = BlockKind::Text;
    // 1 for the top items of the copy, 2 for their children...; 0 for information.
    std::size_t depth = 0;
    std::string_view label;          // "Автор:", "Параметр:"...; empty for the other kinds
    std::vector<std::string> lines;  // UTF-8, one entry per line
    bool operator==(const Block&) const = default;
};

// Headings go as deep as word processors and HTML have them.
inline constexpr std::size_t kDeepestHeading = 6;
// The heading level (1..6) of a block at `depth`; 0 where the copy has no heading.
inline std::size_t HeadingLevel(std::size_t depth) {
    return depth >= 1 && depth <= kDeepestHeading ? depth : 0;
}
// Indentation steps of a block at `depth`: items below the deepest heading are
// indented one step per further level.
inline std::size_t IndentSteps(std::size_t depth) {
    return depth > kDeepestHeading ? depth - kDeepestHeading : 0;
}

// What to copy: the whole template, or the subtree of one item.
struct Scope {
    bool wholeTemplate = true;
    ItemAddress subtree = 0;      // the item, when not the whole template
    bool withInformation = true;  // the information strings at the top
};

// Passes every block of the copy, in order, to `emit`, which returns false to
// stop (the call then returns false). Nothing is held but the current block,
// so a copy of a million items costs no more memory than one item.
using BlockSink = std::function<bool(const Block&)>;
bool ForEachBlock(const Template& tmpl, const Scope& scope, const BlockSink& emit);
// The same, collected.
std::vector<Block> MakeReadableCopy(const Template& tmpl, const Scope& scope);

// Windows-1251 bytes as readable UTF-8: characters converted, line breaks (CR LF,
// a lone CR, a lone LF) splitting lines, and every byte that is no text (control
// bytes other than TAB, DEL, 0x98, which the code page leaves undefined) as "[xHH]".
std::vector<std::string> ReadableLines(std::string_view bytes);

}  // namespace readable
