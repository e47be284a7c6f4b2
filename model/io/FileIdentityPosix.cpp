// FileIdentity on POSIX systems: the device and inode numbers.
#include "model/io/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity FromStat(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.number = static_cast<std::uint64_t>(st.st_ino);
    id.type = S_ISREG(st.st_mode)   ? FileIdentity::Type::Regular
              : S_ISDIR(st.st_mode) ? FileIdentity::Type::Directory
                                    : FileIdentity::Type::Other;
    id.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    // stat, not open: opening a FIFO would wait for its other end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FromStat(st);
}

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
    struct stat st {};
    if (::fstat(stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, &st) != 0) return std::nullopt;
    return FromStat(st);
}
