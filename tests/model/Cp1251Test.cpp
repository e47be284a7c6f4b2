/*
 * Checks the conversions between code page 1251, UTF-8 and UTF-16 against the platform's own
 * converter, by round trips and against tables of expected results. Iconv has one body over the
 * Windows API and one over the iconv library, with the same signature, so the comparison test is
 * the same for both. The refusal tests preload the output and the error position, to show that a
 * failed conversion leaves the output alone and reports where the bad character starts. The rest
 * covers stepping through UTF-8 and converting line breaks.
 */
#include "model/Cp1251.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

#ifdef _WIN32
// The system's code page tables, an implementation independent of ours. Accepts
// the two names the tests use, as iconv spells them.
std::string Iconv(const char* to, const char* from, const std::string& input, bool& ok) {
    const auto codePage = [](const char* name) -> UINT { return std::string(name) == "UTF-8" ? CP_UTF8 : 1251; };
    const UINT fromCp = codePage(from);
    const UINT toCp = codePage(to);
    // MultiByteToWideChar fails on a length of 0, so empty input is answered here as a success.
    // For other input ok is now false, which the early returns below rely on.
    ok = input.empty();
    if (input.empty()) return {};
    const int inSize = static_cast<int>(input.size());
    const int wideSize = ::MultiByteToWideChar(fromCp, MB_ERR_INVALID_CHARS, input.data(), inSize, nullptr, 0);
    if (wideSize <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(fromCp, MB_ERR_INVALID_CHARS, input.data(), inSize, wide.data(), wideSize);
    // A character the code page lacks must fail, not turn into '?' or a look-alike.
    BOOL usedDefault = FALSE;
    // WideCharToMultiByte fails for UTF-8 if it is given a used-default pointer, so that direction
    // passes null and relies on WC_ERR_INVALID_CHARS instead.
    BOOL* usedDefaultOut = toCp == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = toCp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int outSize = ::WideCharToMultiByte(toCp, flags, wide.data(), wideSize, nullptr, 0, nullptr, usedDefaultOut);
    if (outSize <= 0) return {};
    std::string out(static_cast<std::size_t>(outSize), '\0');
    ::WideCharToMultiByte(toCp, flags, wide.data(), wideSize, out.data(), outSize, nullptr, usedDefaultOut);
    ok = !usedDefault;
    return out;
}
#else
// glibc's converter, an implementation independent of ours.
std::string Iconv(const char* to, const char* from, const std::string& input, bool& ok) {
    iconv_t cd = ::iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = input;
    // Four bytes for each input byte are ample: a 1251 byte needs at most three in UTF-8 (the euro
    // sign), and the other direction never grows.
    std::string out(16 + input.size() * 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    ok = ::iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    // iconv lowers outLeft by what it wrote: for the byte 0xC0 the buffer has 20 bytes, 18 stay
    // free, and the result is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}
#endif

}  // namespace

TEST(Cp1251, AgreesWithIconvOnEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        // 0x98 is unassigned in the code page and converters disagree about it; the round-trip
        // test below pins it to U+0098.
        if (b == 0x98) continue;
        SCOPED_TRACE(b);
        const std::string single(1, static_cast<char>(b));
        bool ok = false;
        const std::string expected = Iconv("UTF-8", "CP1251", single, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(cp1251::ToUtf8(single), expected);
        std::string back;
        ASSERT_TRUE(cp1251::FromUtf8(expected, back));
        EXPECT_EQ(back, single);
        EXPECT_EQ(Iconv("CP1251", "UTF-8", expected, ok), single);
    }
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf16AndUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string wide = cp1251::ToUtf16(all);
    // One UTF-16 unit per byte, so the byte value serves as the index below.
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0x98], u'\u0098');
    EXPECT_EQ(wide[0xC0], u'А');
    EXPECT_EQ(wide[0xFF], u'я');
    EXPECT_EQ(wide[0xB9], u'№');
    std::string back;
    ASSERT_TRUE(cp1251::FromUtf16(wide, back));
    EXPECT_EQ(back, all);
    ASSERT_TRUE(cp1251::FromUtf8(cp1251::ToUtf8(all), back));
    EXPECT_EQ(back, all);
    EXPECT_TRUE(cp1251::CanEncode(wide));
}

TEST(Cp1251, TextsTheCodePageCannotHoldAreRefused) {
    struct Case {
        std::u16string text;
        std::size_t bad;
    };
    // Positions count UTF-16 units, and a surrogate pair is reported at its first half. U+0099 is
    // refused although U+0098 is accepted, because byte 0x99 stands for the trade mark sign.
    const Case cases[] = {{u"abc\u00E9", 3}, {u"\u4E2D", 0}, {u"ok\U0001F600", 2}, {u"x\xD800", 1}, {u"ё\u0099", 1}};
    for (const Case& c : cases) {
        std::string out = "unchanged";
        std::size_t bad = 999;
        EXPECT_FALSE(cp1251::CanEncode(c.text));
        EXPECT_FALSE(cp1251::FromUtf16(c.text, out, &bad));
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(bad, c.bad);
    }
    EXPECT_TRUE(cp1251::CanEncode(U'€'));
    EXPECT_FALSE(cp1251::CanEncode(U'\U0001F600'));
}

TEST(Cp1251, Utf8InputIsCheckedStrictly) {
    struct Case {
        std::string utf8;
        std::size_t bad;
    };
    // Here positions count bytes, not characters: the refused é is the second character but starts
    // at byte 2.
    const Case cases[] = {
        {"ab\xC3", 2},            // cut short
        {"\xC0\xAF", 0},          // overlong '/'
        {"a\xED\xA0\x80", 1},     // encoded surrogate
        {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
        {"\xD0\x90\xC3\xA9", 2},  // "А" then é, which the code page lacks
        {"\xFF", 0},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        std::size_t bad = 999;
        EXPECT_FALSE(cp1251::FromUtf8(c.utf8, out, &bad)) << c.utf8;
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(bad, c.bad);
    }
    std::string out;
    ASSERT_TRUE(cp1251::FromUtf8("Новый раздел", out));
    EXPECT_EQ(out, "\xCD\xEE\xE2\xFB\xE9\x20\xF0\xE0\xE7\xE4\xE5\xEB");
}

TEST(Cp1251, DecodeUtf8GivesTheCodePointAndWhereTheNextOneStarts) {
    struct Case {
        std::string utf8;
        std::size_t offset;
        char32_t codePoint;
        // For invalid input too the offset moves on, so a caller's loop cannot stall. A complete
        // sequence with a forbidden value is skipped whole, while a missing continuation stops
        // before the byte that broke it: after C3 the x is still to be decoded.
        std::size_t next;
    };
    const Case cases[] = {
        {"xA", 1, U'A', 2},
        {"\xC3\xA9z", 0, U'é', 2},
        {"a\xE4\xB8\xAD", 1, U'中', 4},
        {"\xF0\x9F\x98\x80", 0, U'\U0001F600', 4},
        {"\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
        {"\xE2\x82", 0, cp1251::kInvalidUtf8, 2},          // cut short
        {"\xC0\xAF", 0, cp1251::kInvalidUtf8, 2},          // overlong '/'
        {"\xED\xA0\x80", 0, cp1251::kInvalidUtf8, 3},      // encoded surrogates, the first
        {"\xED\xBF\xBF", 0, cp1251::kInvalidUtf8, 3},      // and the last
        {"\xF4\x90\x80\x80", 0, cp1251::kInvalidUtf8, 4},  // beyond U+10FFFF
        {"\x80x", 0, cp1251::kInvalidUtf8, 1},             // a continuation byte first
        {"\xC3x", 0, cp1251::kInvalidUtf8, 1},             // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        std::size_t offset = c.offset;
        EXPECT_EQ(cp1251::DecodeUtf8(c.utf8, offset), c.codePoint) << c.utf8;
        EXPECT_EQ(offset, c.next) << c.utf8;
    }
}

TEST(Cp1251, LineBreaksAreStoredAsCrLfAndShownAsLf) {
    // A lone LF, a lone CR and a CR LF pair each become one CR LF; the pair is not doubled.
    EXPECT_EQ(cp1251::ToStoredLineBreaks("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(cp1251::ToShownLineBreaks("a\r\nb\r\n\r\nc"), "a\nb\n\nc");
    EXPECT_EQ(cp1251::ToShownLineBreaks(cp1251::ToStoredLineBreaks("x\n\ny")), "x\n\ny");
    // The explicit lengths keep the 0 byte, where a plain literal would end.
    EXPECT_EQ(cp1251::ToStoredLineBreaks(std::string("\0\n", 2)), std::string("\0\r\n", 3));
}
