// The stored bytes behind what an item field shows, kept in step with its edits.
//
// Showing is not one to one: in a multi-line text a CR LF, a lone CR and a lone LF
// all show as one line break. Encoding the whole shown text anew after every edit
// would rewrite bytes nobody touched (every lone break would become CR LF, one byte
// longer, until a text that was loaded within the limit no longer fits). So a field
// hands on the very bytes it was loaded with while it shows what it was loaded with,
// and an edit replaces only the bytes of the stretch that it changed.
#pragma once

#include "model/Template.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

class FieldBytes {
public:
    // Deleted stretches whose bytes a fresh encoding would not give back (a lone CR
    // or LF among them) are remembered, newest first, up to this many: undoing the
    // deletion, or pasting the stretch back, then restores the bytes themselves.
    static constexpr std::size_t kRememberedRemovals = 256;

    // A line field stores one byte per character; a multi-line one spends two on
    // each line break it encodes (CR LF).
    explicit FieldBytes(bool multiLine) : m_multiLine(multiLine) {}

    // The field was just loaded with `stored` and shows `shown`.
    void Load(std::string_view stored, const QString& shown);
    // The bytes the field will hold once it shows `shown`; changes nothing.
    ByteString BytesFor(const QString& shown) const;
    // The field shows `shown` now, and holds BytesFor(shown).
    void Follow(const QString& shown);

    const ByteString& Bytes() const { return m_bytes; }
    const QString& Shown() const { return m_shown; }

    // How `shown` differs from the text shown now: its characters [from, shownEnd)
    // stand where the current ones [from, end) stand; the rest is common to both.
    struct Change {
        qsizetype from;
        qsizetype end;
        qsizetype shownEnd;
    };
    Change ChangeTo(const QString& shown) const;

private:
    struct Removed {
        QString shown;
        ByteString bytes;
    };
    struct Splice {
        ByteString bytes;
        std::ptrdiff_t restored = -1;  // index of the remembered stretch that came back
        bool removedDiffers = false;   // the bytes taken out are not a fresh encoding
        Change change{};
        std::size_t removedFrom = 0, removedTo = 0;  // bytes taken out of m_bytes
    };
    Splice SpliceFor(const QString& shown) const;
    ByteString Encode(QStringView shown) const;
    void Remember(Removed removed);

    bool m_multiLine;
    ByteString m_loadedBytes;
    QString m_loadedShown;
    ByteString m_bytes;
    QString m_shown;
    // Every character of m_shown stands for its own bytes of m_bytes, in order: one
    // byte, or a CR LF pair for one line break. Only then can a stretch be replaced.
    bool m_aligned = true;
    bool m_loadedAligned = true;
    std::deque<Removed> m_removed;
    std::size_t m_removedBytes = 0;
};
