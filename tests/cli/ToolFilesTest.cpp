// The real talver-tool binary and the files around it: where its output goes,
// what it refuses to overwrite or to wait on, how its messages name files, and
// how it fails when memory runs out.
#include "CliTestSupport.h"
#include "JsonMirror.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

const std::string kPrefix = "talver-tool: ";

std::string MirrorOf(const Template& tmpl) {
    return JsonText(TemplateToJson(tmpl));
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Every entry of a directory with its content ("<fifo>", "<link to X>" for the
// others), to show that a refused command changed nothing at all.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> entries;
    for (const std::string& name : DirectoryEntries(dir.Root())) {
        const std::string path = dir.Path(name);
#ifdef _WIN32
        // No FIFOs, and links only with privileges the tests do not take.
        const auto status = std::filesystem::symlink_status(std::filesystem::u8path(path));
        entries[name] = std::filesystem::is_regular_file(status) ? AsText(ReadBytes(path)) : "<other>";
        continue;
#else
        struct stat st {};
        ::lstat(path.c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            char target[4096] = {};
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            entries[name] = "<link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + ">";
        } else if (S_ISFIFO(st.st_mode)) {
            entries[name] = "<fifo>";
        } else if (S_ISREG(st.st_mode)) {
            entries[name] = AsText(ReadBytes(path));
        } else {
            entries[name] = "<other>";
        }
#endif
    }
    return entries;
}

// A folder holding a template (f.tlv, worked example 2) and its mirror (in.json,
// worked example 1, so that the two commands' outputs differ).
struct Workspace {
    TempDir dir;
    Workspace() {
        WriteBytes(dir.Path("f.tlv"), FileBytesOf(WorkedExample2()));
        WriteText(dir.Path("in.json"), MirrorOf(WorkedExample1()));
    }
    ToolRunOptions InIt() const {
        ToolRunOptions options;
        options.workingDir = dir.Root();
        return options;
    }
};

using DirectorySnapshot = std::map<std::string, std::string>;

// A refused command: status 1, nothing on standard output, the one message,
// and every file of the folder as it was.
void ExpectRefused(const ToolRun& run, const std::string& message, const TempDir& dir,
                   const DirectorySnapshot& before) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kPrefix + message + "\n");
    EXPECT_EQ(Snapshot(dir), before);
}

// ---- Standard output under its own name and under others

struct StreamCase {
    const char* name;
    std::vector<std::string> args;
    bool throughPipe;  // else into a file that already holds a line, opened for appending
};
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolStandardOutput : public testing::TestWithParam<StreamCase> {};

TEST_P(ToolStandardOutput, IsWrittenThroughTheStreamAndNoFileIsMade) {
    Workspace ws;
    ToolRunOptions options = ws.InIt();
    const std::string earlier = "an earlier line\n";
    if (GetParam().throughPipe) {
        options.stdoutThroughPipe = true;
    } else {
        WriteText(ws.dir.Path("log"), earlier);
        options.stdoutFile = ws.dir.Path("log");
    }
    const auto before = Snapshot(ws.dir);

    const ToolRun run = RunToolBinary(GetParam().args, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::string expected =
        GetParam().args[0] == "export-json" ? MirrorOf(WorkedExample2()) : AsText(FileBytesOf(WorkedExample1()));
    if (GetParam().throughPipe) {
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(Snapshot(ws.dir), before);
    } else {
        // Appended as the redirection asks, not put in the log's place.
        auto after = before;
        after["log"] = earlier + expected;
        EXPECT_EQ(Snapshot(ws.dir), after);
    }
}

#ifdef _WIN32
// Windows has no /dev/stdout or /proc; "-" is the one name of standard output.
INSTANTIATE_TEST_SUITE_P(Names, ToolStandardOutput,
                         testing::Values(StreamCase{"ExportToADashInAPipe", {"export-json", "f.tlv", "-"}, true},
                                         StreamCase{"ExportToADashAppended", {"export-json", "f.tlv", "-"}, false},
                                         StreamCase{"ImportToADashInAPipe", {"import-json", "in.json", "-"}, true},
                                         StreamCase{"ImportToADashAppended", {"import-json", "in.json", "-"}, false}),
                         [](const auto& param) { return std::string(param.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Names, ToolStandardOutput,
    testing::Values(StreamCase{"ExportToADashInAPipe", {"export-json", "f.tlv", "-"}, true},
                    StreamCase{"ExportToADashAppended", {"export-json", "f.tlv", "-"}, false},
                    StreamCase{"ExportToDevStdoutInAPipe", {"export-json", "f.tlv", "/dev/stdout"}, true},
                    StreamCase{"ExportToDevStdoutAppended", {"export-json", "f.tlv", "/dev/stdout"}, false},
                    StreamCase{"ExportToProcFdInAPipe", {"export-json", "f.tlv", "/proc/self/fd/1"}, true},
                    StreamCase{"ImportToADashInAPipe", {"import-json", "in.json", "-"}, true},
                    StreamCase{"ImportToDevStdoutAppended", {"import-json", "in.json", "/dev/stdout"}, false}),
    [](const auto& param) { return std::string(param.param.name); });
#endif

// ---- FIFOs and folders where a file is expected

struct SpecialCase {
    const char* name;
    std::vector<std::string> args;  // naming "p", a FIFO, "to-p", a link to it, or "folder"
    std::string message;
};
void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolSpecialFiles : public testing::TestWithParam<SpecialCase> {};

// Opening a FIFO waits for its other end, and replacing one would break whoever
// uses it: the tool refuses it at once, as input or as output, and leaves it be.
TEST_P(ToolSpecialFiles, AreRefusedAtOnceAndLeftAsTheyWere) {
    Workspace ws;
#ifdef _WIN32
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(ws.dir.Path("folder"))));
#else
    ASSERT_EQ(::mkfifo(ws.dir.Path("p").c_str(), 0644), 0) << std::strerror(errno);
    ASSERT_EQ(::symlink("p", ws.dir.Path("to-p").c_str()), 0);
    ASSERT_EQ(::mkdir(ws.dir.Path("folder").c_str(), 0755), 0);
#endif
    const auto before = Snapshot(ws.dir);
    ToolRunOptions options = ws.InIt();
    options.killAfterSeconds = 20;

    ExpectRefused(RunToolBinary(GetParam().args, options), GetParam().message, ws.dir, before);
}

const std::string kNotAFile = ": not a regular file (a FIFO, a device or a socket)";

#ifdef _WIN32
// Windows' devices have reserved names in every folder.
INSTANTIATE_TEST_SUITE_P(
    Commands, ToolSpecialFiles,
    testing::Values(
        SpecialCase{"ExportToNul", {"export-json", "f.tlv", "NUL"}, "cannot write 'NUL'" + kNotAFile},
        SpecialCase{"ImportToNul", {"import-json", "in.json", "nul"}, "cannot write 'nul'" + kNotAFile},
        SpecialCase{"CheckNul", {"check", "NUL"}, "cannot read 'NUL'" + kNotAFile},
        SpecialCase{"ExportToAFolder", {"export-json", "f.tlv", "folder"}, "cannot write 'folder': Is a directory"},
        SpecialCase{"ImportAFolder", {"import-json", "folder", "out.tlv"}, "cannot read 'folder': Is a directory"}),
    [](const auto& param) { return std::string(param.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Commands, ToolSpecialFiles,
    testing::Values(
        SpecialCase{"ExportToAFifo", {"export-json", "f.tlv", "p"}, "cannot write 'p'" + kNotAFile},
        SpecialCase{"ExportToALinkToAFifo", {"export-json", "f.tlv", "to-p"}, "cannot write 'to-p'" + kNotAFile},
        SpecialCase{"ImportToAFifo", {"import-json", "in.json", "p"}, "cannot write 'p'" + kNotAFile},
        SpecialCase{"ImportToALinkToAFifo", {"import-json", "in.json", "to-p"}, "cannot write 'to-p'" + kNotAFile},
        SpecialCase{"CheckAFifo", {"check", "p"}, "cannot read 'p'" + kNotAFile},
        SpecialCase{"ExportALinkToAFifo", {"export-json", "to-p", "out.json"}, "cannot read 'to-p'" + kNotAFile},
        SpecialCase{"ImportAFifo", {"import-json", "p", "out.tlv"}, "cannot read 'p'" + kNotAFile},
        SpecialCase{"ImportALinkToAFifo", {"import-json", "to-p", "out.tlv"}, "cannot read 'to-p'" + kNotAFile},
        SpecialCase{"ImportAFolder", {"import-json", "folder", "out.tlv"}, "cannot read 'folder': Is a directory"}),
    [](const auto& param) { return std::string(param.param.name); });

#endif

#ifndef _WIN32
// Device nodes can only be made by the superuser, so this runs only as root.
TEST(ToolSpecialFiles, DeviceNodesAreRefusedAsOutputAndStayDevices_RunsOnlyAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    Workspace ws;
    const std::vector<std::pair<std::string, dev_t>> devices = {{"null", ::makedev(1, 3)}, {"zero", ::makedev(1, 5)}};
    for (const auto& [name, device] : devices) {
        if (::mknod(ws.dir.Path(name).c_str(), S_IFCHR | 0666, device) != 0)
            GTEST_SKIP() << "mknod refused: " << std::strerror(errno);
    }
    for (const auto& [name, device] : devices) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export-json", "f.tlv", name}, {"import-json", "in.json", name}}) {
            SCOPED_TRACE(args[0] + " " + name);
            const ToolRun run = RunToolBinary(args, ws.InIt());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err,
                      kPrefix + "cannot write '" + name + "': not a regular file (a FIFO, a device or a socket)\n");
            struct stat st {};
            ASSERT_EQ(::lstat(ws.dir.Path(name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, device);
        }
    }
    EXPECT_EQ(DirectoryEntries(ws.dir.Root()), (std::vector<std::string>{"f.tlv", "in.json", "null", "zero"}));
}
#endif

// ---- The output is the input

struct SameFileCase {
    const char* name;
    std::vector<std::string> args;
    std::string stdinFile;   // in the workspace; empty for /dev/null
    std::string stdoutFile;  // appended to, in the workspace; empty for a capture
    std::string message;
};
void PrintTo(const SameFileCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolSameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(ToolSameFile, IsRefusedAndNothingIsWritten) {
    Workspace ws;
#ifdef _WIN32
    // Symbolic links need a privilege on Windows; hard links do not.
    std::filesystem::create_hard_link(ws.dir.Path("f.tlv"), ws.dir.Path("hard.tlv"));
    std::filesystem::create_hard_link(ws.dir.Path("in.json"), ws.dir.Path("hard.json"));
#else
    ASSERT_EQ(::symlink("f.tlv", ws.dir.Path("link.tlv").c_str()), 0);
    ASSERT_EQ(::link(ws.dir.Path("f.tlv").c_str(), ws.dir.Path("hard.tlv").c_str()), 0);
    ASSERT_EQ(::symlink("in.json", ws.dir.Path("link.json").c_str()), 0);
    ASSERT_EQ(::link(ws.dir.Path("in.json").c_str(), ws.dir.Path("hard.json").c_str()), 0);
#endif
    ToolRunOptions options = ws.InIt();
    if (!GetParam().stdinFile.empty()) options.stdinFile = ws.dir.Path(GetParam().stdinFile);
    if (!GetParam().stdoutFile.empty()) options.stdoutFile = ws.dir.Path(GetParam().stdoutFile);
    const auto before = Snapshot(ws.dir);

    ExpectRefused(RunToolBinary(GetParam().args, options), GetParam().message, ws.dir, before);
}

const std::string kItself = ": it is the input file itself";

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Paths, ToolSameFile,
    testing::Values(
        SameFileCase{"ExportOverItself", {"export-json", "f.tlv", "f.tlv"}, "", "", "cannot write 'f.tlv'" + kItself},
        SameFileCase{"ExportOverItselfSpeltOtherwise",
                     {"export-json", "f.tlv", ".\\F.TLV"},
                     "",
                     "",
                     "cannot write '.\\F.TLV'" + kItself},
        SameFileCase{
            "ExportOverAHardLink", {"export-json", "f.tlv", "hard.tlv"}, "", "", "cannot write 'hard.tlv'" + kItself},
        SameFileCase{"ExportToStandardOutputAppendedToTheInput",
                     {"export-json", "f.tlv"},
                     "",
                     "hard.tlv",
                     "cannot write standard output" + kItself},
        SameFileCase{
            "ImportOverItself", {"import-json", "in.json", "in.json"}, "", "", "cannot write 'in.json'" + kItself},
        SameFileCase{
            "ImportOverAHardLink", {"import-json", "hard.json", "in.json"}, "", "", "cannot write 'in.json'" + kItself},
        SameFileCase{"ImportFromStandardInputOverItsFile",
                     {"import-json", "-", "hard.json"},
                     "in.json",
                     "",
                     "cannot write 'hard.json'" + kItself}),
    [](const auto& param) { return std::string(param.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Paths, ToolSameFile,
    testing::Values(
        SameFileCase{"ExportOverItself", {"export-json", "f.tlv", "f.tlv"}, "", "", "cannot write 'f.tlv'" + kItself},
        SameFileCase{"ExportOverItselfSpeltOtherwise",
                     {"export-json", "f.tlv", "./f.tlv"},
                     "",
                     "",
                     "cannot write './f.tlv'" + kItself},
        SameFileCase{
            "ExportOverALinkToIt", {"export-json", "f.tlv", "link.tlv"}, "", "", "cannot write 'link.tlv'" + kItself},
        SameFileCase{
            "ExportFromALinkOverIt", {"export-json", "link.tlv", "f.tlv"}, "", "", "cannot write 'f.tlv'" + kItself},
        SameFileCase{
            "ExportOverAHardLink", {"export-json", "f.tlv", "hard.tlv"}, "", "", "cannot write 'hard.tlv'" + kItself},
        SameFileCase{"ExportToStandardOutputAppendedToTheInput",
                     {"export-json", "f.tlv"},
                     "",
                     "hard.tlv",
                     "cannot write standard output" + kItself},
        SameFileCase{
            "ImportOverItself", {"import-json", "in.json", "in.json"}, "", "", "cannot write 'in.json'" + kItself},
        SameFileCase{"ImportOverALinkToIt",
                     {"import-json", "in.json", "link.json"},
                     "",
                     "",
                     "cannot write 'link.json'" + kItself},
        SameFileCase{
            "ImportOverAHardLink", {"import-json", "hard.json", "in.json"}, "", "", "cannot write 'in.json'" + kItself},
        SameFileCase{"ImportFromStandardInputOverItsFile",
                     {"import-json", "-", "link.json"},
                     "in.json",
                     "",
                     "cannot write 'link.json'" + kItself}),
    [](const auto& param) { return std::string(param.param.name); });
#endif

// ---- File names in messages

// Each message is built from its parts, so no name can be taken for a word of
// the message or run into it; a name with quotes is quoted so that it still
// reads as one.
struct NameCase {
    const char* name;
    std::string path;
    std::string shown;
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(ToolFileNames, AreQuotedWholeInEveryMessage) {
    Workspace ws;
    const std::string& path = GetParam().path;
    const std::string& shown = GetParam().shown;
    const auto run = [&](const std::vector<std::string>& args) { return RunToolBinary(args, ws.InIt()).err; };

    EXPECT_EQ(run({"check", path}), kPrefix + "cannot open " + shown + ": No such file or directory\n");
    WriteBytes(ws.dir.Path(path), Bytes{});
    EXPECT_EQ(run({"check", path}), kPrefix + shown + ": the file is empty\n");
    WriteBytes(ws.dir.Path(path), Bytes{0xD0, 0x01});
    EXPECT_EQ(run({"dump", path}), kPrefix + shown + ": the file ends too early: author (at byte 1)\n");
    WriteBytes(ws.dir.Path(path), FileBytesOf(WorkedExample1()));
    EXPECT_EQ(run({"export-json", path, path}), kPrefix + "cannot write " + shown + ": it is the input file itself\n");
    WriteText(ws.dir.Path(path), "[]");
    EXPECT_EQ(run({"import-json", path, "out.tlv"}), kPrefix + shown + ": top level: must be an object, found array\n");
}

const NameCase kNameCases[] = {
    {"C", "c", "'c'"},
    {"A", "a", "'a'"},
    {"Open", "open", "'open'"},
    {"Read", "cannot", "'cannot'"},
    {"Spaces", "my  file .tlv", "'my  file .tlv'"},
    {"SingleQuote", "'", "\"'\""},
    {"Apostrophe", "it's.tlv", "\"it's.tlv\""},
    {"Cyrillic", "шаблон.tlv", "'шаблон.tlv'"},  // Windows' argv, in the ANSI code page, would lose it
#ifndef _WIN32                                   // Windows file names cannot hold a double quote
    {"BothQuotes", "it's \"x\"", "'it'\\''s \"x\"'"},
#endif
};
INSTANTIATE_TEST_SUITE_P(Names, ToolFileNames, testing::ValuesIn(kNameCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Memory running out

#ifndef _WIN32  // needs a sparse file and a child limited in address space

// A file of `size` bytes that takes no disk space, beginning with `first`.
void MakeSparseFile(const std::string& path, char first, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, &first, 1), 1);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A mirror that never ends: lists of 65,000 small items, one after another,
// for as long as the reader takes them.
void FeedEndlessMirror(int fd) {
    const std::string item =
        R"({"childList":0,"kind":0,"choiceOne":1,"newLine":0,"tab":0,"name":"","text":"twenty letters here."})";
    std::string list = "[" + item;
    for (int i = 1; i < 65000; ++i) list += "," + item;
    list += "],";
    const auto send = [fd](const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    if (!send(R"({"author":"","organization":"","date":"","lists":[)")) return;
    for (int lists = 0; lists < 1000 && send(list); ++lists) {
    }
}

// The address space is limited for the tool alone. AddressSanitizer reserves
// terabytes of it for itself, so the sanitizer build cannot run this.
TEST(ToolMemory, RunningOutIsAMessageAndExitOneNotAnAbort_NotUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    Workspace ws;
    MakeSparseFile(ws.dir.Path("huge.tlv"), static_cast<char>(0xD0), off_t{1} << 30);
    ToolRunOptions limited = ws.InIt();
    limited.addressSpaceLimit = std::size_t{64} << 20;

    struct Case {
        std::vector<std::string> args;
        bool endlessInput;
    };
    const std::vector<Case> cases = {
        {{"check", "huge.tlv"}, false},
        {{"export-json", "huge.tlv", "out.json"}, false},
        {{"import-json", "-", "out.tlv"}, true},  // the template outgrows memory as it is built
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ToolRunOptions options = limited;
        if (c.endlessInput) options.feedStandardInput = FeedEndlessMirror;
        const ToolRun run = RunToolBinary(c.args, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(kPrefix, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("out of memory\n"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(DirectoryEntries(ws.dir.Root()), (std::vector<std::string>{"f.tlv", "huge.tlv", "in.json"}));
}

#endif

}  // namespace
