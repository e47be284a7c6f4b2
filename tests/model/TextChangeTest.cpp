// A change of a byte string kept as its changed middle: either side is rebuilt
// exactly from the other, and a run of changes joined into one holds no more
// than the span they cover.
#include "model/TextChange.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

struct BetweenCase {
    const char* what;
    std::string before;
    std::string after;
    std::size_t prefix;
    std::size_t suffix;
    std::string removed;
    std::string inserted;
};

const BetweenCase kBetween[] = {
    {"one byte replaced in the middle", "abcdef", "abXdef", 2, 3, "c", "X"},
    {"a repeated byte appended: the prefix is taken first", "aaa", "aaaa", 3, 0, "", "a"},
    {"a repeated byte removed", "zzzz", "zzz", 3, 0, "z", ""},
    {"from nothing", "", "xyz", 0, 0, "", "xyz"},
    {"to nothing", "qrs", "", 0, 0, "qrs", ""},
    {"a longer end", "hello", "help me", 3, 0, "lo", "p me"},
    {"zero bytes are bytes", "a\0b"s, "a\0\0b"s, 2, 1, "", "\0"s},
    {"nothing shared", "\xC0\xC1", "\xE0\xE1\xE2", 0, 0, "\xC0\xC1", "\xE0\xE1\xE2"},
};

TEST(TextChange, KeepsOnlyTheMiddleAndRebuildsBothSides) {
    for (const BetweenCase& c : kBetween) {
        SCOPED_TRACE(c.what);
        const TextChange change = TextChange::Between(c.before, c.after);
        EXPECT_EQ(change.Prefix(), c.prefix);
        EXPECT_EQ(change.Suffix(), c.suffix);
        EXPECT_EQ(change.Removed(), c.removed);
        EXPECT_EQ(change.Inserted(), c.inserted);
        ASSERT_TRUE(change.FitsAfter(c.after));
        ASSERT_TRUE(change.FitsBefore(c.before));
        EXPECT_EQ(change.Before(c.after), c.before);
        EXPECT_EQ(change.After(c.before), c.after);
        EXPECT_EQ(change.Empty(), c.before == c.after);
    }
}

// Long strings are compared a block at a time, then eight bytes, then one: a
// byte changed, inserted or removed on either side of every such edge is found
// with the exact prefix and suffix around it.
TEST(TextChange, FindsTheChangedByteAtEveryPlaceInALongString) {
    for (const std::size_t length : {7u, 8u, 9u, 255u, 256u, 257u, 520u, 4000u}) {
        std::string before(length, '\0');
        for (std::size_t i = 0; i < length; ++i) before[i] = static_cast<char>('A' + i % 23);
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{255}, std::size_t{256},
              std::size_t{257}, std::size_t{263}, std::size_t{264}, length / 2, length - 1}) {
            if (at >= length) continue;
            SCOPED_TRACE(std::to_string(length) + " bytes, at " + std::to_string(at));
            std::string replaced = before;
            replaced[at] = '\xFF';
            const TextChange change = TextChange::Between(before, replaced);
            EXPECT_EQ(change.Prefix(), at);
            EXPECT_EQ(change.Suffix(), length - at - 1);
            EXPECT_EQ(change.Inserted(), "\xFF");

            // A second byte changed at the end: the suffix stops there, however far it is.
            std::string twice = replaced;
            twice[length - 1] = '\xFE';
            const TextChange both = TextChange::Between(before, twice);
            EXPECT_EQ(both.Prefix(), at);
            EXPECT_EQ(both.Suffix(), 0u);

            const std::string inserted = before.substr(0, at) + '\xFF' + before.substr(at);
            const TextChange insert = TextChange::Between(before, inserted);
            EXPECT_EQ(insert.Prefix(), at);
            EXPECT_EQ(insert.Suffix(), length - at);
            EXPECT_EQ(insert.Removed(), "");

            const TextChange removal = TextChange::Between(inserted, before);
            EXPECT_EQ(removal.Prefix(), at);
            EXPECT_EQ(removal.Suffix(), length - at);
            EXPECT_EQ(removal.Removed(), "\xFF");
        }
    }
}

TEST(TextChange, AStringOfAnotherLengthDoesNotFit) {
    const TextChange change = TextChange::Between("0123456789", "0123x456789");
    EXPECT_FALSE(change.FitsAfter("0123456789"));
    EXPECT_FALSE(change.FitsAfter("012"));
    EXPECT_FALSE(change.FitsBefore("0123x456789"));
    EXPECT_TRUE(change.FitsAfter("abcdefghijk"));
}

// One random edit: a few bytes inserted, removed or replaced anywhere.
std::string Edited(const std::string& text, std::mt19937& rng) {
    const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    const std::size_t cut = at < text.size() ? rng() % std::min<std::size_t>(4, text.size() - at + 1) : 0;
    std::string with(rng() % 4, '\0');
    // A small alphabet, so that the new bytes often equal their neighbours.
    for (char& c : with) c = static_cast<char>('a' + rng() % 3);
    return text.substr(0, at) + with + text.substr(at + cut);
}

// Typing runs joined into one change, as the history joins a field's typing:
// after every edit the joined change leads from the first string to the
// current one and back, and holds no more than the two strings' differing span.
TEST(TextChange, JoinedChangesLeadFromTheFirstStringToTheLast) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::string first(rng() % 40, 'a');
        for (char& c : first) c = static_cast<char>('a' + rng() % 3);
        std::string current = Edited(first, rng);
        TextChange joined = TextChange::Between(first, current);
        for (int step = 0; step < 200; ++step) {
            const std::string next = Edited(current, rng);
            joined.Then(TextChange::Between(current, next), current);
            current = next;
            ASSERT_TRUE(joined.FitsBefore(first));
            ASSERT_TRUE(joined.FitsAfter(current));
            ASSERT_EQ(joined.After(first), current);
            ASSERT_EQ(joined.Before(current), first);
            ASSERT_EQ(joined.Empty(), first == current);
            ASSERT_LE(joined.Removed().size(), first.size());
            ASSERT_LE(joined.Inserted().size(), current.size());
        }
    }
}

TEST(TextChange, JoiningTwoDistantEditsHoldsTheSpanBetweenThem) {
    const std::string first = std::string(1000, 'm');
    std::string current = first;
    current[100] = 'A';
    TextChange joined = TextChange::Between(first, current);
    std::string next = current;
    next[199] = 'B';
    joined.Then(TextChange::Between(current, next), current);
    EXPECT_EQ(joined.Prefix(), 100u);
    EXPECT_EQ(joined.Suffix(), 800u);
    EXPECT_EQ(joined.Removed(), std::string(100, 'm'));
    EXPECT_EQ(joined.Inserted(), "A" + std::string(98, 'm') + "B");
    EXPECT_EQ(joined.Before(next), first);
}

}  // namespace
