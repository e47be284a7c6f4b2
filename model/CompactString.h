// The byte string an item holds its name and its text in: 16 bytes instead of
// std::string's 32 (libstdc++), so that a million items take 40 MB less.
//
// Up to kInlineBytes bytes live inside the object; a longer string lives in one
// heap block (malloc) of exactly its length (std::string keeps a capacity and a
// NUL beside it). Every byte value, 0 included, is kept; the length is counted, never
// terminated. It converts to std::string_view for reading and is built from
// anything that converts to one (ByteString, string literals), so that most code
// reads it as it read a std::string. A new value is assigned whole (Assign), or
// the bytes between a kept prefix and suffix are replaced where they lie
// (Replace), which is how undo and redo change a long field a keystroke at a time.
//
// Standard C++ only, like the rest of the model.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <type_traits>
#include <utility>

class CompactString;

// What converts to std::string_view and is not a CompactString itself.
template <typename T>
concept ViewableAsBytes =
    std::convertible_to<const T&, std::string_view> && !std::same_as<std::remove_cvref_t<T>, CompactString>;

class CompactString {
public:
    static constexpr std::size_t kInlineBytes = 15;
    // Where a heap block's address lies in the object. The object is aligned to 4
    // only, so that an item's leading 32-bit field and its two strings pack into
    // 40 bytes; the item places its strings so that their addresses still fall on
    // pointer boundaries, where leak checkers look for them.
    static constexpr std::size_t kPointerOffset = 4;

    CompactString() noexcept = default;
    CompactString(std::string_view bytes) { Build(bytes.data(), bytes.size()); }
    template <ViewableAsBytes T>
    CompactString(const T& bytes) : CompactString(std::string_view(bytes)) {}

    CompactString(const CompactString& other) { Build(other.data(), other.size()); }
    CompactString(CompactString&& other) noexcept { Take(other); }
    CompactString& operator=(const CompactString& other);
    CompactString& operator=(CompactString&& other) noexcept;
    ~CompactString() { Release(); }

    // Replaces the bytes, which may be this string's own; a heap block is
    // reused at the same length and resized otherwise.
    void Assign(std::string_view bytes);
    // Replaces the `count` bytes at `offset` with `bytes`, which may be this
    // string's own; an offset past the end, or a count past it, throws
    // std::out_of_range and changes nothing. A string that stays on the heap
    // keeps its block, resized where the allocator can, and only the bytes after
    // the replaced ones move: a keystroke in a long text costs a move of its tail,
    // not a new block and a copy of the whole. A failed allocation leaves the old
    // value, as Assign does.
    void Replace(std::size_t offset, std::size_t count, std::string_view bytes);

    std::size_t size() const noexcept { return OnHeap() ? HeapSize() : m_raw[kTagByte]; }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return OnHeap() ? HeapData() : InlineData(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    operator std::string_view() const noexcept { return {data(), size()}; }
    // Bytes taken on the heap besides the object itself (0 while inline).
    std::size_t HeapBytes() const noexcept { return OnHeap() ? HeapSize() : 0; }

    friend bool operator==(const CompactString& a, const CompactString& b) noexcept {
        return std::string_view(a) == std::string_view(b);
    }
    // Compares with a ByteString or a literal without building a CompactString.
    template <ViewableAsBytes T>
    friend bool operator==(const CompactString& a, const T& b) noexcept {
        return std::string_view(a) == std::string_view(b);
    }

private:
    // Inline: m_raw[0..14] hold the bytes and the tag byte their count (0..15).
    // On the heap: the tag byte is kHeapTag, m_raw[0..3] hold the length and
    // m_raw[4..11] the block's address; both are copied in and out with memcpy,
    // which compiles to plain loads and stores.
    static constexpr std::size_t kTagByte = 15;
    static constexpr unsigned char kHeapTag = 0xFF;
    static constexpr std::size_t kSizeOffset = 0;
    static_assert(kPointerOffset + sizeof(char*) <= kTagByte);

    bool OnHeap() const noexcept { return m_raw[kTagByte] == kHeapTag; }
    const char* InlineData() const noexcept { return reinterpret_cast<const char*>(m_raw); }
    char* HeapData() const noexcept {
        char* block;
        std::memcpy(&block, m_raw + kPointerOffset, sizeof block);
        return block;
    }
    std::uint32_t HeapSize() const noexcept {
        std::uint32_t length;
        std::memcpy(&length, m_raw + kSizeOffset, sizeof length);
        return length;
    }
    // Fills an object that holds nothing (its heap block, if any, already gone).
    void Build(const char* bytes, std::size_t length);
    // The same for the bytes of `head`, `middle` and `tail` one after another.
    void BuildJoined(std::string_view head, std::string_view middle, std::string_view tail);
    // True when any of `bytes` lies in this string's heap block.
    bool OverlapsBlock(std::string_view bytes) const noexcept;
    void SetHeap(char* block, std::uint32_t length) noexcept;
    void Release() noexcept;
    void Take(CompactString& other) noexcept {
        std::memcpy(m_raw, other.m_raw, sizeof m_raw);
        other.m_raw[kTagByte] = 0;
    }

    alignas(std::uint32_t) unsigned char m_raw[16] = {};  // empty and inline
};

static_assert(sizeof(CompactString) == 16 && alignof(CompactString) == 4);

// The bytes as they are, as a std::string is written.
std::ostream& operator<<(std::ostream& os, const CompactString& s);

// How GoogleTest shows a value in a failed assertion: quoted, the bytes that are
// not printable ASCII as \xNN.
void PrintTo(const CompactString& s, std::ostream* os);
