// The real talver-tool binary: what it prints, what it writes, and its exit codes.
#include "CliTestSupport.h"
#include "JsonMirror.h"
#include "Listing.h"
#include "ToolCommands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The macro has to be defined by the build as a string; the directory holds ready-made damaged
// files such as shared-child-list.tlv, which both the dump test and a check case read.
const std::string kDataDir = TALVER_CLI_DATA_DIR;
// Put before each expected diagnostic that is assembled at run time; the cases of ToolCheck spell
// the same prefix out in their literals.
const std::string kPrefix = "talver-tool: ";

// A section's label is its name; any other item shows a name it has after its label.
TEST(ToolDump, ListsTheTreeInTreeOrderWithEveryOption) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    const ToolRun run = RunToolBinary({"dump", dir.Path("f.tlv")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "author: \"Иванов И.И.\"\n"
              "organization: \"ООО \\\"Ромашка\\\"\"\n"
              "date: \"01.02.2003\"\n"
              "section \"Договор\" text=\"Договор №\" choiceOne=0 newLine=1 tab=0\n"
              "  parameter \"Сумма:\\r\\n\\t\" name=\"Итог \\\"всего\\\"\" text=\"Сумма:\\r\\n\\t\" choiceOne=1 "
              "newLine=0 tab=1\n"
              "  kind=7 \"a\\u0000b\\\\\" name=\"\\u0098\" text=\"a\\u0000b\\\\\" choiceOne=2 newLine=0 tab=0\n"
              "parameter \"Подпись\" text=\"Подпись\" choiceOne=1 newLine=0 tab=0\n");
}

// Damage that can be repaired is a warning for dump, which still exits with 0; check exits with 1
// for the same bytes, as its TwoOwnersOfAList case shows.
TEST(ToolDump, ShowsADamagedFileAsOpeningRepairsItAndSaysSo) {
    const ToolRun run = RunToolBinary({"dump", kDataDir + "/shared-child-list.tlv"});
    EXPECT_EQ(run.exitCode, 0);
    // Items are taken in order, so A, the first to claim list 1, keeps "p", and B, which is list
    // 0, item 1, loses its link and appears without children.
    EXPECT_EQ(run.out,
              "author: \"\"\norganization: \"\"\ndate: \"\"\n"
              "section \"A\" text=\"\" choiceOne=1 newLine=0 tab=0\n"
              "  parameter \"p\" text=\"p\" choiceOne=1 newLine=0 tab=0\n"
              "section \"B\" text=\"\" choiceOne=1 newLine=0 tab=0\n");
    // The warning goes to standard error, which leaves standard output a plain listing that
    // another program can read.
    EXPECT_EQ(run.err, kPrefix + "warning: '" + kDataDir +
                           "/shared-child-list.tlv': damaged structure, repaired on reading: list 0, item 1: "
                           "child list 1 already belongs to list 0, item 0, link dropped\n");
}

TEST(ToolExportJson, WritesTheMirrorToStandardOutputOrSafelyToAFile) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(WorkedExample2()));
    // The expected text is built in this process by the same mirror functions, so the test checks
    // that the binary delivers that text unchanged, not what the text looks like.
    const std::string expected = JsonText(TemplateToJson(WorkedExample2()));

    const ToolRun toStdout = RunToolBinary({"export-json", dir.Path("f.tlv")});
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_EQ(toStdout.err, "");

    // The output file exists beforehand with other content, so the export has to replace it in
    // full; the comparison further down would notice any remainder of the old text.
    WriteText(dir.Path("f.json"), "old content");
    const ToolRun toFile = RunToolBinary({"export-json", dir.Path("f.tlv"), dir.Path("f.json")});
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.out, "");
    const Bytes written = ReadBytes(dir.Path("f.json"));
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    // No temporary file is left beside the result.
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.json", "f.tlv"}));
}

TEST(ToolExportJson, AFailureLeavesTheOldOutputAlone) {
    TempDir dir;
    WriteText(dir.Path("out.json"), "old content");
    // After the signature byte 0xD0 comes a little-endian 16-bit length of 3 for the author, but
    // one byte of text follows. The message names byte 1, where the author field starts, and not
    // byte 4, where the data run out.
    WriteBytes(dir.Path("cut.tlv"), Bytes{0xD0, 0x03, 0x00, 'a'});
    const ToolRun run = RunToolBinary({"export-json", dir.Path("cut.tlv"), dir.Path("out.json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kPrefix + "'" + dir.Path("cut.tlv") + "': the file ends too early: author (at byte 1)\n");
    // The input is read before the output is touched, so a failed export must leave the old bytes
    // in place.
    EXPECT_EQ(ReadBytes(dir.Path("out.json")), Bytes({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
}

// import-json(export-json(f)) through the binary, for files of every sort.
TEST(ToolImportJson, GivesBackTheSameBytesForATableOfFiles) {
    Template unusual = WorkedExample2();
    // Kind 9 and the flag values 3, 255 and 2 lie outside the usual ones, so a conversion that
    // normalised them would fail here. The explicit length 2 is needed because a plain C string
    // would end at the leading NUL.
    unusual.MutableLists()[1][0] = {0, ByteString("\0\x98", 2), Cp("Ж\r\n"), 9, 3, 255, 2};
    unusual.author = ByteString("\x98\x98\0", 3);
    const std::vector<std::pair<std::string, Template>> files = {{"example1", WorkedExample1()},
                                                                 {"example2", WorkedExample2()},
                                                                 {"dump-fixture", DumpFixture()},
                                                                 {"unusual", unusual}};
    TempDir dir;
    for (const auto& [name, tmpl] : files) {
        SCOPED_TRACE(name);
        const std::string tlv = dir.Path(name + ".tlv"), json = dir.Path(name + ".json"),
                          back = dir.Path(name + ".back");
        WriteBytes(tlv, FileBytesOf(tmpl));
        // An assertion that stops the test, because without the exported JSON the import below
        // would fail for a reason that says nothing about importing.
        ASSERT_EQ(RunToolBinary({"export-json", tlv, json}).exitCode, 0);
        const ToolRun run = RunToolBinary({"import-json", json, back});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Joining the two streams checks in one step that both are empty: a successful import is
        // silent.
        EXPECT_EQ(run.out + run.err, "");
        // Compared with the bytes on disk rather than with the Template, so a difference in the
        // file layout counts too.
        EXPECT_EQ(ReadBytes(back), ReadBytes(tlv));
    }
}

TEST(ToolImportJson, ReadsStandardInputForADash) {
    TempDir dir;
    WriteText(dir.Path("in.json"), JsonText(TemplateToJson(WorkedExample2())));
    // The second argument names a file to be fed to the tool's standard input. The path is not
    // among the tool's arguments, so the data can reach it only through the dash.
    const ToolRun run = RunToolBinary({"import-json", "-", dir.Path("out.tlv")}, dir.Path("in.json"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.Path("out.tlv")), FileBytesOf(WorkedExample2()));
}

// One fault in a JSON input and the exact message it must produce; the name becomes part of the
// test's name and so must be a valid identifier.
struct RefusedImport {
    const char* name;
    std::string json;
    std::string message;  // after "talver-tool: 'in.json': "
};
// GoogleTest finds this overload through the type's namespace and prints the case by name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const RefusedImport& c, std::ostream* os) {
    *os << c.name;
}

class ToolImportJsonRefuses : public testing::TestWithParam<RefusedImport> {};

// The same faulty input is imported twice, over an existing file and to a name that does not exist
// yet, because the two could fail differently: the first by losing old content, the second by
// leaving a partial file.
TEST_P(ToolImportJsonRefuses, WritesNothingAndKeepsTheOldFile) {
    TempDir dir;
    const std::string in = dir.Path("in.json");
    WriteText(in, GetParam().json);
    const Bytes old = FileBytesOf(WorkedExample1());
    WriteBytes(dir.Path("old.tlv"), old);

    for (const std::string target : {"old.tlv", "new.tlv"}) {
        SCOPED_TRACE(target);
        const ToolRun run = RunToolBinary({"import-json", in, dir.Path(target)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // The message is about the input, so it quotes the JSON path and not the target.
        EXPECT_EQ(run.err, kPrefix + "'" + in + "': " + GetParam().message + "\n");
        EXPECT_EQ(ReadBytes(dir.Path("old.tlv")), old);
        // The exact directory content proves that neither new.tlv nor a temporary file was
        // created.
        EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"in.json", "old.tlv"}));
    }
}

// Starts from a valid document and lets the caller change one place, so the refusal can come from
// that change alone. A callback that does nothing returns the valid text itself.
std::string SpoiledExample2(const std::function<void(Json&)>& spoil) {
    Json json = TemplateToJson(WorkedExample2());
    spoil(json);
    return JsonText(json);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ToolImportJsonRefuses,
    testing::Values(
        RefusedImport{"Unencodable", SpoiledExample2([](Json& j) { j["lists"][1][0]["text"] = "中"; }),
                      "lists[1][0].text: character U+4E2D cannot be written in Windows-1251"},
        RefusedImport{"OutOfRange", SpoiledExample2([](Json& j) { j["lists"][0][0]["kind"] = 300; }),
                      "lists[0][0].kind: 300 is out of range 0..255"},
        RefusedImport{"NotATree", SpoiledExample2([](Json& j) { j["lists"][0][0]["childList"] = 2; }),
                      "lists[0][0].childList: child list 2 does not exist"},
        RefusedImport{"Syntax", "{\"author\": ",
                      "not valid JSON: parse error at line 1, column 12: syntax error while parsing value - "
                      "unexpected end of input; expected '[', '{', or a literal"},
        // Numbers beyond what the parser's types hold, and content after a NUL,
        // which the parser takes for the end of its input.
        RefusedImport{"NumberBeyondDouble",
                      "{\"author\": \"\", \"organization\": \"\", \"date\": \"\", "
                      "\"lists\": [[{\"childList\": 0, \"kind\": 1e999999",
                      "lists[0][0].kind: 1e999999 is out of range 0..255"},
        RefusedImport{"HundredDigits",
                      "{\"author\": \"\", \"organization\": \"\", \"date\": \"\", "
                      "\"lists\": [[{\"childList\": " +
                          std::string(100, '9') + "}]]}",
                      "lists[0][0].childList: 999999999999999999999999... (100 characters) is out of range "
                      "-2147483648..2147483647"},
        RefusedImport{"GarbageAfterANul", SpoiledExample2([](Json&) {}) + std::string("\0garbage", 8),
                      "not valid JSON: parse error at line 30, column 1: a NUL byte after the end of the document"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ToolImportJson, SaysWhyTheOutputCannotBeWritten) {
    TempDir dir;
    WriteText(dir.Path("in.json"), JsonText(TemplateToJson(WorkedExample1())));
    const ToolRun run = RunToolBinary({"import-json", dir.Path("in.json"), dir.Path("no-such-dir/out.tlv")});
    EXPECT_EQ(run.exitCode, 1);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. What follows the colon is left open because it is the reason for the failure; it is
    // printed when the check fails.
    EXPECT_EQ(run.err.rfind(kPrefix + "cannot write '" + dir.Path("no-such-dir/out.tlv") + "': ", 0), 0u) << run.err;
}

// One file state for the check command with the exit code and both outputs it must give; the path
// is known only once the test runs, hence the placeholder.
struct CheckCase {
    const char* name;
    std::function<void(const std::string& path)> make;  // writes the file, or not
    int exitCode;
    std::string out;  // "PATH" stands for the file's path
    std::string err;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

std::string WithPath(std::string text, const std::string& path) {
    // The search begins again at the front after each replacement, so path must not itself contain
    // PATH, or the loop would not end.
    for (std::size_t at; (at = text.find("PATH")) != std::string::npos;) text.replace(at, 4, path);
    return text;
}

// Takes the bytes by value, so the caller's data stay whole. The size must not exceed the present
// one, since resize would then add zero bytes instead of cutting.
Bytes CutShort(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class ToolCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ToolCheck, ExitCodeAndMessage) {
    TempDir dir;
    const std::string path = dir.Path("f.tlv");
    GetParam().make(path);
    // The tool is run even when make wrote nothing, which is how the Missing case is tested.
    const ToolRun run = RunToolBinary({"check", path});
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, WithPath(GetParam().out, path));
    EXPECT_EQ(run.err, WithPath(GetParam().err, path));
}

// Sound files give exit code 0 and a summary on standard output; the others give 1 and a message
// on standard error. An offset in a message is where the value that did not fit begins, not where
// the file ends: cut to 60 bytes, example 2 fails at byte 53, while cut to 41, exactly before a
// count, it fails at byte 41.
INSTANTIATE_TEST_SUITE_P(
    Files, ToolCheck,
    testing::Values(
        CheckCase{"WellFormed", [](const std::string& p) { WriteBytes(p, FileBytesOf(WorkedExample2())); }, 0,
                  "PATH: 2 lists, 2 items, depth 2\n", ""},
        CheckCase{"SingleItem", [](const std::string& p) { WriteBytes(p, FileBytesOf(WorkedExample1())); }, 0,
                  "PATH: 1 list, 1 item, depth 1\n", ""},
        CheckCase{"NoLists",
                  [](const std::string& p) {
                      // The smallest sound file: the signature, then four 16-bit zeros for an
                      // empty author, organization and date and a list count of 0.
                      WriteBytes(p, Bytes{0xD0, 0, 0, 0, 0, 0, 0, 0, 0});
                  },
                  0, "PATH: 0 lists, 0 items, depth 0\n", ""},
        CheckCase{"TrailingBytes",
                  [](const std::string& p) {
                      Bytes bytes = FileBytesOf(WorkedExample1());
                      // Bytes after the last item do not make a file unsound; they are counted in
                      // the summary and the exit code stays 0.
                      bytes.insert(bytes.end(), {1, 2, 3});
                      WriteBytes(p, bytes);
                  },
                  0, "PATH: 1 list, 1 item, depth 1, 3 bytes after the last item ignored\n", ""},
        CheckCase{"CutInsideAText",
                  [](const std::string& p) { WriteBytes(p, CutShort(FileBytesOf(WorkedExample2()), 60)); }, 1, "",
                  "talver-tool: 'PATH': the file ends too early: list 1, item 0 (at byte 53)\n"},
        CheckCase{"CutBeforeAList",
                  [](const std::string& p) { WriteBytes(p, CutShort(FileBytesOf(WorkedExample2()), 41)); }, 1, "",
                  "talver-tool: 'PATH': the file ends too early: item count of list 1 (at byte 41)\n"},
        CheckCase{"OnlyTheSignature", [](const std::string& p) { WriteBytes(p, Bytes{0xD0}); }, 1, "",
                  "talver-tool: 'PATH': the file ends too early: author (at byte 1)\n"},
        CheckCase{"Empty", [](const std::string& p) { WriteBytes(p, Bytes{}); }, 1, "",
                  "talver-tool: 'PATH': the file is empty\n"},
        CheckCase{"NotATemplate", [](const std::string& p) { WriteText(p, "{}"); }, 1, "",
                  "talver-tool: 'PATH': the file does not begin with the template signature\n"},
        CheckCase{"Missing", [](const std::string&) {}, 1, "",
                  "talver-tool: cannot open 'PATH': No such file or directory\n"},
        CheckCase{"TwoOwnersOfAList",
                  [](const std::string& p) { WriteBytes(p, ReadBytes(kDataDir + "/shared-child-list.tlv")); }, 1, "",
                  "talver-tool: 'PATH': damaged structure, opening repairs it: list 0, item 1: child list 1 already "
                  "belongs to list 0, item 0, link dropped\n"},
        CheckCase{"CycleAndAnOrphanList",
                  [](const std::string& p) {
                      Template tmpl = WorkedExample2();
                      // The item now lies in list 1 and also names list 1 as its children, which
                      // makes the list its own ancestor. The link from list 0 to list 1 is sound
                      // and is not reported.
                      tmpl.MutableLists()[1][0].childList = 1;
                      // This becomes list 2, which no item links to. Both faults are expected in
                      // one run, so checking does not stop at the first.
                      tmpl.MutableLists().push_back({TemplateItem{}});
                      WriteBytes(p, FileBytesOf(tmpl));
                  },
                  1, "",
                  "talver-tool: 'PATH': damaged structure, opening repairs it: list 1, item 0: child list 1 leads "
                  "back to its own ancestors (a cycle), link dropped\n"
                  "talver-tool: 'PATH': damaged structure, opening repairs it: list 2 is not reached from the top "
                  "level, removed with its 1 items\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// A plain TEST without a parameter: it is registered under ToolCheck, while the cases above run
// under Files/ToolCheck.
TEST(ToolCheck, ADirectoryIsNotATemplate) {
    TempDir dir;
    const ToolRun run = RunToolBinary({"check", dir.Root()});
    EXPECT_EQ(run.exitCode, 1);
    // On Linux a directory can be opened for reading and the failure comes with the first read, so
    // the message says "cannot read" where a missing file gives "cannot open".
    EXPECT_EQ(run.err, kPrefix + "cannot read '" + dir.Root() + "': Is a directory\n");
}

struct UsageCase {
    const char* name;
    // What follows the program name; an empty list stands for calling the tool with nothing at
    // all.
    std::vector<std::string> args;
    std::string message;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolUsage : public testing::TestWithParam<UsageCase> {};

// Exit code 2 marks a wrong command line and lets a script tell it from 1, a file that could not
// be processed.
TEST_P(ToolUsage, ExitsWithTwoAndShowsUsageOnStandardError) {
    const ToolRun run = RunToolBinary(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kPrefix + GetParam().message + "\n" + talver_cli::UsageText());
}

// The counts include the singular, "1 argument", and zero, "0 arguments". In the last case check
// has two operands' worth of words, but the option is reported rather than a wrong count.
INSTANTIATE_TEST_SUITE_P(
    Errors, ToolUsage,
    testing::Values(UsageCase{"NoCommand", {}, "no command given"},
                    UsageCase{"UnknownCommand", {"convert", "a.tlv"}, "unknown command 'convert'"},
                    UsageCase{
                        "TooFewArguments", {"import-json", "a.json"}, "import-json expects JSON OUT, got 1 argument"},
                    UsageCase{"TooManyArguments", {"dump", "a.tlv", "b.tlv"}, "dump expects FILE, got 2 arguments"},
                    UsageCase{"ExportWithoutFile", {"export-json"}, "export-json expects FILE [OUT], got 0 arguments"},
                    UsageCase{"UnknownOption", {"check", "--quiet", "a.tlv"}, "unknown option '--quiet'"}),
    [](const auto& param) { return std::string(param.param.name); });

// Help that was asked for is a result, so it goes to standard output with code 0, while the same
// text after an error goes to standard error with code 2.
TEST(ToolUsage, HelpAndVersionGoToStandardOutput) {
    const ToolRun help = RunToolBinary({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, talver_cli::UsageText());
    EXPECT_EQ(help.err, "");
    // The comparison above uses the tool's own text on both sides and would pass if it were empty;
    // this literal ties it to real content.
    EXPECT_NE(help.out.find("export-json FILE [OUT]"), std::string::npos);

    const ToolRun version = RunToolBinary({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "1.0.0.1\n");
}

TEST(ToolUsage, ADoubleDashEndsTheOptions) {
    // After "--" even a name that looks like an option is an operand.
    const ToolRun run = RunToolBinary({"--", "--version"});
    // Had the dashes been skipped without effect, the version would have been printed with exit
    // code 0.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kPrefix + "unknown command '--version'\n" + talver_cli::UsageText());
}

// Calls the entry function directly with string streams, so output sent straight to the process's
// own streams would be missed here. The arguments start with the command, without a program name.
TEST(ToolInProcess, RunToolWritesToTheStreamsItIsGiven) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(WorkedExample1()));
    std::ostringstream out, err;
    const std::vector<std::string> args = {"check", dir.Path("f.tlv")};
    EXPECT_EQ(talver_cli::RunTool(args, out, err), talver_cli::kExitOk);
    EXPECT_EQ(out.str(), dir.Path("f.tlv") + ": 1 list, 1 item, depth 1\n");
    EXPECT_EQ(err.str(), "");
}

}  // namespace

TEST(ToolInProcess, ADeepChainListsWithBoundedIndentation) {
    Template chain;
    std::vector<ItemList>& lists = chain.MutableLists();
    const std::size_t depth = 65534;
    lists.resize(depth);
    // List i holds one section whose child list is i + 1; the last gets 0, which means no
    // children. That gives a single chain, 65534 levels deep.
    for (std::size_t i = 0; i < depth; ++i)
        lists[i].push_back(
            {i + 1 < depth ? static_cast<std::int32_t>(i + 1) : 0, Cp("x"), {}, ItemKind::Section, 1, 0, 0});
    const std::string listing = TemplateListing(chain);
    // With two spaces for each level and no bound, the indentation alone would take about 65534 *
    // 65533 bytes, some 4 GB. Stopped at 128 spaces, the whole listing is about 12 MB.
    EXPECT_LT(listing.size(), 64u * 1024 * 1024);
    // Level 64, counted from 0, is the last that fits, with 64 * 2 = 128 spaces and no number.
    // From level 65 on the indentation stays at 128 and the level is written in brackets, up to
    // [65533] for the last section.
    EXPECT_NE(listing.find(std::string(128, ' ') + "section \"x\""), std::string::npos);
    EXPECT_NE(listing.find(std::string(128, ' ') + "[65] section \"x\""), std::string::npos);
    EXPECT_NE(listing.find(std::string(128, ' ') + "[65533] section \"x\""), std::string::npos);
}
