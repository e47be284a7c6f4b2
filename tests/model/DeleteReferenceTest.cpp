// The deletions renumber the links in one pass; removing the lists one at a time
// and shifting every greater link after each removal must give the same template.
#include "ModelTestSupport.h"
#include "model/Template.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The one-list-at-a-time algorithm, recursion and all, on a plain list sequence.
void ReferenceDeleteList(std::vector<ItemList>& lists, std::uint16_t r) {
    const std::size_t n = lists[r].size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t c = lists[r][i].ChildListIndex();
        if (c != 0) ReferenceDeleteList(lists, c);
    }
    lists.erase(lists.begin() + r);
    for (ItemList& list : lists)
        for (TemplateItem& item : list)
            if (item.childList > static_cast<std::int32_t>(r)) --item.childList;
}

void ReferenceDeleteItem(std::vector<ItemList>& lists, ItemAddress address) {
    const std::uint16_t l = AddressList(address);
    const std::uint16_t p = AddressPosition(address);
    const std::uint16_t c = lists[l][p].ChildListIndex();
    if (c != 0) ReferenceDeleteList(lists, c);
    lists[l].erase(lists[l].begin() + p);
}

ItemAddress RandomAddress(const Template& t, std::mt19937& rng) {
    for (;;) {
        const std::size_t l = rng() % t.ListCount();
        if (t.ItemCount(l) == 0) continue;
        return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(rng() % t.ItemCount(l)));
    }
}

}  // namespace

TEST(DeleteReference, DeleteListMatchesTheOneListAtATimeAlgorithm) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        Template t = modeltest::RandomTemplate(rng, 5 + rng() % 120);
        if (t.ListCount() < 2) continue;
        const auto list = static_cast<std::uint16_t>(1 + rng() % (t.ListCount() - 1));
        std::vector<ItemList> expected = t.Lists();
        ReferenceDeleteList(expected, list);
        ASSERT_TRUE(t.DeleteList(list));
        ASSERT_EQ(t.Lists(), expected) << "round " << round << ", list " << list;
    }
}

TEST(DeleteReference, DeleteItemSequencesMatchTheReference) {
    std::mt19937 rng(77);
    for (int round = 0; round < 60; ++round) {
        Template t = modeltest::RandomTemplate(rng, 200);
        std::vector<ItemList> expected = t.Lists();
        // Delete like the delete command: an emptied child list goes too.
        for (int step = 0; step < 40 && t.ItemCount(0) > 1; ++step) {
            const ItemAddress address = RandomAddress(t, rng);
            ReferenceDeleteItem(expected, address);
            ASSERT_TRUE(t.DeleteItem(address));
            ASSERT_EQ(t.Lists(), expected) << "round " << round << ", step " << step;
        }
    }
}
