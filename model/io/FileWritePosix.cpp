// WriteFileReplacing on POSIX systems.
#include "model/io/FileMetadataPosix.h"
#include "model/io/FileWrite.h"
#include "model/io/PosixFile.h"
#include "model/io/ReportError.h"
#include "model/io/TemporaryFilePosix.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing to `path` would change. realpath resolves an existing
// target; a link whose target does not exist yet is followed by hand, so that the
// save creates the target instead of turning the link into a plain file.
bool ResolveTarget(const std::string& path, std::string& target, FileError* error) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
        return true;
    }
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            ReportSystemError(error, path, errno, true);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        target = (!link.empty() && link[0] == '/') ? link : DirectoryOf(target) + "/" + link;
    }
    ReportError(error, path, FileErrc::TooManyLinks, ELOOP);
    return false;
}

struct SaveTarget {
    std::string path;  // resolved: never a symbolic link
    std::string directory;
    std::string name;
    bool exists = false;
    struct stat old {};
};

bool InspectTarget(const std::string& path, SaveTarget& target, FileError* error) {
    // Looked at through the links first: /dev/stdout names a pipe or a terminal
    // by way of /proc, which the hand-made resolution below cannot follow.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ReportError(error, path, KindRefusal(st.st_mode), KindErrno(st.st_mode));
        return false;
    }
    if (!ResolveTarget(path, target.path, error)) return false;
    target.directory = DirectoryOf(target.path);
    target.name = NameOf(target.path);
    if (::stat(target.path.c_str(), &target.old) != 0) {
        // Only a target that does not exist yet is created; a name too long, a
        // folder that cannot be searched and the like are refused before writing.
        if (errno != ENOENT) {
            ReportSystemError(error, path, errno, true);
            return false;
        }
        return true;
    }
    target.exists = true;
    if (!S_ISREG(target.old.st_mode)) {
        ReportError(error, path, KindRefusal(target.old.st_mode), KindErrno(target.old.st_mode));
        return false;
    }
    // access() lets the superuser write anything; a file without any write bit
    // is still meant to be read-only, so it is refused for everybody.
    const bool writable = ::access(target.path.c_str(), W_OK) == 0;
    const int refusal = writable ? EACCES : errno;
    if (!writable || (target.old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ReportError(error, path, FileErrc::ReadOnly, refusal == EROFS ? EROFS : EACCES);
        return false;
    }
    return true;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error, MetadataLoss* lost) {
    if (lost != nullptr) *lost = MetadataLoss{};
    SaveTarget target;
    if (!InspectTarget(path, target, error)) return false;
    const Descriptor directory(::open(target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        ReportSystemError(error, path, errno, true);
        return false;
    }
    const auto fail = [&](int code) {
        if (code != 0)
            ReportSystemError(error, path, code, true);
        else
            ReportError(error, path, FileErrc::Abandoned);
        return false;
    };

    TemporaryFile temp(directory.Get());
    // The old content's new copy is private until it is complete and given the old
    // file's rights; a new file gets the usual ones (the umask, or the folder's
    // default ACL) from the kernel.
    if (const int code = temp.Create(target.exists ? 0600 : 0666)) return fail(code);
    int writeError = 0;
    const bool produced = produce([&](std::span<const std::uint8_t> piece) {
        if (writeError == 0 && !WriteAll(temp.Fd(), piece)) writeError = errno != 0 ? errno : EIO;
        return writeError == 0;
    });
    if (writeError != 0) return fail(writeError);
    if (!produced) return fail(0);
    MetadataCarryOver carried;
    if (target.exists) {
        carried = CarryOverMetadata(target.path, target.old, temp.Fd());
        if (carried.unreadable != 0) {
            ReportError(error, path, FileErrc::MetadataUnreadable, carried.unreadable);
            return false;
        }
        if (carried.failure != 0) return fail(carried.failure);
    }
    if (::fsync(temp.Fd()) != 0) return fail(errno);
    if (const int code = temp.Publish(target.name)) return fail(code);

    // The new name must reach the disk as well; the content is already in place,
    // so a directory that cannot be synced does not make the save a failure.
    const Descriptor synced(::open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.Get() >= 0) ::fsync(synced.Get());
    if (lost != nullptr) *lost = std::move(carried.lost);
    return true;
}
