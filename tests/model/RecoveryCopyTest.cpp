// The recovery copy's file and the thread that writes it, and the history's
// change count by which the editor knows that the copy is behind.
#include "model/RecoveryCopy.h"
#include "model/RecoveryCopyWriter.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Every field its own value, a non-UTF-8 path and a zero byte included.
RecoveryCopy SampleCopy() {
    RecoveryCopy copy;
    copy.instance = "4f1c-instance";
    copy.fileName = "отчёт.tlv";
    copy.filePath = std::string("/home/u/\xD0\xD0x/\xFF") + '\0' + "tail.tlv";
    copy.writtenAt = 1798898700123;  // 2027-01-02 14:05:00.123 UTC
    Template t;
    t.AddInitialSection();
    t.author = "who";
    EXPECT_TRUE(t.SaveToBytes(copy.templateBytes));
    return copy;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RecoveryCopyFile : public modeltest::TempDirTest {};

TEST_F(RecoveryCopyFile, WrittenCopyReadsBackFieldForFieldAndEqualsItsEncoding) {
    const RecoveryCopy copy = SampleCopy();
    const std::string path = dir + "/a.talver-recovery";
    FileError error;
    ASSERT_TRUE(WriteRecoveryCopy(path, copy, &error)) << static_cast<int>(error.code);
    EXPECT_EQ(FileBytes(path), EncodeRecoveryCopy(copy)) << "streamed and assembled copies are the same bytes";
    RecoveryCopy back;
    const RecoveryCopyRead read = ReadRecoveryCopy(path, back);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(back, copy);
}

TEST_F(RecoveryCopyFile, EveryTruncationAndEveryFlippedByteIsDamage) {
    const std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(SampleCopy());
    RecoveryCopy back;
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeRecoveryCopy(std::span(bytes).first(n), back)) << "cut at " << n;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= 0x20;
        EXPECT_FALSE(DecodeRecoveryCopy(flipped, back)) << "byte " << at;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeRecoveryCopy(longer, back));
}

TEST_F(RecoveryCopyFile, DamagedAndUnreadableCopiesAreToldApart) {
    std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(SampleCopy());
    bytes[bytes.size() / 2] ^= 1;
    PutFile(dir + "/damaged", bytes);
    RecoveryCopy back;
    EXPECT_EQ(ReadRecoveryCopy(dir + "/damaged", back).fault, RecoveryCopyFault::Damaged);
    const RecoveryCopyRead missing = ReadRecoveryCopy(dir + "/missing", back);
    EXPECT_EQ(missing.fault, RecoveryCopyFault::Unreadable);
    EXPECT_EQ(missing.error.code, FileErrc::NotFound);
    fs::create_directory(dir + "/folder");
    EXPECT_EQ(ReadRecoveryCopy(dir + "/folder", back).fault, RecoveryCopyFault::Unreadable);
}

TEST_F(RecoveryCopyFile, WriterCarriesOutTheNewestRequestInOrder) {
    const std::string path = dir + "/w.talver-recovery";
    RecoveryCopyWriter writer(path);
    RecoveryCopy first = SampleCopy();
    RecoveryCopy second = SampleCopy();
    second.fileName = "second.tlv";
    writer.Write(first);
    writer.Write(second);
    writer.Finish();
    RecoveryCopy back;
    ASSERT_TRUE(ReadRecoveryCopy(path, back).Ok());
    EXPECT_EQ(back, second);
    EXPECT_EQ(writer.LastOutcome().request, 2u);
    EXPECT_TRUE(writer.LastOutcome().wrote);

    writer.Write(first);
    writer.Remove();
    writer.Finish();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(writer.LastOutcome().error.Failed());
    writer.Remove();  // nothing there: no failure
    writer.Finish();
    EXPECT_FALSE(writer.LastOutcome().error.Failed());
}

TEST_F(RecoveryCopyFile, WriterReportsAFailedWriteAndTheDestructorFinishesTheLastRequest) {
    {
        RecoveryCopyWriter writer(dir + "/no-such-folder/w.talver-recovery");
        writer.Write(SampleCopy());
        writer.Finish();
        EXPECT_EQ(writer.LastOutcome().error.code, FileErrc::NotFound);
        EXPECT_TRUE(writer.LastOutcome().wrote);
    }
    const std::string path = dir + "/late.talver-recovery";
    {
        RecoveryCopyWriter writer(path);
        writer.Write(SampleCopy());
    }
    RecoveryCopy back;
    EXPECT_TRUE(ReadRecoveryCopy(path, back).Ok());
}

TEST(TemplateHistoryChanges, EveryChangeMergeUndoRedoAndClearCountsNothingElse) {
    Template t;
    t.AddInitialSection();
    TemplateHistory history;
    std::uint64_t last = history.ChangeCount();
    const auto changed = [&] {
        const std::uint64_t now = history.ChangeCount();
        const bool moved = now != last;
        last = now;
        return moved;
    };
    ItemAddress added = 0;
    bool shifted = false;
    ASSERT_TRUE(history.InsertItem(t, 0, false, ItemKind::Section, added, shifted));
    EXPECT_TRUE(changed()) << "a step";
    history.SetItemProperties(t, added, "a", "", 1, 0, 0, 7);
    EXPECT_TRUE(changed());
    history.SetItemProperties(t, added, "ab", "", 1, 0, 0, 7);
    EXPECT_TRUE(changed()) << "a merge into the last step";
    history.SetInfo(t, InfoField::Author, "x", 9);
    history.SetInfo(t, InfoField::Author, "xy", 9);
    EXPECT_TRUE(changed());
    history.MarkSaved();
    EXPECT_FALSE(changed()) << "a save changes no template";
    history.Undo(t);
    EXPECT_TRUE(changed());
    history.Redo(t);
    EXPECT_TRUE(changed());
    history.Redo(t);  // nothing to redo
    EXPECT_FALSE(changed());
    history.Clear();
    EXPECT_TRUE(changed());
}

}  // namespace
