// A file is known as one file by each of the names that lead to it, and by none
// of the names that lead elsewhere or nowhere.
#include "model/io/FileIdentity.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

using FileIdentityOfPath = iotest::SaveTargetTest;

TEST_F(FileIdentityOfPath, KnowsAFileByEachOfItsNames) {
    const std::string hard = dir + "/hard.tlv";
    const std::string twin = Write("twin.tlv", "old content");
    fs::create_hard_link(fs::u8path(target), fs::u8path(hard));
    const std::string missing = dir + "/missing.tlv";
    std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {target, target, true}, {target, hard, true},     {dir + "/./old.tlv", target, true},
        {target, twin, false},  {target, missing, false}, {missing, missing, false},
        {target, dir, false},
    };
#ifdef _WIN32
    // Windows takes either separator.
    std::string backslashed = target;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    cases.emplace_back(backslashed, target, true);
#else
    // Symbolic links need no privilege here.
    const std::string soft = dir + "/soft.tlv";
    fs::create_symlink("old.tlv", soft);
    cases.emplace_back(soft, target, true);
#endif
    for (const auto& [a, b, same] : cases) {
        SCOPED_TRACE(a + " | " + b);
        const std::optional<FileIdentity> first = IdentityOfPath(a);
        const std::optional<FileIdentity> second = IdentityOfPath(b);
        EXPECT_EQ(first && second && first->SameFileAs(*second), same);
    }
}

TEST_F(FileIdentityOfPath, TellsAFileFromAFolder) {
    const std::optional<FileIdentity> file = IdentityOfPath(target);
    const std::optional<FileIdentity> folder = IdentityOfPath(dir);
    ASSERT_TRUE(file && folder);
    EXPECT_EQ(file->type, FileIdentity::Type::Regular);
    EXPECT_EQ(folder->type, FileIdentity::Type::Directory);
    EXPECT_FALSE(IdentityOfPath(dir + "/missing.tlv"));
}
