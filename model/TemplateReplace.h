// Replacing a piece of text in the items' labels and texts: in one item, or in
// every item reachable from list 0 as one step of the history. The piece is
// matched as the find does (letters without case, Latin and Cyrillic), or
// exactly with matchCase. A field whose result would pass MaxStringBytes is
// left as it is and counted as skipped; the item's other field is still
// replaced. Standard C++ only.
#pragma once

#include "model/Template.h"
#include "model/TemplateFind.h"
#include "model/TemplateHistory.h"

#include <cstddef>
#include <string_view>

struct ReplaceSpec {
    std::string_view needle;       // Windows-1251 bytes, as the fields store them
    std::string_view replacement;  // Windows-1251 bytes
    bool matchCase = false;
    FindFields fields;  // the label (a section's name, anything else's text) and the text
    // False when the replacement has a character Windows-1251 cannot hold:
    // then every field with a match is skipped and counted.
    bool replacementStorable = true;
};

struct ReplaceReport {
    std::size_t replaced = 0;           // occurrences replaced
    std::size_t skippedTooLong = 0;     // fields left as they were: too long once replaced
    std::size_t skippedUnstorable = 0;  // fields left as they were: the replacement is not storable
};

class TextReplacer {
public:
    explicit TextReplacer(const ReplaceSpec& spec);
    // `text` with every occurrence replaced, left to right without overlaps,
    // into `out`; how many there were (0 leaves `out` as it was).
    std::size_t ReplaceIn(std::string_view text, ByteString& out) const;
    // Whether `item` holds an occurrence in the chosen fields.
    bool FoundIn(const TemplateItem& item) const;

private:
    std::size_t Next(std::string_view text, std::size_t from) const;

    ReplaceSpec m_spec;
    TextNeedle m_folded;
};

// The occurrences in the item at `address`, as one step; nothing when it holds none.
ReplaceReport ReplaceInItem(Template& tmpl, TemplateHistory& history, ItemAddress address, const ReplaceSpec& spec);
// The occurrences in every item reachable from list 0, as one step.
ReplaceReport ReplaceEverywhere(Template& tmpl, TemplateHistory& history, const ReplaceSpec& spec);
