/*
 * Finds out what a Windows path names and turns Win32 error codes into FileErrc values.
 * KindRefusal reads the attributes first and opens a handle through OpenToInspect only when they
 * do not show a folder. ReportWindowsError sends a code through FileErrcFromWindows and passes the
 * raw number on beside the result.
 */
#include "model/io/WindowsFile.h"

#include "model/io/ReportError.h"

HANDLE OpenToInspect(const std::wstring& path) {
    // Sharing read, write and delete keeps this handle from blocking other openers while it lives.
    // The caller must close it.
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileErrc KindRefusal(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileErrc::IsDirectory;
    const Handle handle(OpenToInspect(path));
    // Every failed open ends here, so None does not prove that the path can be opened.
    if (handle.Get() == INVALID_HANDLE_VALUE) return FileErrc::None;
    return ::GetFileType(handle.Get()) == FILE_TYPE_DISK ? FileErrc::None : FileErrc::NotRegularFile;
}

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
    // Only unlisted codes depend on `writing`.
    default: return writing ? FileErrc::WriteError : FileErrc::ReadError;
    }
}

void ReportWindowsError(FileError* error, const std::string& path, DWORD code, bool writing) {
    ReportError(error, path, FileErrcFromWindows(code, writing), static_cast<int>(code));
}
