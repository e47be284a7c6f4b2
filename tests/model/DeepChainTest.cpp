// A chain 65534 lists deep must cost heap, not stack, in every operation.
#include "ModelTestSupport.h"
#include "model/ClipBlock.h"
#include "model/Template.h"
#include "model/TemplateWalk.h"

#include <gtest/gtest.h>

namespace {
// The lists are numbered 0 to 65533, so the last index still fits the 16 bits in which a child
// link is read.
constexpr std::size_t kDepth = 65534;
}

TEST(DeepChain, LoadWalkSaveCopyAndDelete) {
    const Template chain = modeltest::Chain(kDepth);
    const std::vector<std::uint8_t> bytes = modeltest::SaveBytes(chain);

    Template t;
    LoadReport report;
    ASSERT_TRUE(t.LoadFromBytes(bytes, &report));
    EXPECT_TRUE(report.repairs.empty());
    EXPECT_EQ(t, chain);

    const TemplateStats stats = ComputeStats(t);
    EXPECT_EQ(stats.lists, kDepth);
    EXPECT_EQ(stats.items, kDepth);
    EXPECT_EQ(stats.depth, kDepth);
    EXPECT_EQ(modeltest::SaveBytes(t), bytes);

    std::vector<std::uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(t, 0, block));
    const auto parsed = ParseClipBlock(block);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->nodes.size(), kDepth);
    // The top item goes into a list that already exists, so one list fewer than the chain's depth
    // is new. Each node's parent is the one before it: the last node, 65533, names 65532.
    EXPECT_EQ(parsed->newListCount, kDepth - 1);
    EXPECT_EQ(parsed->nodes.back().parent, kDepth - 2);

    // Deleting the item in list 1 takes lists 2 and up with it but leaves list 1 itself, empty and
    // still linked from the top item. A copy is used because the full chain is needed for the
    // deletion below.
    Template partial = t;
    ASSERT_TRUE(partial.DeleteItem(MakeAddress(1, 0)));
    EXPECT_EQ(partial.ListCount(), 2u);
    EXPECT_EQ(partial.ItemAt(0)->childList, 1);

    ASSERT_TRUE(t.DeleteItem(0));
    EXPECT_EQ(t.ListCount(), 1u);
    EXPECT_EQ(t.ItemCount(0), 0u);
}

TEST(DeepChain, ReversedChainIsRenumberedWithoutRecursion) {
    // Every child list stands below its parent's: the repair must renumber all.
    Template reversed;
    auto& lists = reversed.MutableLists();
    lists.resize(kDepth);
    const auto linkedTo = [](std::size_t child) {
        TemplateItem item;
        item.childList = static_cast<std::int32_t>(child);
        return item;
    };
    // The links run 0 to 65533, then 65532 and so on down to 1, whose item gets link 0, meaning no
    // children.
    lists[0].push_back(linkedTo(kDepth - 1));
    for (std::size_t l = kDepth - 1; l >= 2; --l) lists[l].push_back(linkedTo(l - 1));
    lists[1].push_back(linkedTo(0));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(reversed.SaveToBytes(bytes));

    Template t;
    LoadReport report;
    ASSERT_TRUE(t.LoadFromBytes(bytes, &report));
    EXPECT_TRUE(report.Repaired());
    EXPECT_TRUE(modeltest::IsWellFormed(t));
    // An unchanged depth shows that the repair reordered the lists without dropping any from the
    // chain.
    EXPECT_EQ(ComputeStats(t).depth, kDepth);
}
