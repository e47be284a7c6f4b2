// talver-tool export: the readable copy in the format the output's name ends in.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

const std::string kPrefix = "talver-tool: ";

std::string ReadAll(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(ToolExport, PlainTextAsWrittenOutByHand) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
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
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* part : {"<meta charset=\"utf-8\">", "<title>f.tlv</title>", "<h1>Договор</h1>",
                             "ООО &quot;Ромашка&quot;", "<i>Параметр: Сумма:<br>\t</i>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

TEST(ToolExport, OdtAndPdfAreLeftToTheEditor) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    for (const char* name : {"out.odt", "out.PDF"}) {
        SCOPED_TRACE(name);
        const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path(name)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  kPrefix + "talver-tool writes .html and .txt; ODT and PDF come from the editor (File > Export)\n");
    }
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv"}));
}

#ifndef _WIN32
TEST(ToolExport, RefusesWhatIsNoFileAtOnce) {
    TempDir dir;
    WriteBytes(dir.Path("f.tlv"), FileBytesOf(DumpFixture()));
    ASSERT_EQ(::mkfifo(dir.Path("pipe.txt").c_str(), 0600), 0);
    const ToolRun run = RunToolBinary({"export", dir.Path("f.tlv"), dir.Path("pipe.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(kPrefix + "cannot write '" + dir.Path("pipe.txt") + "'", 0), 0u) << run.err;
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv", "pipe.txt"}));
}
#endif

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
    const ToolRun missing = RunToolBinary({"export", dir.Path("none.tlv"), dir.Path("out.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.rfind(kPrefix + "cannot open '" + dir.Path("none.tlv") + "'", 0), 0u) << missing.err;
    const ToolRun few = RunToolBinary({"export", dir.Path("f.tlv")});
    EXPECT_EQ(few.exitCode, 2);
    EXPECT_EQ(few.err.rfind(kPrefix + "export expects FILE OUT, got 1 argument\n", 0), 0u) << few.err;
    EXPECT_EQ(DirectoryEntries(dir.Root()), (std::vector<std::string>{"f.tlv"}));
}

}  // namespace
