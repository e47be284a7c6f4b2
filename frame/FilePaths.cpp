/*
 * Carries file names between the bytes a file system holds and QString, and adapts them for
 * showing. PathFromNative steps through the bytes with Utf8SequenceAt, decoding what is well
 * formed and escaping the rest byte by byte; NativeFromPath undoes that. Outside Windows, dropped
 * URLs come in through the first and ModelPath goes out through the second. ShownFileName loses
 * the escaped bytes, so its result must not be used to open a file.
 */
#include "frame/FilePaths.h"

#include <QDir>

QString FileNameOfPath(const QString& path, PathStyle style) {
    qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    // The later of the two separators wins: "C:/a\b.tlv" gives "b.tlv". A path that ends in a
    // separator gives an empty name.
    if (style == PathStyle::Windows) last = std::max(last, path.lastIndexOf(QLatin1Char('\\')));
    return last < 0 ? path : path.mid(last + 1);
}

std::string ModelPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return NativeFromPath(path).toStdString();
#endif
}

namespace {

constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, for 0x80..0xFF

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no overlong
// forms, no surrogates, nothing beyond U+10FFFF), or 0.
qsizetype Utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
    // Past the end this reads 0, which is no continuation byte, so a sequence cut short by the end
    // of the array is refused without a length check.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (length == 0) return 0;
    // The second byte's range depends on the lead; the others are plain continuations.
    const unsigned second = byte(at + 1);
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // ED A0 80 would spell the surrogate U+D800; its second byte is above 9F, so it is refused,
    // and PathFromNative makes three escapes of it.
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return 0;
    for (qsizetype i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

QString PathFromNative(const QByteArray& bytes) {
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = Utf8SequenceAt(bytes, at);
        // Only one byte is used up, so that the next one gets its own try as a lead: E2 41 becomes
        // U+DCE2 and then "A".
        if (length == 0) {
            path += QChar(static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes[at])));
            ++at;
        } else {
            path += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return path;
}

QByteArray NativeFromPath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype plain = 0;  // where the run of ordinary text began
    // The index runs one past the end so that the last plain run is flushed too.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        // A low surrogate behind a high one is half of a real character and stays in the run:
        // U+1F480 is D83D DC80, whose second half would otherwise turn into the byte 80.
        const bool escaped = i < path.size() && path[i].isLowSurrogate() &&
                             (i == 0 || !path[i - 1].isHighSurrogate()) && path[i].unicode() >= kEscapedByte + 0x80 &&
                             path[i].unicode() <= kEscapedByte + 0xFF;
        if (!escaped && i < path.size()) continue;
        bytes += path.mid(plain, i - plain).toUtf8();
        if (escaped) bytes += static_cast<char>(path[i].unicode() - kEscapedByte);
        plain = i + 1;
    }
    return bytes;
}

QString ShownFileName(const QString& name) {
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool paired = shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate();
        if (paired)
            ++i;
        else if (shown[i].isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString LocalPathOfUrl(const QUrl& url) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(url.toLocalFile());
#else
    // toLocalFile would read the percent-encoded bytes as UTF-8 and lose the others.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}
