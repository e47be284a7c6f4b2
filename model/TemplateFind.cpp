#include "model/TemplateFind.h"

#include "model/Cp1251.h"
#include "model/TemplateWalk.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Built from the code page's own mapping, so every letter that has a case pair
// in Windows-1251 is folded, and nothing else.
std::array<unsigned char, 256> MakeLowerCaseTable() {
    std::array<unsigned char, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const char32_t ch = cp1251::ToUnicode(static_cast<unsigned char>(b));
        char32_t lower = ch;
        if (ch >= U'A' && ch <= U'Z')
            lower = ch + 0x20;
        else if (ch >= 0x0410 && ch <= 0x042F)  // А-Я
            lower = ch + 0x20;
        else if (ch >= 0x0400 && ch <= 0x040F)  // Ѐ-Џ: Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ
            lower = ch + 0x50;
        else if (ch == 0x0490)  // Ґ
            lower = 0x0491;
        unsigned char folded = static_cast<unsigned char>(b);
        if (!cp1251::FromUnicode(lower, folded)) folded = static_cast<unsigned char>(b);
        table[b] = folded;
    }
    return table;
}

const std::array<unsigned char, 256>& LowerCase() {
    static const std::array<unsigned char, 256> table = MakeLowerCaseTable();
    return table;
}

// The first byte in [p, end) that is `a` or `b`, eight bytes at a time; nullptr
// when there is none. A word holds one of them exactly when XOR with that byte
// repeated leaves a zero byte, which the usual borrow test finds.
const unsigned char* FindEitherByte(const unsigned char* p, const unsigned char* end, unsigned char a,
                                    unsigned char b) {
    if (a == b) return static_cast<const unsigned char*>(std::memchr(p, a, static_cast<std::size_t>(end - p)));
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t repeatedA = kOnes * a;
    const std::uint64_t repeatedB = kOnes * b;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t x = word ^ repeatedA;
        const std::uint64_t y = word ^ repeatedB;
        if ((((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs) break;
        p += 8;
    }
    for (; p < end; ++p)
        if (*p == a || *p == b) return p;
    return nullptr;
}

// A candidate found earlier in the walk, with the route to it. The route is
// copied only from the shallowest depth the walk has visited since the last
// copy: above it the two routes agree. Every depth copied was visited in
// between, so the copies cost no more than the walk, even down a deep chain in
// which every item matches.
class Candidate {
public:
    bool Has() const { return m_has; }
    void NoteVisit(std::size_t depth) { m_sharedDepth = std::min(m_sharedDepth, depth); }
    void Take(ItemAddress address, const std::vector<ItemAddress>& route) {
        m_has = true;
        m_address = address;
        m_route.resize(route.size());
        std::copy(route.begin() + static_cast<std::ptrdiff_t>(m_sharedDepth), route.end(),
                  m_route.begin() + static_cast<std::ptrdiff_t>(m_sharedDepth));
        m_sharedDepth = route.size();
    }
    FoundItem Result(bool wrapped) const { return FoundItem{m_address, m_route, wrapped}; }

private:
    bool m_has = false;
    ItemAddress m_address = 0;
    std::vector<ItemAddress> m_route;
    std::size_t m_sharedDepth = 0;
};

}  // namespace

TextNeedle::TextNeedle(std::string_view needle) : m_lower(LowerCase().data()) {
    const auto& lower = LowerCase();
    m_folded.reserve(needle.size());
    for (char c : needle) m_folded.push_back(lower[static_cast<unsigned char>(c)]);
    if (m_folded.empty()) return;
    m_firstLower = m_folded.front();
    m_firstUpper = m_firstLower;
    for (std::size_t b = 0; b < lower.size(); ++b)
        if (lower[b] == m_firstLower && b != m_firstLower) m_firstUpper = static_cast<unsigned char>(b);
}

std::size_t TextNeedle::Position(std::string_view haystack, std::size_t from) const {
    const std::size_t m = m_folded.size();
    if (m == 0 || from > haystack.size() || haystack.size() - from < m) return std::string_view::npos;
    const unsigned char* const lower = m_lower;
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    // Only positions where the whole needle still fits can start a match.
    const unsigned char* const lastStart = bytes + (haystack.size() - m);
    for (const unsigned char* p = bytes + from; p <= lastStart; ++p) {
        p = FindEitherByte(p, lastStart + 1, m_firstLower, m_firstUpper);
        if (p == nullptr) return std::string_view::npos;
        std::size_t k = 1;
        while (k < m && lower[p[k]] == m_folded[k]) ++k;
        if (k == m) return static_cast<std::size_t>(p - bytes);
    }
    return std::string_view::npos;
}

bool TextNeedle::FoundIn(const TemplateItem& item, FindFields fields) const {
    if (item.kind != ItemKind::Section) return fields.Any() && FoundIn(item.text);
    return (fields.label && FoundIn(item.name)) || (fields.text && FoundIn(item.text));
}

std::optional<FoundItem> FindItem(const Template& tmpl, std::optional<ItemAddress> from, const TextNeedle& needle,
                                  FindFields fields, FindDirection direction) {
    if (needle.Empty() || !fields.Any()) return std::nullopt;

    // The walk splits the tree order at `from`: the items before it, `from`
    // itself, and the items after it.
    bool pastFrom = false;
    bool fromMatches = false;
    std::vector<ItemAddress> fromRoute;
    std::vector<ItemAddress> route;  // route[d]: the item last visited at depth d
    Candidate before;                // Forward: the first match before `from`; Backward: the last one
    Candidate after;                 // Forward: the first match after `from`; Backward: the last one
    const bool forward = direction == FindDirection::Forward;

    TemplateWalk(tmpl).List(0, [&](const WalkStep& step) {
        route.resize(step.depth + 1);
        route[step.depth] = step.address;
        Candidate& side = pastFrom ? after : before;
        side.NoteVisit(step.depth);
        if (!pastFrom && from && step.address == *from) {
            pastFrom = true;
            fromMatches = needle.FoundIn(step.item, fields);
            if (fromMatches) fromRoute = route;
            return true;
        }
        // Going forward only the first match of each side counts; the first
        // one after `from` (or from the start, without one) ends the search.
        if (forward && side.Has()) return true;
        if (!needle.FoundIn(step.item, fields)) return true;
        side.Take(step.address, route);
        return !(forward && (pastFrom || !from));
    });

    // Without a `from` in the walk, everything counted as before it: the search
    // ran from the start (or the end) without coming round.
    if (!pastFrom) {
        if (!before.Has()) return std::nullopt;
        return before.Result(false);
    }
    const Candidate& first = forward ? after : before;
    const Candidate& second = forward ? before : after;
    if (first.Has()) return first.Result(false);
    if (second.Has()) return second.Result(true);
    if (fromMatches) return FoundItem{*from, fromRoute, true};
    return std::nullopt;
}
