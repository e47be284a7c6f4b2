// A POSIX access ACL, read and written as the bytes of its extended attribute.
// The format is small and fixed, and only two entries are ever changed, so it
// is handled here rather than through libacl's object model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The access ACL as the kernel keeps it in its extended attribute: a version
// word, then entries of (tag, permissions, id), all little-endian.
class AccessAcl {
public:
    static constexpr const char* kAttribute = "system.posix_acl_access";
    static constexpr std::uint16_t kUserObj = 0x01;
    static constexpr std::uint16_t kGroupObj = 0x04;
    static constexpr std::uint16_t kMask = 0x10;

    explicit AccessAcl(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    // A version-2 ACL of whole entries; anything else is neither read nor changed.
    bool Known() const;
    const std::vector<char>& Bytes() const { return m_bytes; }

    // The rwx bits (0 to 7) of the entry tagged `tag`; 0 when there is none.
    unsigned Permissions(std::uint16_t tag) const;
    // Takes from the entry tagged `tag` every rwx bit that `allowed` lacks.
    void Limit(std::uint16_t tag, unsigned allowed);

private:
    unsigned U16(std::size_t at) const;
    std::vector<char> m_bytes;
};
