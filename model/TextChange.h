// One change of a byte string, kept as what differs: the string before and the
// string after share `Prefix()` leading and `Suffix()` trailing bytes, which
// the change does not hold; it holds the bytes between them on either side.
// A keystroke in a long field so costs the history a few bytes, not the field
// twice, and either side is rebuilt exactly from the other.
//
// Standard C++ only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextChange {
public:
    TextChange() = default;
    // The change that turns `before` into `after`, with the longest common
    // prefix and then the longest common suffix that does not overlap it.
    static TextChange Between(std::string_view before, std::string_view after);

    // True when `text` can be this change's after (or before) string: long
    // enough for the kept prefix and suffix and for the bytes between them.
    bool FitsAfter(std::string_view text) const { return Fits(text, m_inserted.size()); }
    bool FitsBefore(std::string_view text) const { return Fits(text, m_removed.size()); }
    // The string before the change, from the string after it, and the reverse.
    // Each expects a string that fits (see above) and is unchanged otherwise.
    std::string Before(std::string_view after) const { return Spliced(after, m_inserted.size(), m_removed); }
    std::string After(std::string_view before) const { return Spliced(before, m_removed.size(), m_inserted); }

    // Makes this change also do `next`, a change whose before string is
    // `current`, this change's after string: the result turns this change's
    // before string into next's after string. It holds the bytes that either
    // change covers and those between them, nothing more; `current` is only
    // read.
    void Then(const TextChange& next, std::string_view current);

    // True when before and after are equal.
    bool Empty() const { return m_removed == m_inserted; }
    std::size_t Prefix() const { return m_prefix; }
    std::size_t Suffix() const { return m_suffix; }
    const std::string& Removed() const { return m_removed; }
    const std::string& Inserted() const { return m_inserted; }
    // Bytes this change holds on the heap (short strings live inside it).
    std::size_t HeapBytes() const;

private:
    bool Fits(std::string_view text, std::size_t middle) const {
        return text.size() >= m_prefix + m_suffix && text.size() - m_prefix - m_suffix == middle;
    }
    std::string Spliced(std::string_view text, std::size_t middle, std::string_view with) const;

    std::size_t m_prefix = 0;
    std::size_t m_suffix = 0;
    std::string m_removed;   // the before string's bytes between prefix and suffix
    std::string m_inserted;  // the after string's
};
