#include "FileBytes.h"

#include "model/SafeFileWrite.h"

#include <cstdio>

namespace {

// The model names the path bare; the tool quotes it, since paths may hold spaces.
std::string QuotePath(std::string message, const std::string& path) {
    if (const auto at = message.find(path); at != std::string::npos) message.replace(at, path.size(), "'" + path + "'");
    return message;
}

}  // namespace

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
    std::string reason;
    if (!ReadWholeFile(path, bytes, &reason)) {
        error = QuotePath(reason, path);
        return std::nullopt;
    }
    return bytes;
}
