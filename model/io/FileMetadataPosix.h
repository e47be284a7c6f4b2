// What a POSIX save's new file inherits from the file it replaces.
#pragma once

#include <string>

#include <sys/stat.h>

// Gives the new file the old one's owner, group, mode, ACL and extended
// attributes, so that the save changes nothing but the content. Where the owner
// or the group cannot be kept (a save by another user), the new file never grants
// more than the old one: the saver, now its owner, gets no more than it had, and
// the new group nothing. Where the ACL cannot be carried over, the group bits fall
// back to what the owning group had, and named users and groups lose their access.
// `old` is the old file's status, `fd` the new file, still unnamed or private.
// Returns 0, or the errno of the change that failed.
int CarryOverMetadata(const std::string& oldPath, const struct stat& old, int fd);
