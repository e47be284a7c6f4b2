// What the POSIX reader and writer share: an owned descriptor and the refusal
// of a name that is not a regular file.
#pragma once

#include "model/FileError.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Get() const { return m_fd; }
    // Gives the descriptor up to the caller, which closes it.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Why a file of this kind is neither read nor replaced: a folder, or anything
// else that is not a regular file (a FIFO, a device, a socket).
inline FileErrc KindRefusal(mode_t mode) {
    return S_ISDIR(mode) ? FileErrc::IsDirectory : FileErrc::NotRegularFile;
}
inline int KindErrno(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : 0;
}
