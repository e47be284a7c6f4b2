// Finding items by a piece of their label or text, in tree order (pre-order from
// list 0, as TemplateWalk visits them), case-insensitively for Latin and
// Cyrillic letters.
//
// Texts stay Windows-1251 bytes throughout: the needle is folded to lower case
// once, and each item's bytes are folded on the fly while they are compared, so
// nothing is converted or copied per item. One search is at most one pass over
// the items reachable from list 0, whatever the links of a damaged template say.
//
// Standard C++ only.
#pragma once

#include "model/Template.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Which of an item's strings a search looks at. The label is what the tree
// shows for the item: the name of a section, the text of anything else (a
// parameter's name is never shown, so it is never searched).
struct FindFields {
    bool label = true;
    bool text = true;

    bool Any() const { return label || text; }
};

enum class FindDirection : std::uint8_t { Forward, Backward };

// A needle, folded once, tested against item strings. Folding takes A-Z and
// every upper-case Cyrillic letter of the code page (А-Я, Ё, and Ђ, Ѓ, Є, Ѕ, І,
// Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ, Ґ) to its lower-case letter; Ё and Е stay different
// letters, as they are in the language.
class TextNeedle {
public:
    explicit TextNeedle(std::string_view needle);

    // An empty needle is found nowhere.
    bool Empty() const { return m_folded.empty(); }
    // True when `haystack` contains the needle, letters compared without case.
    bool FoundIn(std::string_view haystack) const { return Position(haystack, 0) != std::string_view::npos; }
    // Where the needle first stands in `haystack` at or after `from`; npos when
    // nowhere.
    std::size_t Position(std::string_view haystack, std::size_t from) const;
    std::size_t Size() const { return m_folded.size(); }
    bool FoundIn(const TemplateItem& item, FindFields fields) const;

private:
    const unsigned char* m_lower;  // the folding table, 256 bytes
    std::vector<unsigned char> m_folded;
    unsigned char m_firstLower = 0;  // the two bytes the first one may be written as
    unsigned char m_firstUpper = 0;
};

struct FoundItem {
    ItemAddress address = 0;
    // The addresses from the top-level ancestor down to the item itself: the
    // route a tree that mirrors the template takes to reach the item's row.
    std::vector<ItemAddress> path;
    // The search went past the end of the tree order (forward) or its start
    // (backward) and came round again.
    bool wrapped = false;
};

// The first item after `from` (Forward) or before it (Backward) in tree order
// that contains the needle in one of `fields`; past the end the search goes on
// from the start (and past the start from the end), and `from` itself comes
// last, so an only match is found again. Without `from`, or when `from` is no
// item reachable from list 0, the search starts at the first item (Forward)
// or the last one (Backward), and nothing counts as wrapped.
// Nothing is found for an empty needle or when no field is chosen.
std::optional<FoundItem> FindItem(const Template& tmpl, std::optional<ItemAddress> from, const TextNeedle& needle,
                                  FindFields fields, FindDirection direction);
