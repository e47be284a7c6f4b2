#include "ModelTestSupport.h"
#include "model/ClipBlock.h"
#include "model/Template.h"
#include "tests/support/WorkedExamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using modeltest::Bytes;

namespace {

const std::vector<std::uint8_t> kExample1 = worked::ClipBytes1();
const std::vector<std::uint8_t> kExample2 = worked::ClipBytes2();

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> data) {
    data.resize(1024, 0);
    return data;
}

Template WithChildParameter() {
    return worked::SectionWithChildParameter();
}

// One leaf section whose name makes its record `size` bytes long.
Template LeafOfSize(std::size_t size) {
    Template t;
    t.AddInitialSection();
    t.SetItemProperties(0, ByteString(size - 12, 'n'), "", 1, 0, 0);
    return t;
}

}  // namespace

TEST(ClipBlock, WorkedExamplesByteForByte) {
    Template leaf;
    leaf.AddInitialSection();
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(leaf, 0, block));
    EXPECT_EQ(ClipDataSize(leaf, 0), 24u);
    EXPECT_EQ(block, Padded(kExample1));

    const Template parent = WithChildParameter();
    ASSERT_TRUE(WriteClipBlock(parent, 0, block));
    EXPECT_EQ(ClipDataSize(parent, 0), 52u);
    EXPECT_EQ(block, Padded(kExample2));

    // The leaf parameter alone: has-children 0 and no list block.
    ASSERT_TRUE(WriteClipBlock(parent, MakeAddress(1, 0), block));
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 26),
              std::vector<std::uint8_t>(kExample2.begin() + 26, kExample2.end()));
}

// The four flag bytes of a record in their places: kind, choiceOne, newLine,
// tab. Parent and child set newLine and tab the other way round, so that
// exchanging any two of them shows.
TEST(ClipBlock, FlagBytesOfARecordInOrder) {
    Template t;
    t.MutableLists() = {{TemplateItem{1, "s", "", ItemKind::Section, 0, 1, 0}},
                        {TemplateItem{0, "", "p", ItemKind::Parameter, 1, 0, 1}}};
    const std::vector<std::uint8_t> data =
        Bytes({1, 0, 0,   0, 1,  0, 1, 0,  // has children; section, choiceOne 0, newLine 1, tab 0
               1, 0, 's', 0, 0,            // name "s", empty text
               1, 0,                       // a list block of one item
               0, 0, 0,   0, 0,  1, 0, 1,  // no children; parameter, choiceOne 1, newLine 0, tab 1
               0, 0, 1,   0, 'p'});        // empty name, text "p"
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(t, 0, block));
    EXPECT_EQ(block, Padded(data));
    const auto parsed = ParseClipBlock(data);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->nodes.size(), 2u);
    EXPECT_EQ(parsed->nodes[0].item, t.Lists()[0][0]);
    EXPECT_EQ(parsed->nodes[1].item, t.Lists()[1][0]);
}

TEST(ClipBlock, BlockSizeIsTheSmallestWholeKibibyte) {
    const std::pair<std::size_t, std::size_t> cases[] = {
        {12, 1024}, {1023, 1024}, {1024, 1024}, {1025, 2048}, {5000, 5120}};
    for (const auto& [data, expected] : cases) {
        SCOPED_TRACE(data);
        const Template t = LeafOfSize(data);
        std::vector<std::uint8_t> block;
        ASSERT_TRUE(WriteClipBlock(t, 0, block));
        EXPECT_EQ(ClipDataSize(t, 0), data);
        EXPECT_EQ(block.size(), expected);
        EXPECT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(data), block.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(ClipBlock, WhatDoesNotFit16BitsIsNotWritten) {
    Template t = WithChildParameter();
    const TemplateItem child = *t.ItemAt(MakeAddress(1, 0));
    t.SetItemProperties(MakeAddress(1, 0), child.name, ByteString(65536, 'x'), child.choiceOne, child.newLine,
                        child.tab);
    std::vector<std::uint8_t> block;
    EXPECT_FALSE(WriteClipBlock(t, 0, block));
    EXPECT_EQ(ClipDataSize(t, 0), 0u);
    EXPECT_FALSE(WriteClipBlock(t, MakeAddress(3, 0), block));
}

TEST(ClipBlock, ParsesTheWorkedExample) {
    const auto parsed = ParseClipBlock(Padded(kExample2));
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->nodes.size(), 2u);
    EXPECT_EQ(parsed->newListCount, 1u);
    const Template source = WithChildParameter();
    TemplateItem top = *source.ItemAt(0);
    top.childList = 1;
    EXPECT_EQ(parsed->nodes[0].item, top);
    EXPECT_EQ(parsed->nodes[0].parent, ClipNode::npos);
    EXPECT_EQ(parsed->nodes[1].item, *source.ItemAt(MakeAddress(1, 0)));
    EXPECT_EQ(parsed->nodes[1].parent, 0u);
}

TEST(ClipBlock, EmptyListBlocksAndOddFlagValues) {
    // has-children 7 with count 0, kind 2: an item without children, kind kept.
    const auto parsed = ParseClipBlock(Bytes({7, 0, 0, 0, 2, 0, 1, 1, 0, 0, 1, 0, 'x', 0, 0}));
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->nodes.size(), 1u);
    EXPECT_EQ(parsed->newListCount, 0u);
    EXPECT_EQ(parsed->nodes[0].item, (TemplateItem{0, "", "x", 2, 0, 1, 1}));

    // A subtree whose child has an empty list block: one new list, not two.
    const auto nested = ParseClipBlock(Bytes({1,    0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0,  //
                                              0xFF, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->nodes.size(), 2u);
    EXPECT_EQ(nested->newListCount, 1u);
}

TEST(ClipBlock, TruncatedAndOverlongBlocksAreRejected) {
    for (std::size_t length = 0; length < kExample2.size(); ++length) {
        SCOPED_TRACE(length);
        // An exactly sized copy, so that the sanitizer build sees any read past it.
        const std::vector<std::uint8_t> cut(kExample2.begin(), kExample2.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        EXPECT_FALSE(ParseClipBlock(cut, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::uint8_t> twoChildren = kExample2;
    twoChildren[24] = 2;
    EXPECT_FALSE(ParseClipBlock(twoChildren).has_value());
    std::vector<std::uint8_t> longName = kExample1;
    longName[8] = 0xFF;
    longName[9] = 0xFF;
    EXPECT_FALSE(ParseClipBlock(Padded(longName)).has_value());
    EXPECT_TRUE(ParseClipBlock(kExample2).has_value());
}

TEST(ClipBlock, RoundTripsRandomSubtrees) {
    std::mt19937 rng(5);
    for (int round = 0; round < 100; ++round) {
        const Template t = modeltest::RandomTemplate(rng, 150);
        std::vector<std::uint8_t> block;
        ASSERT_TRUE(WriteClipBlock(t, 0, block));
        const auto parsed = ParseClipBlock(block);
        ASSERT_TRUE(parsed.has_value());
        // Paste the subtree into a fresh template the way the editor does, item
        // by item through InsertItem, then copy it again: the same block must
        // come out.
        Template pasted;
        pasted.AddInitialSection();
        std::vector<ItemAddress> placed(parsed->nodes.size());
        for (std::size_t i = 0; i < parsed->nodes.size(); ++i) {
            const ClipNode& node = parsed->nodes[i];
            bool shifted = false;
            const ItemAddress target = node.parent == ClipNode::npos ? 0 : placed[node.parent];
            ASSERT_TRUE(pasted.InsertItem(target, node.parent != ClipNode::npos, node.item.kind == 1 ? 1 : 0, placed[i],
                                          shifted));
            const TemplateItem& source = node.item;
            pasted.SetItemProperties(placed[i], source.name, source.text, source.choiceOne, source.newLine, source.tab);
            pasted.SetItemKind(placed[i], source.kind);
        }
        EXPECT_EQ(pasted.ListCount(), 1 + parsed->newListCount);
        std::vector<std::uint8_t> again;
        ASSERT_TRUE(WriteClipBlock(pasted, 1, again));
        // Kinds other than 0 and 1 are pasted as given here, so the blocks agree.
        EXPECT_EQ(again, block) << "round " << round;
    }
}
