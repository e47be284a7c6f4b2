#include "model/SafeFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

void SetError(FileError* error, const std::string& path, FileErrc code, int sysError = 0) {
    if (error != nullptr) *error = SystemError(path, code, sysError);
}

void SetReadError(FileError* error, const std::string& path, int sysError) {
    if (error != nullptr) *error = SystemError(path, sysError, false);
}

}  // namespace

#ifndef _WIN32

namespace {

void SetWriteError(FileError* error, const std::string& path, int sysError) {
    if (error != nullptr) *error = SystemError(path, sysError, true);
}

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

FileErrc KindRefusal(mode_t mode) {
    return S_ISDIR(mode) ? FileErrc::IsDirectory : FileErrc::NotRegularFile;
}
int KindErrno(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Get() const { return m_fd; }
    void Reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now, for a caller that must know whether closing succeeded.
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// ---------------------------------------------------------------------------
// The file a save replaces.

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
            SetWriteError(error, path, errno);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        target = (!link.empty() && link[0] == '/') ? link : DirectoryOf(target) + "/" + link;
    }
    SetError(error, path, FileErrc::TooManyLinks, ELOOP);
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
        SetError(error, path, KindRefusal(st.st_mode), KindErrno(st.st_mode));
        return false;
    }
    if (!ResolveTarget(path, target.path, error)) return false;
    target.directory = DirectoryOf(target.path);
    target.name = NameOf(target.path);
    if (::stat(target.path.c_str(), &target.old) != 0) {
        // Only a target that does not exist yet is created; a name too long, a
        // folder that cannot be searched and the like are refused before writing.
        if (errno != ENOENT) {
            SetWriteError(error, path, errno);
            return false;
        }
        return true;
    }
    target.exists = true;
    if (!S_ISREG(target.old.st_mode)) {
        SetError(error, path, KindRefusal(target.old.st_mode), KindErrno(target.old.st_mode));
        return false;
    }
    // access() lets the superuser write anything; a file without any write bit
    // is still meant to be read-only, so it is refused for everybody.
    const bool writable = ::access(target.path.c_str(), W_OK) == 0;
    const int refusal = writable ? EACCES : errno;
    if (!writable || (target.old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        SetError(error, path, FileErrc::ReadOnly, refusal == EROFS ? EROFS : EACCES);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The temporary file that becomes the target.

// ".tlv-" and six random letters: short and of fixed length, so that the
// temporary name fits wherever the target's name does.
std::string FreshTemporaryName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".tlv-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Tries `attempt` with fresh names until one is not taken; the errno of the
// last failure, or 0 with `name` set.
template <typename Attempt>
int WithFreshName(std::string& name, Attempt&& attempt) {
    for (int tries = 0; tries < 100; ++tries) {
        name = FreshTemporaryName();
        if (attempt(name)) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

class TemporaryFile {
public:
    explicit TemporaryFile(int directory) : m_directory(directory) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_name.empty()) ::unlinkat(m_directory, m_name.c_str(), 0);
    }

    // An unnamed file where the file system offers one (nothing is left behind
    // if the process dies before Publish), else a named one. `mode` is the
    // mode a new file is created with; the umask applies as usual.
    int Create(mode_t mode) {
        m_fd = ::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        return WithFreshName(m_name, [&](const std::string& name) {
            m_fd = ::openat(m_directory, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            return m_fd >= 0;
        });
    }

    int Fd() const { return m_fd; }

    // Closes the file and gives it `name` in the folder, replacing what had that
    // name. Returns 0 or the errno of the failure.
    int Publish(const std::string& name) {
        if (m_name.empty()) {
            if (const int code = GiveName()) return code;
        }
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0) return errno;
        if (::renameat(m_directory, m_name.c_str(), m_directory, name.c_str()) != 0) return errno;
        m_name.clear();
        return 0;
    }

private:
    // There is no rename for an unnamed file: it is linked under a temporary
    // name first, and the rename then replaces the target in one step.
    int GiveName() {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        return WithFreshName(m_name, [&](const std::string& name) {
            if (::linkat(AT_FDCWD, self.c_str(), m_directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            // Without /proc the descriptor itself can be linked (which older
            // kernels allow to privileged processes only).
            return errno == ENOENT && ::linkat(m_fd, "", m_directory, name.c_str(), AT_EMPTY_PATH) == 0;
        });
    }

    int m_directory;
    int m_fd = -1;
    std::string m_name;  // empty while the file has no name
};

// ---------------------------------------------------------------------------
// What an existing target's new file inherits from it.

std::vector<char> ReadList(const std::function<ssize_t(char*, std::size_t)>& get, bool& ok) {
    for (;;) {
        ok = false;
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return {};
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;  // it grew in between
        if (got < 0) return {};
        value.resize(static_cast<std::size_t>(got));
        ok = true;
        return value;
    }
}

std::vector<std::string> AttributeNames(const std::string& path) {
    bool ok = false;
    const std::vector<char> list =
        ReadList([&](char* into, std::size_t size) { return ::listxattr(path.c_str(), into, size); }, ok);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end =
            std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') - list.begin();
        if (end > at) names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return names;
}

// The access ACL as the kernel keeps it in its extended attribute: a version
// word, then entries of (tag, permissions, id), all little-endian.
class AccessAcl {
public:
    static constexpr const char* kAttribute = "system.posix_acl_access";
    static constexpr std::uint16_t kUserObj = 0x01;
    static constexpr std::uint16_t kGroupObj = 0x04;
    static constexpr std::uint16_t kMask = 0x10;

    explicit AccessAcl(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    bool Known() const { return m_bytes.size() >= 4 && (m_bytes.size() - 4) % 8 == 0 && U16(0) == 2 && U16(2) == 0; }
    const std::vector<char>& Bytes() const { return m_bytes; }

    // The rwx bits (0 to 7) of the entry tagged `tag`; 0 when there is none.
    unsigned Permissions(std::uint16_t tag) const {
        for (std::size_t at = 4; Known() && at < m_bytes.size(); at += 8)
            if (U16(at) == tag) return U16(at + 2) & 07u;
        return 0;
    }
    void Limit(std::uint16_t tag, unsigned allowed) {
        for (std::size_t at = 4; Known() && at < m_bytes.size(); at += 8) {
            if (U16(at) != tag) continue;
            const unsigned limited = U16(at + 2) & allowed;
            m_bytes[at + 2] = static_cast<char>(limited);
            m_bytes[at + 3] = 0;
        }
    }

private:
    unsigned U16(std::size_t at) const {
        return static_cast<unsigned char>(m_bytes[at]) |
               static_cast<unsigned>(static_cast<unsigned char>(m_bytes[at + 1])) << 8;
    }
    std::vector<char> m_bytes;
};

// Whether the new file could be given the old file's owner and group.
struct Ownership {
    bool owner = false;
    bool group = false;
};

Ownership TakeOwnership(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return {};
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only the superuser may give a file away; a member of the old group may
        // still give the file to that group.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fstat(fd, &now) != 0) return {};
    }
    return {now.st_uid == old.st_uid, now.st_gid == old.st_gid};
}

// The rwx bits (0 to 7) that the saving process has on the old file.
unsigned RightsOfSaver(const std::string& path) {
    unsigned bits = 0;
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0) bits |= 4;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) bits |= 2;
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0) bits |= 1;
    return bits;
}

// Gives the new file the old one's owner, group, mode, ACL and extended
// attributes, so that the save changes nothing but the content. Where the owner
// or the group cannot be kept (a save by another user), the new file never grants
// more than the old one: the saver, now its owner, gets no more than it had, and
// the new group nothing. Where the ACL cannot be carried over, the group bits fall
// back to what the owning group had, and named users and groups lose their access.
int CarryOverAttributes(const SaveTarget& target, int fd) {
    const Ownership kept = TakeOwnership(fd, target.old);
    const unsigned saverRights = kept.owner ? 07u : RightsOfSaver(target.path);
    std::optional<AccessAcl> acl;
    bool aclCarried = false;
    for (const std::string& name : AttributeNames(target.path)) {
        bool ok = false;
        const std::vector<char> value = ReadList(
            [&](char* into, std::size_t size) { return ::getxattr(target.path.c_str(), name.c_str(), into, size); },
            ok);
        if (!ok) continue;
        if (name == AccessAcl::kAttribute) {
            acl.emplace(value);
            if (!kept.owner) acl->Limit(AccessAcl::kUserObj, saverRights);
            if (!kept.group) acl->Limit(AccessAcl::kGroupObj, 0);
            aclCarried =
                acl->Known() && ::fsetxattr(fd, name.c_str(), acl->Bytes().data(), acl->Bytes().size(), 0) == 0;
        } else {
            // The other attributes carry no rights: one that the new file cannot
            // take (a security label only the administrator may set) is dropped.
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
        }
    }
    // The folder's default ACL may have given the new file one the old file did not have.
    if (!acl) ::fremovexattr(fd, AccessAcl::kAttribute);

    mode_t mode = target.old.st_mode & 07777;
    if (!kept.owner) mode &= ~(S_ISUID | static_cast<mode_t>((~saverRights & 07u) << 6));
    if (!kept.group) {
        mode &= ~S_ISGID;
        if (!acl) mode &= ~S_IRWXG;  // with an ACL the group bits are its mask, limited above
    }
    if (acl && !aclCarried) {
        const unsigned owningGroup =
            kept.group ? acl->Permissions(AccessAcl::kGroupObj) & acl->Permissions(AccessAcl::kMask) : 0;
        mode = (mode & ~S_IRWXG) | static_cast<mode_t>(owningGroup << 3);
    }
    // After the ACL, which the mode bits then agree with: chmod sets the ACL's
    // mask from the group bits, which equal that mask.
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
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

// ---------------------------------------------------------------------------
// Reading.

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` if it is a regular file. Nothing here waits: O_NONBLOCK keeps
    // open from waiting for a FIFO's writer, and O_NOCTTY a terminal from becoming
    // ours; a name that is not a regular file is refused without being opened.
    bool Open(const std::string& path, FileError* error) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(path, st, error);
        m_fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (m_fd.Get() < 0 || ::fstat(m_fd.Get(), &st) != 0) {
            SetReadError(error, path, errno);
            return false;
        }
        // The name may have been given to something else in between.
        if (!S_ISREG(st.st_mode)) return Refuse(path, st, error);
        const int flags = ::fcntl(m_fd.Get(), F_GETFL);
        if (flags < 0 || ::fcntl(m_fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            SetReadError(error, path, errno);
            return false;
        }
        m_size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        return true;
    }

    // The size when opened: the file may still grow or shrink while it is read.
    std::uint64_t Size() const { return m_size; }

    // Bytes read into `into`, 0 at the end, -1 on failure (then see Error()).
    std::ptrdiff_t Read(std::uint8_t* into, std::size_t most) {
        for (;;) {
            const ssize_t n = ::read(m_fd.Get(), into, most);
            if (n >= 0) return n;
            if (errno != EINTR) {
                m_error = errno;
                return -1;
            }
        }
    }
    int Error() const { return m_error; }

private:
    static bool Refuse(const std::string& path, const struct stat& st, FileError* error) {
        SetError(error, path, KindRefusal(st.st_mode), KindErrno(st.st_mode));
        return false;
    }

    Descriptor m_fd;
    std::uint64_t m_size = 0;
    int m_error = 0;
};

}  // namespace

bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error) {
    SaveTarget target;
    if (!InspectTarget(path, target, error)) return false;
    const Descriptor directory(::open(target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        SetWriteError(error, path, errno);
        return false;
    }
    const auto fail = [&](int code) {
        if (code != 0)
            SetWriteError(error, path, code);
        else
            SetError(error, path, FileErrc::Abandoned);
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
    if (target.exists) {
        if (const int code = CarryOverAttributes(target, temp.Fd())) return fail(code);
    }
    if (::fsync(temp.Fd()) != 0) return fail(errno);
    if (const int code = temp.Publish(target.name)) return fail(code);

    // The new name must reach the disk as well; the content is already in place,
    // so a directory that cannot be synced does not make the save a failure.
    const Descriptor synced(::open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.Get() >= 0) ::fsync(synced.Get());
    return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

#else  // _WIN32

namespace {

FileErrc FileErrcFromWindows(DWORD code, bool writing) {
    switch (code) {
    case ERROR_SUCCESS: return FileErrc::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:  // GetTempFileNameW's answer when the folder does not exist
        return FileErrc::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileErrc::AccessDenied;
    case ERROR_WRITE_PROTECT: return FileErrc::ReadOnly;
    case ERROR_FILENAME_EXCED_RANGE: return FileErrc::NameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME: return FileErrc::TooManyLinks;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileErrc::DiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return FileErrc::OutOfMemory;
    default: return writing ? FileErrc::WriteError : FileErrc::ReadError;
    }
}

void SetWindowsError(FileError* error, const std::string& path, DWORD code, bool writing) {
    SetError(error, path, FileErrcFromWindows(code, writing), static_cast<int>(code));
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
    }
    HANDLE Get() const { return m_h; }
    void Reset(HANDLE h) {
        if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
        m_h = h;
    }

private:
    HANDLE m_h;
};

// Opens `path` (a WindowsFilePath) without any access right, just to ask what it is.
HANDLE OpenToInspect(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// NotRegularFile for a device (NUL, CON, a serial port) or a pipe, IsDirectory for
// a folder, None for a disk file or one that does not exist.
FileErrc KindRefusal(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileErrc::IsDirectory;
    const Handle handle(OpenToInspect(path));
    if (handle.Get() == INVALID_HANDLE_VALUE) return FileErrc::None;
    return ::GetFileType(handle.Get()) == FILE_TYPE_DISK ? FileErrc::None : FileErrc::NotRegularFile;
}

class InputFile {
public:
    bool Open(const std::string& path, FileError* error) {
        const std::wstring wide = WindowsFilePath(path);
        if (const FileErrc refusal = KindRefusal(wide); refusal != FileErrc::None) {
            SetError(error, path, refusal);
            return false;
        }
        m_file.Reset(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (m_file.Get() == INVALID_HANDLE_VALUE) {
            SetWindowsError(error, path, ::GetLastError(), false);
            return false;
        }
        if (::GetFileType(m_file.Get()) != FILE_TYPE_DISK) {
            SetError(error, path, FileErrc::NotRegularFile);
            return false;
        }
        LARGE_INTEGER size{};
        m_size =
            ::GetFileSizeEx(m_file.Get(), &size) && size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
        return true;
    }
    std::uint64_t Size() const { return m_size; }
    std::ptrdiff_t Read(std::uint8_t* into, std::size_t most) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
        if (!::ReadFile(m_file.Get(), into, chunk, &got, nullptr)) {
            m_error = static_cast<int>(::GetLastError());
            return -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }
    int Error() const { return m_error; }

private:
    Handle m_file;
    std::uint64_t m_size = 0;
    int m_error = 0;
};

// A new, empty file "tlvXXXX.tmp" in `directory` (a WindowsFilePath ending in
// "\\"), opened for writing; `name` receives its path. GetTempFileNameW would
// pick such a name too, but it writes into a buffer of MAX_PATH characters and
// so fails (or worse) in a folder with a longer path.
HANDLE CreateTemporaryFile(const std::wstring& directory, std::wstring& name) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::random_device random;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 64 && file == INVALID_HANDLE_VALUE; ++attempt) {
        const unsigned number = random() & 0xFFFFu;
        name = directory + L"tlv";
        for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(number >> shift) & 0xFu];
        name += L".tmp";
        file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Taken names (a file, or a folder: access denied) make the next attempt.
        const DWORD code = file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS &&
            code != ERROR_ACCESS_DENIED)
            break;
        if (file == INVALID_HANDLE_VALUE) ::SetLastError(code);
    }
    return file;
}

// `wide` as a full path, in the long form where it is that long.
std::wstring LongPathForm(const std::wstring& wide) {
    if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    // The full path resolves "/", "." and ".."; the "\\?\" prefix, which lifts
    // the MAX_PATH limit, turns all of that off, so it goes only before a full path.
    DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return wide;
    full.resize(size);
    // Short paths stay as they are: some file systems and tools handle the
    // prefixed form less well. A folder's path must leave room for an 8.3 name.
    if (full.size() < MAX_PATH - 12 || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    return L"\\\\?\\" + full;
}

}  // namespace

std::wstring WindowsFilePath(const std::string& path) {
    return LongPathForm(std::filesystem::u8path(path).wstring());
}

bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::path(WindowsFilePath(path));
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = LongPathForm(resolved.wstring());
    }
    const std::wstring wideTarget = target.wstring();
    if (const FileErrc refusal = KindRefusal(wideTarget); refusal != FileErrc::None) {
        SetError(error, path, refusal);
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetError(error, path, FileErrc::ReadOnly, ERROR_ACCESS_DENIED);
        return false;
    }
    // A target that another program holds open without letting it be renamed or
    // deleted cannot be replaced: refused before anything is written. (Wine's
    // ReplaceFileW would also leave a file "rfXXXX.tmp" of its own behind.)
    if (exists) {
        const Handle probe(::CreateFileW(wideTarget.c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.Get() == INVALID_HANDLE_VALUE) {
            SetWindowsError(error, path, ::GetLastError(), true);
            return false;
        }
    }
    // The target's folder, with its separator: "tlvXXXX.tmp" goes there, short,
    // so that any name the target may have fits beside it.
    const std::size_t separator = wideTarget.find_last_of(L"\\/");
    const std::wstring directory = separator == std::wstring::npos ? L".\\" : wideTarget.substr(0, separator + 1);
    std::wstring tempName;
    HANDLE file = CreateTemporaryFile(directory, tempName);
    if (file == INVALID_HANDLE_VALUE) {
        SetWindowsError(error, path, ::GetLastError(), true);
        return false;
    }
    const wchar_t* const temp = tempName.c_str();
    DWORD failure = ERROR_SUCCESS;
    const bool produced = produce([&](std::span<const std::uint8_t> piece) {
        std::size_t done = 0;
        while (failure == ERROR_SUCCESS && done < piece.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size() - done, 1u << 30));
            if (!::WriteFile(file, piece.data() + done, chunk, &written, nullptr)) failure = ::GetLastError();
            done += written;
        }
        return failure == ERROR_SUCCESS;
    });
    if (failure == ERROR_SUCCESS && produced && !::FlushFileBuffers(file)) failure = ::GetLastError();
    if (!::CloseHandle(file) && failure == ERROR_SUCCESS) failure = ::GetLastError();
    // ReplaceFileW keeps the old file's attributes, security descriptor and
    // streams, as the Linux branch carries over the mode, the ACL and xattrs.
    // The attributes are also given to the new content beforehand, since not
    // every implementation of ReplaceFileW carries them over (Wine's does not).
    constexpr DWORD kKeptAttributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (failure == ERROR_SUCCESS && produced && exists && (attributes & kKeptAttributes) != 0)
        ::SetFileAttributesW(temp, attributes & kKeptAttributes);
    if (failure == ERROR_SUCCESS && produced) {
        const bool replaced =
            exists ? ::ReplaceFileW(wideTarget.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                    nullptr) != 0
                   : ::MoveFileExW(temp, wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!replaced) failure = ::GetLastError();
    }
    if (failure != ERROR_SUCCESS || !produced) {
        ::DeleteFileW(temp);
        if (failure != ERROR_SUCCESS)
            SetWindowsError(error, path, failure, true);
        else
            SetError(error, path, FileErrc::Abandoned);
        return false;
    }
    return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const Handle handle(OpenToInspect(WindowsFilePath(path)));
        return handle.Get() != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle.Get(), &info) != 0;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identify(a, first) && identify(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

#endif

namespace {

// Storage that the reader fills: Reserve makes room for `capacity` bytes and
// keeps the first `kept`; Finish records how many were read.
class ContentStorage {
public:
    explicit ContentStorage(FileContent& content) : m_content(content) {}
    std::uint8_t* Reserve(std::size_t capacity, std::size_t kept) {
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
        if (kept > 0) std::memcpy(larger.get(), m_data.get(), kept);
        m_data = std::move(larger);
        return m_data.get();
    }
    void Finish(std::size_t size) {
        m_content.data = std::move(m_data);
        m_content.size = size;
    }

private:
    FileContent& m_content;
    std::unique_ptr<std::uint8_t[]> m_data;
};

class VectorStorage {
public:
    explicit VectorStorage(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::uint8_t* Reserve(std::size_t capacity, std::size_t /*kept: resize keeps them all*/) {
        m_read.resize(capacity);
        return m_read.data();
    }
    void Finish(std::size_t size) {
        m_read.resize(size);
        m_bytes = std::move(m_read);
    }

private:
    std::vector<std::uint8_t>& m_bytes;
    std::vector<std::uint8_t> m_read;
};

// Room for a file whose size says `size`: one byte more, so that the read that
// finds the end needs no second buffer. A file that claims nothing (/proc)
// starts with a page and doubles.
std::size_t FirstCapacity(std::uint64_t size, bool& fits) {
    fits = size < std::numeric_limits<std::size_t>::max();
    return !fits ? 0 : size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
}

template <typename Storage>
bool ReadInto(const std::string& path, Storage& storage, std::optional<std::uint8_t> requiredFirstByte,
              FileError* error) {
    InputFile file;
    if (!file.Open(path, error)) return false;
    const auto readFailed = [&] {
        SetReadError(error, path, file.Error());
        return false;
    };
    std::uint8_t first = 0;
    std::size_t used = 0;
    if (requiredFirstByte) {
        // Nothing is allocated for a file that is not what the caller reads.
        const std::ptrdiff_t n = file.Read(&first, 1);
        if (n < 0) return readFailed();
        if (n == 0 || first != *requiredFirstByte) {
            SetError(error, path, n == 0 ? FileErrc::Empty : FileErrc::NotTemplate);
            return false;
        }
        used = 1;
    }
    try {
        bool fits = false;
        std::size_t capacity = std::max(FirstCapacity(file.Size(), fits), used + 1);
        if (!fits) throw std::bad_alloc();
        std::uint8_t* data = storage.Reserve(capacity, 0);
        if (used == 1) data[0] = first;
        for (;;) {
            if (used == capacity) {
                // It grew while it was read.
                if (capacity > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
                data = storage.Reserve(capacity * 2, used);
                capacity *= 2;
            }
            const std::ptrdiff_t n = file.Read(data + used, capacity - used);
            if (n < 0) return readFailed();
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        storage.Finish(used);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    SetError(error, path, FileErrc::OutOfMemory, ENOMEM);
    return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte) {
    ContentStorage storage(content);
    return ReadInto(path, storage, requiredFirstByte, error);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte) {
    VectorStorage storage(bytes);
    return ReadInto(path, storage, requiredFirstByte, error);
}

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error) {
    return WriteFileReplacing(
        path, [&](const ContentWriter& write) { return write(bytes); }, error);
}
