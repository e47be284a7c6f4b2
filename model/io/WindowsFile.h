// What the Windows reader, writer and identity share: an owned handle, a look
// at what a path names, and the translation of Windows error codes.
#pragma once

#include <windows.h>

#include "model/FileError.h"

#include <string>

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
    }
    HANDLE Get() const { return m_h; }
    // Gives the handle up to the caller, which closes it.
    HANDLE Release() {
        const HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }

private:
    HANDLE m_h;
};

// Opens `path` (a WindowsFilePath) without any access right, just to ask what it
// is: neither a pipe nor a device is disturbed, and backup semantics let a folder open.
HANDLE OpenToInspect(const std::wstring& path);

// NotRegularFile for a device (NUL, CON, a serial port) or a pipe, IsDirectory for
// a folder, None for a disk file or one that does not exist.
FileErrc KindRefusal(const std::wstring& path);

FileErrc FileErrcFromWindows(DWORD code, bool writing);
void ReportWindowsError(FileError* error, const std::string& path, DWORD code, bool writing);
