// The file that ReadWholeFile reads, opened by the system's own calls: one
// declaration, defined in FileReadPosix.cpp or FileReadWindows.cpp.
#pragma once

#include "model/FileError.h"

#include <cstddef>
#include <cstdint>
#include <string>

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` if it is a regular file; nothing here waits for a FIFO's
    // writer or a device. False with `error` set otherwise.
    bool Open(const std::string& path, FileError* error);

    // The size when opened: the file may still grow or shrink while it is read.
    std::uint64_t Size() const { return m_size; }

    // Bytes read into `into`, 0 at the end, -1 on failure (then see ReportReadFailure).
    std::ptrdiff_t Read(std::uint8_t* into, std::size_t most);

    // Why the last Read failed, translated from the system's own code.
    void ReportReadFailure(FileError* error, const std::string& path) const;

private:
    // A descriptor, or a Windows HANDLE; kClosed while nothing is open.
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_native = kClosed;
    std::uint64_t m_size = 0;
    int m_error = 0;  // errno, or a Windows error code
};
