#include "spell/WordRules.h"

namespace spell {
namespace {

bool IsLatinLetter(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
    // Latin-1 and Latin Extended-A/B letters, without the multiplication and division signs.
    return c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7;
}

bool IsCyrillicLetter(char16_t c) {
    return c >= 0x0400 && c <= 0x052F;
}

bool IsLetter(char16_t c) {
    // U+0301, the stress mark, sits inside Russian words.
    return IsLatinLetter(c) || IsCyrillicLetter(c) || c == 0x0301;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Characters that belong to a word only between two of its letters.
bool IsInnerJoin(char16_t c) {
    return c == u'\'' || c == u'-' || c == 0x2019;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool IsLatinCapital(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7);
}

// The end of the placeholder opened at `open`, one past its closing bracket;
// `open` itself when no placeholder starts there.
std::size_t PlaceholderEnd(std::u16string_view text, std::size_t open) {
    const char16_t c = text[open];
    char16_t close = 0;
    switch (c) {
    case u'{': close = u'}'; break;
    case u'[': close = u']'; break;
    case u'<': close = u'>'; break;
    case u'%': close = u'%'; break;
    default: return open;
    }
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char16_t d = text[i];
        if (IsLineBreak(d)) return open;
        if (c == u'%' && IsSpace(d)) return open;
        if (d == close) return i == open + 1 ? open : i + 1;
    }
    return open;
}

// A run of non-space characters that is an address or a name of a program, not prose.
bool IsSkippedRun(std::u16string_view run) {
    if (run.empty()) return false;
    if (run.front() == u'$' || run.front() == u'#' || run.front() == u'@') return true;
    return run.find(u'@') != std::u16string_view::npos || run.find(u"://") != std::u16string_view::npos ||
           run.starts_with(u"www.");
}

bool IsExempt(std::u16string_view word) {
    std::size_t letters = 0;
    bool allLatinCapitals = true;
    for (const char16_t c : word) {
        if (IsDigit(c) || c == u'_') return true;
        if (IsLetter(c)) {
            ++letters;
            if (!IsLatinCapital(c)) allLatinCapitals = false;
        }
    }
    if (letters <= 1 || word.size() > kLongestCheckedWord) return true;
    return allLatinCapitals;
}

}  // namespace

std::vector<WordSpan> CheckedWords(std::u16string_view text) {
    std::vector<WordSpan> words;
    std::size_t i = 0;
    std::size_t runEnd = 0;  // words before it belong to a run already judged fit
    while (i < text.size()) {
        const char16_t c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (i >= runEnd) {
            std::size_t end = i;
            while (end < text.size() && !IsSpace(text[end])) ++end;
            if (IsSkippedRun(text.substr(i, end - i))) {
                i = end;
                continue;
            }
            runEnd = end;
        }
        if (const std::size_t after = PlaceholderEnd(text, i); after != i) {
            i = after;
            continue;
        }
        if (!IsLetter(c) && !IsDigit(c) && c != u'_') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size()) {
            const char16_t d = text[end];
            if (IsLetter(d) || IsDigit(d) || d == u'_') {
                ++end;
            } else if (IsInnerJoin(d) && end > i && end + 1 < text.size() && IsLetter(text[end - 1]) &&
                       IsLetter(text[end + 1])) {
                ++end;
            } else {
                break;
            }
        }
        if (!IsExempt(text.substr(i, end - i))) words.push_back({i, end - i});
        i = end;
    }
    return words;
}

bool HasCyrillic(std::u16string_view word) {
    for (const char16_t c : word)
        if (IsCyrillicLetter(c)) return true;
    return false;
}

}  // namespace spell
