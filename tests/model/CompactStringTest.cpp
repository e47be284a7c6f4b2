// The string an item keeps its name and text in: every byte value at every
// length an item holds, across the edge between the bytes inside the object and
// a block of their own, through every way a value is copied, moved and assigned.
#include "model/CompactString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <stdexcept>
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

// Replacing the bytes between a kept prefix and suffix: in a block that stays,
// grows or shrinks, into and out of the object across its 15 bytes, at either
// end and in the middle, with bytes of every value.
TEST(CompactString, ReplacesTheBytesBetweenAPrefixAndASuffix) {
    struct Case {
        const char* what;
        std::string start;
        std::size_t offset;
        std::size_t count;
        std::string with;
        std::string expected;
    };
    const std::string long40 = Bytes(40);
    const std::string other = Bytes(16, 3);
    const std::string inl = "abcdefghijklm";  // 13 bytes, inside the object
    const std::vector<Case> cases = {
        {"a letter typed inside a long text", long40, 17, 0, "Z", long40.substr(0, 17) + "Z" + long40.substr(17)},
        {"a letter deleted inside a long text", long40, 17, 1, "", long40.substr(0, 17) + long40.substr(18)},
        {"a letter overtyped in a long text", long40, 39, 1, std::string(1, '\0'),
         long40.substr(0, 39) + std::string(1, '\0')},
        {"typed at the start of a long text", long40, 0, 0, "\xC0\xFF", "\xC0\xFF" + long40},
        {"typed at the end of a long text", long40, 40, 0, "\xC0\xFF", long40 + "\xC0\xFF"},
        {"a long text half replaced by more", long40, 5, 20, other, long40.substr(0, 5) + other + long40.substr(25)},
        {"a long text cut to the shortest on the heap", long40, 8, 24, "", long40.substr(0, 8) + long40.substr(32)},
        {"a long text cut into the object", long40, 3, 30, "q", long40.substr(0, 3) + "q" + long40.substr(33)},
        {"a long text emptied", long40, 0, 40, "", ""},
        {"an inline text grown to 15", inl, 13, 0, "no", "abcdefghijklmno"},
        {"an inline text grown to 16, out of the object", inl, 2, 0, "123", "ab123cdefghijklm"},
        {"an inline text grown to a long one", inl, 6, 1, long40, "abcdef" + long40 + "hijklm"},
        {"an inline text shrunk", inl, 0, 12, "", "m"},
        {"an empty string given bytes", "", 0, 0, "\x01\x02", "\x01\x02"},
        {"nothing replaced by nothing", long40, 20, 0, "", long40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompactString value(c.start);
        const char* block = value.data();
        value.Replace(c.offset, c.count, c.with);
        EXPECT_EQ(std::string_view(value), c.expected);
        EXPECT_EQ(value.HeapBytes(), c.expected.size() > CompactString::kInlineBytes ? c.expected.size() : 0u);
        if (c.start.size() > CompactString::kInlineBytes && c.with.size() == c.count) {
            EXPECT_EQ(value.data(), block) << "a change of the same length stays in its block";
        }
        const CompactString copy(value);
        EXPECT_EQ(std::string_view(copy), c.expected);
    }
}

TEST(CompactString, ReplacesWithItsOwnBytes) {
    for (const Sample& s : Samples()) {
        if (s.bytes.size() < 4) continue;
        SCOPED_TRACE(s.what);
        const std::size_t n = s.bytes.size();
        // Its own tail before itself (grows, maybe out of the object or into a
        // moved block), then its own head over its tail (shrinks).
        CompactString value(s.bytes);
        value.Replace(0, 0, std::string_view(value).substr(n / 2));
        std::string expected = s.bytes.substr(n / 2) + s.bytes;
        EXPECT_EQ(std::string_view(value), expected);
        value.Replace(3, value.size() - 3, std::string_view(value).substr(0, 2));
        expected = expected.substr(0, 3) + expected.substr(0, 2);
        EXPECT_EQ(std::string_view(value), expected);
    }
}

TEST(CompactString, AReplaceBeyondTheEndThrowsAndKeepsTheValue) {
    for (const std::string& start : {std::string("short"), Bytes(30)}) {
        SCOPED_TRACE(start.size());
        CompactString value(start);
        EXPECT_THROW(value.Replace(start.size() + 1, 0, "x"), std::out_of_range);
        EXPECT_THROW(value.Replace(2, start.size() - 1, "x"), std::out_of_range);
        EXPECT_EQ(std::string_view(value), start);
    }
}

// Many replaces of every size at random places, across the 15-byte edge in
// both directions, against std::string doing the same.
TEST(CompactString, ReplacesAsAStdStringDoes) {
    std::mt19937 rng(20270102);
    std::string shadow;
    CompactString value;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t offset = rng() % (shadow.size() + 1);
        const std::size_t count = rng() % (shadow.size() - offset + 1) % 6;
        // Longer texts shrink more often, so that the length wanders around the edge.
        const std::size_t added = rng() % (shadow.size() > CompactString::kInlineBytes ? 4 : 9);
        std::string with = Bytes(added, static_cast<unsigned>(step));
        if (rng() % 4 == 0 && !shadow.empty()) {
            const std::size_t from = rng() % shadow.size();
            with = shadow.substr(from, std::min<std::size_t>(added, shadow.size() - from));
            value.Replace(offset, count, std::string_view(value).substr(from, with.size()));
        } else {
            value.Replace(offset, count, with);
        }
        shadow.replace(offset, count, with);
        ASSERT_EQ(std::string_view(value), shadow) << "step " << step;
        ASSERT_EQ(value.HeapBytes(), shadow.size() > CompactString::kInlineBytes ? shadow.size() : 0u);
    }
}

TEST(CompactString, ShowsItsBytesInAFailedAssertion) {
    EXPECT_EQ(::testing::PrintToString(CompactString(std::string("a\0\"\\\xC0z", 6))), R"("a\x00\"\\\xC0z")");
    EXPECT_EQ(::testing::PrintToString(CompactString(std::string(16, 'q'))), '"' + std::string(16, 'q') + '"');
}

}  // namespace
