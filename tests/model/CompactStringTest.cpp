// The string an item keeps its name and text in: every byte value at every
// length an item holds, across the edge between the bytes inside the object and
// a block of their own, through every way a value is copied, moved and assigned.
#include "model/CompactString.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// `length` bytes that differ from their neighbours, with a 0 byte every 5th and
// bytes above 0x7F among them; `seed` makes two strings of one length differ.
std::string Bytes(std::size_t length, unsigned seed = 0) {
    std::string out(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        out[i] = i % 5 == 4 ? '\0' : static_cast<char>((i * 37 + seed * 11 + 1) % 256);
    return out;
}

struct Sample {
    const char* what;
    std::string bytes;
    bool onHeap;
};

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"empty", "", false},
        {"one 0 byte", std::string(1, '\0'), false},
        {"the longest kept inside, zeros within and at its end", Bytes(14) + '\0', false},
        {"the shortest with a block of its own", Bytes(16), true},
        {"another of the same length", Bytes(16, 1), true},
        {"the longest a field holds", Bytes(65535), true},
        {"longer than a field holds (what a save refuses)", Bytes(70000, 2), true},
    };
    return samples;
}

TEST(CompactString, KeepsEveryByteAtEveryLength) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        const CompactString built(s.bytes);
        EXPECT_EQ(built.size(), s.bytes.size());
        EXPECT_EQ(built.empty(), s.bytes.empty());
        EXPECT_EQ(std::string(built.begin(), built.end()), s.bytes);
        EXPECT_EQ(std::string_view(built.data(), built.size()), s.bytes);
        EXPECT_EQ(built.HeapBytes(), s.onHeap ? s.bytes.size() : 0u);
        EXPECT_TRUE(built == s.bytes);
        EXPECT_TRUE(s.bytes == built);

        const CompactString copied(built);
        EXPECT_EQ(std::string_view(copied), s.bytes);
        if (s.onHeap) {
            EXPECT_NE(copied.data(), built.data()) << "a copy has a block of its own";
        }

        CompactString source(s.bytes);
        const CompactString moved(std::move(source));
        EXPECT_EQ(std::string_view(moved), s.bytes);
        EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): a moved-from string is empty
    }
}

TEST(CompactString, EqualityComparesEveryByte) {
    const std::string a = Bytes(40);
    std::string b = a;
    b[39] = static_cast<char>(b[39] ^ 1);
    EXPECT_FALSE(CompactString(a) == CompactString(b));
    EXPECT_FALSE(CompactString(a) == CompactString(a.substr(0, 39)));
    EXPECT_FALSE(CompactString(std::string(1, '\0')) == CompactString());
    EXPECT_TRUE(CompactString(a) == CompactString(a));
}

TEST(CompactString, AssignsBetweenEveryPairOfSizes) {
    for (const Sample& from : Samples()) {
        for (const Sample& to : Samples()) {
            SCOPED_TRACE(std::string(from.what) + " over " + to.what);
            CompactString target(to.bytes);
            const CompactString source(from.bytes);
            target = source;
            EXPECT_EQ(std::string_view(target), from.bytes);
            EXPECT_EQ(std::string_view(source), from.bytes);

            CompactString movedInto(to.bytes);
            CompactString movedFrom(from.bytes);
            movedInto = std::move(movedFrom);
            EXPECT_EQ(std::string_view(movedInto), from.bytes);
            EXPECT_TRUE(movedFrom.empty());  // NOLINT(bugprone-use-after-move)

            CompactString assigned(to.bytes);
            assigned.Assign(from.bytes);
            EXPECT_EQ(std::string_view(assigned), from.bytes);
        }
    }
}

TEST(CompactString, AssigningItselfOrItsOwnBytesKeepsThem) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        CompactString value(s.bytes);
        CompactString& same = value;
        value = same;
        EXPECT_EQ(std::string_view(value), s.bytes);
        value = std::move(same);
        EXPECT_EQ(std::string_view(value), s.bytes);
        value.Assign(value);
        EXPECT_EQ(std::string_view(value), s.bytes);
        if (s.bytes.empty()) continue;
        // The tail of its own bytes: from a block into the object, or within either.
        value.Assign(std::string_view(value).substr(1));
        EXPECT_EQ(std::string_view(value), std::string_view(s.bytes).substr(1));
    }
}

TEST(CompactString, ShowsItsBytesInAFailedAssertion) {
    EXPECT_EQ(::testing::PrintToString(CompactString(std::string("a\0\"\\\xC0z", 6))), R"("a\x00\"\\\xC0z")");
    EXPECT_EQ(::testing::PrintToString(CompactString(std::string(16, 'q'))), '"' + std::string(16, 'q') + '"');
}

}  // namespace
