/*
 * Reduces a path or a standard stream to the volume and file number the system knows it by, plus a
 * kind. On Windows both routes end in IdentityOfHandle, elsewhere in FromStat, so a path and a
 * stream yield values of the same form. A failed system call gives nullopt, not a half-filled
 * identity.
 */
#include "FileIdentity.h"

#ifdef _WIN32
#include "model/SafeFileWrite.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    // The number arrives as two 32-bit halves. The high one is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined; high 2 and low 5 give 0x200000005.
    id.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Folders are tested first because their handles also report FILE_TYPE_DISK. Anything that is
    // neither keeps the type FileIdentity starts with.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        id.type = FileIdentity::Type::Directory;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        id.type = FileIdentity::Type::Regular;
    return id;
}

#else

FileIdentity FromStat(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.number = static_cast<std::uint64_t>(st.st_ino);
    id.type = S_ISREG(st.st_mode)   ? FileIdentity::Type::Regular
              : S_ISDIR(st.st_mode) ? FileIdentity::Type::Directory
                                    : FileIdentity::Type::Other;
    return id;
}

#endif

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
#ifdef _WIN32
    // Opening with no access rights reads the attributes without disturbing a
    // pipe or a device; backup semantics are what lets a folder be opened.
    const HANDLE handle =
        ::CreateFileW(WindowsFilePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto id = IdentityOfHandle(handle);
    ::CloseHandle(handle);
    return id;
#else
    // stat, not open: opening a FIFO would wait for its other end.
    struct stat st {};
    // stat follows symbolic links, so a link gets its target's identity.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FromStat(st);
#endif
}

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
#ifdef _WIN32
    // The standard handle is only borrowed, so unlike the one opened for a path it is not closed.
    return IdentityOfHandle(::GetStdHandle(stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
#else
    struct stat st {};
    if (::fstat(stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, &st) != 0) return std::nullopt;
    return FromStat(st);
#endif
}
