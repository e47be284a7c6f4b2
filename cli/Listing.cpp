/*
 * Renders a template as UTF-8 text in one string: the information strings first, then a line for
 * each item that VisitList reaches from list 0. The visited depth sets the indentation, and the
 * item's kind decides which field becomes the label. Strings taken from the template share one
 * quoting path, where each byte is decoded from Windows-1251 and then either escaped or converted.
 */
#include "Listing.h"

#include "model/Cp1251.h"
#include "model/TemplateWalk.h"

#include <cstdio>

namespace {

std::string KindWord(std::uint8_t kind) {
    switch (kind) {
    case ItemKind::Section: return "section";
    case ItemKind::Parameter: return "parameter";
    // to_string widens the byte to int, so a kind of 7 gives kind=7 and not a control character.
    default: return "kind=" + std::to_string(kind);
    }
}

void AppendEscaped(std::string& out, char16_t ch) {
    switch (ch) {
    case u'"': out += "\\\""; return;
    case u'\\': out += "\\\\"; return;
    case u'\n': out += "\\n"; return;
    case u'\r': out += "\\r"; return;
    case u'\t': out += "\\t"; return;
    default: break;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(ch));
    out += escaped;
}

// Indentation stops growing here and the depth is written out instead, so that a
// legal chain 65534 levels deep lists in megabytes rather than gigabytes.
constexpr std::size_t kMaxIndentLevels = 64;

void AppendIndent(std::string& out, std::size_t depth) {
    // Depth 64 still gets its 128 spaces alone; depth 65 gets the same 128 and then "[65] ".
    if (depth <= kMaxIndentLevels) {
        out.append(2 * depth, ' ');
        return;
    }
    out.append(2 * kMaxIndentLevels, ' ');
    out += '[';
    out += std::to_string(depth);
    out += "] ";
}

bool NeedsEscape(char16_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == u'"' || ch == u'\\';
}

}  // namespace

std::string QuoteForListing(std::string_view windows1251) {
    std::string out = "\"";
    for (const char byte : windows1251) {
        // char may be signed: without the cast a byte such as 0xC0 could arrive as a negative
        // number.
        const char16_t ch = cp1251::ToUnicode(static_cast<unsigned char>(byte));
        if (NeedsEscape(ch))
            AppendEscaped(out, ch);
        else
            out += cp1251::ToUtf8(std::string_view(&byte, 1));
    }
    return out + "\"";
}

std::string TemplateListing(const Template& tmpl) {
    std::string out;
    out += "author: " + QuoteForListing(tmpl.author) + "\n";
    out += "organization: " + QuoteForListing(tmpl.organization) + "\n";
    out += "date: " + QuoteForListing(tmpl.date) + "\n";
    // Without lists there is no list 0 to start the walk from.
    if (tmpl.ListCount() == 0) return out;
    VisitList(tmpl, 0, [&out](ItemAddress, const TemplateItem& item, std::size_t depth) {
        AppendIndent(out, depth);
        const bool section = item.kind == ItemKind::Section;
        out += KindWord(item.kind) + " " + QuoteForListing(section ? item.name : item.text);
        // The editor keeps a name for every item, though it shows only a section's.
        if (!section && !item.name.empty()) out += " name=" + QuoteForListing(item.name);
        out += " text=" + QuoteForListing(item.text);
        out += " choiceOne=" + std::to_string(item.choiceOne);
        out += " newLine=" + std::to_string(item.newLine);
        out += " tab=" + std::to_string(item.tab) + "\n";
    });
    return out;
}
