// Every save and load path run again and again with one system call failing
// each time (tests/faultinject/faultinject.c, loaded with LD_PRELOAD): the N-th
// call of each group, with each error a disk, a quota, a signal or the memory
// can give. Whatever fails, the old file keeps its bytes and its metadata,
// nothing is left beside it, and success is reported only when the new content
// and all of the old file's metadata (mode, ACL, extended attribute) are there.
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using iotest::ReadAll;

namespace {

constexpr const char* kAclAttribute = "system.posix_acl_access";
constexpr const char* kNoteAttribute = "user.talver.note";

// What a save must carry over from the file it replaces.
struct Metadata {
    mode_t mode = 0;
    std::optional<std::string> acl;
    std::optional<std::string> note;
    bool operator==(const Metadata&) const = default;
};

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[1024];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(n));
}

void PrintTo(const Metadata& m, std::ostream* os) {
    *os << "mode " << std::oct << m.mode << std::dec
        << (m.acl ? ", an ACL of " + std::to_string(m.acl->size()) + " bytes" : ", no ACL")
        << (m.note ? ", note \"" + *m.note + "\"" : ", no note");
}

Metadata MetadataOf(const std::string& path) {
    struct stat st {};
    Metadata m;
    if (::stat(path.c_str(), &st) == 0) m.mode = st.st_mode & 07777;
    m.acl = Attribute(path, kAclAttribute);
    m.note = Attribute(path, kNoteAttribute);
    return m;
}

// The new file grants nobody anything the old one did not: no mode bit it
// lacked, and no ACL but the old one.
bool GrantsNoMore(const Metadata& now, const Metadata& old) {
    return (now.mode & ~old.mode) == 0 && (!now.acl || now.acl == old.acl);
}

// What one run of a program under test ended with.
enum Outcome : int { kSaved = 0, kFailed = 1, kSavedIncompletely = 3, kNotOpened = 4 };

// One path through the code: the program and its arguments, the file it
// replaces, the file it reads.
struct Scene {
    const char* name;
    std::vector<std::string> (*arguments)(const std::string& input, const std::string& target);
    const char* inputName;
    const char* targetName;
    bool editor;
    bool startsQt = false;  // each run starts Qt (the editor, the ODT and PDF writer): the fewer errors
    // Set for an output that holds the time it was made (a PDF): runs differ,
    // so a new file is told by this beginning instead of by equal bytes.
    const char* signature = nullptr;
};

void PrintTo(const Scene& scene, std::ostream* os) {
    *os << scene.name;
}

std::vector<std::string> ImportJson(const std::string& input, const std::string& target) {
    return {TALVER_TOOL_PATH, "import-json", input, target};
}
std::vector<std::string> ExportJson(const std::string& input, const std::string& target) {
    return {TALVER_TOOL_PATH, "export-json", input, target};
}
std::vector<std::string> ExportCopy(const std::string& input, const std::string& target) {
    return {TALVER_TOOL_PATH, "export", input, target};
}
#ifdef TALVER_SAVE_DRIVER_PATH
std::vector<std::string> EditorSave(const std::string&, const std::string& target) {
    return {TALVER_SAVE_DRIVER_PATH, target};
}
std::vector<std::string> EditorExport(const std::string& input, const std::string& target) {
    return {TALVER_SAVE_DRIVER_PATH, input, target};
}
#endif

const Scene kScenes[] = {
    {"ImportJson", ImportJson, "in.json", "out.tlv", false},
    {"ExportJson", ExportJson, "in.tlv", "out.json", false},
    {"ExportText", ExportCopy, "in.tlv", "out.txt", false},
#ifdef TALVER_EXPORT_HELPER_BUILT
    {"ExportPdf", ExportCopy, "in.tlv", "out.pdf", false, true, "%PDF-"},
#endif
#ifdef TALVER_SAVE_DRIVER_PATH
    {"EditorSave", EditorSave, "", "out.tlv", true, true},
    {"EditorExport", EditorExport, "in.tlv", "out.txt", true, true},
#endif
};

struct Fault {
    const char* group;
    std::vector<const char*> errors;
};

// The tool runs fast enough for every error; the editor starts Qt for each run,
// so it gets the errors that take different roads through the code.
std::vector<Fault> FaultsFor(bool startsQt) {
    const std::vector<const char*> all = {"EIO", "ENOSPC", "EDQUOT", "EACCES", "EINTR", "ENOMEM"};
    const std::vector<const char*> few = {"EIO", "EINTR"};
    const std::vector<const char*>& errors = startsQt ? few : all;
    std::vector<const char*> withShort = errors;
    withShort.push_back("short");
    return {{"open", errors}, {"read", withShort}, {"write", withShort},   {"sync", errors},       {"close", errors},
            {"name", errors}, {"owner", errors},   {"xattr-read", errors}, {"xattr-write", errors}};
}

class FaultLoop : public iotest::TempDirTest, public ::testing::WithParamInterface<Scene> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        work = dir + "/work";
        target = work + "/" + GetParam().targetName;
        // The bytes a save starts from, and the file it replaces.
        ASSERT_TRUE(iotest::Sample(4).Save(dir + "/in.tlv"));
        oldBytes = GetParam().editor || std::string(GetParam().targetName).ends_with(".tlv")
                       ? iotest::Expected(iotest::Sample(2))
                       : std::string("{\"old\": true}\n");
        ASSERT_EQ(Run({TALVER_TOOL_PATH, "export-json", dir + "/in.tlv", dir + "/in.json"}, {}), 0);
        ResetScene();
        if (std::system(("setfacl -m u:nobody:rw,g::--- '" + target + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "the file system of " << dir << " refuses ACLs (or setfacl is missing)";
        if (::setxattr(target.c_str(), kNoteAttribute, "kept", 4, 0) != 0)
            GTEST_SKIP() << "the file system of " << dir << " refuses user extended attributes";
        oldMetadata = MetadataOf(target);
        ASSERT_TRUE(oldMetadata.acl);
    }

    // The folder as every run finds it: the old file with its metadata, and the input.
    void ResetScene() {
        fs::remove_all(work);
        fs::create_directory(work);
        std::ofstream(target, std::ios::binary) << oldBytes;
        ::chmod(target.c_str(), 0640);
        if (oldMetadata.acl)
            ::setxattr(target.c_str(), kAclAttribute, oldMetadata.acl->data(), oldMetadata.acl->size(), 0);
        if (oldMetadata.note) ::setxattr(target.c_str(), kNoteAttribute, "kept", 4, 0);
        if (*GetParam().inputName != '\0') fs::copy_file(dir + "/" + GetParam().inputName, InputPath());
    }
    std::string InputPath() const { return work + "/" + GetParam().inputName; }

    // Whether the target holds the content a successful run writes.
    bool HoldsNewContent(const std::string& saved) const {
        const std::string now = ReadAll(target);
        if (GetParam().signature == nullptr) return now == saved;
        return now != oldBytes && now.rfind(GetParam().signature, 0) == 0;
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The exit status of `arguments` run with `extra` added to the environment;
    // what it prints goes to `output` (nowhere when empty).
    int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
            const std::string& output = "/dev/null") const {
        std::vector<std::string> environment = extra;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = arguments;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // One run with the `at`-th call of `group` failing with `error` (none for 0);
    // `count` receives how many calls of the group touched the folder.
    int RunWithFault(const char* group, long at, const char* error, long* count = nullptr,
                     const std::string& output = "/dev/null") {
        ResetScene();
        const std::string countFile = dir + "/count";
        std::vector<std::string> extra = {
            std::string("LD_PRELOAD=") + TALVER_FAULT_SHIM_PATH, "TALVER_FAULT_DIR=" + work,
            std::string("TALVER_FAULT_GROUP=") + group,          "TALVER_FAULT_AT=" + std::to_string(at),
            std::string("TALVER_FAULT_ERRNO=") + error,          "TALVER_FAULT_COUNT=" + countFile,
        };
        if (GetParam().editor) {
            extra.push_back("QT_QPA_PLATFORM=offscreen");
            extra.push_back("XDG_CONFIG_HOME=" + dir + "/profile");
        }
        const int status = Run(GetParam().arguments(InputPath(), target), extra, output);
        if (count != nullptr) *count = std::strtol(ReadAll(countFile).c_str(), nullptr, 10);
        return status;
    }

    std::string work;
    std::string target;
    std::string oldBytes;
    Metadata oldMetadata;
};

TEST_P(FaultLoop, EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved) {
    const std::vector<std::string> before = [&] {
        ResetScene();
        return Entries();
    }();
    std::size_t points = 0;
    for (const Fault& fault : FaultsFor(GetParam().startsQt)) {
        long calls = 0;
        // The run without a failure counts the calls and gives the new content.
        ASSERT_EQ(RunWithFault(fault.group, 0, "EIO", &calls), kSaved) << fault.group;
        const std::string saved = ReadAll(target);
        ASSERT_NE(saved, oldBytes);
        ASSERT_EQ(MetadataOf(target), oldMetadata) << fault.group;
        for (long at = 1; at <= calls; ++at) {
            for (const char* error : fault.errors) {
                SCOPED_TRACE(std::string(fault.group) + " call " + std::to_string(at) + " " + error);
                ++points;
                const int status = RunWithFault(fault.group, at, error);
                // An interrupted or a short read or write is taken up again, never a failure.
                const bool retried = std::strcmp(error, "EINTR") == 0 || std::strcmp(error, "short") == 0;
                if (retried && (std::strcmp(fault.group, "read") == 0 || std::strcmp(fault.group, "write") == 0)) {
                    EXPECT_EQ(status, kSaved);
                }
                EXPECT_EQ(Entries(), before);
                const Metadata now = MetadataOf(target);
                switch (status) {
                case kSaved:
                    EXPECT_TRUE(HoldsNewContent(saved));
                    EXPECT_EQ(now, oldMetadata);
                    break;
                case kSavedIncompletely:
                    EXPECT_TRUE(HoldsNewContent(saved));
                    EXPECT_NE(now, oldMetadata);
                    EXPECT_TRUE(GrantsNoMore(now, oldMetadata));
                    break;
                case kFailed:
                case kNotOpened:
                    EXPECT_TRUE(status == kFailed || GetParam().editor);
                    EXPECT_EQ(ReadAll(target), oldBytes);
                    EXPECT_EQ(now, oldMetadata);
                    break;
                default: ADD_FAILURE() << "exit status " << status;
                }
            }
        }
    }
    EXPECT_GT(points, 10u);
}

TEST_P(FaultLoop, WhatWasNotCarriedOverIsSaid) {
    // Every attribute the save sets fails: the ACL and the note stay behind.
    long calls = 0;
    ASSERT_EQ(RunWithFault("xattr-write", 0, "EIO", &calls), kSaved);
    ASSERT_EQ(calls, 2);
    const std::string said = dir + "/said";
    for (long at = 1; at <= calls; ++at) {
        SCOPED_TRACE(at);
        ASSERT_EQ(RunWithFault("xattr-write", at, "EIO", nullptr, said), kSavedIncompletely);
        const Metadata now = MetadataOf(target);
        const std::string text = ReadAll(said);
        if (GetParam().editor) {
            EXPECT_NE(text.find("сохранён, но без"), std::string::npos) << text;
            EXPECT_NE(text.find(now.acl ? "расширенных атрибутов прежнего файла: user.talver.note"
                                        : "списка доступа (ACL) прежнего файла"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_NE(text.find("was written, but without"), std::string::npos) << text;
            EXPECT_NE(text.find(now.acl ? "its extended attribute 'user.talver.note'" : "its access control list"),
                      std::string::npos)
                << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultLoop, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
