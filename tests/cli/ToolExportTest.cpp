// talver-tool export: the readable copy in the format the output's name ends in.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Runs the tool binary's export command on a fixture file and compares exit code, standard error
// and the written files with fixed expectations. Text and HTML are read back directly, while ODT
// and PDF go through outside readers, or on Windows only have their first bytes checked. The
// parameterised suite copies the tool into a private folder tree with a shell script in the
// helper's place, so that chosen failures can be provoked. Tests share no files, since each makes
// its own TempDir and fills it before running the tool.
const std::string kPrefix = "talver-tool: ";

std::string ReadAll(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(ToolExport, PlainTextAsWrittenOutByHand) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    // The upper-case ending is deliberate input: the format must be recognised whatever the case
    // of the letters.
    const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("out.TXT")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    std::string expected =
        "Автор: Иванов И.И.\n"
        "Организация: ООО \"Ромашка\"\n"
        "Дата: 01.02.2003\n"
        "\n"
        "Договор\n"
        "Договор №\n"
        "(с новой строки, выбор: все подразделы)\n"
        "    Параметр: Сумма:\n"
        "    \t\n"
        "    (с табуляцией)\n"
        "    Параметр: a[x00]b\\\n"
        "Параметр: Подпись\n";
#ifdef _WIN32
    // The search resumes two characters on, past the inserted "\r\n"; resuming at + 1 would find
    // the same '\n' again and never end. For "a\nb", at is 1, the text becomes "a\r\nb" and the
    // next search starts at 3, the 'b'.
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
#endif
    EXPECT_EQ(ReadAll(dir.Path("out.TXT")), expected);
}

TEST(ToolExport, HtmlIsOneUtf8Page) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("out.html")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = ReadAll(dir.Path("out.html"));
    // rfind with position 0 can match only at the very start, so this is a prefix test; the error
    // messages below are checked the same way.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* part : {"<meta charset=\"utf-8\">", "<title>f.tlv</title>", "<h1>Договор</h1>",
                             "ООО &quot;Ромашка&quot;", "<i>Параметр: Сумма:<br>\t</i>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

#ifndef _WIN32
// What a real reader of the format shows: read_export.py (zipfile and
// ElementTree) for ODT, poppler's pdftotext for PDF.
std::string ReaderOutput(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed popen gives empty text, which then fails the caller's comparison.
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    // pclose waits for the command and returns its status, so a reader that is not installed shows
    // up here as the shell's non-zero status. The check is an EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return text;
}
#endif

// ODT and PDF come from talver-export beside the tool; a build without Qt has none.
#ifdef TALVER_EXPORT_HELPER_BUILT
#define SKIP_WITHOUT_HELPER() static_cast<void>(0)
#else
// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body; in a helper function it would leave only that function.
#define SKIP_WITHOUT_HELPER() GTEST_SKIP() << "this build has no talver-export (no Qt)"
#endif

TEST(ToolExport, OdtAndPdfAsTheirReadersSeeThem) {
    SKIP_WITHOUT_HELPER();
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    for (const char* name : {"out.odt", "out.PDF"}) {
        const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path(name)});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(run.out, "") << name;
    }
    // The names are expected in byte order, where 'P' comes before 'o'. An exact list also fails
    // if an export leaves a temporary file behind.
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv", "out.PDF", "out.odt"}));
#ifdef _WIN32
    // The readers are Linux programs: here only what the files begin with.
    EXPECT_EQ(ReadAll(dir.Path("out.odt")).substr(0, 2), "PK");
    EXPECT_EQ(ReadAll(dir.Path("out.PDF")).substr(0, 5), "%PDF-");
#else
    // The path macro must be a string literal, as it is joined to its neighbours at compile time.
    // The single quotes keep spaces in the paths from splitting the shell's arguments.
    EXPECT_EQ(ReaderOutput("python3 '" TALVER_EXPORT_READER "' odt '" + dir.Path("out.odt") + "'"),
              "mimetype\tapplication/vnd.oasis.opendocument.text\n"
              "p\tАвтор: Иванов И.И.\n"
              "p\tОрганизация: ООО \"Ромашка\"\n"
              "p\tДата: 01.02.2003\n"
              // Qt's ODF writer keeps headings as paragraphs (see tests/export).
              "p\tДоговор\n"
              "p\tДоговор №\n"
              "p\t(с новой строки, выбор: все подразделы)\n"
              "p.i\tПараметр: Сумма:|\n"
              "p\t(с табуляцией)\n"
              "p.i\tПараметр: a[x00]b\\\n"
              "p.i\tПараметр: Подпись\n");
    const std::string text = ReaderOutput("pdftotext -enc UTF-8 '" + dir.Path("out.PDF") + "' -");
    std::size_t at = 0;
    // Each search starts where the last match ended, so the lines must come in this order, with
    // any spacing between them. That is also why "Договор №" has to be a second occurrence and
    // cannot be met by the heading "Договор" already passed.
    for (const char* line : {"Автор: Иванов И.И.", "Организация: ООО \"Ромашка\"", "Дата: 01.02.2003", "Договор",
                             "Договор №", "(с новой строки, выбор: все подразделы)",
                             "Параметр: Сумма:", "(с табуляцией)", "Параметр: a[x00]b\\", "Параметр: Подпись", "1"}) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after byte " << at << " of:\n" << text;
        // The length is in bytes, as find's positions are: "Договор" has 7 letters but moves the
        // position on by 14 in UTF-8.
        at = found + std::string(line).size();
    }
    const std::string info = ReaderOutput("pdfinfo '" + dir.Path("out.PDF") + "'");
    EXPECT_NE(info.find("Title:           f.tlv\n"), std::string::npos) << info;
    // The newline is part of the match, since without it a count of 10 or 12 would pass too.
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
#endif
}

#ifndef _WIN32
TEST(ToolExport, RefusesWhatIsNoFileAtOnce) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    // Nobody reads from this FIFO, so a tool that simply opened it for writing would block and
    // hang the test.
    ASSERT_EQ(::mkfifo(dir.Path("pipe.txt").c_str(), 0600), 0);
    const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("pipe.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(kPrefix + "cannot write '" + dir.Path("pipe.txt") + "'", 0), 0u) << run.err;
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv", "pipe.txt"}));
}
#endif

#ifndef _WIN32
// A copy of the tool in a folder of its own, with what `helper` says at the
// place where the tool looks for talver-export (nothing when empty): a shell
// script standing in for the real one.
struct HelperCase {
    // Becomes the end of the gtest test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* helper;  // the script's body; nullptr: no helper at all
    // Name inside the work folder; it must end in .odt or .pdf, because the other formats do not
    // involve the helper.
    const char* out;
    const char* said;  // after "talver-tool: cannot export to 'OUT': 'HELPER', which writes ODT and PDF, "
};

// $$ is the script's own process id, so the script kills itself. Some scripts first read their
// input to the end with cat and others quit with it unread; the reported reason must be right
// either way. Statuses 5 and 6 have messages of their own, while 42 stands for the rest and is
// shown as a number.
const HelperCase kHelperCases[] = {
    {"Missing", nullptr, "out.odt", "is missing (No such file or directory)\n"},
    {"Killed", "kill -KILL $$", "out.pdf", "was killed by signal 9 (Killed)\n"},
    {"KilledHalfWay", "cat > /dev/null; printf 'PK partly'; kill -SEGV $$", "out.odt",
     "was killed by signal 11 (Segmentation fault)\n"},
    {"CouldNotLayOut", "cat > /dev/null; exit 5", "out.pdf", "could not lay out the document\n"},
    {"OutOfMemory", "exit 6", "out.odt", "ran out of memory\n"},
    {"OtherStatus", "printf x; exit 42", "out.odt", "failed with exit status 42\n"},
    {"NotExecutable", "", "out.pdf", "could not be started: Permission denied\n"},
};

// gtest finds this through the type's namespace and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const HelperCase& helperCase, std::ostream* os) {
    *os << helperCase.name;
}

class ToolExportHelper : public ::testing::TestWithParam<HelperCase> {};

TEST_P(ToolExportHelper, FailsWithoutTouchingTheOldFile) {
    const HelperCase& c = GetParam();
    TempDir dir;
    // mkdir makes one level at a time, so parents are listed before their children.
    for (const char* folder : {"bin", "lib", "lib/talver", "work"})
        ASSERT_EQ(::mkdir(dir.Path(folder).c_str(), 0755), 0) << folder;
    const std::string tool = dir.Path("bin/talver-tool");
    // The tool looks for its helper relative to its own place, lib/talver beside bin, so a real
    // copy is run from here.
    WriteBytes(tool, ReadBytes(TALVER_TOOL_PATH));
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    const std::string helper = dir.Path("lib/talver/talver-export");
    if (c.helper != nullptr) {
        WriteText(helper, std::string("#!/bin/sh\n") + c.helper + "\n");
        // The empty one stays without its execute bit.
        ASSERT_EQ(::chmod(helper.c_str(), *c.helper == '\0' ? 0644 : 0755), 0);
    }
    WriteBytes(dir.Path("work/f.tlv"), FileBytesOf(DumpFixture()));
    const std::string out = dir.Path(std::string("work/") + c.out);
    // An output that already exists lets the test show that a failed export neither truncates nor
    // replaces it.
    WriteText(out, "old copy");

    ToolRunOptions options;
    options.program = tool;
    const ToolRun run = RunToolBinary({"export", dir.Path("work/f.tlv"), out}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              kPrefix + "cannot export to '" + out + "': '" + helper + "', which writes ODT and PDF, " + c.said);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadAll(out), "old copy");
    // Even the helper that dies after partial output must leave no half-written file beside the
    // old one.
    EXPECT_EQ(DirectoryEntries(dir.Path("work")), (std::vector<std::string>{"f.tlv", c.out}));
}

// A parent that ignores SIGCHLD passes that on to the tool, whose wait for the
// helper would then find no child.
TEST(ToolExport, APdfStillComesWhenTheParentIgnoresChildSignals) {
    SKIP_WITHOUT_HELPER();
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    ToolRunOptions options;
    options.childSignalIgnored = true;
    const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("out.pdf")}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(dir.Path("out.pdf")).substr(0, 5), "%PDF-");
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolExportHelper, ::testing::ValuesIn(kHelperCases),
                         [](const ::testing::TestParamInfo<HelperCase>& helperCase) {
                             // Gives names ending in "/Missing" or "/Killed" instead of an index.
                             return std::string(helperCase.param.name);
                         });
#endif

// Exit code 2 stands for a wrong command line, here an unknown ending or a missing argument, and 1
// for work that failed.
TEST(ToolExport, FailuresAndTheirExitCodes) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    const ToolRun unknown = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("out.doc")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err.rfind(kPrefix + "cannot tell the format of '" + dir.Path("out.doc") +
                                    "': OUT must end in .odt, .html, .pdf or .txt\nUsage:",
                                0),
              0u)
        << unknown.err;
    // There is no skip for builds without the helper, so for ODT and PDF both file errors must be
    // reported ahead of a missing helper.
    for (const char* out : {"out.txt", "out.odt", "out.pdf"}) {
        const ToolRun missing = RunToolBinary({"export", dir.Path("none.tlv"), dir.Path(out)});
        EXPECT_EQ(missing.exitCode, 1) << out;
        EXPECT_EQ(missing.err.rfind(kPrefix + "cannot open '" + dir.Path("none.tlv") + "'", 0), 0u) << missing.err;
        // The write fails: the folder is not there.
        const std::string nowhere = dir.Path("no folder/") + out;
        const ToolRun unwritten = RunToolBinary({"export", dir.Path("f.tlv"), nowhere});
        EXPECT_EQ(unwritten.exitCode, 1) << out;
        EXPECT_EQ(unwritten.err, kPrefix + "cannot write '" + nowhere + "': No such file or directory\n");
    }
    const ToolRun few = RunToolBinary({"export", dir.Path("f.tlv")});
    EXPECT_EQ(few.exitCode, 2);
    EXPECT_EQ(few.err.rfind(kPrefix + "export expects FILE OUT, got 1 argument\n", 0), 0u) << few.err;
    // None of the failed runs may leave an output, not even an empty one.
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv"}));
}

}  // namespace
