// What the tests of reading and saving files share: a fresh folder per test,
// the target a save replaces, and what a person would look at afterwards (the
// bytes of a file, the names in its folder).
#pragma once

#include "model/Template.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace iotest {

// A fresh directory under the system's temporary folder for each test, removed
// with all it holds (made writable again first, in case the test took that away).
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `bytes` to `name` inside the directory and returns the path.
    std::string Write(const std::string& name, std::string_view bytes) const;
    std::string dir;  // UTF-8
};

// A folder holding "old.tlv" with the text "old content", the file a save
// replaces or must leave as it was.
class SaveTargetTest : public TempDirTest {
protected:
    void SetUp() override;
    // The names in the folder, sorted: what a save must not leave behind.
    std::vector<std::string> Entries() const;
    std::string target;
};

// The whole content of the file at `path` (UTF-8); empty when there is none.
std::string ReadAll(const std::string& path);

// True when both paths name one existing file (links followed).
bool IsSameFile(const std::string& a, const std::string& b);

// A template of one section list with `items` items, and its saved bytes.
Template Sample(std::size_t items = 3);
std::string Expected(const Template& t);

}  // namespace iotest
