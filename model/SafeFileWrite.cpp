#include "model/SafeFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void SetError(FileError* error, const std::string& path, FileErrc code, int sysError = 0) {
    if (error != nullptr) *error = SystemError(path, code, sysError);
}

void SetWriteError(FileError* error, const std::string& path, int sysError) {
    if (error != nullptr) *error = SystemError(path, sysError, true);
}

void SetReadError(FileError* error, const std::string& path, int sysError) {
    if (error != nullptr) *error = SystemError(path, sysError, false);
}

}  // namespace

#ifndef _WIN32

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
            SetWriteError(error, path, errno);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        target = (!link.empty() && link[0] == '/') ? link : DirectoryOf(target) + "/" + link;
    }
    SetError(error, path, FileErrc::TooManyLinks, ELOOP);
    return false;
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

mode_t PermissionsForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error) {
    std::string target;
    if (!ResolveTarget(path, target, error)) return false;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            SetError(error, path, FileErrc::IsDirectory, EISDIR);
            return false;
        }
        // access() lets the superuser write anything; a file without any write
        // bit is still meant to be read-only, so it is refused for everybody.
        if (::access(target.c_str(), W_OK) != 0 || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            SetError(error, path, FileErrc::ReadOnly, EACCES);
            return false;
        }
    }

    const std::string directory = DirectoryOf(target);
    std::string temp = directory + "/." + NameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        SetWriteError(error, path, errno);
        return false;
    }

    const auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        if (code != 0)
            SetWriteError(error, path, code);
        else
            SetError(error, path, FileErrc::Abandoned);
        return false;
    };
    int writeError = 0;
    const bool produced = produce([&](std::span<const std::uint8_t> piece) {
        if (writeError == 0 && !WriteAll(fd, piece)) writeError = errno != 0 ? errno : EIO;
        return writeError == 0;
    });
    if (writeError != 0) return fail(writeError);
    if (!produced) return fail(0);
    if (::fsync(fd) != 0) return fail(errno);
    const mode_t mode = exists ? (old.st_mode & 07777) : PermissionsForNewFile();
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keeping the owner only works with the right privileges; a file that
        // changes hands on save is the lesser evil than a refused save.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        SetWriteError(error, path, code);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        SetWriteError(error, path, code);
        return false;
    }
    // The new name must reach the disk as well; the content is already in place,
    // so a directory that cannot be synced does not make the save a failure.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        SetReadError(error, path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        SetReadError(error, path, code);
        return false;
    }
    // The size is only a hint: the file may grow or shrink while it is read.
    std::size_t capacity = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 1;
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[capacity]);
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity * 2]);
            std::memcpy(larger.get(), data.get(), used);
            data = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, data.get() + used, capacity - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            SetReadError(error, path, code);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.data = std::move(data);
    content.size = used;
    return true;
}

#else  // _WIN32

bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::u8path(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    const std::wstring wideTarget = target.wstring();
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetError(error, path, FileErrc::ReadOnly, EACCES);
        return false;
    }
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = L".";
    wchar_t temp[MAX_PATH + 1];
    if (::GetTempFileNameW(directory.wstring().c_str(), L"tlv", 0, temp) == 0) {
        SetError(error, path, FileErrc::WriteError, static_cast<int>(::GetLastError()));
        return false;
    }
    HANDLE file = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileW(temp);
        SetError(error, path, FileErrc::WriteError, static_cast<int>(::GetLastError()));
        return false;
    }
    bool writeOk = true;
    const bool produced = produce([&](std::span<const std::uint8_t> piece) {
        std::size_t done = 0;
        while (writeOk && done < piece.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size() - done, 1u << 30));
            writeOk = ::WriteFile(file, piece.data() + done, chunk, &written, nullptr) && written == chunk;
            done += written;
        }
        return writeOk;
    });
    bool ok = writeOk && produced && ::FlushFileBuffers(file);
    ok = ::CloseHandle(file) && ok;
    if (ok) {
        ok = exists ? ::ReplaceFileW(wideTarget.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                     nullptr, nullptr) != 0
                    : ::MoveFileExW(temp, wideTarget.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        SetError(error, path, FileErrc::WriteError, static_cast<int>(::GetLastError()));
        ::DeleteFileW(temp);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error) {
    std::FILE* f = ::_wfopen(std::filesystem::u8path(path).wstring().c_str(), L"rb");
    if (f == nullptr) {
        SetReadError(error, path, errno);
        return false;
    }
    std::string bytes;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        SetReadError(error, path, EIO);
        return false;
    }
    content.data.reset(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(content.data.get(), bytes.data(), bytes.size());
    content.size = bytes.size();
    return true;
}

#endif

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileError* error) {
    return WriteFileReplacing(path, [&](const ContentWriter& write) { return write(bytes); }, error);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileError* error) {
    FileContent content;
    if (!ReadWholeFile(path, content, error)) return false;
    bytes.assign(content.data.get(), content.data.get() + content.size);
    return true;
}
