// Replacing a file without ever leaving it half written.
//
// The new content goes to a temporary file in the target's folder, which then
// takes the target's name in one rename. Where the system allows (Linux
// O_TMPFILE) the temporary file has no name until it is complete, so a save that
// is killed half-way leaves nothing behind; elsewhere it is called ".tlv-XXXXXX"
// (a fixed, short name, so that any name the file system accepts can be saved back).
// The rename gives the target's name a new file: other hard links to the old file
// keep the old content, as they do with most editors' saves.
//
// One interface for both systems, written in FileWritePosix.cpp and FileWriteWindows.cpp.
#pragma once

#include "model/FileError.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// What the new file of a successful save could not be given of the old file's
// metadata. Either way it grants no more than the old file did.
struct MetadataLoss {
    bool acl = false;                     // its ACL: named users and groups lost their access
    std::vector<std::string> attributes;  // user extended attributes left behind ("user.…")
    bool Any() const { return acl || !attributes.empty(); }
};

// Writes `bytes` to `path`. A symbolic link is followed and its target replaced,
// the link staying a link. An existing target keeps its owner and group (where the
// process may set them), its permission bits, its ACL and its extended attributes;
// the new file never grants anybody more than the old one did. A read-only target
// is refused, and so is anything that is not a regular file (a FIFO, a device, a
// socket: NotRegularFile, also behind a link such as /dev/stdout) — writing there
// is not a file replacement. On failure the old file is unchanged, no temporary
// file remains, and `error` (when given) holds the reason. When the old file's ACL
// or its list of extended attributes cannot be read, the save is refused
// (MetadataUnreadable); an ACL or a user attribute that cannot be carried over
// does not fail it, but is said in `lost` (when given).
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error,
                        MetadataLoss* lost = nullptr);

// The same, for content produced piece by piece: `produce` passes each piece to
// the writer it is given, which returns false once writing failed; `produce`
// returns false to abandon the save (the target then stays as it was).
using ContentWriter = std::function<bool(std::span<const std::uint8_t>)>;
using ContentProducer = std::function<bool(const ContentWriter&)>;
bool WriteFileReplacing(const std::string& path, const ContentProducer& produce, FileError* error,
                        MetadataLoss* lost = nullptr);
