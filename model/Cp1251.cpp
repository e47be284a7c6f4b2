/*
 * Converts text between single Windows-1251 bytes and UTF-16 or UTF-8, and line breaks between
 * their stored and shown forms. ToUnicode and FromUnicode hold the mapping for one character, and
 * the string conversions loop over them, with DecodeUtf8 and AppendUtf8 handling the multi-byte
 * side. Encoding can fail, so those functions build their result aside and hand it over only when
 * the whole input has passed. No state is kept between calls.
 */
#include "model/Cp1251.h"

#include <array>
#include <cstdint>

namespace cp1251 {
namespace {

// 0x80..0xBF; 0xC0..0xFF are А..я in Unicode order. 0x98 is undefined in the
// code page and maps to U+0098, so that every byte value survives a round trip.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Callers pass only what ToUnicode returns, which fits 16 bits, so three bytes are the longest
// form needed. U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t DecodeUtf8(std::string_view utf8, std::size_t& offset) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    // The offset moves before any check, so even a malformed lead byte advances the caller's
    // position.
    const unsigned char lead = byte(offset++);
    if (lead < 0x80) return lead;
    std::size_t extra;
    char32_t cp;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return kInvalidUtf8;
    }
    for (std::size_t k = 0; k < extra; ++k) {
        // A byte that does not continue the sequence is left unconsumed, so a further call can
        // start on it.
        if (offset >= utf8.size() || (byte(offset) & 0xC0) != 0x80) return kInvalidUtf8;
        cp = (cp << 6) | (byte(offset++) & 0x3F);
    }
    // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalidUtf8;
    return cp;
}

char16_t ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return kHigh[byte - 0x80];
}

bool FromUnicode(char32_t ch, unsigned char& byte) {
    if (ch < 0x80) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    // This contiguous block is the inverse of the arithmetic in ToUnicode: 0x044F gives 0xC0 +
    // 0x3F = 0xFF.
    if (ch >= 0x0410 && ch <= 0x044F) {
        byte = static_cast<unsigned char>(0xC0 + (ch - 0x0410));
        return true;
    }
    // Everything else has to be searched for: 0x0451 stands at index 56, so its byte is 0x80 + 56
    // = 0xB8.
    for (std::size_t i = 0; i < 64; ++i) {
        if (kHigh[i] == ch) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

bool CanEncode(char32_t ch) {
    unsigned char ignored;
    return FromUnicode(ch, ignored);
}

std::u16string ToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = ToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

bool FromUtf16(std::u16string_view text, std::string& out, std::size_t* badIndex) {
    std::string result(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Surrogates stand for characters beyond the code page, so each unit can
        // be tested on its own.
        unsigned char byte;
        if (!FromUnicode(text[i], byte)) {
            if (badIndex != nullptr) *badIndex = i;
            return false;
        }
        result[i] = static_cast<char>(byte);
    }
    out = std::move(result);
    return true;
}

bool CanEncode(std::u16string_view text) {
    for (char16_t ch : text)
        if (!CanEncode(static_cast<char32_t>(ch))) return false;
    return true;
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    // Cyrillic letters take two bytes each; signs such as U+20AC take three, so the string may
    // still grow.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

bool FromUtf8(std::string_view utf8, std::string& out, std::size_t* badIndex) {
    std::string result;
    // Each accepted character uses at least one input byte and yields exactly one, so this never
    // reallocates.
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 moves `i` past the sequence, while `badIndex` must report where it began.
        const std::size_t start = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        unsigned char byte;
        if (cp == kInvalidUtf8 || !FromUnicode(cp, byte)) {
            if (badIndex != nullptr) *badIndex = start;
            return false;
        }
        result += static_cast<char>(byte);
    }
    // Assigning only here keeps `out` unchanged on failure and lets `utf8` view the old contents
    // of `out` during the loop.
    out = std::move(result);
    return true;
}

std::string ToStoredLineBreaks(std::string_view shown) {
    std::string out;
    out.reserve(shown.size() + shown.size() / 8);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '\r') {
            out += "\r\n";
            // An existing CR LF counts as one break, so text already in stored form comes out the
            // same.
            if (i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ToShownLineBreaks(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays, so CR CR LF becomes CR LF.
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        out += stored[i];
    }
    return out;
}

}  // namespace cp1251
