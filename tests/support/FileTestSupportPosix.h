// What the POSIX tests of reading and saving files share: other kinds of files
// to find in the way, and another user to be.
#pragma once

#ifndef _WIN32

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <string>

namespace iotest {

inline constexpr uid_t kNobody = 65534;  // nobody, and also nogroup's id on Debian

inline bool BecomeNobody() {
    return ::setresgid(kNobody, kNobody, kNobody) == 0 && ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Becomes a user that the file permissions apply to: nobody when the tests run
// as root, else the user as it is.
inline bool DropRights() {
    return ::geteuid() != 0 || BecomeNobody();
}

// Leaves a Unix socket at `path`.
inline bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays
    return bound;
}

}  // namespace iotest

#endif  // _WIN32
