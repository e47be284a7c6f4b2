#include "tests/support/FileTestSupport.h"

#include "model/io/FileIdentity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#ifndef _WIN32
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace iotest {

void TempDirTest::SetUp() {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only if the directory did not exist yet.
    std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
        const auto path = fs::temp_directory_path() / ("talver-model-" + std::to_string(rng()));
        std::error_code ec;
        if (fs::create_directory(path, ec)) {
            const std::u8string utf8 = path.u8string();  // paths are UTF-8 throughout the model
            dir.assign(utf8.begin(), utf8.end());
        }
    }
    ASSERT_FALSE(dir.empty());
#else
    char pattern[] = "/tmp/talver-model-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
#endif
    ::chmod(dir.c_str(), 0755);
}

void TempDirTest::TearDown() {
    ::chmod(dir.c_str(), 0755);
    // Windows removes no read-only file (a test's target may be one); links are
    // not followed, so nothing outside the folder changes.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::u8path(dir), ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(fs::u8path(dir));
}

std::string TempDirTest::Write(const std::string& name, std::string_view bytes) const {
    // A narrow name would be taken in the ANSI code page on Windows, not as UTF-8.
    std::ofstream out(fs::u8path(dir + "/" + name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dir + "/" + name;
}

void SaveTargetTest::SetUp() {
    TempDirTest::SetUp();
    target = Write("old.tlv", "old content");
}

std::vector<std::string> SaveTargetTest::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(dir))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool IsSameFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = IdentityOfPath(a);
    const std::optional<FileIdentity> second = IdentityOfPath(b);
    return first && second && first->SameFileAs(*second);
}

Template Sample(std::size_t items) {
    Template t;
    t.author = "author";
    t.AddInitialSection();
    t.MutableLists()[0].resize(items);
    return t;
}

std::string Expected(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace iotest
