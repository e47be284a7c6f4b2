// Saving on Windows replaces the target only once the new content is complete,
// keeps the target's attributes, and refuses what is read-only, held open by
// another program, or not a disk file. Windows keeps no permission bits, owners
// or FIFOs to speak of: its tests are the read-only attribute, the other
// attributes, folders and devices in the way, a file another program holds
// open, and names beyond the ANSI code page.
#include <windows.h>

#include "model/Template.h"
#include "model/io/FileRead.h"
#include "model/io/FileWrite.h"
#include "model/io/WindowsPath.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using iotest::Expected;
using iotest::ReadAll;
using iotest::Sample;

namespace {

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(fs::u8path(path).wstring().c_str());
}

bool SetAttributes(const std::string& path, DWORD attributes) {
    return ::SetFileAttributesW(fs::u8path(path).wstring().c_str(), attributes) != 0;
}

}  // namespace

using SafeSave = iotest::SaveTargetTest;

TEST_F(SafeSave, ReplacesTheTargetAndKeepsItsAttributes) {
    ASSERT_TRUE(SetAttributes(target, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const Template t = Sample();
    FileError error;
    ASSERT_TRUE(t.Save(target, &error)) << static_cast<int>(error.code);
    EXPECT_EQ(ReadAll(target), Expected(t));
    EXPECT_EQ(Attributes(target) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, ReadOnlyTargetIsRefusedAndUnchanged) {
    ASSERT_TRUE(SetAttributes(target, FILE_ATTRIBUTE_READONLY));
    FileError error;
    EXPECT_FALSE(Sample().Save(target, &error));
    EXPECT_EQ(error.code, FileErrc::ReadOnly);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_NE(Attributes(target) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, TargetHeldOpenByAnotherProgramIsUnchangedAndNoTemporaryRemains) {
    // Another program reading the file without letting it be renamed or deleted.
    HANDLE held = ::CreateFileW(fs::u8path(target).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FileError error;
    EXPECT_FALSE(Sample().Save(target, &error));
    EXPECT_EQ(error.code, FileErrc::AccessDenied);
    ::CloseHandle(held);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tlv"});
}

TEST_F(SafeSave, SaveFailuresNameTheirReason) {
    fs::create_directory(dir + "/folder");
    struct Case {
        std::string path;
        FileErrc expected;
    } const cases[] = {
        {dir + "/no/such/dir/t.tlv", FileErrc::NotFound},
        {dir + "/old.tlv/inside.tlv", FileErrc::NotFound},
        {dir + "/folder", FileErrc::IsDirectory},
        {"NUL", FileErrc::NotRegularFile},
    };
    const std::vector<std::string> before = Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileError error;
        EXPECT_FALSE(Sample().Save(c.path, &error));
        EXPECT_EQ(error.code, c.expected);
        EXPECT_EQ(Entries(), before);
        EXPECT_TRUE(fs::is_empty(dir + "/folder"));
        EXPECT_EQ(ReadAll(target), "old content");
    }
}

namespace {

// The names in the folder `wide` (a WindowsFilePath); std::filesystem of
// MinGW's libstdc++ does not walk "\\?\" paths.
std::vector<std::string> WideEntries(const std::wstring& wide) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(fs::path(name).string());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace

TEST_F(SafeSave, FolderPathsBeyondMaxPathSaveReplaceAndReadBack) {
    // Three folders of 100 characters: the file's path is over 300 characters
    // long, beyond MAX_PATH (260), in both the "/" and the "\" spelling.
    std::vector<std::string> folders;
    std::string folder = dir;
    for (const char letter : {'a', 'b', 'c'}) {
        folder += "/" + std::string(100, letter);
        folders.push_back(folder);
        ASSERT_TRUE(::CreateDirectoryW(WindowsFilePath(folder).c_str(), nullptr)) << ::GetLastError();
    }
    std::string backslashed = folder + "/long.tlv";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    for (const std::string& path : {folder + "/long.tlv", backslashed}) {
        SCOPED_TRACE(path.substr(0, 3) + "..." + path.substr(path.size() - 10));
        ASSERT_GT(path.size(), 300u);
        const Template first = Sample(2);
        const Template second = Sample(5);
        FileError error;
        EXPECT_TRUE(first.Save(path, &error)) << static_cast<int>(error.code);   // a new file
        EXPECT_TRUE(second.Save(path, &error)) << static_cast<int>(error.code);  // replacing it
        std::vector<std::uint8_t> back;
        EXPECT_TRUE(ReadWholeFile(path, back, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(std::string(back.begin(), back.end()), Expected(second));
        EXPECT_EQ(WideEntries(WindowsFilePath(folder)), std::vector<std::string>{"long.tlv"});
        EXPECT_TRUE(iotest::IsSameFile(path, folder + "/long.tlv"));
        EXPECT_TRUE(::DeleteFileW(WindowsFilePath(path).c_str()));
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::RemoveDirectoryW(WindowsFilePath(*it).c_str());
}

TEST_F(SafeSave, OtherHardLinksKeepTheOldContent) {
    const std::string other = dir + "/other-name.tlv";
    fs::create_hard_link(target, other);
    const Template t = Sample();
    ASSERT_TRUE(t.Save(target));
    EXPECT_EQ(ReadAll(target), Expected(t));
    EXPECT_EQ(ReadAll(other), "old content");
}
