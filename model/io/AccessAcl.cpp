/*
 * Reads and narrows ACL entries directly in the attribute's bytes; both loops test Known first,
 * which keeps U16 inside the buffer.
 */
#include "model/io/AccessAcl.h"

bool AccessAcl::Known() const {
    // The size is tested before U16 reads anything; 28 bytes make three entries.
    return m_bytes.size() >= 4 && (m_bytes.size() - 4) % 8 == 0 && U16(0) == 2 && U16(2) == 0;
}

unsigned AccessAcl::Permissions(std::uint16_t tag) const {
    for (std::size_t at = 4; Known() && at < m_bytes.size(); at += 8)
        if (U16(at) == tag) return U16(at + 2) & 07u;
    return 0;
}

void AccessAcl::Limit(std::uint16_t tag, unsigned allowed) {
    for (std::size_t at = 4; Known() && at < m_bytes.size(); at += 8) {
        if (U16(at) != tag) continue;
        const unsigned limited = U16(at + 2) & allowed;
        // Only the low byte is stored, so `allowed` must stay below 256.
        m_bytes[at + 2] = static_cast<char>(limited);
        m_bytes[at + 3] = 0;
    }
}

unsigned AccessAcl::U16(std::size_t at) const {
    return static_cast<unsigned char>(m_bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(m_bytes[at + 1]))
                                                         << 8;
}
