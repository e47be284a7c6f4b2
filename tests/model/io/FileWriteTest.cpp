// What a save does alike on every system: it gives up without a trace when the
// content is abandoned, and it saves back under every name the file system takes.
#include "model/Template.h"
#include "model/io/FileRead.h"
#include "model/io/FileWrite.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using iotest::Expected;
using iotest::ReadAll;
using iotest::Sample;

using SafeSave = iotest::SaveTargetTest;

TEST_F(SafeSave, AbandonedContentLeavesTheOldFileAndNoTemporary) {
    const std::vector<std::uint8_t> half(5000, 0x41);
    const auto halfThenGiveUp = [&](const ContentWriter& write) {
        EXPECT_TRUE(write(half));
        return false;
    };
    FileError error;
    EXPECT_FALSE(WriteFileReplacing(target, halfThenGiveUp, &error));
    EXPECT_EQ(error.code, FileErrc::Abandoned);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, EveryNameTheFileSystemTakesCanBeSavedBack) {
    // Names are UTF-8 in the model and UTF-16 for Windows; the ANSI code page
    // could hold neither the Cyrillic name nor the Chinese one. Elsewhere a name
    // is bytes: 255 of them, the most a Linux file system takes.
    std::string cyrillic;
#ifdef _WIN32
    for (int i = 0; i < 120; ++i) cyrillic += "ж";
    const std::vector<std::string> names = {std::string(255, 'n'), cyrillic, "\xE4\xB8\xAD.tlv"};
#else
    for (int i = 0; i < 127; ++i) cyrillic += "ж";
    ASSERT_EQ(cyrillic.size(), 254u);
    const std::vector<std::string> names = {std::string(255, 'n'), cyrillic};
#endif
    const Template t = Sample();
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string path = Write(name, "old");
        ASSERT_EQ(ReadAll(path), "old");
        FileError error;
        EXPECT_TRUE(t.Save(path, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(ReadAll(path), Expected(t));
        std::vector<std::uint8_t> back;
        EXPECT_TRUE(ReadWholeFile(path, back, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(std::string(back.begin(), back.end()), Expected(t));
        fs::remove(fs::u8path(path));
        EXPECT_TRUE(t.Save(path, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(ReadAll(path), Expected(t));
        fs::remove(fs::u8path(path));
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}
