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

void CompactString::BuildJoined(std::string_view head, std::string_view middle, std::string_view tail) {
    const std::size_t length = head.size() + middle.size() + tail.size();
    char* out = reinterpret_cast<char*>(m_raw);
    std::uint32_t stored = 0;
    if (length > kInlineBytes) {
        stored = HeapLength(length);
        out = static_cast<char*>(std::malloc(length));
        if (out == nullptr) throw std::bad_alloc();
    }
    // memcpy is not given the null pointer of an empty view.
    for (const std::string_view part : {head, middle, tail}) {
        if (part.empty()) continue;
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    if (length > kInlineBytes)
        SetHeap(out - length, stored);
    else
        m_raw[kTagByte] = static_cast<unsigned char>(length);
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
    if (OnHeap() && bytes.size() > kInlineBytes && !OverlapsBlock(bytes)) {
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

void CompactString::Replace(std::size_t offset, std::size_t count, std::string_view bytes) {
    const std::size_t length = size();
    if (offset > length || count > length - offset) throw std::out_of_range("CompactString::Replace");
    const std::size_t kept = length - count;
    if (bytes.size() > std::numeric_limits<std::size_t>::max() - kept) throw std::length_error("CompactString");
    const std::size_t newLength = kept + bytes.size();
    if (OnHeap() && newLength > kInlineBytes && !OverlapsBlock(bytes)) {
        const std::uint32_t stored = HeapLength(newLength);
        char* block = HeapData();
        const std::size_t tail = kept - offset;
        if (newLength > length) {
            // Grown before anything moves, so that a failure leaves the old value.
            char* grown = static_cast<char*>(std::realloc(block, newLength));
            if (grown == nullptr) throw std::bad_alloc();
            block = grown;
            SetHeap(block, static_cast<std::uint32_t>(length));  // the old block is gone
        }
        std::memmove(block + offset + bytes.size(), block + offset + count, tail);
        if (!bytes.empty()) std::memcpy(block + offset, bytes.data(), bytes.size());
        if (newLength < length) {
            // Shrunk after the tail moved. Should the allocator refuse even that,
            // the value is whole in the larger block, which then stays.
            if (char* shrunk = static_cast<char*>(std::realloc(block, newLength))) block = shrunk;
        }
        SetHeap(block, stored);
        return;
    }
    // Into the object, out of it, or from this string's own bytes: built aside
    // first, so that the bytes stay readable and a failed allocation leaves the
    // old value.
    const std::string_view old(*this);
    CompactString fresh;
    fresh.BuildJoined(old.substr(0, offset), bytes, old.substr(offset + count));
    *this = std::move(fresh);
}

bool CompactString::OverlapsBlock(std::string_view bytes) const noexcept {
    if (!OnHeap() || bytes.empty()) return false;
    const std::less<const char*> before;
    return before(bytes.data(), HeapData() + HeapSize()) && before(HeapData(), bytes.data() + bytes.size());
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
