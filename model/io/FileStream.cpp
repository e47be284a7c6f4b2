/*
 * Reads a file in sequence, optionally testing its first byte on opening and keeping that byte so
 * that the next read still delivers it.
 */
#include "model/io/FileStream.h"

#include "model/io/ReportError.h"

bool FileStream::Open(const std::string& path, FileError* error, std::optional<std::uint8_t> requiredFirstByte) {
    m_path = path;
    if (!m_file.Open(path, error)) return false;
    if (!requiredFirstByte) return true;
    std::uint8_t first = 0;
    const std::ptrdiff_t n = m_file.Read(&first, 1);
    if (n < 0) {
        m_file.ReportReadFailure(error, path);
        return false;
    }
    if (n == 0 || first != *requiredFirstByte) {
        ReportError(error, path, n == 0 ? FileErrc::Empty : FileErrc::NotTemplate);
        return false;
    }
    m_first = first;
    return true;
}

std::ptrdiff_t FileStream::Read(std::uint8_t* into, std::size_t most) {
    std::size_t used = 0;
    // With a byte pending and `most` 4, one comes from here and up to three from the file.
    if (m_first && most > 0) {
        into[used++] = *m_first;
        m_first.reset();
    }
    while (used < most) {
        const std::ptrdiff_t n = m_file.Read(into + used, most - used);
        if (n < 0) return -1;
        // Only 0 means the end; a short read just goes round again.
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(used);
}

void FileStream::ReportReadFailure(FileError* error) const {
    m_file.ReportReadFailure(error, m_path);
}
