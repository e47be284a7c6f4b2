// Reading a file whole, with or without a template's signature.
#include "model/io/FileRead.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using FileRead = iotest::TempDirTest;

TEST_F(FileRead, WithoutASignatureAnyRegularFileIsReadWhole) {
    // The tool reads JSON through the same reader, without the template's check.
    std::string large(3 << 20, '\0');
    // Low bytes of `i * 7` alone repeat every 256 bytes, so all 4096-byte blocks would look alike.
    // The second term shifts each block by one (offset 0 holds 0, offset 4096 holds 1), and a
    // block read twice, skipped or swapped with its neighbour shows.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    const std::pair<std::string, std::string> cases[] = {
        {Write("empty.json", ""), ""},
        {Write("doc.json", "{\"lists\": []}"), "{\"lists\": []}"},
        {Write("large.bin", large), large},
    };
    for (const auto& [path, content] : cases) {
        SCOPED_TRACE(path);
        FileContent whole;
        FileError error;
        ASSERT_TRUE(ReadWholeFile(path, whole, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(std::string(whole.data.get(), whole.data.get() + whole.size), content);
        // Bytes already in the vector must be replaced, not appended to; the empty file has to
        // leave it empty.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        ASSERT_TRUE(ReadWholeFile(path, bytes, &error)) << static_cast<int>(error.code);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    }
}
