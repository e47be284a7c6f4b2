// InputFile on Windows.
#include "model/io/InputFile.h"
#include "model/io/ReportError.h"
#include "model/io/WindowsFile.h"
#include "model/io/WindowsPath.h"

#include <algorithm>

namespace {

HANDLE Native(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

}  // namespace

InputFile::~InputFile() {
    if (m_native != kClosed) ::CloseHandle(Native(m_native));
}

// `m_native` is set only once every check has passed, so after a failed first Open it is still
// kClosed and the destructor closes nothing.
bool InputFile::Open(const std::string& path, FileError* error) {
    const std::wstring wide = WindowsFilePath(path);
    if (const FileErrc refusal = KindRefusal(wide); refusal != FileErrc::None) {
        ReportError(error, path, refusal);
        return false;
    }
    // Sharing all three rights lets other programs go on writing, renaming or deleting the file
    // while it is read.
    Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        ReportWindowsError(error, path, ::GetLastError(), false);
        return false;
    }
    // Asked of the opened handle, since the check above saw only the name.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        ReportError(error, path, FileErrc::NotRegularFile);
        return false;
    }
    LARGE_INTEGER size{};
    // A size that cannot be queried becomes 0 without failing Open, so the end is known only from
    // Read returning 0.
    m_size = ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    m_native = reinterpret_cast<std::intptr_t>(file.Release());
    return true;
}

std::ptrdiff_t InputFile::Read(std::uint8_t* into, std::size_t most) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count: a request for 3 GiB gets at most 1 GiB per call, and the
    // caller has to loop.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
    if (!::ReadFile(Native(m_native), into, chunk, &got, nullptr)) {
        // Kept at once, because a later system call may overwrite the thread's last error.
        m_error = static_cast<int>(::GetLastError());
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

void InputFile::ReportReadFailure(FileError* error, const std::string& path) const {
    ReportWindowsError(error, path, static_cast<DWORD>(m_error), false);
}
