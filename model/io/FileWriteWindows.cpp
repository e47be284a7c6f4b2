// WriteFileReplacing on Windows.
#include "model/io/FileWrite.h"
#include "model/io/ReportError.h"
#include "model/io/WindowsFile.h"
#include "model/io/WindowsPath.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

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

// The file that writing to `path` changes, as a WindowsFilePath: a symbolic
// link is followed, so that its target is replaced and the link stays a link.
std::wstring ResolveTarget(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::path(WindowsFilePath(path));
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = LongPathForm(resolved.wstring());
    }
    return target.wstring();
}

// Refuses a target that is not a disk file, is read-only, or that another
// program holds open without letting it be renamed or deleted; false with
// `error` set. `attributes` receives the target's, INVALID_FILE_ATTRIBUTES when
// there is none yet.
bool AcceptTarget(const std::string& path, const std::wstring& target, DWORD& attributes, FileError* error) {
    if (const FileErrc refusal = KindRefusal(target); refusal != FileErrc::None) {
        ReportError(error, path, refusal);
        return false;
    }
    attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        ReportError(error, path, FileErrc::ReadOnly, ERROR_ACCESS_DENIED);
        return false;
    }
    // A held file is refused before anything is written. (Wine's ReplaceFileW
    // would also leave a file "rfXXXX.tmp" of its own behind.)
    const Handle probe(::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (probe.Get() == INVALID_HANDLE_VALUE) {
        ReportWindowsError(error, path, ::GetLastError(), true);
        return false;
    }
    return true;
}

// Writes what `produce` gives into `file` and closes it: ERROR_SUCCESS, or the
// code of the failure. `produced` tells whether the producer went to the end.
DWORD WriteAndClose(HANDLE file, const ContentProducer& produce, bool& produced) {
    DWORD failure = ERROR_SUCCESS;
    produced = produce([&](std::span<const std::uint8_t> piece) {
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
    return failure;
}

// Gives the complete temporary file the target's name: ERROR_SUCCESS, or the
// code of the failure. ReplaceFileW keeps the old file's attributes, security
// descriptor and streams, as the POSIX save carries over the mode, the ACL and
// xattrs. The attributes are also given to the new content beforehand, since not
// every implementation of ReplaceFileW carries them over (Wine's does not).
DWORD Replace(const std::wstring& target, DWORD attributes, const std::wstring& temp) {
    constexpr DWORD kKeptAttributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & kKeptAttributes) != 0) ::SetFileAttributesW(temp.c_str(), attributes & kKeptAttributes);
    const bool replaced =
        exists ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                nullptr) != 0
               : ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    return replaced ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace

// ReplaceFileW carries the security descriptor and the streams over whole or
// fails, so nothing is ever noted in `lost`.
bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error, MetadataLoss* lost) {
    if (lost != nullptr) *lost = MetadataLoss{};
    const std::wstring target = ResolveTarget(path);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!AcceptTarget(path, target, attributes, error)) return false;
    // The target's folder, with its separator: "tlvXXXX.tmp" goes there, short,
    // so that any name the target may have fits beside it.
    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring directory = separator == std::wstring::npos ? L".\\" : target.substr(0, separator + 1);
    std::wstring temp;
    const HANDLE file = CreateTemporaryFile(directory, temp);
    if (file == INVALID_HANDLE_VALUE) {
        ReportWindowsError(error, path, ::GetLastError(), true);
        return false;
    }
    bool produced = false;
    DWORD failure = WriteAndClose(file, produce, produced);
    if (failure == ERROR_SUCCESS && produced) failure = Replace(target, attributes, temp);
    if (failure == ERROR_SUCCESS && produced) return true;
    ::DeleteFileW(temp.c_str());
    if (failure != ERROR_SUCCESS)
        ReportWindowsError(error, path, failure, true);
    else
        ReportError(error, path, FileErrc::Abandoned);
    return false;
}
