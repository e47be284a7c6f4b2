#include "model/CompactString.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace {

std::uint32_t HeapLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("CompactString");
    return static_cast<std::uint32_t>(length);
}

}  // namespace

void CompactString::Build(const char* bytes, std::size_t length) {
    if (length <= kInlineBytes) {
        if (length != 0) std::memcpy(m_raw, bytes, length);
        m_raw[kTagByte] = static_cast<unsigned char>(length);
        return;
    }
    const std::uint32_t stored = HeapLength(length);
    auto* block = static_cast<char*>(std::malloc(length));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, bytes, length);
    SetHeap(block, stored);
}

void CompactString::SetHeap(char* block, std::uint32_t length) noexcept {
    std::memcpy(m_raw + kPointerOffset, &block, sizeof block);
    std::memcpy(m_raw + kSizeOffset, &length, sizeof length);
    m_raw[kTagByte] = kHeapTag;
}

void CompactString::Release() noexcept {
    if (OnHeap()) std::free(HeapData());
    m_raw[kTagByte] = 0;
}

void CompactString::Assign(std::string_view bytes) {
    if (bytes.data() == data() && bytes.size() == size()) return;  // its own value, as a field left alone is
    if (OnHeap() && HeapSize() == bytes.size()) {
        // memmove: the bytes may be this string's own.
        std::memmove(HeapData(), bytes.data(), bytes.size());
        return;
    }
    const std::less<const char*> before;
    const bool ownBytes =
        OnHeap() && !before(bytes.data(), HeapData()) && before(bytes.data(), HeapData() + HeapSize());
    if (OnHeap() && bytes.size() > kInlineBytes && !ownBytes) {
        // A long text one key press longer or shorter: the allocator mostly
        // resizes the block where it lies, within its size class, where a new
        // block would cost an allocation and a release per key press.
        const std::uint32_t stored = HeapLength(bytes.size());
        auto* block = static_cast<char*>(std::realloc(HeapData(), bytes.size()));
        if (block == nullptr) throw std::bad_alloc();  // the old block and value stay
        std::memcpy(block, bytes.data(), bytes.size());
        SetHeap(block, stored);
        return;
    }
    // Built aside first, so that bytes of this string itself stay readable and a
    // failed allocation leaves the old value.
    CompactString fresh(bytes);
    *this = std::move(fresh);
}

CompactString& CompactString::operator=(const CompactString& other) {
    if (this != &other) Assign(other);
    return *this;
}

CompactString& CompactString::operator=(CompactString&& other) noexcept {
    if (this != &other) {
        Release();
        Take(other);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& os, const CompactString& s) {
    return os << std::string_view(s);
}

void PrintTo(const CompactString& s, std::ostream* os) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *os << '"';
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            *os << '\\' << c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            *os << c;
        } else {
            *os << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
        }
    }
    *os << '"';
}
