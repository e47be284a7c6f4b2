// Little-endian field access shared by the template file and the clipboard block,
// whose item records differ only in their first four bytes.
#pragma once

#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace bytecodec {

// Every count and every string length of both formats is a 16-bit field; the
// model's limits are what such a field holds.
constexpr bool FitsIn16Bits(std::size_t n) {
    return n <= std::numeric_limits<std::uint16_t>::max();
}
static_assert(FitsIn16Bits(MaxListCount) && !FitsIn16Bits(MaxListCount + 1));
static_assert(FitsIn16Bits(MaxItemsPerList) && !FitsIn16Bits(MaxItemsPerList + 1));
static_assert(FitsIn16Bits(MaxStringBytes) && !FitsIn16Bits(MaxStringBytes + 1));

// Bytes of an item record besides its two strings: the leading 32-bit field, four
// flag bytes and the two string lengths.
inline constexpr std::size_t kItemRecordFixed = 12;

// Writes into a buffer sized in advance; the callers compute the exact size first.
class Writer {
public:
    explicit Writer(std::uint8_t* out) : m_p(out) {}
    void U8(std::uint8_t v) { *m_p++ = v; }
    void U16(std::uint16_t v) {
        m_p[0] = static_cast<std::uint8_t>(v);
        m_p[1] = static_cast<std::uint8_t>(v >> 8);
        m_p += 2;
    }
    void U32(std::uint32_t v) {
        m_p[0] = static_cast<std::uint8_t>(v);
        m_p[1] = static_cast<std::uint8_t>(v >> 8);
        m_p[2] = static_cast<std::uint8_t>(v >> 16);
        m_p[3] = static_cast<std::uint8_t>(v >> 24);
        m_p += 4;
    }
    void String(std::string_view s) {
        U16(static_cast<std::uint16_t>(s.size()));
        if (!s.empty()) std::memcpy(m_p, s.data(), s.size());
        m_p += s.size();
    }
    // kind, the three flags and both strings: everything after the leading field.
    void ItemTail(const TemplateItem& item) {
        U8(item.kind);
        U8(item.choiceOne);
        U8(item.newLine);
        U8(item.tab);
        String(item.name);
        String(item.text);
    }
    std::uint8_t* Position() const { return m_p; }

private:
    std::uint8_t* m_p;
};

// Bounds-checked reading: every call that would run past the end fails, leaves
// the output alone and keeps failing, so callers can test once per record.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_data(bytes.data()), m_size(bytes.size()) {}
    std::size_t Offset() const { return m_pos; }
    std::size_t Left() const { return m_size - m_pos; }
    bool U8(std::uint8_t& v) {
        if (!Has(1)) return false;
        v = m_data[m_pos++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (!Has(2)) return false;
        v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (!Has(4)) return false;
        v = static_cast<std::uint32_t>(m_data[m_pos]) | (static_cast<std::uint32_t>(m_data[m_pos + 1]) << 8) |
            (static_cast<std::uint32_t>(m_data[m_pos + 2]) << 16) |
            (static_cast<std::uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }
    bool String(ByteString& s) {
        std::string_view bytes;
        if (!NextBytes(bytes)) return false;
        s.assign(bytes);
        return true;
    }
    bool String(CompactString& s) {
        std::string_view bytes;
        if (!NextBytes(bytes)) return false;
        s.Assign(bytes);
        return true;
    }
    // The part of an item record after its leading field, into `item`; on failure
    // `item` may hold some fields and must be dropped by the caller.
    bool ItemTail(TemplateItem& item) {
        std::uint8_t flags[4];
        if (!Has(4)) return false;
        std::memcpy(flags, m_data + m_pos, 4);
        m_pos += 4;
        item.kind = flags[0];
        item.choiceOne = flags[1];
        item.newLine = flags[2];
        item.tab = flags[3];
        return String(item.name) && String(item.text);
    }

    // Passes over one whole item record, its leading field, flags and both
    // strings, reading nothing into anything; false where the end cuts it, as
    // for a record that the reads above would not take.
    bool SkipItemRecord() {
        if (!Has(8)) return false;
        m_pos += 8;
        std::string_view bytes;
        return NextBytes(bytes) && NextBytes(bytes);
    }

private:
    // The next string's bytes, where they lie in the input.
    bool NextBytes(std::string_view& bytes) {
        const std::size_t start = m_pos;
        std::uint16_t length = 0;
        if (!U16(length)) return false;
        if (!Has(length)) {
            m_pos = start;  // a string the end cut short is not read at all
            return false;
        }
        bytes = {reinterpret_cast<const char*>(m_data + m_pos), length};
        m_pos += length;
        return true;
    }

    bool Has(std::size_t n) {
        if (m_failed || m_size - m_pos < n) {
            m_failed = true;
            return false;
        }
        return true;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace bytecodec
