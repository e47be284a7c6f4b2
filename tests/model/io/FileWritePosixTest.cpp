// Saving on POSIX systems replaces the target only once the new content is
// completely on disk, never replaces what is not a regular file, and never
// grants more than the old file did.
#include "model/Template.h"
#include "model/io/FileWrite.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FileTestSupportPosix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using iotest::BecomeNobody;
using iotest::DropRights;
using iotest::Expected;
using iotest::kNobody;
using iotest::MakeSocket;
using iotest::ReadAll;
using iotest::Sample;

// Every umask call of this test program comes here, so that a test can see
// whether a save touched the process-wide mask.
static std::atomic<int> umaskCalls{0};
// Defined in the program itself, this takes the place of the C library's umask. It goes to the
// kernel by the raw system call, since calling `::umask` here would call this function again
// without end.
extern "C" mode_t umask(mode_t mask) noexcept {
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

// An existing file is truncated and rewritten in place, so its mode, owner and other names stay as
// they were. The symbolic link test counts on that when it puts the old content back between two
// saves.
void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Symbolic links are followed, and the file type is masked off: a regular file's 0100640 comes
// back as 0640. The setuid, setgid and sticky bits are kept.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Runs `body` in a child process (to change its user or limits without touching
// the test process) and returns its exit status.
int InChild(const std::function<int()>& body) {
    // The child owns a copy of the fixture and of gtest's state. It leaves through `_exit`, so no
    // destructor or exit handler runs twice, and a failed EXPECT inside it would not reach the
    // parent: a body must report through its return value.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An exception must end the child here, not run the rest of the tests in it.
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(102);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A body that threw gives 102 and a child ended by a signal gives 100, so neither can be taken
    // for the 0 that many tests use for the expected outcome.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// What a child reports back instead of a FileErrc.
constexpr int kChildSaved = 250;
// An exit status keeps only eight bits, so these values sit at the top of 0 to 255, where they
// must not meet a FileErrc that a child returns as its status.
constexpr int kChildSetupFailed = 251;
// Kept apart from a failed setup because it makes the test skip instead of fail.
constexpr int kChildNoNamespace = 252;
// The save failed as it should, but the old file changed or another entry was left beside it.
constexpr int kChildLeftEntries = 253;

// A symbolic link is reported as a link, not as what it leads to. A path that cannot be looked up
// gives 0, which equals none of the S_IF kinds, so a vanished file fails the comparison.
mode_t Kind(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A failed lookup gives 0, which cannot pass for the single link the hard link test expects.
nlink_t LinkCount(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// The exit status of a shell command; the paths the tests pass hold no quotes.
int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Single quotes keep spaces and `$` in a path from being read by the shell.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// getfacl's listing without its header, e.g. "user::rw-\nuser:nobody:rw-\n...".
std::string AclOf(const std::string& path) {
    // A failing getfacl has its message discarded and yields an empty listing. Two empty listings
    // compare equal, so the tests that compare listings also look for a named entry in one of
    // them.
    std::string listing;
    if (std::FILE* out = ::popen(("getfacl -c " + Quoted(path) + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) listing.append(buffer, n);
        ::pclose(out);
    }
    return listing;
}

bool AclToolsInstalled() {
    return RunShell("command -v setfacl >/dev/null && command -v getfacl >/dev/null") == 0;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

// O_TMPFILE takes the directory's path and opens a file that has no name in it, so closing the
// descriptor is all the tidying the probe needs.
bool SupportsUnnamedFiles(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

using SafeSave = iotest::SaveTargetTest;

TEST_F(SafeSave, ReplacesTheTargetAndKeepsItsPermissions) {
    ::chmod(target.c_str(), 0640);
    const Template t = Sample();
    FileError error;
    ASSERT_TRUE(t.Save(target, &error));
    EXPECT_EQ(ReadAll(target), Expected(t));
    EXPECT_EQ(Mode(target), 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, NewFileGetsTheUsualPermissions) {
    // With the mask fixed at 022 the result can be foretold: 0666 without the bits of 022 is 0644.
    // The mask belongs to the whole process, so it is put back before the checks, and EXPECT
    // rather than ASSERT on the save lets that happen after a failure too.
    const mode_t mask = ::umask(022);
    const std::string path = dir + "/new.tlv";
    EXPECT_TRUE(Sample().Save(path));
    ::umask(mask);
    EXPECT_EQ(Mode(path), 0644u);
}

TEST_F(SafeSave, ReadOnlyTargetIsRefusedAndUnchanged) {
    ::chmod(target.c_str(), 0444);
    // Renaming over a file asks for rights on its directory, not on the file, so the refusal has
    // to come from looking at the target's own permissions.
    FileError error;
    EXPECT_FALSE(Sample().Save(target, &error));
    EXPECT_EQ(error.code, FileErrc::ReadOnly);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Mode(target), 0444u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, TargetWritableOnlyByItsOwnerIsRefusedToOthers) {
    ::chmod(target.c_str(), 0644);
    const int status = InChild([&] {
        // A separate status for a failed change of user keeps it from being counted as a refused
        // save.
        if (!BecomeNobody()) return 2;
        return Sample().Save(target) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(target), "old content");
}

TEST_F(SafeSave, UnwritableDirectoryLeavesTheOldFileAndNoTemporary) {
    // The target itself may be written, the directory may not: a save that wrote
    // in place would succeed here, a save through a temporary file must fail.
    ::chmod(target.c_str(), 0666);
    ::chmod(dir.c_str(), 0555);
    // The child fills in its own copy of this after the fork; the parent sees only the status: 0
    // for a refusal with AccessDenied, 3 for one with another reason.
    FileError error;
    const int status = InChild([&] {
        if (!BecomeNobody()) return 2;
        if (Sample().Save(target, &error)) return 1;
        return error.code == FileErrc::AccessDenied ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, FailedWriteLeavesTheOldFileAndNoTemporary) {
    // A file size limit makes the write fail halfway, as a full disk would.
    const int status = InChild([&] {
        // SIGXFSZ would by default kill the child at the limit. Ignored, it lets the write fail
        // with EFBIG, which the save is expected to report as DiskFull.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        FileError error;
        const bool saved = Sample(10000).Save(target, &error);
        return saved ? 1 : (error.code == FileErrc::DiskFull ? 0 : 3);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, SymbolicLinksAreFollowedAndStayLinks) {
    fs::create_directory(dir + "/real");
    const std::string real = dir + "/real/t.tlv";
    WriteAll(real, "old");
    ::chmod(real.c_str(), 0600);
    const std::string absolute = dir + "/abs.tlv";
    const std::string relative = dir + "/rel.tlv";
    const std::string dangling = dir + "/dangling.tlv";
    fs::create_symlink(real, absolute);
    fs::create_symlink("real/t.tlv", relative);
    // Relative links are resolved from the folder that holds the link, not from the working
    // directory. This one leads to a file that does not exist yet, so saving through it has to
    // create `real/later.tlv` and leave the link in place.
    fs::create_symlink("real/later.tlv", dangling);

    const Template t = Sample();
    for (const std::string& link : {absolute, relative}) {
        SCOPED_TRACE(link);
        // The second link must not pass on what the save through the first one wrote.
        WriteAll(real, "old");
        ASSERT_TRUE(t.Save(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadAll(real), Expected(t));
        EXPECT_EQ(Mode(real), 0600u);
    }
    ASSERT_TRUE(t.Save(dangling));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadAll(dir + "/real/later.tlv"), Expected(t));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"abs.tlv", "dangling.tlv", "old.tlv", "real", "rel.tlv"}));
}

TEST_F(SafeSave, MissingDirectoryFailsWithAReason) {
    FileError error;
    EXPECT_FALSE(Sample().Save(dir + "/no/such/dir/t.tlv", &error));
    EXPECT_EQ(error.code, FileErrc::NotFound);
}

TEST_F(SafeSave, TargetThatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    const std::string pipe = dir + "/pipe";
    const std::string socket = dir + "/socket";
    const std::string link = dir + "/to-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_TRUE(MakeSocket(socket));
    fs::create_symlink("pipe", link);
    const std::vector<std::string> before = Entries();
    // The link's own kind is expected for the third path, because Kind does not follow it,
    // although it is the pipe behind it that makes the save refuse. The pipe is looked at once
    // more after the loop.
    const std::pair<std::string, mode_t> cases[] = {{pipe, S_IFIFO}, {socket, S_IFSOCK}, {link, S_IFLNK}};
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        FileError error;
        EXPECT_FALSE(Sample().Save(path, &error));
        EXPECT_EQ(error.code, FileErrc::NotRegularFile);
        EXPECT_EQ(Kind(path), kind);
    }
    EXPECT_EQ(Kind(pipe), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(Entries(), before);
}

TEST_F(SafeSave, DeviceTargetIsRefusedAndLeftAsItWas_DeviceNodeNeedsRoot) {
    const std::string device = dir + "/null";
    // On Linux, character device 1, 3 is the null device: writing into it in place would succeed
    // and lose everything, and a rename would put a regular file where the node was. The kind and
    // number checked below rule out the latter.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root: " << std::strerror(errno);
    FileError error;
    EXPECT_FALSE(Sample().Save(device, &error));
    EXPECT_EQ(error.code, FileErrc::NotRegularFile);
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"null", "old.tlv"}));
}

TEST_F(SafeSave, SavingLeavesTheUmaskAlone) {
    // Another thread creating a file while the mask was changed would get
    // whatever the save had set it to.
    const int before = umaskCalls;
    EXPECT_TRUE(Sample().Save(target));
    EXPECT_TRUE(Sample().Save(dir + "/new.tlv"));
    EXPECT_EQ(umaskCalls, before);
}

TEST_F(SafeSave, KeepsTheAclAndTheExtendedAttributes) {
    ASSERT_TRUE(AclToolsInstalled()) << "setfacl and getfacl come with Debian's acl package";
    ::chmod(target.c_str(), 0600);
    if (RunShell("setfacl -m u:nobody:rw " + Quoted(target)) != 0)
        GTEST_SKIP() << "the file system of " << dir << " refuses ACLs";
    // The length of 4 leaves out the terminating zero, and Attribute returns just the stored
    // bytes.
    if (::setxattr(target.c_str(), "user.talver.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the file system of " << dir << " refuses user extended attributes: " << std::strerror(errno);
    const std::string acl = AclOf(target);
    ASSERT_NE(acl.find("user:nobody:rw-\ngroup::---\nmask::rw-\n"), std::string::npos) << acl;

    const Template t = Sample();
    ASSERT_TRUE(t.Save(target));
    EXPECT_EQ(ReadAll(target), Expected(t));
    EXPECT_EQ(AclOf(target), acl);  // the owning group gains nothing from the mask
    // With an ACL, the group digit of the mode shows the mask, not the owning group: mask `rw-`
    // gives the middle 6 even though `group::---` grants nothing. A save that carried over only
    // the mode would hand the group read and write.
    EXPECT_EQ(Mode(target), 0660u);
    EXPECT_EQ(Attribute(target, "user.talver.note"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, NewFileGetsWhatTheFolderGivesEveryNewFile) {
    ASSERT_TRUE(AclToolsInstalled()) << "setfacl and getfacl come with Debian's acl package";
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    if (RunShell("setfacl -d -m u:nobody:rw " + Quoted(shared)) != 0)
        GTEST_SKIP() << "the file system of " << dir << " refuses ACLs";
    // The kernel's own answer serves as the reference: a file made by a plain open with 0666 takes
    // the folder's default ACL, and the saved file must match it in both listing and mode.
    const std::string reference = shared + "/by-open.tlv";
    ::close(::open(reference.c_str(), O_CREAT | O_WRONLY, 0666));
    const std::string saved = shared + "/saved.tlv";
    ASSERT_TRUE(Sample().Save(saved));
    EXPECT_EQ(AclOf(saved), AclOf(reference));
    EXPECT_EQ(Mode(saved), Mode(reference));
    // This keeps two empty listings from passing as equal.
    EXPECT_NE(AclOf(saved).find("user:nobody:rw-\n"), std::string::npos) << AclOf(saved);
}

TEST_F(SafeSave, SaveByAnotherUserGrantsNoMoreThanBefore_NeedsRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root can make a file owned by one user and saved by another";
    ASSERT_TRUE(AclToolsInstalled()) << "setfacl and getfacl come with Debian's acl package";
    ::chmod(dir.c_str(), 0777);
    // Owned by root with rwx for the owner; nobody may read and write it as one
    // of the others. The new file belongs to nobody, who gets no more than rw,
    // and to nobody's group, which gets nothing.
    struct Case {
        const char* acl;
        // In the second case setfacl works out the mask as the union of the named user's `r` and
        // the owning group's `rw`, which gives `rw-`. The new file keeps that mask and daemon's
        // entry while its group drops to nothing. The blank line at the end is getfacl's own.
        const char* expected;
    } const cases[] = {
        {nullptr, "user::rw-\ngroup::---\nother::rw-\n\n"},
        {"u:daemon:r", "user::rw-\nuser:daemon:r--\ngroup::---\nmask::rw-\nother::rw-\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acl != nullptr ? c.acl : "no ACL");
        // The round before left a file owned by nobody; removing it lets root create the next one
        // and be its owner again.
        fs::remove(target);
        WriteAll(target, "old content");
        ::chmod(target.c_str(), 0766);
        if (c.acl != nullptr && RunShell("setfacl -m " + std::string(c.acl) + " " + Quoted(target)) != 0)
            GTEST_SKIP() << "the file system of " << dir << " refuses ACLs";
        const int status = InChild([&] {
            if (!BecomeNobody()) return kChildSetupFailed;
            return Sample().Save(target) ? 0 : 1;
        });
        ASSERT_EQ(status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // A new owner shows that the file was replaced; writing into the old one would have left
        // it with root.
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
        EXPECT_EQ(AclOf(target), c.expected);
    }
}

TEST_F(SafeSave, OtherHardLinksKeepTheOldContent) {
    // The save replaces the name it was given; the other names still lead to the
    // old file, which stays whole.
    const std::string other = dir + "/other-name.tlv";
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    const Template t = Sample();
    ASSERT_TRUE(t.Save(target));
    EXPECT_EQ(ReadAll(target), Expected(t));
    EXPECT_EQ(ReadAll(other), "old content");
    // Both names shared one file with two links before the save. Afterwards each leads to a file
    // of its own, so both counts are 1; a write in place would leave them at 2.
    EXPECT_EQ(LinkCount(target), 1u);
    EXPECT_EQ(LinkCount(other), 1u);
}

TEST_F(SafeSave, KilledSaveLeavesTheOldFileAndNothingElse) {
    // SIGKILL gives the process no chance to tidy up. Only a temporary file without a name
    // disappears by itself, when the kernel closes its last descriptor, so the test needs a file
    // system that has them.
    if (!SupportsUnnamedFiles(dir))
        GTEST_SKIP() << "the file system of " << dir << " has no unnamed temporary files (O_TMPFILE)";
    // `ready` carries one byte from the child once its content is written; `hold` never carries
    // any and just keeps the child waiting inside the save.
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        const std::vector<std::uint8_t> block(1 << 20, 0xAB);
        WriteFileReplacing(
            target,
            [&](const ContentWriter& write) {
                for (int i = 0; i < 8; ++i)
                    if (!write(block)) ::_exit(2);
                // 8 MB written and still saving: the parent kills the process here.
                const char written = 1;
                if (::write(ready[1], &written, 1) != 1) ::_exit(3);
                char never = 0;
                // The parent keeps the other end of `hold` open until the child is dead. Closed
                // earlier, it would end this read with 0, and the save would finish as an ordinary
                // failure instead of being cut off.
                [[maybe_unused]] const ssize_t n = ::read(hold[0], &never, 1);
                return false;
            },
            nullptr);
        ::_exit(4);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char written = 0;
    // The parent has closed its own writing end of `ready`, so a child that stops early makes this
    // read return 0 instead of blocking for ever.
    const ssize_t got = ::read(ready[0], &written, 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(hold[1]);
    // Checked only after the child has been killed and waited for and the pipes closed, so a
    // failure here leaves no process or descriptor behind.
    ASSERT_EQ(got, 1) << "the child stopped before it had written";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, SaveFailuresNameTheirReason) {
    fs::create_directory(dir + "/folder");
    fs::create_directory(dir + "/locked");
    ::chmod((dir + "/locked").c_str(), 0555);
    // The long name has 256 bytes, one more than the usual limit of 255 for a single name. The
    // last path uses a regular file as a folder, which the system reports as ENOTDIR and the save
    // is expected to report as NotFound.
    struct Case {
        std::string path;
        FileErrc expected;
    } const cases[] = {
        {dir + "/" + std::string(256, 'n'), FileErrc::NameTooLong},
        {dir + "/locked/new.tlv", FileErrc::AccessDenied},
        {dir + "/folder", FileErrc::IsDirectory},
        {dir + "/old.tlv/inside.tlv", FileErrc::NotFound},
    };
    const std::vector<std::string> before = Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(dir.size()));
        const int status = InChild([&] {
            // Root would pass the permission check on the locked folder, so the saves run without
            // its rights.
            if (!DropRights()) return kChildSetupFailed;
            FileError error;
            return Sample().Save(c.path, &error) ? kChildSaved : static_cast<int>(error.code);
        });
        EXPECT_EQ(status, static_cast<int>(c.expected));
        EXPECT_EQ(Entries(), before);
        // Entries lists `locked` by name without looking inside, so a temporary file left there
        // needs a check of its own.
        EXPECT_TRUE(fs::is_empty(dir + "/locked"));
        EXPECT_EQ(ReadAll(target), "old content");
    }
}

TEST_F(SafeSave, SaveFailuresOnAFullOrReadOnlyFileSystemNameTheirReason_NeedsRoot) {
    // A small file system of its own, mounted in a private mount namespace of a
    // child process, so that nothing outside ever sees it.
    const std::string mountPoint = dir + "/mnt";
    fs::create_directory(mountPoint);
    struct Case {
        const char* what;
        unsigned long flags;  // remount flags after the old file was written
        // 1 << 20 bytes cannot fit in the 64 KiB file system, while 16 bytes would, so in the
        // second case only the read-only mount can stop the save.
        std::size_t bytes;
        FileErrc expected;
    } const cases[] = {
        {"full", 0, 1 << 20, FileErrc::DiskFull},
        {"read-only", MS_RDONLY, 16, FileErrc::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = InChild([&] {
            if (::unshare(CLONE_NEWNS) != 0) return kChildNoNamespace;
            // A new namespace starts with the sharing of the old one, so a mount could still
            // spread back to it. Making the whole tree private first prevents that, and the mount
            // goes away with the child.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
                return kChildNoNamespace;
            const std::string old = mountPoint + "/old.tlv";
            WriteAll(old, "old content");
            // The old file has to be written before this, as nothing can be created once the mount
            // is read-only.
            if (c.flags != 0 && ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | c.flags, nullptr) != 0)
                return kChildSetupFailed;
            const std::vector<std::uint8_t> bytes(c.bytes, 0xCD);
            FileError error;
            if (WriteFileReplacing(old, bytes, &error)) return kChildSaved;
            const FileErrc replacing = error.code;
            if (WriteFileReplacing(mountPoint + "/new.tlv", bytes, &error)) return kChildSaved;
            // Replacing a file and creating a new one must fail for the same reason; the parent
            // receives just one code for both.
            if (error.code != replacing) return kChildSetupFailed;
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mountPoint)) ++entries;
            // Counted in the child, since the parent sees only the empty mount point. The old file
            // must be the single entry, with its content unchanged.
            if (entries != 1 || ReadAll(old) != "old content") return kChildLeftEntries;
            return static_cast<int>(replacing);
        });
        if (status == kChildNoNamespace) GTEST_SKIP() << "mounting a file system of its own needs root";
        EXPECT_EQ(status, static_cast<int>(c.expected));
    }
}
