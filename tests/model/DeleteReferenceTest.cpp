// The deletions renumber the links in one pass; removing the lists one at a time
// and shifting every greater link after each removal must give the same template.
#include "ModelTestSupport.h"
#include "model/Template.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The one-list-at-a-time algorithm, recursion and all, on a plain list sequence.
// Three rules matter only for damaged links: a link to a list that does not
// exist names no children, nor does an item's link to its own list, and
// `tracked`, a list index held elsewhere, moves down with the lists like a link.
void ReferenceDeleteList(std::vector<ItemList>& lists, std::uint16_t r, std::size_t* tracked = nullptr) {
    const std::size_t n = lists[r].size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t c = lists[r][i].ChildListIndex();
        if (c != 0 && c < lists.size()) ReferenceDeleteList(lists, c, tracked);
    }
    lists.erase(lists.begin() + r);
    for (ItemList& list : lists)
        for (TemplateItem& item : list)
            if (item.childList > static_cast<std::int32_t>(r)) --item.childList;
    if (tracked != nullptr && *tracked > r) --*tracked;
}

void ReferenceDeleteItem(std::vector<ItemList>& lists, ItemAddress address) {
    std::size_t l = AddressList(address);
    const std::uint16_t p = AddressPosition(address);
    const std::uint16_t c = lists[l][p].ChildListIndex();
    // A link down to a list below the item's own moves that list as well.
    if (c != 0 && c < lists.size() && c != l) ReferenceDeleteList(lists, c, &l);
    lists[l].erase(lists[l].begin() + p);
}

// The childList values, list by list, which print readably when a check fails.
std::vector<std::vector<std::int32_t>> LinkRows(const std::vector<ItemList>& lists) {
    std::vector<std::vector<std::int32_t>> rows;
    for (const ItemList& list : lists) {
        auto& row = rows.emplace_back();
        for (const TemplateItem& item : list) row.push_back(item.childList);
    }
    return rows;
}

ItemAddress RandomAddress(const Template& t, std::mt19937& rng) {
    for (;;) {
        const std::size_t l = rng() % t.ListCount();
        if (t.ItemCount(l) == 0) continue;
        return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(rng() % t.ItemCount(l)));
    }
}

// A sound file of six lists, two levels below A and below B, and a leaf C:
//   0: A->1 B->2 C    1: A1 A2->3    2: B1->4    3: A21    4: B11->5    5: B111
std::vector<std::uint8_t> SixListFile() {
    return modeltest::SaveBytes(modeltest::FromLinks({{1, 2, 0}, {0, 3}, {4}, {0}, {5}, {0}}));
}
constexpr ItemAddress A = MakeAddress(0, 0), B = MakeAddress(0, 1), C = MakeAddress(0, 2);
constexpr ItemAddress A1 = MakeAddress(1, 0), A21 = MakeAddress(3, 0), B11 = MakeAddress(4, 0),
                      B111 = MakeAddress(5, 0);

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
            const unsigned op = static_cast<unsigned>(rng() % 3);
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
                    ASSERT_TRUE(t.ClearChildLink(parent));
                }
            }
            ASSERT_EQ(t.Lists(), expected) << "round " << round << ", step " << step;
        }
    }
}

// Links rewritten behind the template's back (here: a leaf of list 0 made a
// second item naming the last list) must not make a deletion trust what the
// template knew of them. The lists are handed out before a deletion that looks
// at the links afresh and written only after it, on a template loaded from a
// sound file, which starts out trusting its links.
TEST(DeleteReference, LinksRewrittenThroughMutableListsAreNoticed) {
    std::mt19937 rng(99);
    int rounds = 0;
    for (int round = 0; round < 100; ++round) {
        const Template built = modeltest::RandomTemplate(rng, 60);
        if (built.ListCount() < 3) continue;
        Template t;
        ASSERT_TRUE(t.LoadFromBytes(modeltest::SaveBytes(built)));
        std::vector<ItemList>& lists = t.MutableLists();
        std::vector<ItemList> expected = t.Lists();

        // An ordinary deletion of a leaf that leaves every list in place.
        std::size_t ordinary = lists.size();
        for (std::size_t l = 1; l < lists.size() && ordinary == lists.size(); ++l)
            if (lists[l].size() > 1 && lists[l].back().childList == 0) ordinary = l;
        if (ordinary == lists.size()) continue;
        const ItemAddress leaf =
            MakeAddress(static_cast<std::uint32_t>(ordinary), static_cast<std::uint32_t>(lists[ordinary].size() - 1));
        ReferenceDeleteItem(expected, leaf);
        ASSERT_TRUE(t.DeleteItem(leaf));

        bool written = false;
        for (std::size_t i = 0; i < lists[0].size() && !written; ++i) {
            if (lists[0][i].childList != 0) continue;
            const auto last = static_cast<std::int32_t>(lists.size() - 1);
            lists[0][i].childList = last;
            expected[0][i].childList = last;
            written = true;
        }
        if (!written) continue;
        const auto list = static_cast<std::uint16_t>(1 + rng() % (t.ListCount() - 2));
        ReferenceDeleteList(expected, list);
        ASSERT_TRUE(t.DeleteList(list));
        ASSERT_EQ(t.Lists(), expected) << "round " << round;
        ++rounds;
    }
    EXPECT_GT(rounds, 50);
}

// A damaging write through the write paths that are left, after a template was
// loaded from a sound file and had one ordinary deletion, then a deletion: no
// read or write out of bounds, and the same lists as the reference.
TEST(DeleteReference, DamagingWritesAfterLoadingAreNoticed) {
    const std::vector<std::uint8_t> file = SixListFile();
    struct Case {
        const char* what;
        ItemAddress written;  // whose childList is overwritten
        std::int32_t link;    // 0: cleared with ClearChildLink, else written into the handed-out lists
        bool deleteList;      // DeleteList(target) instead of DeleteItem(target)
        std::uint32_t target;
    };
    const Case cases[] = {
        {"the deleted item names a missing list", A21, 40000, false, A21},
        {"an item outside the deleted subtree names a missing list", A1, 9, false, B},
        {"a second item names a list of another subtree", A1, 4, false, A},
        {"a cycle beside the deleted subtree", B111, 2, false, A},
        {"the deleted item links down into another subtree", B111, 3, false, B111},
        {"an item of a removed list names a missing list", B11, 50000, true, 2},
        {"a second item names a list beside the removed one", A21, 5, true, 1},
        {"a cleared link leaves a list that nobody names", B, 0, false, A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Template t;
        ASSERT_TRUE(t.LoadFromBytes(file));
        std::vector<ItemList> expected = t.Lists();
        std::vector<ItemList>* lists = c.link != 0 ? &t.MutableLists() : nullptr;
        ReferenceDeleteItem(expected, C);
        ASSERT_TRUE(t.DeleteItem(C));

        expected[AddressList(c.written)][AddressPosition(c.written)].childList = c.link;
        if (lists != nullptr)
            (*lists)[AddressList(c.written)][AddressPosition(c.written)].childList = c.link;
        else
            ASSERT_TRUE(t.ClearChildLink(c.written));

        if (c.deleteList) {
            ReferenceDeleteList(expected, static_cast<std::uint16_t>(c.target));
            ASSERT_TRUE(t.DeleteList(static_cast<std::uint16_t>(c.target)));
        } else {
            ReferenceDeleteItem(expected, c.target);
            ASSERT_TRUE(t.DeleteItem(c.target));
        }
        EXPECT_EQ(LinkRows(t.Lists()), LinkRows(expected));
        EXPECT_EQ(t.Lists(), expected);
    }
}

// Lists kept from before a Load and written after it break the contract of
// MutableLists, and the loaded template trusts its links again. Links that name
// a missing list or lead below the deleted item's list must still not take a
// deletion out of bounds: such a deletion takes the pass over every item.
TEST(DeleteReference, ListsKeptAcrossALoadNeverTakeADeletionOutOfBounds) {
    struct Case {
        const char* what;
        ItemAddress written;
        std::int32_t link;
    };
    const Case cases[] = {
        {"a missing list", A21, 40000},
        {"a list below the item's own", B111, 3},
        {"the item's own list", B111, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Template t;
        std::vector<ItemList>& lists = t.MutableLists();
        ASSERT_TRUE(t.LoadFromBytes(SixListFile()));
        std::vector<ItemList> expected = t.Lists();
        lists[AddressList(c.written)][AddressPosition(c.written)].childList = c.link;
        expected[AddressList(c.written)][AddressPosition(c.written)].childList = c.link;
        ReferenceDeleteItem(expected, c.written);
        ASSERT_TRUE(t.DeleteItem(c.written));
        EXPECT_EQ(LinkRows(t.Lists()), LinkRows(expected));
        EXPECT_EQ(t.Lists(), expected);
    }
}
