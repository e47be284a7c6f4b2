#include "model/io/FileMetadataPosix.h"

#include "model/io/AccessAcl.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Reads a list or a value of unknown size through `get` (listxattr, getxattr):
// the bytes, or nullopt with errno set.
std::optional<std::vector<char>> ReadSized(const std::function<ssize_t(char*, std::size_t)>& get) {
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;  // it grew in between
        if (got < 0) return std::nullopt;
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
}

// Errors that mean "the file system keeps no such thing", not "it could not be read".
bool NoneKept(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENODATA;
}

// The names of the old file's extended attributes; nullopt with errno set when
// the list cannot be read.
std::optional<std::vector<std::string>> AttributeNames(const std::string& path) {
    const auto list = ReadSized([&](char* into, std::size_t size) { return ::listxattr(path.c_str(), into, size); });
    if (!list) {
        if (NoneKept(errno)) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list->size();) {
        const std::size_t end =
            std::find(list->begin() + static_cast<std::ptrdiff_t>(at), list->end(), '\0') - list->begin();
        if (end > at) names.emplace_back(list->data() + at, end - at);
        at = end + 1;
    }
    return names;
}

// The attributes a person puts on a file and expects to keep; the others are the
// system's (a security label only the administrator may set, which the kernel
// gives the new file itself) and are carried over where they can be.
bool IsUserAttribute(const std::string& name) {
    return name.starts_with("user.");
}

// Whether the new file could be given the old file's owner and group.
struct Ownership {
    bool owner = false;
    bool group = false;
};

Ownership TakeOwnership(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return {};
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only the superuser may give a file away; a member of the old group may
        // still give the file to that group.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fstat(fd, &now) != 0) return {};
    }
    return {now.st_uid == old.st_uid, now.st_gid == old.st_gid};
}

// The rwx bits (0 to 7) that the saving process has on the old file.
unsigned RightsOfSaver(const std::string& path) {
    unsigned bits = 0;
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0) bits |= 4;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) bits |= 2;
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0) bits |= 1;
    return bits;
}

// The old file's ACL and other attributes given to `fd`; what could not be read
// or set is noted in `result`. `acl` receives the ACL as carried over (limited to
// what the new owner and group may have), nullopt when the old file had none.
void CarryOverAttributes(const std::string& oldPath, const Ownership& kept, unsigned saverRights, int fd,
                         std::optional<AccessAcl>& acl, MetadataCarryOver& result) {
    const auto names = AttributeNames(oldPath);
    if (!names) {
        result.unreadable = errno;
        return;
    }
    for (const std::string& name : *names) {
        const auto value = ReadSized(
            [&](char* into, std::size_t size) { return ::getxattr(oldPath.c_str(), name.c_str(), into, size); });
        if (!value && errno == ENODATA) continue;  // removed in between
        if (name == AccessAcl::kAttribute) {
            if (!value) {
                result.unreadable = errno;
                return;
            }
            acl.emplace(*value);
            if (!kept.owner) acl->Limit(AccessAcl::kUserObj, saverRights);
            if (!kept.group) acl->Limit(AccessAcl::kGroupObj, 0);
            const bool set =
                acl->Known() && ::fsetxattr(fd, name.c_str(), acl->Bytes().data(), acl->Bytes().size(), 0) == 0;
            result.lost.acl = !set;
        } else if (!value || ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) {
            if (IsUserAttribute(name)) result.lost.attributes.push_back(name);
        }
    }
}

}  // namespace

MetadataCarryOver CarryOverMetadata(const std::string& oldPath, const struct stat& old, int fd) {
    MetadataCarryOver result;
    const Ownership kept = TakeOwnership(fd, old);
    const unsigned saverRights = kept.owner ? 07u : RightsOfSaver(oldPath);
    std::optional<AccessAcl> acl;
    CarryOverAttributes(oldPath, kept, saverRights, fd, acl, result);
    if (result.unreadable != 0) return result;
    // The folder's default ACL may have given the new file one the old file did
    // not have: it must go, or the new file would grant more than the old one.
    if (!acl && ::fremovexattr(fd, AccessAcl::kAttribute) != 0 && !NoneKept(errno)) {
        result.failure = errno;
        return result;
    }

    mode_t mode = old.st_mode & 07777;
    if (!kept.owner) mode &= ~(S_ISUID | static_cast<mode_t>((~saverRights & 07u) << 6));
    if (!kept.group) {
        mode &= ~S_ISGID;
        if (!acl) mode &= ~S_IRWXG;  // with an ACL the group bits are its mask, limited above
    }
    if (acl && result.lost.acl) {
        // Without the ACL the group bits fall back to what the owning group had;
        // the named users and groups lose their access.
        const unsigned owningGroup =
            kept.group ? acl->Permissions(AccessAcl::kGroupObj) & acl->Permissions(AccessAcl::kMask) : 0;
        mode = (mode & ~S_IRWXG) | static_cast<mode_t>(owningGroup << 3);
    }
    // After the ACL, which the mode bits then agree with: chmod sets the ACL's
    // mask from the group bits, which equal that mask.
    if (::fchmod(fd, mode) != 0) result.failure = errno;
    return result;
}
