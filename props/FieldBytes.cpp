#include "props/FieldBytes.h"

#include "model/Cp1251.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// What the remembered deletions may hold in all, besides their count.
constexpr std::size_t kRemovedByteBudget = 4 * MaxStringBytes;

bool IsBreakChar(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool IsBreakByte(char b) {
    return b == '\r' || b == '\n';
}

// The bytes of the stored unit at `at`: a CR LF pair is one line break.
std::size_t UnitSize(std::string_view s, std::size_t at, bool multiLine) {
    return multiLine && s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1;
}

// True when each character of `shown` stands for the next unit of `stored`.
bool Aligned(std::string_view stored, const QString& shown, bool multiLine) {
    std::size_t at = 0;
    for (const QChar c : shown) {
        if (at >= stored.size()) return false;
        if (multiLine && IsBreakByte(stored[at])) {
            if (!IsBreakChar(c)) return false;
        } else if (c.unicode() != cp1251::ToUnicode(static_cast<unsigned char>(stored[at]))) {
            return false;
        }
        at += UnitSize(stored, at, multiLine);
    }
    return at == stored.size();
}

// Appends `piece`. A lone CR ending `out` and a lone LF starting `piece` are two
// line breaks; side by side they would read as one CR LF, so the CR gets its own LF.
void Join(ByteString& out, std::string_view piece, bool multiLine) {
    if (multiLine && !out.empty() && out.back() == '\r' && !piece.empty() && piece.front() == '\n') out += '\n';
    out += piece;
}

}  // namespace

void FieldBytes::Load(std::string_view stored, const QString& shown) {
    m_loadedBytes = m_bytes = stored;
    m_loadedShown = m_shown = shown;
    m_loadedAligned = m_aligned = Aligned(stored, shown, m_multiLine);
    m_removed.clear();
    m_removedBytes = 0;
}

ByteString FieldBytes::Encode(QStringView shown) const {
    ByteString out;
    out.reserve(static_cast<std::size_t>(shown.size()));
    for (const QChar c : shown) {
        if (m_multiLine && IsBreakChar(c)) {
            out += "\r\n";
            continue;
        }
        // The fields let only storable characters in; one that slipped past them
        // all the same is stored as '?' rather than dropping the whole edit.
        unsigned char byte = 0;
        out += cp1251::FromUnicode(c.unicode(), byte) ? static_cast<char>(byte) : '?';
    }
    return out;
}

FieldBytes::Change FieldBytes::ChangeTo(const QString& shown) const {
    const qsizetype oldSize = m_shown.size();
    const qsizetype newSize = shown.size();
    const qsizetype most = std::min(oldSize, newSize);
    qsizetype from = 0;
    while (from < most && m_shown[from] == shown[from]) ++from;
    qsizetype common = 0;
    while (common < most - from && m_shown[oldSize - 1 - common] == shown[newSize - 1 - common]) ++common;
    return {from, oldSize - common, newSize - common};
}

FieldBytes::Splice FieldBytes::SpliceFor(const QString& shown) const {
    Splice s;
    if (!m_aligned) {
        s.bytes = Encode(shown);
        return s;
    }
    s.change = ChangeTo(shown);
    std::size_t at = 0;
    qsizetype unit = 0;
    for (; unit < s.change.from; ++unit) at += UnitSize(m_bytes, at, m_multiLine);
    s.removedFrom = at;
    for (; unit < s.change.end; ++unit) at += UnitSize(m_bytes, at, m_multiLine);
    s.removedTo = at;

    const std::string_view removed(m_bytes.data() + s.removedFrom, s.removedTo - s.removedFrom);
    const QStringView removedShown = QStringView(m_shown).sliced(s.change.from, s.change.end - s.change.from);
    s.removedDiffers = !removed.empty() && removed != Encode(removedShown);

    const QStringView inserted = QStringView(shown).sliced(s.change.from, s.change.shownEnd - s.change.from);
    ByteString insertedBytes;
    if (!inserted.empty()) {
        const auto found =
            std::find_if(m_removed.begin(), m_removed.end(), [&](const Removed& r) { return r.shown == inserted; });
        if (found != m_removed.end()) {
            s.restored = std::distance(m_removed.begin(), found);
            insertedBytes = found->bytes;
        } else {
            insertedBytes = Encode(inserted);
        }
    }

    s.bytes.reserve(m_bytes.size() - removed.size() + insertedBytes.size() + 2);
    s.bytes.assign(m_bytes, 0, s.removedFrom);
    Join(s.bytes, insertedBytes, m_multiLine);
    Join(s.bytes, std::string_view(m_bytes).substr(s.removedTo), m_multiLine);
    return s;
}

ByteString FieldBytes::BytesFor(const QString& shown) const {
    if (shown == m_loadedShown) return m_loadedBytes;
    return SpliceFor(shown).bytes;
}

void FieldBytes::Follow(const QString& shown) {
    if (shown == m_loadedShown) {
        m_bytes = m_loadedBytes;
        m_shown = m_loadedShown;
        m_aligned = m_loadedAligned;
        return;
    }
    Splice s = SpliceFor(shown);
    if (s.restored >= 0) {
        // Each remembered stretch comes back once, as its deletion is undone once.
        const auto it = m_removed.begin() + s.restored;
        m_removedBytes -= it->bytes.size();
        m_removed.erase(it);
    }
    if (s.removedDiffers) {
        Remember({m_shown.sliced(s.change.from, s.change.end - s.change.from),
                  m_bytes.substr(s.removedFrom, s.removedTo - s.removedFrom)});
    }
    m_bytes = std::move(s.bytes);
    m_shown = shown;
    m_aligned = true;  // the new bytes were put together unit by unit
}

void FieldBytes::Remember(Removed removed) {
    m_removedBytes += removed.bytes.size();
    m_removed.push_front(std::move(removed));
    while (!m_removed.empty() && (m_removed.size() > kRememberedRemovals || m_removedBytes > kRemovedByteBudget)) {
        m_removedBytes -= m_removed.back().bytes.size();
        m_removed.pop_back();
    }
}
