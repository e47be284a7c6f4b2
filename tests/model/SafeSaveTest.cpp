// Saving replaces the target only once the new content is completely on disk.
#include "ModelTestSupport.h"
#include "model/Template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Has to be a user who does not own the test files, so that the permissions for others apply.
constexpr uid_t kNobody = 65534;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The mask drops the file type, so a regular file's 0100640 compares as 0640. stat follows
// symbolic links and would report the target's mode.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

Template Sample(std::size_t items = 3) {
    Template t;
    t.author = "author";
    t.AddInitialSection();
    // Pads the list behind the initial section with default items, which lets a test choose how
    // large the saved file gets.
    t.MutableLists()[0].resize(items);
    return t;
}

std::string Expected(const Template& t) {
    const auto bytes = modeltest::SaveBytes(t);
    return std::string(bytes.begin(), bytes.end());
}

// Runs `body` in a child process (to change its user or limits without touching
// the test process) and returns its exit status.
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit leaves without running the exit handlers and stream flushes inherited from the test
    // process. Only the status gets back to the parent: the bodies return 0 for the expected
    // result, 1 for a save that went through and 2 when the setup failed.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status; 100 is a value no body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The group goes first, since after giving up the user id the process may no longer change its
// group. Real, effective and saved ids are all set, so there is no way back within the child.
bool BecomeNobody() { return ::setresgid(kNobody, kNobody, kNobody) == 0 && ::setresuid(kNobody, kNobody, kNobody) == 0; }

class SafeSave : public modeltest::TempDirTest {
protected:
    void SetUp() override {
        // Must run first, because Write needs the directory it sets up.
        TempDirTest::SetUp();
        target = Write("old.tlv", "old content");
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        // Any temporary file left behind would appear as an extra name.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string target;
};

}  // namespace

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
    // Fixes the mask so that the result doesn't depend on the caller's: 0666 without 022 is 0644.
    // It is put back before the mode is checked.
    const mode_t mask = ::umask(022);
    const std::string path = dir + "/new.tlv";
    EXPECT_TRUE(Sample().Save(path));
    ::umask(mask);
    EXPECT_EQ(Mode(path), 0644u);
}

TEST_F(SafeSave, ReadOnlyTargetIsRefusedAndUnchanged) {
    ::chmod(target.c_str(), 0444);
    FileError error;
    // Replacing a file by renaming needs write permission on the directory only, so the target's
    // own mode has to be checked for this to be refused.
    EXPECT_FALSE(Sample().Save(target, &error));
    EXPECT_EQ(error.code, FileErrc::ReadOnly);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Mode(target), 0444u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, TargetWritableOnlyByItsOwnerIsRefusedToOthers) {
    ::chmod(target.c_str(), 0644);
    const int status = InChild([&] {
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
    FileError error;
    const int status = InChild([&] {
        if (!BecomeNobody()) return 2;
        return Sample().Save(target, &error) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, FailedWriteLeavesTheOldFileAndNoTemporary) {
    // A file size limit makes the write fail halfway, as a full disk would.
    const int status = InChild([&] {
        // By default this signal kills the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that Save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        FileError error;
        const bool saved = Sample(10000).Save(target, &error);
        // Status 3 marks a save that failed without giving a reason.
        return saved ? 1 : (error.Failed() ? 0 : 3);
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
    // A relative link is resolved from the folder holding the link, not from the process's working
    // directory.
    fs::create_symlink("real/t.tlv", relative);
    // The folder exists but later.tlv does not, so saving through this link has to create the file
    // it names.
    fs::create_symlink("real/later.tlv", dangling);

    const Template t = Sample();
    for (const std::string& link : {absolute, relative}) {
        SCOPED_TRACE(link);
        // Resets the content so that the second link can't pass on what the first one saved.
        // Writing in place keeps the mode at 0600.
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
