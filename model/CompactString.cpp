#include "model/CompactString.h"

#include <limits>
#include <ostream>
#include <stdexcept>

void CompactString::Build(const char* bytes, std::size_t length) {
    if (length <= kInlineBytes) {
        if (length != 0) std::memcpy(m_raw, bytes, length);
        m_raw[kTagByte] = static_cast<unsigned char>(length);
        return;
    }
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("CompactString");
    char* block = new char[length];
    std::memcpy(block, bytes, length);
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(m_raw + kPointerOffset, &block, sizeof block);
    std::memcpy(m_raw + kSizeOffset, &stored, sizeof stored);
    m_raw[kTagByte] = kHeapTag;
}

void CompactString::Release() noexcept {
    if (OnHeap()) delete[] HeapData();
    m_raw[kTagByte] = 0;
}

void CompactString::Assign(std::string_view bytes) {
    if (OnHeap() && HeapSize() == bytes.size()) {
        // memmove: the bytes may be this string's own.
        std::memmove(HeapData(), bytes.data(), bytes.size());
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
