#include "model/TextChange.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Equal bytes are first skipped a block at a time with memcmp, which the C
// library runs with the widest vectors the processor has; the block that differs
// is then searched eight bytes at a time. A keystroke compares the whole field,
// which may be 64 KiB long, and that comparison is most of recording it.
constexpr std::size_t kBlock = 256;

// How many leading bytes of a and b, n each, are equal.
std::size_t EqualPrefix(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    while (n - i >= kBlock && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The same for the trailing bytes of a and b, each ending at its pointer.
std::size_t EqualSuffix(const char* aEnd, const char* bEnd, std::size_t n) {
    std::size_t i = 0;
    while (n - i >= kBlock && std::memcmp(aEnd - i - kBlock, bEnd - i - kBlock, kBlock) == 0) i += kBlock;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, aEnd - i - 8, 8);
        std::memcpy(&y, bEnd - i - 8, 8);
        if (x != y) break;
    }
    while (i < n && aEnd[-1 - static_cast<std::ptrdiff_t>(i)] == bEnd[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
    return i;
}

// The longest common prefix of a and b, then the longest common suffix of
// what is left of both.
std::pair<std::size_t, std::size_t> CommonEnds(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    const std::size_t prefix = EqualPrefix(a.data(), b.data(), shorter);
    const std::size_t suffix = EqualSuffix(a.data() + a.size(), b.data() + b.size(), shorter - prefix);
    return {prefix, suffix};
}

std::size_t StringHeapBytes(const std::string& s) {
    static const std::size_t inlineCapacity = std::string().capacity();
    return s.capacity() > inlineCapacity ? s.capacity() + 1 : 0;
}

}  // namespace

TextChange TextChange::Between(std::string_view before, std::string_view after) {
    TextChange change;
    const auto [prefix, suffix] = CommonEnds(before, after);
    change.m_prefix = prefix;
    change.m_suffix = suffix;
    change.m_removed = before.substr(prefix, before.size() - prefix - suffix);
    change.m_inserted = after.substr(prefix, after.size() - prefix - suffix);
    return change;
}

std::string TextChange::Spliced(std::string_view text, std::size_t middle, std::string_view with) const {
    std::string out;
    out.reserve(text.size() - middle + with.size());
    out.append(text, 0, m_prefix);
    out.append(with);
    out.append(text, m_prefix + middle, std::string_view::npos);
    return out;
}

// The combined change keeps the shorter of the two prefixes and of the two
// suffixes. Its before bytes are this change's with the bytes of `current`
// that `next` reaches beyond them on either side; its after bytes are next's
// after string over the same span, which is `current` outside next's middle.
void TextChange::Then(const TextChange& next, std::string_view current) {
    const std::size_t prefix = std::min(m_prefix, next.m_prefix);
    const std::size_t suffix = std::min(m_suffix, next.m_suffix);
    const std::size_t end = current.size();
    std::string removed;
    removed.reserve((m_prefix - prefix) + m_removed.size() + (m_suffix - suffix));
    removed.append(current, prefix, m_prefix - prefix);
    removed.append(m_removed);
    removed.append(current, end - m_suffix, m_suffix - suffix);
    std::string inserted;
    inserted.reserve((next.m_prefix - prefix) + next.m_inserted.size() + (next.m_suffix - suffix));
    inserted.append(current, prefix, next.m_prefix - prefix);
    inserted.append(next.m_inserted);
    inserted.append(current, end - next.m_suffix, next.m_suffix - suffix);
    m_prefix = prefix;
    m_suffix = suffix;
    m_removed = std::move(removed);
    m_inserted = std::move(inserted);
}

std::size_t TextChange::HeapBytes() const {
    return StringHeapBytes(m_removed) + StringHeapBytes(m_inserted);
}
