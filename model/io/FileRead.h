// Reading a file whole without ever blocking on something that is not a file.
// One interface for both systems: FileRead.cpp fills the buffer, and
// FileReadPosix.cpp or FileReadWindows.cpp opens and reads the file (InputFile.h).
#pragma once

#include "model/FileError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A whole file in memory, not zero-filled before reading.
struct FileContent {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
};

// Reads the whole file in one pass into one buffer sized from the file; false
// (with `error`) when it cannot be read. Only regular files are read: a FIFO, a
// device or a socket is refused (NotRegularFile) without waiting for a writer, a
// folder gives IsDirectory. With `requiredFirstByte`, the first byte is checked
// before anything more is read or allocated: an empty file gives Empty, another
// first byte NotTemplate. Memory running out gives OutOfMemory, never an exception.
bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte = std::nullopt);
// The same into a vector (read straight into it, never copied).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte = std::nullopt);
