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

namespace {

void ReferenceInsertItem(std::vector<ItemList>& lists, ItemAddress address, bool asChild, std::uint8_t kind) {
    TemplateItem fresh;
    fresh.kind = kind;
    (kind != 0 ? fresh.name : fresh.text) = kind != 0 ? kNewSectionName : kNewParameterText;
    const std::uint16_t l = AddressList(address);
    const std::uint16_t p = AddressPosition(address);
    if (!asChild) {
        lists[l].insert(lists[l].begin() + p + 1, fresh);
        return;
    }
    if (lists[l][p].childList == 0) {
        lists.emplace_back();
        lists[l][p].childList = static_cast<std::int32_t>(lists.size() - 1);
    }
    lists[lists[l][p].ChildListIndex()].push_back(fresh);
}

// The item whose link names `list`, found the slow way.
ItemAddress ReferenceParentOf(const std::vector<ItemList>& lists, std::size_t list) {
    for (std::size_t l = 0; l < lists.size(); ++l)
        for (std::size_t i = 0; i < lists[l].size(); ++i)
            if (lists[l][i].ChildListIndex() == list)
                return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
    return 0;
}

}  // namespace

// Insertions, deletions and the delete command's removal of an emptied child
// list, mixed at random on loaded and on built templates: every step must leave
// the same lists as the one-list-at-a-time algorithm.
TEST(DeleteReference, MixedEditingMatchesTheReference) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 80; ++round) {
        Template t = modeltest::RandomTemplate(rng, 150);
        if (round % 2 == 0) {  // through the file, as the editor opens templates
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(t.SaveToBytes(bytes));
            Template loaded;
            ASSERT_TRUE(loaded.LoadFromBytes(bytes));
            t = loaded;
        }
        std::vector<ItemList> expected = t.Lists();
        for (int step = 0; step < 60 && t.ItemCount(0) > 1; ++step) {
            const ItemAddress address = RandomAddress(t, rng);
            const unsigned op = rng() % 3;
            if (op == 0) {
                const bool asChild = rng() % 2 == 0;
                const auto kind = static_cast<std::uint8_t>(rng() % 2);
                ItemAddress added = 0;
                bool shifted = false;
                ReferenceInsertItem(expected, address, asChild, kind);
                ASSERT_TRUE(t.InsertItem(address, asChild, kind, added, shifted));
            } else {
                const std::uint16_t list = AddressList(address);
                const ItemAddress parent = list != 0 ? ReferenceParentOf(expected, list) : 0;
                ReferenceDeleteItem(expected, address);
                ASSERT_TRUE(t.DeleteItem(address));
                if (list != 0 && t.ItemCount(list) == 0) {
                    ReferenceDeleteList(expected, list);
                    expected[AddressList(parent)][AddressPosition(parent)].childList = 0;
                    ASSERT_TRUE(t.DeleteList(list));
                    t.ItemAt(parent)->childList = 0;
                }
            }
            ASSERT_EQ(t.Lists(), expected) << "round " << round << ", step " << step;
        }
    }
}

// Links rewritten behind the template's back (here: a second item naming the
// same list) must not make a deletion trust what it knew before.
TEST(DeleteReference, LinksRewrittenThroughItemAtAreNoticed) {
    std::mt19937 rng(99);
    for (int round = 0; round < 100; ++round) {
        Template t = modeltest::RandomTemplate(rng, 60);
        if (t.ListCount() < 3) continue;
        ItemAddress ignored = 0;
        bool shifted = false;
        ASSERT_TRUE(t.InsertItem(0, false, 1, ignored, shifted));  // the template now keeps its index
        std::vector<ItemList> expected = t.Lists();
        // Point a leaf of list 0 at the last list as well.
        for (std::size_t i = 0; i < t.ItemCount(0); ++i) {
            if (t.Lists()[0][i].childList != 0) continue;
            const auto last = static_cast<std::int32_t>(t.ListCount() - 1);
            t.ItemAt(MakeAddress(0, static_cast<std::uint32_t>(i)))->childList = last;
            expected[0][i].childList = last;
            break;
        }
        const auto list = static_cast<std::uint16_t>(1 + rng() % (t.ListCount() - 2));
        ReferenceDeleteList(expected, list);
        ASSERT_TRUE(t.DeleteList(list));
        ASSERT_EQ(t.Lists(), expected) << "round " << round;
    }
}
