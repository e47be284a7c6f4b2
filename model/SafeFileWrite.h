// Replacing a file without ever leaving it half written: the new content goes to
// a temporary file beside the target, which is then renamed over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` to `path`. A symbolic link is followed and its target replaced,
// the link staying a link; an existing target keeps its permission bits; a
// read-only target is refused. On failure the old file is unchanged, no temporary
// file remains, and `error` (when given) holds the reason.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string* error);

// Reads the whole file into `bytes`; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error);
