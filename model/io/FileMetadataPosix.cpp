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

std::vector<char> ReadList(const std::function<ssize_t(char*, std::size_t)>& get, bool& ok) {
    for (;;) {
        ok = false;
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return {};
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;  // it grew in between
        if (got < 0) return {};
        value.resize(static_cast<std::size_t>(got));
        ok = true;
        return value;
    }
}

std::vector<std::string> AttributeNames(const std::string& path) {
    bool ok = false;
    const std::vector<char> list =
        ReadList([&](char* into, std::size_t size) { return ::listxattr(path.c_str(), into, size); }, ok);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end =
            std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') - list.begin();
        if (end > at) names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return names;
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

}  // namespace

int CarryOverMetadata(const std::string& oldPath, const struct stat& old, int fd) {
    const Ownership kept = TakeOwnership(fd, old);
    const unsigned saverRights = kept.owner ? 07u : RightsOfSaver(oldPath);
    std::optional<AccessAcl> acl;
    bool aclCarried = false;
    for (const std::string& name : AttributeNames(oldPath)) {
        bool ok = false;
        const std::vector<char> value = ReadList(
            [&](char* into, std::size_t size) { return ::getxattr(oldPath.c_str(), name.c_str(), into, size); }, ok);
        if (!ok) continue;
        if (name == AccessAcl::kAttribute) {
            acl.emplace(value);
            if (!kept.owner) acl->Limit(AccessAcl::kUserObj, saverRights);
            if (!kept.group) acl->Limit(AccessAcl::kGroupObj, 0);
            aclCarried =
                acl->Known() && ::fsetxattr(fd, name.c_str(), acl->Bytes().data(), acl->Bytes().size(), 0) == 0;
        } else {
            // The other attributes carry no rights: one that the new file cannot
            // take (a security label only the administrator may set) is dropped.
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
        }
    }
    // The folder's default ACL may have given the new file one the old file did not have.
    if (!acl) ::fremovexattr(fd, AccessAcl::kAttribute);

    mode_t mode = old.st_mode & 07777;
    if (!kept.owner) mode &= ~(S_ISUID | static_cast<mode_t>((~saverRights & 07u) << 6));
    if (!kept.group) {
        mode &= ~S_ISGID;
        if (!acl) mode &= ~S_IRWXG;  // with an ACL the group bits are its mask, limited above
    }
    if (acl && !aclCarried) {
        const unsigned owningGroup =
            kept.group ? acl->Permissions(AccessAcl::kGroupObj) & acl->Permissions(AccessAcl::kMask) : 0;
        mode = (mode & ~S_IRWXG) | static_cast<mode_t>(owningGroup << 3);
    }
    // After the ACL, which the mode bits then agree with: chmod sets the ACL's
    // mask from the group bits, which equal that mask.
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}
