// Replacing a file without ever leaving it half written: the new content goes to
// a temporary file beside the target, which is then renamed over it.
#pragma once

#include "model/FileError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` to `path`. A symbolic link is followed and its target replaced,
// the link staying a link; an existing target keeps its permission bits; a
// read-only target is refused. On failure the old file is unchanged, no temporary
// file remains, and `error` (when given) holds the reason.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileError* error);

// The same, for content produced piece by piece: `produce` passes each piece to
// the writer it is given, which returns false once writing failed; `produce`
// returns false to abandon the save (the target then stays as it was).
using ContentWriter = std::function<bool(std::span<const std::uint8_t>)>;
using ContentProducer = std::function<bool(const ContentWriter&)>;
bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error);

// A whole file in memory, not zero-filled before reading.
struct FileContent {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
};

// Reads the whole file; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error);
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileError* error);
