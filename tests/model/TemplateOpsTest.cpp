/*
 * Checks the editing operations of Template: inserting, deleting and clearing items and lists, and
 * setting an item's properties. A template is a row of lists whose items point to their child list
 * by index, with 0 meaning no children, and an address packs the list index above 16 bits of item
 * index. The tests build a small tree, run an operation and compare links, names or the whole
 * template afterwards. Insertion reports through two reference arguments, the new item's address
 * and a flag for shifted siblings.
 */
#include "ModelTestSupport.h"
#include "model/Template.h"

#include <gtest/gtest.h>

using modeltest::FromLinks;
using modeltest::Links;
using modeltest::Names;

namespace {

Template Initial() {
    Template t;
    t.AddInitialSection();
    return t;
}

}  // namespace

TEST(TemplateOps, ChildInsertionIntoTheInitialSectionCreatesListOne) {
    Template t = Initial();
    ItemAddress created = 0;
    bool shifted = false;
    // The section has no child list yet, so the insertion appends list 1 and links the section to
    // it. The new item is number 0 there: 1 * 65536 + 0 = 65536.
    ASSERT_TRUE(t.InsertItem(0, true, ItemKind::Section, created, shifted));
    EXPECT_EQ(created, 65536u);
    EXPECT_FALSE(shifted);
    EXPECT_EQ(t.ListCount(), 2u);
    EXPECT_EQ(t.ItemAt(0)->childList, 1);
    const TemplateItem* child = t.ItemAt(created);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, kNewSectionName);
    EXPECT_EQ(child->text, "");
    EXPECT_EQ(child->kind, ItemKind::Section);
}

TEST(TemplateOps, SiblingInsertionShiftsOnlyWhenSomethingFollows) {
    Template t = Initial();
    ItemAddress created = 0;
    bool shifted = false;
    // A sibling goes directly behind the addressed item. Item 0 is the last one here, so the new
    // item takes index 1 and nothing moves.
    ASSERT_TRUE(t.InsertItem(0, false, ItemKind::Parameter, created, shifted));
    EXPECT_EQ(created, 1u);
    EXPECT_FALSE(shifted);
    const TemplateItem first = *t.ItemAt(1);
    EXPECT_EQ(first.text, kNewParameterText);
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.kind, ItemKind::Parameter);
    EXPECT_EQ(first.choiceOne, 1);

    // The text marks this item, so that the next insertion shows which of the two parameters has
    // moved.
    ASSERT_TRUE(t.SetItemProperties(1, "", "first", 1, 0, 0));
    // Inserting behind item 0 again takes index 1 once more and pushes "first" to index 2, so
    // addresses held for later items of the list are now stale and the flag says so.
    ASSERT_TRUE(t.InsertItem(0, false, ItemKind::Parameter, created, shifted));
    EXPECT_EQ(created, 1u);
    EXPECT_TRUE(shifted);
    EXPECT_EQ(t.ItemAt(2)->text, "first");
    EXPECT_EQ(t.ItemAt(1)->text, kNewParameterText);
}

TEST(TemplateOps, ChildInsertionAppendsToAnExistingChildList) {
    // Each inner brace is one list and each number is an item's child list, so item 0 owns list 1
    // with two items. FromLinks names items by position: L1I0 is item 0 of list 1.
    Template t = FromLinks({{1}, {0, 0}});
    ItemAddress created = 0;
    bool shifted = false;
    ASSERT_TRUE(t.InsertItem(0, true, ItemKind::Parameter, created, shifted));
    EXPECT_EQ(created, MakeAddress(1, 2));
    EXPECT_EQ(t.ListCount(), 2u);
}

TEST(TemplateOps, DeleteItemRenumbersTheLaterLists) {
    // A, B on top; A1 under A; B1 under B; B11 under B1.
    Template t = FromLinks({{1, 2}, {0}, {3}, {0}});
    // Deleting A also removes its child list 1. Old lists 2 and 3 move down to 1 and 2, and the
    // links follow: B goes from 2 to 1, B1 from 3 to 2. The names still carry the old positions,
    // which shows which item ended up where.
    ASSERT_TRUE(t.DeleteItem(0));
    EXPECT_EQ(Links(t), (std::vector<std::vector<std::int32_t>>{{1}, {2}, {0}}));
    EXPECT_EQ(Names(t), (std::vector<std::vector<std::string>>{{"L0I1"}, {"L2I0"}, {"L3I0"}}));
    EXPECT_EQ(t.ItemAt(0)->name, "L0I1");
    EXPECT_EQ(t.ItemAt(65536)->name, "L2I0");
    EXPECT_EQ(t.ItemAt(131072)->name, "L3I0");
}

TEST(TemplateOps, DeletingTheOnlyChildLeavesTheListAndTheLink) {
    Template t = FromLinks({{1}, {0}});
    // An emptied list is kept, so no list is renumbered and the parent goes on pointing to list 1.
    // Code that follows a nonzero link must therefore cope with an empty list.
    ASSERT_TRUE(t.DeleteItem(MakeAddress(1, 0)));
    EXPECT_EQ(t.ListCount(), 2u);
    EXPECT_EQ(t.ItemCount(1), 0u);
    EXPECT_EQ(t.ItemAt(0)->childList, 1);
}

TEST(TemplateOps, DeleteListKeepsTheParentsLinkAndShiftsLaterOnes) {
    Template t = FromLinks({{1, 3}, {2}, {0}, {0}});
    // List 1 goes together with list 2, which hangs below it, so old list 3 becomes list 1. The
    // link of L0I1 drops from 3 to 1, while L0I0 keeps its 1 and now names the same list.
    ASSERT_TRUE(t.DeleteList(1));
    EXPECT_EQ(Links(t), (std::vector<std::vector<std::int32_t>>{{1, 1}, {0}}));
    EXPECT_EQ(Names(t)[1][0], "L3I0");
}

TEST(TemplateOps, ClearListsKeepsTheInformationStrings) {
    Template t = FromLinks({{1}, {0}});
    // The explicit length keeps the zero byte inside the string; built from the bare literal, the
    // string would end after "a".
    t.author = std::string("a\0b", 3);
    t.organization = "org";
    t.date = "1.1.2000";
    t.ClearLists();
    EXPECT_EQ(t.ListCount(), 0u);
    EXPECT_EQ(t.author, std::string("a\0b", 3));
    EXPECT_EQ(t.organization, "org");
    EXPECT_EQ(t.date, "1.1.2000");
    t.AddInitialSection();
    ASSERT_EQ(t.ListCount(), 1u);
    ASSERT_EQ(t.ItemCount(0), 1u);
    EXPECT_EQ(*t.ItemAt(0), (TemplateItem{0, kNewSectionName, "", ItemKind::Section, 1, 0, 0}));
}

TEST(TemplateOps, SetItemPropertiesLeavesKindAndChildList) {
    Template t = FromLinks({{1}, {0}});
    // The name again contains a zero byte that must survive. Link 1 and the kind Section come back
    // unchanged, as the call has no arguments for them.
    ASSERT_TRUE(t.SetItemProperties(0, std::string("n\0", 2), "t", 0, 1, 2));
    EXPECT_EQ(*t.ItemAt(0), (TemplateItem{1, std::string("n\0", 2), "t", ItemKind::Section, 0, 1, 2}));
}

// Every operation that takes an address refuses one that names no item, and
// changes nothing.
TEST(TemplateOps, InvalidAddressesAreRefused) {
    const Template original = FromLinks({{1, 0}, {0}});
    // List 0 has two items and list 1 has one, so the first two addresses lie just past the end of
    // a list. The third names the first list that does not exist, the last is the largest possible
    // address.
    const ItemAddress bad[] = {MakeAddress(0, 2), MakeAddress(1, 1), MakeAddress(2, 0), MakeAddress(0xFFFF, 0xFFFF)};
    for (ItemAddress address : bad) {
        SCOPED_TRACE(address);
        Template t = original;
        // A value no insertion here would produce, so the check below shows that a refused call
        // leaves the output argument alone.
        ItemAddress created = 12345;
        bool shifted = false;
        EXPECT_EQ(t.ItemAt(address), nullptr);
        // Goes through the const access as well, which must refuse the same addresses.
        EXPECT_EQ(std::as_const(t).ItemAt(address), nullptr);
        EXPECT_FALSE(t.InsertItem(address, false, ItemKind::Section, created, shifted));
        EXPECT_FALSE(t.InsertItem(address, true, ItemKind::Section, created, shifted));
        EXPECT_FALSE(t.SetItemProperties(address, "x", "y", 0, 0, 0));
        EXPECT_FALSE(t.DeleteItem(address));
        EXPECT_EQ(created, 12345u);
        EXPECT_FALSE(shifted);
        EXPECT_EQ(t, original);
    }
    Template t = original;
    EXPECT_FALSE(t.DeleteList(2));
    EXPECT_FALSE(t.DeleteList(0xFFFF));
    // Asking for the size of a list that does not exist gives 0, the same answer as for an empty
    // list.
    EXPECT_EQ(t.ItemCount(2), 0u);
    EXPECT_EQ(t, original);
}

TEST(TemplateOps, FullListsRefuseAnotherItem) {
    Template t = FromLinks({{1}, {}});
    // Filling the lists directly avoids one insertion per item. Item 0 survives the resize with
    // its link to list 1, so a child insertion at item 0 runs into the second full list.
    t.MutableLists()[0].resize(MaxItemsPerList);
    t.MutableLists()[1].resize(MaxItemsPerList);
    const Template before = t;
    ItemAddress created = 0;
    bool shifted = false;
    EXPECT_FALSE(t.InsertItem(0, false, ItemKind::Section, created, shifted));  // list 0 is full
    EXPECT_FALSE(t.InsertItem(0, true, ItemKind::Section, created, shifted));   // its child list is full
    EXPECT_FALSE(t.InsertItem(MakeAddress(1, 0), false, ItemKind::Section, created, shifted));
    EXPECT_EQ(t, before);
    // A new child list for another item is still possible.
    EXPECT_TRUE(t.InsertItem(MakeAddress(1, 0), true, ItemKind::Section, created, shifted));
    EXPECT_EQ(created, MakeAddress(2, 0));
}

TEST(TemplateOps, ListIndicesStopAt65534) {
    // The chain fills lists 0 to 65533, one below the other, so there is room for exactly one more
    // list, number 65534.
    Template t = modeltest::Chain(65534);
    ItemAddress created = 0;
    bool shifted = false;
    const ItemAddress deepest = MakeAddress(65533, 0);
    ASSERT_TRUE(t.InsertItem(deepest, true, ItemKind::Parameter, created, shifted));
    EXPECT_EQ(created, MakeAddress(65534, 0));
    EXPECT_EQ(t.ListCount(), MaxListCount);
    // Another child list would be list 65535, which no address can name.
    EXPECT_FALSE(t.InsertItem(created, true, ItemKind::Section, created, shifted));
    EXPECT_EQ(t.ListCount(), MaxListCount);
    // Children into an existing list and siblings need no list and still go in.
    EXPECT_TRUE(t.InsertItem(deepest, true, ItemKind::Section, created, shifted));
    EXPECT_TRUE(t.InsertItem(0, false, ItemKind::Section, created, shifted));
}

TEST(TemplateOps, ChildInsertionThroughADanglingLinkIsRefused) {
    // Item 0 links to list 7, but only list 0 exists. The insertion must neither create a list in
    // its place nor repair the link.
    Template t = FromLinks({{7}});
    const Template before = t;
    ItemAddress created = 0;
    bool shifted = false;
    EXPECT_FALSE(t.InsertItem(0, true, ItemKind::Section, created, shifted));
    EXPECT_EQ(t, before);
}

// The sibling insertion only ever sets `siblingsShifted`, and only when items
// followed; the child insertion never touches it. Callers clear it beforehand.
TEST(TemplateOps, InsertionOnlyEverSetsSiblingsShifted) {
    // `before` is the flag's value going into the call and `after` the value expected when it
    // returns. Rows that start with the flag set show that nothing resets it, so a caller that
    // reuses the variable without clearing it would see an old shift.
    struct Case {
        const char* what;
        ItemAddress at;
        bool asChild;
        bool before;
        bool after;
    };
    // 0: A->1 B    1: A1
    const Case cases[] = {
        {"sibling after the last item, flag already set", MakeAddress(0, 1), false, true, true},
        {"sibling after the last item, flag clear", MakeAddress(0, 1), false, false, false},
        {"sibling before B, flag clear", MakeAddress(0, 0), false, false, true},
        {"child into an existing list, flag set", MakeAddress(0, 0), true, true, true},
        {"child into an existing list, flag clear", MakeAddress(0, 0), true, false, false},
        {"child into a new list, flag set", MakeAddress(0, 1), true, true, true},
        {"child into a new list, flag clear", MakeAddress(1, 0), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Template t = FromLinks({{1, 0}, {0}});
        ItemAddress created = 0;
        bool shifted = c.before;
        ASSERT_TRUE(t.InsertItem(c.at, c.asChild, ItemKind::Parameter, created, shifted));
        EXPECT_EQ(shifted, c.after);
    }
}
