// Our Windows-1251 table against the platform's own codec, byte by byte and
// back: a wrong entry in the hand-written table would silently change what users
// type. Qt's codec where Qt has one (ICU); Qt for Windows is built without ICU
// and has none, and there the system's code page 1251 is the reference.
#include "model/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr UINT kCodePage = 1251;

bool ReferenceAvailable() {
    return ::IsValidCodePage(kCodePage) != 0;
}

std::optional<char16_t> ReferenceDecode(unsigned char byte) {
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    const int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    if (n != 1) return std::nullopt;
    return static_cast<char16_t>(out[0]);
}

std::optional<unsigned char> ReferenceEncode(char16_t ch) {
    const wchar_t in = static_cast<wchar_t>(ch);
    char out[4] = {};
    BOOL usedDefault = FALSE;
    // No best fit: a character the code page lacks fails instead of becoming a look-alike.
    const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &in, 1, out, 4, nullptr, &usedDefault);
    if (n != 1 || usedDefault) return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}
#else
bool ReferenceAvailable() {
    return QStringDecoder("windows-1251").isValid();
}

std::optional<char16_t> ReferenceDecode(unsigned char byte) {
    QStringDecoder qt("windows-1251");
    const QString decoded = qt.decode(QByteArray(1, static_cast<char>(byte)));
    if (qt.hasError() || decoded.size() != 1) return std::nullopt;
    return decoded.front().unicode();
}

std::optional<unsigned char> ReferenceEncode(char16_t ch) {
    QStringEncoder qt("windows-1251");
    const QByteArray encoded = qt.encode(QString(QChar(ch)));
    if (qt.hasError() || encoded.size() != 1) return std::nullopt;
    return static_cast<unsigned char>(encoded.front());
}
#endif

TEST(Cp1251Table, EveryByteDecodesAsThePlatformsCodecDecodesIt) {
    ASSERT_TRUE(ReferenceAvailable());
    for (int byte = 0; byte < 256; ++byte) {
        // 0x98 is unassigned in the code page; we keep it as U+0098, but codecs
        // differ on it, so it is not held to the reference's answer.
        if (byte == 0x98) continue;
        SCOPED_TRACE(byte);
        const std::optional<char16_t> decoded = ReferenceDecode(static_cast<unsigned char>(byte));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(static_cast<unsigned>(cp1251::ToUnicode(static_cast<unsigned char>(byte))),
                  static_cast<unsigned>(*decoded));
    }
}

TEST(Cp1251Table, EveryCharacterThePlatformsCodecEncodesIsEncodedTheSameWay) {
    ASSERT_TRUE(ReferenceAvailable());
    int mapped = 0;
    for (char32_t ch = 1; ch < 0x10000; ++ch) {
        if (ch >= 0xD800 && ch < 0xE000) continue;  // surrogates are not characters
        const std::optional<unsigned char> encoded = ReferenceEncode(static_cast<char16_t>(ch));
        unsigned char ours = 0;
        const bool weEncode = cp1251::FromUnicode(ch, ours);
        if (!encoded) {
            EXPECT_FALSE(weEncode && ch != 0x98) << std::hex << static_cast<unsigned>(ch);
            continue;
        }
        ++mapped;
        ASSERT_TRUE(weEncode) << std::hex << static_cast<unsigned>(ch);
        EXPECT_EQ(ours, *encoded) << std::hex << static_cast<unsigned>(ch);
    }
    EXPECT_GE(mapped, 255);
}

}  // namespace
