// What a POSIX save's new file inherits from the file it replaces.
#pragma once

#include "model/io/FileWrite.h"

#include <string>

#include <sys/stat.h>

// Gives the new file the old one's owner, group, mode, ACL and extended
// attributes, so that the save changes nothing but the content. Where the owner
// or the group cannot be kept (a save by another user), the new file never grants
// more than the old one: the saver, now its owner, gets no more than it had, and
// the new group nothing. Where the ACL cannot be carried over, the group bits fall
// back to what the owning group had, and named users and groups lose their access.
// When the old file's ACL or its list of attributes cannot be read, nothing can
// say what the new file may grant: the save is refused. A user attribute or an
// ACL that cannot be carried over leaves the new file narrower, and is noted.
struct MetadataCarryOver {
    int failure = 0;     // errno of a change that failed: the save fails
    int unreadable = 0;  // errno of reading the old file's ACL or attributes: the save is refused
    MetadataLoss lost;   // what the new file lacks, when the save goes on
};
// `old` is the old file's status, `fd` the new file, still unnamed or private.
MetadataCarryOver CarryOverMetadata(const std::string& oldPath, const struct stat& old, int fd);
