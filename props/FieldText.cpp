/*
 * Converts between stored Windows-1251 bytes and the text a field shows, and checks or measures
 * shown text. StoredLine and StoredMultiLine share Encode, which replaces what it cannot store,
 * while FirstUnstorable lets a caller find such a character beforehand. Line breaks get special
 * treatment only in the multi-line forms.
 */
#include "props/FieldText.h"

#include "model/Cp1251.h"

#include <string_view>

namespace {

std::u16string_view Utf16(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool IsLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator;
}

ByteString Encode(QStringView shown) {
    ByteString bytes;
    if (cp1251::FromUtf16(Utf16(shown), bytes)) return bytes;
    bytes.reserve(static_cast<std::size_t>(shown.size()));
    for (const char16_t unit : Utf16(shown)) {
        unsigned char byte = 0;
        if (!cp1251::FromUnicode(unit, byte)) byte = '?';
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

}  // namespace

QString ShownLine(std::string_view stored) {
    return QString::fromStdU16String(cp1251::ToUtf16(stored));
}

QString ShownMultiLine(std::string_view stored) {
    // A lone CR is a line break of its own; left as CR, the widget would join it
    // with an LF that follows into one break.
    QString shown = QString::fromStdU16String(cp1251::ToUtf16(cp1251::ToShownLineBreaks(stored)));
    shown.replace(u'\r', u'\n');
    return shown;
}

ByteString StoredLine(QStringView shown) {
    return Encode(shown);
}

ByteString StoredMultiLine(QStringView shown) {
    QString plain = shown.toString();
    // This must come before Encode: Windows-1251 has neither separator, so both would end up as
    // '?'.
    plain.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return cp1251::ToStoredLineBreaks(Encode(plain));
}

std::size_t StoredSize(QStringView shown, bool multiLine) {
    const std::size_t units = static_cast<std::size_t>(shown.size());
    if (!multiLine) return units;
    std::size_t size = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i].unicode();
        // The LF that follows adds the two bytes for the pair: "a\r\nb" gives 1 + 0 + 2 + 1 = 4.
        if (unit == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') continue;  // one break
        size += IsLineBreak(unit) ? 2 : 1;
    }
    return size;
}

std::optional<char32_t> FirstUnstorable(QStringView shown, bool multiLine) {
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar unit = shown[i];
        if (multiLine && IsLineBreak(unit.unicode())) continue;
        // A valid pair lies beyond U+FFFF, which Windows-1251 never covers, so it is returned
        // whole without asking CanEncode.
        if (unit.isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            return QChar::surrogateToUcs4(unit, shown[i + 1]);
        }
        if (!cp1251::CanEncode(static_cast<char32_t>(unit.unicode()))) return unit.unicode();
    }
    return std::nullopt;
}
