// Reading on POSIX systems: only regular files, never waiting on a FIFO or a
// device, and a template's signature checked before anything more is read.
#include "model/Template.h"
#include "model/io/FileRead.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FileTestSupportPosix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using FileRead = iotest::TempDirTest;

namespace {

constexpr int kChildLoaded = 250;
constexpr int kChildSetupFailed = 251;
constexpr int kChildThrew = 252;
// A sparse file this large costs nothing on disk, but could never be held in
// memory: a reader that took it all would fail with OutOfMemory (or, under
// AddressSanitizer, abort), not with the answer the tests expect.
constexpr off_t kHuge = off_t{1} << 40;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs `body` in a child process, with the file read under a watchdog so that a
// read that blocks fails the test instead of hanging it, and with an address
// space too small for a huge file; returns its exit status (100 when it died).
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(30);
        // AddressSanitizer reserves terabytes of shadow memory, so there the
        // huge sparse file alone shows a reader that takes it all.
        const rlimit limit{rlim_t{64} << 30, rlim_t{64} << 30};
        if (!kAddressSanitizer && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kChildSetupFailed);
        // An exception must end the child here, not run the rest of the tests in it.
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(kChildThrew);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

using iotest::DropRights;
using iotest::MakeSocket;

int LoadInChild(const std::string& path, bool otherUser) {
    return InChild([&] {
        if (otherUser && !DropRights()) return kChildSetupFailed;
        Template t;
        LoadReport report;
        if (t.Load(path, &report)) return kChildLoaded;
        if (report.error.path != path || t.ListCount() != 0) return kChildSetupFailed;
        return static_cast<int>(report.error.code);
    });
}

int ReadInChild(const std::string& path) {
    return InChild([&] {
        std::vector<std::uint8_t> bytes;
        FileError error;
        return ReadWholeFile(path, bytes, &error) ? kChildLoaded : static_cast<int>(error.code);
    });
}

// A file of `size` bytes starting with `first`, the rest a hole.
bool MakeSparse(const std::string& path, char first, off_t size) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const bool made = fd >= 0 && ::write(fd, &first, 1) == 1 && ::ftruncate(fd, size) == 0;
    if (fd >= 0) ::close(fd);
    return made;
}

}  // namespace

TEST_F(FileRead, OnlyRegularTemplateFilesAreReadAndNothingWaits) {
    const std::string pipe = dir + "/pipe";
    const std::string pipeWithWriter = dir + "/pipe-with-writer";
    const std::string socket = dir + "/socket";
    const std::string huge = dir + "/huge.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(pipeWithWriter.c_str(), 0666), 0);
    // A writer that never writes: a reader that got past open would wait in read.
    const int writer = ::open(pipeWithWriter.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(MakeSocket(socket));
    if (!MakeSparse(huge, 'x', kHuge))
        GTEST_SKIP() << "the file system of " << dir << " refuses a sparse file of 1 TiB";
    const std::string unreadable = Write("unreadable.tlv", "\xD0");
    ::chmod(unreadable.c_str(), 0200);

    struct Case {
        std::string path;
        int expected;
        bool otherUser = false;
    } const cases[] = {
        {pipe, static_cast<int>(FileErrc::NotRegularFile)},
        {pipeWithWriter, static_cast<int>(FileErrc::NotRegularFile)},
        {"/dev/zero", static_cast<int>(FileErrc::NotRegularFile)},
        {"/dev/null", static_cast<int>(FileErrc::NotRegularFile)},
        {socket, static_cast<int>(FileErrc::NotRegularFile)},
        {dir, static_cast<int>(FileErrc::IsDirectory)},
        {dir + "/missing.tlv", static_cast<int>(FileErrc::NotFound)},
        {unreadable, static_cast<int>(FileErrc::AccessDenied), true},
        {Write("empty.tlv", ""), static_cast<int>(FileErrc::Empty)},
        {huge, static_cast<int>(FileErrc::NotTemplate)},
        {Write("json.txt", "{\"author\": \"\"}"), static_cast<int>(FileErrc::NotTemplate)},
        {Write("short.tlv", "\xD0\x01"), static_cast<int>(FileErrc::Truncated)},
        {Write("right.tlv", std::string_view("\xD0\0\0\0\0\0\0\0\0", 9)), kChildLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LoadInChild(c.path, c.otherUser), c.expected);
    }
    ::close(writer);
}

TEST_F(FileRead, HugeTemplateFailsForWantOfMemory) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer ends the program on an allocation it cannot make instead of failing it";
    const std::string huge = dir + "/huge.tlv";
    if (!MakeSparse(huge, '\xD0', kHuge))
        GTEST_SKIP() << "the file system of " << dir << " refuses a sparse file of 1 TiB";
    EXPECT_EQ(ReadInChild(huge), static_cast<int>(FileErrc::OutOfMemory));
    // Load parses the file as it reads it and stops where the format ends: the
    // zeros after the signature are a template without lists, and the rest of
    // the terabyte is neither read nor held.
    EXPECT_EQ(LoadInChild(huge, false), kChildLoaded);
}

TEST_F(FileRead, AFileLargerThanItClaimsIsReadToItsEnd) {
    // /proc files claim a size of 0; this one is always longer than the page the
    // reader starts with, so the buffer has to grow.
    FileContent content;
    FileError error;
    ASSERT_TRUE(ReadWholeFile("/proc/self/smaps", content, &error)) << static_cast<int>(error.code);
    const std::string text(content.data.get(), content.data.get() + content.size);
    EXPECT_GT(text.size(), 4096u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("\nSize:"), std::string::npos);
    EXPECT_NE(text.find("[stack]"), std::string::npos);
}

TEST_F(FileRead, WithoutASignatureAFifoIsStillRefused) {
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_EQ(ReadInChild(pipe), static_cast<int>(FileErrc::NotRegularFile));
}
