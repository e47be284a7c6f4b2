// Our Windows-1251 table against Qt's own codec, byte by byte and back: a wrong
// entry in the hand-written table would silently change what users type.
#include "model/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

TEST(Cp1251Table, EveryByteDecodesAsQtsCodecDecodesIt) {
    QStringDecoder qt("windows-1251");
    ASSERT_TRUE(qt.isValid());
    for (int byte = 0; byte < 256; ++byte) {
        // 0x98 is unassigned in the code page; both keep it as U+0098 here, but
        // codecs differ on it, so it is not held to Qt's answer.
        if (byte == 0x98) continue;
        SCOPED_TRACE(byte);
        const QString decoded = qt.decode(QByteArray(1, static_cast<char>(byte)));
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(static_cast<unsigned>(cp1251::ToUnicode(static_cast<unsigned char>(byte))),
                  static_cast<unsigned>(decoded.front().unicode()));
    }
}

TEST(Cp1251Table, EveryCharacterQtEncodesIsEncodedTheSameWay) {
    int mapped = 0;
    for (char32_t ch = 1; ch < 0x10000; ++ch) {
        if (ch >= 0xD800 && ch < 0xE000) continue;  // surrogates are not characters
        QStringEncoder qt("windows-1251");
        const QByteArray encoded = qt.encode(QString(QChar(static_cast<char16_t>(ch))));
        unsigned char ours = 0;
        const bool weEncode = cp1251::FromUnicode(ch, ours);
        if (qt.hasError() || encoded.size() != 1) {
            EXPECT_FALSE(weEncode && ch != 0x98) << std::hex << static_cast<unsigned>(ch);
            continue;
        }
        ++mapped;
        ASSERT_TRUE(weEncode) << std::hex << static_cast<unsigned>(ch);
        EXPECT_EQ(ours, static_cast<unsigned char>(encoded.front())) << std::hex << static_cast<unsigned>(ch);
    }
    EXPECT_GE(mapped, 255);
}

}  // namespace
