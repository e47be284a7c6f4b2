// Reading on Windows: only disk files, never waiting on a pipe or a device, and
// a template's signature checked before anything more is read.
#include <windows.h>

#include "model/Template.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using FileRead = iotest::TempDirTest;

namespace {

// The Load error code, or kLoaded.
constexpr int kLoaded = 250;
int LoadResult(const std::string& path) {
    Template t;
    LoadReport report;
    if (t.Load(path, &report)) return kLoaded;
    EXPECT_EQ(report.error.path, path);
    EXPECT_EQ(t.ListCount(), 0u);
    return static_cast<int>(report.error.code);
}

}  // namespace

TEST_F(FileRead, OnlyRegularTemplateFilesAreReadAndNothingWaits) {
    // A pipe whose writer never writes: a reader that got past the check would
    // wait in ReadFile for ever.
    const std::wstring pipeName = L"\\\\.\\pipe\\talver-file-read-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server =
        ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::u8string pipeUtf8 = std::filesystem::path(pipeName).u8string();
    const std::string pipe(pipeUtf8.begin(), pipeUtf8.end());
    struct Case {
        std::string path;
        int expected;
    } const cases[] = {
        {"NUL", static_cast<int>(FileErrc::NotRegularFile)},
        {pipe, static_cast<int>(FileErrc::NotRegularFile)},
        {dir, static_cast<int>(FileErrc::IsDirectory)},
        {dir + "/missing.tlv", static_cast<int>(FileErrc::NotFound)},
        {dir + "/missing/t.tlv", static_cast<int>(FileErrc::NotFound)},
        {Write("empty.tlv", ""), static_cast<int>(FileErrc::Empty)},
        {Write("json.txt", "{\"author\": \"\"}"), static_cast<int>(FileErrc::NotTemplate)},
        {Write("short.tlv", "\xD0\x01"), static_cast<int>(FileErrc::Truncated)},
        {Write("right.tlv", std::string_view("\xD0\0\0\0\0\0\0\0\0", 9)), kLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LoadResult(c.path), c.expected);
    }
    ::CloseHandle(server);
}
