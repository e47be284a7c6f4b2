#include "FileBytes.h"

#include "ToolMessages.h"
#include "model/SafeFileWrite.h"

#include <cstdio>

std::optional<std::vector<std::uint8_t>> ReadInputFile(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (path == "-") {
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
        if (std::ferror(stdin)) {
            error = "cannot read standard input";
            return std::nullopt;
        }
        return bytes;
    }
    FileError reason;
    if (!ReadWholeFile(path, bytes, &reason)) {
        error = ReadFailureMessage(reason);
        return std::nullopt;
    }
    return bytes;
}
