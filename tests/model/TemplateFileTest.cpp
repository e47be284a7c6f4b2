/*
 * Checks how a template is turned into bytes and back, in memory and through a file. Two worked
 * examples supply a template together with its expected bytes, so saving is compared with more
 * than what loading reads back. The cases go from exact bytes and round trips to files cut short,
 * sizes beyond 16 bits and large files. A failed load may leave a partial template and says in its
 * LoadReport where it stopped, whereas a refused save leaves its output as it was.
 */
#include "ModelTestSupport.h"
#include "model/Template.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/WorkedExamples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using modeltest::Bytes;
using modeltest::SaveBytes;

namespace {

const std::vector<std::uint8_t> kExample1 = worked::FileBytes1();

// The table in TruncatedFilesKeepWhatWasReadCompletely counts offsets in these bytes, so a change
// of the example needs new numbers there.
const std::vector<std::uint8_t> kExample2 = worked::FileBytes2();

Template Example1() {
    return worked::File1();
}

Template Example2() {
    return worked::File2();
}

std::string Chars(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

using TemplateFile = iotest::TempDirTest;

}  // namespace

TEST(TemplateBytes, WorkedExamplesByteForByte) {
    EXPECT_EQ(SaveBytes(Example1()), kExample1);
    EXPECT_EQ(SaveBytes(Example2()), kExample2);
    Template loaded;
    LoadReport report;
    ASSERT_TRUE(loaded.LoadFromBytes(kExample2, &report));
    EXPECT_TRUE(report.ok);
    EXPECT_TRUE(report.repairs.empty());
    EXPECT_EQ(loaded, Example2());
}

// The four flag bytes of an item record in their places: kind, choiceOne,
// newLine, tab. The two items set newLine and tab the other way round, so that
// exchanging any two of them shows.
TEST(TemplateBytes, FlagBytesOfAnItemRecordInOrder) {
    Template t;
    t.MutableLists() = {
        {TemplateItem{0, "n", "", ItemKind::Section, 0, 1, 0}, TemplateItem{0, "", "t", ItemKind::Parameter, 1, 0, 1}}};
    // Numbers are stored low byte first: the item count 2 is 2, 0. A record is a four-byte child
    // link, four flag bytes and two strings with two-byte lengths, so the first item takes 4 + 4 +
    // 3 + 2 = 13 bytes.
    const std::vector<std::uint8_t> bytes =
        Bytes({0xD0, 0, 0,   0, 0,  0, 0,     // signature, three empty strings
               1,    0, 2,   0,               // one list of two items
               0,    0, 0,   0, 1,  0, 1, 0,  // no children; section, choiceOne 0, newLine 1, tab 0
               1,    0, 'n', 0, 0,            // name "n", empty text
               0,    0, 0,   0, 0,  1, 0, 1,  // no children; parameter, choiceOne 1, newLine 0, tab 1
               0,    0, 1,   0, 't'});        // empty name, text "t"
    EXPECT_EQ(SaveBytes(t), bytes);
    Template loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes));
    ASSERT_EQ(loaded.ItemCount(0), 2u);
    EXPECT_EQ(*loaded.ItemAt(0), t.Lists()[0][0]);
    EXPECT_EQ(*loaded.ItemAt(1), t.Lists()[0][1]);
}

TEST(TemplateBytes, UnusualValuesSurviveLoadAndSave) {
    Template t;
    // The explicit length 3 keeps the zero bytes at both ends; without it the string would end at
    // the first zero and be empty.
    t.author = std::string("\0a\0", 3);
    t.date = std::string(1, '\0');
    t.MutableLists().resize(1);
    // Kind 7 and the flags 2, 255 and 9 lie beyond 0 and 1, and loading must hand them back as
    // they are, without a repair.
    t.MutableLists()[0].push_back(TemplateItem{0, std::string("x\0y", 3), std::string(1, '\xFF'), 7, 2, 255, 9});
    const std::vector<std::uint8_t> saved = SaveBytes(t);
    Template loaded;
    LoadReport report;
    ASSERT_TRUE(loaded.LoadFromBytes(saved, &report));
    EXPECT_TRUE(report.repairs.empty());
    EXPECT_EQ(loaded, t);
    EXPECT_EQ(SaveBytes(loaded), saved);
}

TEST(TemplateBytes, RandomTemplatesRoundTrip) {
    // A fixed seed gives the same 200 templates in each run, so the round number in a failure
    // message is enough to find the template again. The size asked for is 0 to 299.
    std::mt19937 rng(4242);
    for (int round = 0; round < 200; ++round) {
        const Template t = modeltest::RandomTemplate(rng, rng() % 300);
        const std::vector<std::uint8_t> saved = SaveBytes(t);
        Template loaded;
        LoadReport report;
        ASSERT_TRUE(loaded.LoadFromBytes(saved, &report)) << static_cast<int>(report.error.code);
        ASSERT_TRUE(report.repairs.empty());
        ASSERT_EQ(loaded, t) << "round " << round;
        ASSERT_EQ(SaveBytes(loaded), saved);
    }
}

TEST(TemplateBytes, NoListsIsSignatureStringsAndCountZero) {
    Template t;
    t.author = "a";
    EXPECT_EQ(SaveBytes(t), Bytes({0xD0, 1, 0, 'a', 0, 0, 0, 0, 0, 0}));
    Template loaded;
    EXPECT_TRUE(loaded.LoadFromBytes(SaveBytes(t)));
    EXPECT_EQ(loaded.ListCount(), 0u);
    EXPECT_EQ(loaded.author, "a");
}

TEST(TemplateBytes, BytesAfterTheLastRecordAreIgnored) {
    std::vector<std::uint8_t> bytes = kExample1;
    // The tail starts with a signature byte and would give huge lengths if it were read, so
    // loading has to stop by the counts and not at the end of the data.
    bytes.insert(bytes.end(), {0xD0, 0xFF, 0xFF, 0x12});
    Template loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes));
    EXPECT_EQ(loaded, Example1());
}

// A file that does not begin with the signature changes nothing, not even the
// information strings.
TEST(TemplateBytes, MissingSignatureLeavesTheTemplateAlone) {
    // The third input holds a well-formed string "abc" behind the wrong first byte. Reading the
    // strings before checking the signature would replace the author with it.
    for (const auto& bytes : {Bytes({}), Bytes({0x00}), Bytes({0x00, 0x03, 0x00, 'a', 'b', 'c'})}) {
        Template t;
        t.author = "kept";
        LoadReport report;
        EXPECT_FALSE(t.LoadFromBytes(bytes, &report));
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.error.code, bytes.empty() ? FileErrc::Empty : FileErrc::NotTemplate);
        EXPECT_EQ(t.ListCount(), 0u);
        EXPECT_EQ(t.author, "kept");
    }
}

// A file cut anywhere loads what was read completely before the cut; a cut
// string, item or list count is left out.
TEST(TemplateBytes, TruncatedFilesKeepWhatWasReadCompletely) {
    struct Case {
        std::size_t length;
        std::size_t lists;   // lists appended
        std::size_t items0;  // items of list 0
        const char* author;
        // The offset at which the unreadable field starts, its length bytes included, not the
        // offset of the cut: a file of 4 bytes ends inside the author, whose field starts at 1.
        std::size_t errorOffset;
        FilePart part;  // where the cut lies
        std::size_t list;
        std::size_t position;
    };
    // The offsets follow from the layout. The author takes 2 + 3 bytes from 1, so the organization
    // starts at 6. The first record starts at 17 and its name 4 + 4 bytes later, at 25. In the
    // last row the record starts at 43, its empty name at 51 and its text at 53.
    const Case cases[] = {
        {1, 0, 0, "old", 1, FilePart::Author, 0, 0},        // right after the signature
        {4, 0, 0, "old", 1, FilePart::Author, 0, 0},        // inside author
        {6, 0, 0, "abc", 6, FilePart::Organization, 0, 0},  // author read
        {12, 0, 0, "abc", 11, FilePart::Date, 0, 0},        // inside the date's length
        {14, 0, 0, "abc", 13, FilePart::ListCount, 0, 0},   // inside the list count
        {16, 1, 0, "abc", 15, FilePart::ItemCount, 0, 0},   // inside the item count of list 0
        {30, 1, 0, "abc", 25, FilePart::Item, 0, 0},        // inside the first item's name: the item is left out
        {41, 2, 1, "abc", 41, FilePart::ItemCount, 1, 0},   // list 1 appended, its item count missing
        {45, 2, 1, "abc", 43, FilePart::Item, 1, 0},        // inside the item of list 1
        {68, 2, 1, "abc", 53, FilePart::Item, 1, 0},        // one byte short of the last text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Template t;
        t.author = "old";
        LoadReport report;
        EXPECT_FALSE(t.LoadFromBytes(std::span(kExample2).first(c.length), &report));
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.error.code, FileErrc::Truncated);
        EXPECT_EQ(report.error.offset, c.errorOffset);
        EXPECT_EQ(report.error.part, c.part);
        EXPECT_EQ(report.error.list, c.list);
        EXPECT_EQ(report.error.position, c.position);
        EXPECT_EQ(t.ListCount(), c.lists);
        EXPECT_EQ(t.ItemCount(0), c.items0);
        EXPECT_EQ(t.author, c.author);
        // The partial template is safe to save and to edit.
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(t.SaveToBytes(out));
    }
}

TEST(TemplateBytes, CountsAndLengthsBeyond16BitsAreNotSaved) {
    // One copy for each limit: a string of the template, a string of an item, the items of a list
    // and the number of lists. 65536 is the first value that two bytes cannot hold.
    std::vector<Template> tooBig(4, Example1());
    tooBig[0].date.assign(65536, 'd');
    tooBig[1].MutableLists()[0][0].text = ByteString(65536, 't');
    tooBig[2].MutableLists()[0].resize(65536);
    tooBig[3].MutableLists().resize(65536);
    const FileErrc codes[] = {FileErrc::StringTooLong, FileErrc::StringTooLong, FileErrc::TooManyItems,
                              FileErrc::TooManyLists};
    const FilePart parts[] = {FilePart::Date, FilePart::Item, FilePart::ItemCount, FilePart::None};
    for (std::size_t i = 0; i < tooBig.size(); ++i) {
        SCOPED_TRACE(i);
        // Filled beforehand to show that a failed save neither clears the caller's buffer nor
        // appends to it.
        std::vector<std::uint8_t> out{1, 2, 3};
        FileError error;
        EXPECT_FALSE(tooBig[i].SaveToBytes(out, &error));
        EXPECT_EQ(out, Bytes({1, 2, 3}));
        EXPECT_EQ(error.code, codes[i]);
        EXPECT_EQ(error.part, parts[i]);
    }
    // The limits themselves still fit.
    Template t = Example1();
    t.date.assign(65535, 'd');
    t.MutableLists()[0].resize(65535);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(t.SaveToBytes(out));
}

TEST_F(TemplateFile, SaveAndLoadThroughAFile) {
    const std::string path = dir + "/t.tlv";
    ASSERT_TRUE(Example2().Save(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(onDisk, kExample2);

    Template loaded;
    LoadReport report;
    ASSERT_TRUE(loaded.Load(path, &report));
    EXPECT_EQ(loaded, Example2());
}

TEST_F(TemplateFile, LoadFailuresLeaveNoLists) {
    // The zero byte is written as a std::string of length 1, because a literal "\0" would convert
    // to an empty string and give Empty. The short file is the signature alone, so the author's
    // length is missing.
    const std::pair<std::string, FileErrc> cases[] = {{dir + "/missing.tlv", FileErrc::NotFound},
                                                      {Write("empty.tlv", ""), FileErrc::Empty},
                                                      {Write("zero.tlv", std::string(1, '\0')), FileErrc::NotTemplate},
                                                      {Write("short.tlv", "\xD0"), FileErrc::Truncated},
                                                      {dir, FileErrc::IsDirectory}};
    for (const auto& [path, code] : cases) {
        SCOPED_TRACE(path);
        Template t;
        LoadReport report;
        EXPECT_FALSE(t.Load(path, &report));
        EXPECT_EQ(report.error.code, code);
        EXPECT_EQ(report.error.path, path);
        EXPECT_EQ(t.ListCount(), 0u);
    }
}

// A file much larger than the pieces in which Load reads it, with records of
// every size lying across the pieces' edges: whole or cut short anywhere, it
// loads exactly as its bytes do, with the same report.
TEST_F(TemplateFile, LargeFilesLoadAsTheirBytesWholeOrCut) {
    std::mt19937 random(20270102);
    Template big;
    big.author.assign(65535, 'a');
    big.date = "2027";
    auto& lists = big.MutableLists();
    lists.resize(40);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // The bound is drawn anew before each pass, so the list ends at the first i that reaches
        // its fresh bound: at least 3 items and at most 42.
        for (std::size_t i = 0; i < 3 + random() % 40; ++i) {
            TemplateItem item;
            item.kind = static_cast<std::uint8_t>(random() % 2);
            item.choiceOne = static_cast<std::uint8_t>(random() % 256);
            item.newLine = static_cast<std::uint8_t>(random() % 256);
            item.tab = static_cast<std::uint8_t>(random() % 256);
            const std::size_t longest = random() % 4 == 0 ? 65535 : 3000;
            item.name = ByteString(random() % (longest + 1), static_cast<char>('A' + l % 26));
            item.text = ByteString(random() % (longest + 1), static_cast<char>(0xC0 + i % 64));
            lists[l].push_back(std::move(item));
        }
        // One item of each list but the last links to the next list. This makes a single chain in
        // which lists 1 to 39 are each named once, so the file needs no repair.
        if (l + 1 < lists.size()) lists[l][l % lists[l].size()].childList = static_cast<std::int32_t>(l + 1);
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(big.SaveToBytes(bytes));
    ASSERT_GT(bytes.size(), std::size_t{5} << 20);

    // With an author of 65535 bytes the first field ends at 1 + 2 + 65535 = 65538. So 65536 cuts
    // inside the author, 65538 right behind it and 65540 behind the length of the empty
    // organization.
    std::vector<std::size_t> lengths = {bytes.size(), bytes.size() - 1, 65536, 65538, 65540};
    for (std::size_t megabyte = 1; megabyte <= 5; ++megabyte)
        for (const std::size_t around : {(megabyte << 20) - 1, megabyte << 20, (megabyte << 20) + 5})
            lengths.push_back(around);
    for (int k = 0; k < 12; ++k) lengths.push_back(random() % bytes.size());
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::span<const std::uint8_t> cut = std::span(bytes).first(length);
        Template fromBytes;
        LoadReport bytesReport;
        const bool bytesLoaded = fromBytes.LoadFromBytes(cut, &bytesReport);

        const std::string path =
            Write("cut.tlv", std::string_view(reinterpret_cast<const char*>(cut.data()), cut.size()));
        Template fromFile;
        LoadReport fileReport;
        // LoadFromBytes is the reference here. The path in the error is not compared, since only
        // Load is given one.
        EXPECT_EQ(fromFile.Load(path, &fileReport), bytesLoaded);
        EXPECT_EQ(fileReport.ok, bytesReport.ok);
        EXPECT_EQ(fileReport.error.code, bytesReport.error.code);
        EXPECT_EQ(fileReport.error.offset, bytesReport.error.offset);
        EXPECT_EQ(fileReport.error.part, bytesReport.error.part);
        EXPECT_EQ(fileReport.error.list, bytesReport.error.list);
        EXPECT_EQ(fileReport.error.position, bytesReport.error.position);
        EXPECT_EQ(fileReport.repairs.size(), bytesReport.repairs.size());
        // EXPECT_TRUE instead of EXPECT_EQ, so that a failure does not print two templates of
        // several megabytes.
        EXPECT_TRUE(fromFile == fromBytes);
        if (length == bytes.size()) {
            EXPECT_TRUE(fromFile == big);
        }
    }
}

TEST_F(TemplateFile, TooBigTemplateWritesNothing) {
    const std::string path = Write("old.tlv", Chars(kExample1));
    Template t = Example1();
    t.author.assign(70000, 'a');
    FileError error;
    // The old file has to keep its size, so the lengths must be checked before the file is opened
    // for writing.
    EXPECT_FALSE(t.Save(path, &error));
    EXPECT_EQ(error.code, FileErrc::StringTooLong);
    EXPECT_EQ(error.part, FilePart::Author);
    EXPECT_EQ(error.path, path);
    // The same without an error argument and for a path where no file exists yet: not even an
    // empty file may be left behind.
    EXPECT_FALSE(t.Save(dir + "/new.tlv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.tlv"));
    EXPECT_EQ(std::filesystem::file_size(path), kExample1.size());
}
