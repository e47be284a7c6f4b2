// Replacing a file without ever leaving it half written, and reading one whole
// without ever blocking on something that is not a file.
//
// Saving: the new content goes to a temporary file in the target's folder, which
// then takes the target's name in one rename. Where the system allows (Linux
// O_TMPFILE) the temporary file has no name until it is complete, so a save that
// is killed half-way leaves nothing behind; elsewhere it is called ".tlv-XXXXXX"
// (a fixed, short name, so that any name the file system accepts can be saved back).
// The rename gives the target's name a new file: other hard links to the old file
// keep the old content, as they do with most editors' saves.
#pragma once

#include "model/FileError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` to `path`. A symbolic link is followed and its target replaced,
// the link staying a link. An existing target keeps its owner and group (where the
// process may set them), its permission bits, its ACL and its extended attributes;
// the new file never grants anybody more than the old one did. A read-only target
// is refused, and so is anything that is not a regular file (a FIFO, a device, a
// socket: NotRegularFile, also behind a link such as /dev/stdout) — writing there
// is not a file replacement. On failure the old file is unchanged, no temporary
// file remains, and `error` (when given) holds the reason.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error);

// The same, for content produced piece by piece: `produce` passes each piece to
// the writer it is given, which returns false once writing failed; `produce`
// returns false to abandon the save (the target then stays as it was).
using ContentWriter = std::function<bool(std::span<const std::uint8_t>)>;
using ContentProducer = std::function<bool(const ContentWriter&)>;
bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error);

// True when both paths name one existing file (the same device and file number;
// links followed), e.g. an output that is the very input being read.
bool IsSameFile(const std::string& a, const std::string& b);

#ifdef _WIN32
// `path` (UTF-8) as the wide-character functions of Windows take it: a full
// path, and beyond MAX_PATH in the "\\?\" form that lifts that limit.
std::wstring WindowsFilePath(const std::string& path);
#endif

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
