// The recovery copy's file and the thread that writes it, and the history's
// change count by which the editor knows that the copy is behind.
#include "model/RecoveryCopy.h"
#include "model/RecoveryCopyWriter.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"
#include "tests/support/FileTestSupport.h"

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
    // The zero is appended as a char because inside the literal it would end the string. The tail
    // behind it makes any step that treats the path as zero-terminated show up as a difference.
    copy.filePath = std::string("/home/u/\xD0\xD0x/\xFF") + '\0' + "tail.tlv";
    copy.writtenAt = 1798898700123;  // 2027-01-02 14:05:00.123 UTC
    Template t;
    t.AddInitialSection();
    t.author = "who";
    // ASSERT_TRUE can't be used in a function that returns a value, so a failure is recorded here
    // and the copy is returned all the same.
    EXPECT_TRUE(t.SaveToBytes(copy.templateBytes));
    return copy;
}

// A file that can't be opened gives an empty vector, since the stream iterator then equals the end
// iterator at once.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed when the function returns, so the bytes are in the file before the next
// statement reads it.
void PutFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RecoveryCopyFile : public iotest::TempDirTest {};

TEST_F(RecoveryCopyFile, WrittenCopyReadsBackFieldForFieldAndEqualsItsEncoding) {
    const RecoveryCopy copy = SampleCopy();
    const std::string path = dir + "/a.talver-recovery";
    FileError error;
    ASSERT_TRUE(WriteRecoveryCopy(path, copy, &error)) << static_cast<int>(error.code);
    // Ties the two encoders together: what the tests below show for assembled bytes then holds for
    // written files too.
    EXPECT_EQ(FileBytes(path), EncodeRecoveryCopy(copy)) << "streamed and assembled copies are the same bytes";
    RecoveryCopy back;
    const RecoveryCopyRead read = ReadRecoveryCopy(path, back);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(back, copy);
}

TEST_F(RecoveryCopyFile, EveryTruncationAndEveryFlippedByteIsDamage) {
    const std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(SampleCopy());
    RecoveryCopy back;
    // Every proper prefix is tried, from no bytes at all to one byte short of the whole; the full
    // length is left out because it must decode.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeRecoveryCopy(std::span(bytes).first(n), back)) << "cut at " << n;
    // Each turn starts from a fresh copy, so exactly one bit of one byte is wrong. Such a flip can
    // leave a plausible value, as 0x61 'a' becomes 0x41 'A', so the decoder must notice damage
    // inside text as well as in the structure.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= 0x20;
        EXPECT_FALSE(DecodeRecoveryCopy(flipped, back)) << "byte " << at;
    }
    std::vector<std::uint8_t> longer = bytes;
    // A byte too many is damage as well: decoding must account for the whole input, not just find
    // a valid copy at its start.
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
    // A folder exists, yet it has no content to judge, so it must be reported as unreadable rather
    // than damaged. On Linux it can even be opened for reading; only the read itself fails.
    fs::create_directory(dir + "/folder");
    EXPECT_EQ(ReadRecoveryCopy(dir + "/folder", back).fault, RecoveryCopyFault::Unreadable);
}

Template SampleTemplate(const char* name) {
    Template t;
    t.AddInitialSection();
    // The item is the section that AddInitialSection has just made; without that call there would
    // be no list 0 to index. The name is what tells one sample's bytes from another's.
    t.MutableLists()[0][0].name = name;
    return t;
}

std::vector<std::uint8_t> Bytes(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

// Both ways of taking the template: a child process (where there is fork) and
// the bytes taken by the calling thread.
class RecoveryWriter : public iotest::TempDirTest,
                       public ::testing::WithParamInterface<RecoveryCopyWriter::Snapshot> {};

TEST_P(RecoveryWriter, WritesTheTemplateAsItWasWhenAskedAndRemovesInOrder) {
    const std::string path = dir + "/w.talver-recovery";
    RecoveryCopyWriter writer(path, GetParam());
    Template t = SampleTemplate("first");
    RecoveryCopy fields = SampleCopy();
    fields.templateBytes = {1, 2, 3};  // ignored: the template's own bytes go
    ASSERT_EQ(writer.Write(t, fields), RecoveryCopyWriter::Started::Yes);
    // Taken after Write has returned but before the change below, so these are the bytes the file
    // must hold whichever way the snapshot is made.
    const std::vector<std::uint8_t> asked = Bytes(t);
    // Changed while the copy may still be under way: the copy keeps the
    // template of the moment it was asked for.
    t.MutableLists()[0][0].name = "changed";
    // The file may be read only after this: Write merely starts the work, and until Finish returns
    // the copy may not exist yet.
    writer.Finish();
    RecoveryCopy back;
    ASSERT_TRUE(ReadRecoveryCopy(path, back).Ok());
    EXPECT_EQ(back.templateBytes, asked);
    EXPECT_EQ(back.fileName, fields.fileName);
    EXPECT_EQ(back.filePath, fields.filePath);
    EXPECT_EQ(back.instance, fields.instance);
    EXPECT_EQ(back.writtenAt, fields.writtenAt);
    // Requests are numbered from 1, and the outcome carries the number of the request it belongs
    // to.
    EXPECT_EQ(writer.LastOutcome().request, 1u);
    EXPECT_TRUE(writer.LastOutcome().wrote);
    EXPECT_FALSE(writer.LastOutcome().error.Failed());

    // A removal asked for while the copy is still being written comes after it,
    // however the two race.
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(writer.Write(t, fields), RecoveryCopyWriter::Started::Yes);
        writer.Remove();
        writer.Finish();
        ASSERT_FALSE(fs::exists(path)) << "round " << round;
    }
    // The last outcome is now the removal's, not that of the write before it.
    EXPECT_FALSE(writer.LastOutcome().wrote);
    EXPECT_FALSE(writer.LastOutcome().error.Failed());
    writer.Remove();  // nothing there: no failure
    writer.Finish();
    EXPECT_FALSE(writer.LastOutcome().error.Failed());
}

TEST_P(RecoveryWriter, SaysWhatFailedAndWhatCannotBeEncoded) {
    RecoveryCopyWriter writer(dir + "/no-such-folder/w.talver-recovery", GetParam());
    // The missing folder does not show yet: Started::Yes says only that the request was taken up,
    // and the failure arrives with the outcome after Finish.
    ASSERT_EQ(writer.Write(SampleTemplate("x"), SampleCopy()), RecoveryCopyWriter::Started::Yes);
    writer.Finish();
    EXPECT_EQ(writer.LastOutcome().error.code, FileErrc::NotFound);
    // True although no file came about: wrote tells that the request was a write and not a
    // removal, while success or failure is in error.
    EXPECT_TRUE(writer.LastOutcome().wrote);

    Template tooLong = SampleTemplate("x");
    // One byte over the limit, the smallest text that can't be encoded.
    tooLong.MutableLists()[0][0].text = ByteString(MaxStringBytes + 1, 'a');
    RecoveryCopyWriter second(dir + "/long.talver-recovery", GetParam());
    const RecoveryCopyWriter::Started started = second.Write(tooLong, SampleCopy());
    second.Finish();
    // Told at once where the bytes are taken here, by the outcome where a child takes them.
    EXPECT_TRUE(started == RecoveryCopyWriter::Started::Unencodable ||
                second.LastOutcome().error.code == FileErrc::StringTooLong);
    EXPECT_FALSE(fs::exists(dir + "/long.talver-recovery"));
}

TEST_P(RecoveryWriter, TheDestructorFinishesTheLastRequest) {
    const std::string path = dir + "/late.talver-recovery";
    {
        // The block ends the writer's life without a call to Finish, so its destructor has to see
        // the request through. If it dropped the request, the read below would find no file.
        RecoveryCopyWriter writer(path, GetParam());
        // The template and the fields are temporaries that are gone once this statement ends, so
        // the writer can't rely on either of them afterwards.
        ASSERT_EQ(writer.Write(SampleTemplate("late"), SampleCopy()), RecoveryCopyWriter::Started::Yes);
    }
    RecoveryCopy back;
    ASSERT_TRUE(ReadRecoveryCopy(path, back).Ok());
    EXPECT_EQ(back.templateBytes, Bytes(SampleTemplate("late")));
}

INSTANTIATE_TEST_SUITE_P(Snapshots, RecoveryWriter,
                         ::testing::Values(RecoveryCopyWriter::Snapshot::ByChildProcess,
                                           RecoveryCopyWriter::Snapshot::ByBytes),
                         [](const ::testing::TestParamInfo<RecoveryCopyWriter::Snapshot>& param) {
                             return param.param == RecoveryCopyWriter::Snapshot::ByChildProcess ? "ChildProcess"
                                                                                                : "Bytes";
                         });

TEST(TemplateHistoryChanges, EveryChangeMergeUndoRedoAndClearCountsNothingElse) {
    Template t;
    t.AddInitialSection();
    TemplateHistory history;
    std::uint64_t last = history.ChangeCount();
    // Compares with the count at the previous call and then moves the mark, so each call answers
    // for the steps since the last one. A check left out would let its change be credited to the
    // next.
    const auto changed = [&] {
        const std::uint64_t now = history.ChangeCount();
        const bool moved = now != last;
        last = now;
        return moved;
    };
    ItemAddress added = 0;
    bool shifted = false;
    // Asserted because the later calls use the address it returns in added.
    ASSERT_TRUE(history.InsertItem(t, 0, false, ItemKind::Section, added, shifted));
    EXPECT_TRUE(changed()) << "a step";
    history.SetItemProperties(t, added, "a", "", 1, 0, 0, 7);
    EXPECT_TRUE(changed());
    // Carries the same last argument, 7, as the call before, which lets it join that step. The
    // number of steps stays the same but the template differs, so the count must move.
    history.SetItemProperties(t, added, "ab", "", 1, 0, 0, 7);
    EXPECT_TRUE(changed()) << "a merge into the last step";
    {
        const TemplateHistory::StepGroup group(history, EditKind::Paste);
        history.SetItemProperties(t, added, "g1", "", 1, 0, 0);
        EXPECT_TRUE(changed()) << "the group's first change";
        history.SetItemProperties(t, added, "g2", "", 1, 0, 0);
        EXPECT_TRUE(changed()) << "a change joining the group's step";
    }
    history.SetInfo(t, InfoField::Author, "x", 9);
    // Merges into the step before it, so the single Undo and Redo below act on both author changes
    // together.
    history.SetInfo(t, InfoField::Author, "xy", 9);
    EXPECT_TRUE(changed());
    history.MarkSaved();
    EXPECT_FALSE(changed()) << "a save changes no template";
    history.Undo(t);
    EXPECT_TRUE(changed());
    history.Redo(t);
    EXPECT_TRUE(changed());
    // The one undone step has been redone already, so this call finds nothing and must leave the
    // count alone.
    history.Redo(t);  // nothing to redo
    EXPECT_FALSE(changed());
    // Clear isn't given the template and so can't alter it, yet it counts as a change.
    history.Clear();
    EXPECT_TRUE(changed());
}

}  // namespace
