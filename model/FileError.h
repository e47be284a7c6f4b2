// Why reading or writing a template file (or a buffer in its format) failed, as a
// value. The model never words it: the editor says it in Russian, talver-tool in
// English, each in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileErrc : std::uint8_t {
    None = 0,
    // What the system refused, or found in the way.
    NotFound,        // the file, or a folder on its path, does not exist
    AccessDenied,    // no permission for the file or its folder
    ReadOnly,        // the target is write-protected (or on a read-only file system)
    IsDirectory,     // the path names a folder
    NotRegularFile,  // a FIFO, a device or a socket: never read from or replaced
    SameFile,        // the output is the very file being read
    NameTooLong,     // the name or the path is longer than the system allows
    TooManyLinks,    // symbolic links loop or nest too deeply
    DiskFull,        // no space (or quota) left for the new content
    OutOfMemory,     // the content does not fit in memory
    ReadError,       // any other failure while reading; `sysError` holds the system's code
    WriteError,      // any other failure while writing; `sysError` holds the system's code
    // What the content was found to be.
    Empty,          // the file holds no byte at all
    NotTemplate,    // its first byte is not the template signature
    Truncated,      // it ends before everything its counts announce; see `part`, `offset`
    StringTooLong,  // a string of more than 65535 bytes cannot be written; see `part`
    TooManyItems,   // a list of more than 65535 items cannot be written; see `list`
    TooManyLists,   // more than 65535 lists cannot be written
    Abandoned,      // the producer of the content gave up before the end
    // What the old file carried.
    MetadataUnreadable,  // its ACL or extended attributes could not be read: a new file might grant more
};

// Where in the format a content error lies.
enum class FilePart : std::uint8_t {
    None = 0,
    Author,
    Organization,
    Date,
    ListCount,
    ItemCount,  // of list `list`
    Item,       // item `position` of list `list`
};

struct FileError {
    FileErrc code = FileErrc::None;
    std::string path;        // the file concerned, as the caller named it
    int sysError = 0;        // errno (or the Windows error code) behind `code`; 0 when none
    std::size_t offset = 0;  // Truncated: the byte offset at which reading stopped
    FilePart part = FilePart::None;
    std::size_t list = 0;
    std::size_t position = 0;

    bool Failed() const { return code != FileErrc::None; }
};

// The code for a failed system call, from its errno value.
FileErrc FileErrcFromErrno(int error, bool writing);

// A file-system error for `path`.
FileError SystemError(const std::string& path, int error, bool writing);
FileError SystemError(const std::string& path, FileErrc code, int error = 0);
