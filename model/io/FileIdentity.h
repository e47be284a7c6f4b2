// Which file a name or an open standard stream stands for, so that two of them
// can be told to be one file: an output that is the input itself, or an output
// path such as /dev/stdout that is the stream the tool already writes to.
// One interface, written in FileIdentityPosix.cpp and FileIdentityWindows.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct FileIdentity {
    enum class Type : std::uint8_t { Regular, Directory, Other };  // Other: a FIFO, a device, a socket

    std::uint64_t device = 0;  // st_dev; the volume serial number on Windows
    std::uint64_t number = 0;  // st_ino; the file index on Windows
    Type type = Type::Other;
    // Which version of the file: a rewrite changes the size or the modification
    // time, kept at the system's full precision (nanoseconds since 1970 on
    // POSIX, the FILETIME's 100-nanosecond ticks on Windows).
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool SameFileAs(const FileIdentity& other) const { return device == other.device && number == other.number; }
    // The same file, not written since: neither rewritten in place nor replaced.
    bool SameVersionAs(const FileIdentity& other) const {
        return SameFileAs(other) && size == other.size && modified == other.modified;
    }
};

// The file `path` names, links followed; nullopt when nothing is there (or it
// cannot be looked at, in which case opening it will say why).
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

enum class StandardStream : std::uint8_t { Input, Output };
// The file behind the tool's standard input or output; nullopt when it is
// closed or the system cannot identify it (a Windows console).
std::optional<FileIdentity> IdentityOfStream(StandardStream stream);
