// The editing commands: new items, deletion, property edits and the insertion
// of pasted items, each checked against the template and what the view shows.
#include "tests/support/TreePaneFixture.h"

#include "model/TemplateHistory.h"
#include "model/TemplateWalk.h"

#include <QSignalSpy>

#include <functional>

namespace treetest {
namespace {

using Commands = TreePaneTest;

// Name and text differ, so a label shows which of the two it was made from. childList keeps its
// default, so the copy brings no children.
TemplateItem Source(std::uint8_t kind, std::uint8_t choiceOne) {
    TemplateItem item;
    item.kind = kind;
    item.choiceOne = choiceOne;
    item.name = Cp("копия");
    item.text = Cp("текст копии");
    item.newLine = 1;
    item.tab = 1;
    return item;
}

// Works on the template as constructed, without Open: it has one top-level item, so the new
// section becomes the second, at address 1. One result is reported, and it is empty because a new
// section has no text.
TEST_F(Commands, NewSiblingAtStartUp) {
    host.Forget();
    ASSERT_TRUE(tree().NewSection(false));
    ASSERT_EQ(tmpl.ItemCount(0), 2u);
    EXPECT_EQ(tmpl.ItemAt(1)->name, kNewSectionName);
    const TreeItem added = ItemAt({1});
    EXPECT_EQ(tree().GetItemData(added), 1u);
    EXPECT_EQ(tree().GetSelectedItem(), added);
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0].address, 1u);
    EXPECT_EQ(host.results, std::vector<ByteString>{ByteString()});
    ExpectMirrorsTemplate();
}

// The new item goes directly behind the selected a, at address 1. Each tree item stores its own
// address, so b has to move from 1 to 2 and c from 2 to 3, or they would point at the wrong
// template items.
TEST_F(Commands, NewSiblingInTheMiddleRenumbersTheLaterOnes) {
    Open(Build({S("a"), S("b"), S("c")}));
    host.Forget();
    ASSERT_TRUE(tree().NewParameter(false));
    EXPECT_EQ(tree().GetItemData(tree().GetSelectedItem()), 1u);
    std::vector<ItemAddress> data;
    for (TreeItem i = tree().GetRootItem(); i; i = tree().GetNextSiblingItem(i)) data.push_back(tree().GetItemData(i));
    EXPECT_EQ(data, (std::vector<ItemAddress>{0, 1, 2, 3}));
    EXPECT_EQ(LabelOf(ItemAt({1})), "Новый параметр");
    EXPECT_EQ(LabelOf(ItemAt({3})), "c");
    EXPECT_EQ(host.selections.size(), 1u);
    ExpectMirrorsTemplate();
}

TEST_F(Commands, NewChildGoesLastAndOpensItsParent) {
    struct Case {
        const char* what;
        std::vector<int> parent;
        bool section;
        ItemAddress address;
        std::size_t listsAfter;
    };
    // Template: a (children a1, a2 in list 1), b without children; lists: 2.
    const std::vector<Case> cases{
        {"section under a childless item: a new list", {1}, true, MakeAddress(2, 0), 3},
        {"parameter under a childless item", {1}, false, MakeAddress(2, 0), 3},
        {"section after two children", {0}, true, MakeAddress(1, 2), 2},
        {"parameter under a child", {0, 1}, false, MakeAddress(2, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Build({S("a", {S("a1"), S("a2")}), S("b")}));
        const TreeItem parent = ItemAt(c.parent);
        // Adding a child does not move the parent, so this address still finds it after the
        // command.
        const ItemAddress parentAddress = tree().GetItemData(parent);
        tree().SelectItem(parent);
        host.Forget();
        ASSERT_TRUE(c.section ? tree().NewSection(true) : tree().NewParameter(true));
        EXPECT_EQ(tmpl.ListCount(), c.listsAfter);
        EXPECT_EQ(tmpl.ItemAt(parentAddress)->ChildListIndex(), AddressList(c.address));
        const TreeItem added = tree().GetSelectedItem();
        EXPECT_EQ(tree().GetItemData(added), c.address);
        EXPECT_EQ(tree().GetParentItem(added), parent);
        EXPECT_FALSE(tree().GetNextSiblingItem(added));
        EXPECT_TRUE(tree().ItemHasChildren(parent));
        EXPECT_TRUE(tree().IsExpanded(parent));
        // Picture 0 is a section and 4 a parameter, both with choiceOne set; a new item starts
        // that way.
        EXPECT_EQ(ImageOf(added), c.section ? 0 : 4);
        EXPECT_EQ(host.selections.size(), 1u);
        ExpectMirrorsTemplate();
    }
}

// A result path joins the texts from the top-level item down to the selected one. The new
// parameter's path is therefore А and its own text, without the x of its sibling. Its name stays
// empty, and the label comes from the text.
TEST_F(Commands, NewParameterShowsItsTextAndResultPath) {
    Open(Build({S("a", {P("x")}, "А")}));
    tree().SelectItem(ItemAt({0, 0}));
    host.Forget();
    ASSERT_TRUE(tree().NewParameter(false));
    const TreeItem added = tree().GetSelectedItem();
    EXPECT_EQ(LabelOf(added), "Новый параметр");
    int image = 0;
    int selectedImage = 0;
    tree().GetItemImage(added, image, selectedImage);
    EXPECT_EQ(std::pair(image, selectedImage), std::pair(4, 5));
    EXPECT_EQ(tmpl.ItemAt(tree().GetItemData(added))->name, ByteString());
    EXPECT_EQ(host.results, std::vector<ByteString>{Cp("А") + kNewParameterText});
}

TEST_F(Commands, RefusalsChangeNothing) {
    // 65535 lists: a chain of 65534 below the start-up section... built directly.
    Template full = Build({S("a"), S("b")});
    full.MutableLists().resize(MaxListCount);  // lists nobody names; only the count matters here
    struct Case {
        const char* what;
        Template start;
        bool select;
        bool sectionsRefused;
        bool deleteRefused;
    };
    // With nothing selected, no command has an item to work on. The last top-level item cannot be
    // deleted, even though it has a child. At the list limit all four insertions are refused,
    // including a sibling, which would need no list of its own.
    const std::vector<Case> cases{
        {"nothing selected", Build({S("a"), S("b")}), false, true, true},
        {"only top-level item", Build({S("a", {S("a1")})}), true, false, true},
        {"65535 lists", full, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.start);
        // Open has just selected the first item, so the selection is cleared again for this case.
        if (!c.select) tree().SelectItem({});
        if (c.sectionsRefused) {
            const Template before = tmpl;
            host.Forget();
            EXPECT_FALSE(tree().NewSection(false));
            EXPECT_FALSE(tree().NewSection(true));
            EXPECT_FALSE(tree().NewParameter(false));
            EXPECT_FALSE(tree().NewParameter(true));
            EXPECT_EQ(tmpl, before);
            EXPECT_TRUE(host.selections.empty());
        }
        if (c.deleteRefused) {
            const Template before = tmpl;
            const std::vector<Row> rows = ShownRows(*tree().model());
            // May be the null item, in the case with nothing selected; it must then still be null
            // after the refusal.
            const TreeItem selected = tree().GetSelectedItem();
            host.Forget();
            EXPECT_FALSE(tree().DeleteSelected());
            EXPECT_EQ(tmpl, before);
            EXPECT_EQ(ShownRows(*tree().model()), rows);
            EXPECT_EQ(tree().GetSelectedItem(), selected);
            EXPECT_TRUE(host.selections.empty());
        }
    }
}

TEST_F(Commands, ChildOfTheDeepestItemReachesTheListLimit) {
    // One list short of the limit. The deepest item sits in list kLists - 1 and has no children,
    // so its new child opens list kLists. That brings the count to MaxListCount, and the next
    // insertions are refused.
    constexpr std::size_t kLists = MaxListCount - 1;
    Template t = Chain(kLists);
    tester.reset();  // its checks recurse over the model
    Open(t);
    TreeItem deepest = tree().GetRootItem();
    while (TreeItem child = tree().GetChildItem(deepest)) deepest = child;
    ASSERT_TRUE(tree().SelectItem(deepest));
    ASSERT_EQ(tree().GetSelectedItem(), deepest);

    ASSERT_TRUE(tree().NewSection(true));
    EXPECT_EQ(tmpl.ListCount(), MaxListCount);
    EXPECT_EQ(tree().GetItemData(tree().GetSelectedItem()), MakeAddress(kLists, 0));
    EXPECT_FALSE(tree().NewSection(false));
    EXPECT_FALSE(tree().NewParameter(true));
}

TEST_F(Commands, DeletingALeafAmongSiblingsWorksInPlace) {
    Open(Build({S("a", {S("a1")}), S("b"), S("c")}));
    // Open state serves as the evidence: a rebuild would leave a closed.
    tree().Expand(ItemAt({0}), true);
    const TreeItem a = ItemAt({0});
    const TreeItem c = ItemAt({2});
    tree().SelectItem(ItemAt({1}));
    host.Forget();
    ASSERT_TRUE(tree().DeleteSelected());
    // No rebuild: the items keep their handles and their open state.
    EXPECT_EQ(ItemAt({0}), a);
    EXPECT_EQ(ItemAt({1}), c);
    EXPECT_TRUE(tree().IsExpanded(a));
    // Deleting b moves c from address 2 to 1. The selection passes to c before that, when its tree
    // item still says 2, so the template must keep b until the report is done; otherwise the
    // host's check would look up address 2 in a list that has only two items left.
    EXPECT_EQ(tree().GetItemData(c), 1u);
    EXPECT_EQ(tree().GetSelectedItem(), c);
    // Reported while the template still held c at its old address.
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0].address, 2u);
    EXPECT_EQ(host.selections[0].item.name, Cp("c"));
    ExpectMirrorsTemplate();
}

TEST_F(Commands, DeletingAnOnlyChildRemovesItsListAndRebuilds) {
    // a (a1 in list 1), b (b1 in list 2 (b11 in list 3))
    Open(Build({S("a", {S("a1")}), S("b", {S("b1", {S("b11")})})}));
    // Pins the numbering the later checks rest on: a names list 1, b list 2 and b1 list 3.
    ASSERT_EQ(tmpl.ItemAt(1)->childList, 2);
    tree().SelectItem(ItemAt({0, 0}));
    host.Forget();
    ASSERT_TRUE(tree().DeleteSelected());
    // List 1 held only a1, so it goes with it and a names no list any more. Lists 2 and 3 move
    // down by one, and each childList above 1 must follow, or b would show the children of b1.
    EXPECT_EQ(tmpl.ListCount(), 3u);
    EXPECT_EQ(tmpl.ItemAt(0)->childList, 0);
    EXPECT_EQ(tmpl.ItemAt(1)->childList, 1);  // lowered with the removed list
    EXPECT_FALSE(tree().ItemHasChildren(ItemAt({0})));
    EXPECT_EQ(tree().GetSelectedItem(), tree().GetRootItem());
    EXPECT_FALSE(tree().IsExpanded(ItemAt({1})));
    // First the parent (the tree's own choice), then the first item after the rebuild.
    ASSERT_EQ(host.selections.size(), 2u);
    EXPECT_EQ(host.selections.back().address, 0u);
    ExpectMirrorsTemplate();
}

TEST_F(Commands, DeletingAnItemWithChildrenRebuildsAlthoughSiblingsRemain) {
    Open(Build({S("a"), S("b", {S("b1"), S("b2")}), S("c", {S("c1")})}));
    tree().Expand(ItemAt({2}), true);
    tree().SelectItem(ItemAt({1}));
    host.Forget();
    ASSERT_TRUE(tree().DeleteSelected());
    EXPECT_EQ(tmpl.ListCount(), 2u);
    EXPECT_EQ(tmpl.ItemAt(1)->childList, 1);
    EXPECT_EQ(tree().GetSelectedItem(), tree().GetRootItem());
    EXPECT_FALSE(tree().IsExpanded(ItemAt({1})));  // rebuilt collapsed
    ASSERT_EQ(host.selections.size(), 2u);         // c when b went, then a after the rebuild
    EXPECT_EQ(host.selections[0].item.name, Cp("c"));
    EXPECT_EQ(host.selections[1].item.name, Cp("a"));
    ExpectMirrorsTemplate();
}

// The rebuild after a list went reuses the tree it has; whatever it does must
// equal a rebuild from scratch: addresses, pictures by the rule, derived labels,
// all collapsed, the first item selected.
TEST_F(Commands, RebuildAfterDeletionEqualsAFreshBuild) {
    Open(Build({S("a", {S("a1", {P("a11")}), S("a2")}), S("b", {S("b1")}), S("c", {S("c1", {S("c11")})})}));
    // Pictures and a label that only a rebuild puts right.
    const TreeItem pasted = PasteCopy(Source(2, 1), ItemAt({2, 0}), true);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(ImageOf(pasted), 0);
    tree().SetItemText(ItemAt({1}), TreeLabel::Text(Cp("своя")));
    tree().Expand(ItemAt({2}), true);
    tree().Expand(ItemAt({2, 0}), true);

    tree().SelectItem(ItemAt({0, 0}));
    ASSERT_TRUE(tree().DeleteSelected());
    ExpectMirrorsTemplate();
    EXPECT_EQ(ImageOf(ItemAt({2, 0, 1})), 4);
    EXPECT_EQ(LabelOf(ItemAt({1})), "b");
    EXPECT_FALSE(tree().IsExpanded(ItemAt({2})));
    EXPECT_FALSE(tree().IsExpanded(ItemAt({2, 0})));
    EXPECT_EQ(tree().GetSelectedItem(), tree().GetRootItem());
}

// A template damaged in memory (the model repairs files on loading, so only
// direct edits make one) is rebuilt from scratch, never patched.
TEST_F(Commands, DeletingInADamagedTemplateRebuildsFromScratch) {
    // a and b both name list 1; the tree shows it under a only.
    Template t;
    // The first field is childList: a and b both say 1, and c says 0, which means no children.
    t.MutableLists() = {{TemplateItem{1, Cp("a"), {}}, TemplateItem{1, Cp("b"), {}}, TemplateItem{0, Cp("c"), {}}},
                        {TemplateItem{0, Cp("x"), {}}}};
    Open(t);
    tree().SelectItem(ItemAt({1}));
    ASSERT_TRUE(tree().DeleteSelected());
    // No fixed rows are written down here; the tree is compared with what a walk of the remaining
    // template gives.
    ExpectMirrorsTemplate();
    EXPECT_EQ(tree().GetSelectedItem(), tree().GetRootItem());
}

TEST_F(Commands, ChoiceSwitchesThePicturesOfTheSameKind) {
    struct Case {
        const char* what;
        Node item;
        std::uint8_t choiceOne;
        int image;
    };
    Node allSections = S("s");
    allSections.choiceOne = 0;
    Node allParameters = P("p");
    allParameters.choiceOne = 0;
    const std::vector<Case> cases{
        {"section: one to all", S("s"), 0, 2},          {"section: all to one", allSections, 1, 0},
        {"section: one stays", S("s"), 1, 0},           {"parameter: one to all", P("p"), 0, 6},
        {"parameter: all to one", allParameters, 1, 4}, {"parameter: all stays", allParameters, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Build({c.item}));
        const TemplateItem& item = *tmpl.ItemAt(0);
        tree().ApplyProperties(ByteString(item.name), ByteString(item.text), c.choiceOne, 0, 0);
        int image = 0;
        int selectedImage = 0;
        tree().GetItemImage(tree().GetSelectedItem(), image, selectedImage);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(selectedImage, c.image + 1);
        EXPECT_EQ(tmpl.ItemAt(0)->choiceOne, c.choiceOne);
    }
}

TEST_F(Commands, EditsRelabelAndRefreshTheResultLine) {
    Open(Build({S("раздел", {P("параметр")}, "А")}));
    const TreeItem section = ItemAt({0});
    host.Forget();
    // Keystroke by keystroke into the name, then into the text.
    tree().ApplyProperties(Cp("Р"), Cp("А"), 1, 0, 0);
    tree().ApplyProperties(Cp("Ра"), Cp("А"), 1, 0, 0);
    EXPECT_EQ(LabelOf(section), "Ра");
    tree().ApplyProperties(Cp("Ра"), Cp("Аб"), 1, 1, 1);
    EXPECT_EQ(LabelOf(section), "Ра");
    // Each edit reports a result, even one that touches only the name. The path is built from
    // texts, so the two name edits report the same А, and the third reports Аб.
    EXPECT_EQ(host.results, (std::vector<ByteString>{Cp("А"), Cp("А"), Cp("Аб")}));
    EXPECT_EQ(tmpl.ItemAt(0)->newLine, 1);
    EXPECT_EQ(tmpl.ItemAt(0)->tab, 1);
    EXPECT_EQ(tmpl.ItemAt(0)->kind, ItemKind::Section);

    tree().SelectItem(ItemAt({0, 0}));
    // An empty name does not blank the label, since a parameter is labelled by its text. The path
    // is now the section's Аб followed by Тула.
    tree().ApplyProperties({}, Cp("Тула"), 1, 0, 0);
    EXPECT_EQ(LabelOf(ItemAt({0, 0})), "Тула");
    EXPECT_EQ(host.results.back(), Cp("АбТула"));
    ExpectMirrorsTemplate();
}

TEST_F(Commands, KindTwoFromAFileShowsItsTextWithSectionPictures) {
    Template t = Build({S("имя", {}, "текст")});
    // Node and Build could carry this kind too, but setting it directly leaves the rest an
    // ordinary section with both a name and a text. The label then follows the text, as for a
    // parameter, while choiceOne 0 gives the section picture 2.
    t.MutableLists()[0][0].kind = 2;
    Open(t);
    EXPECT_EQ(LabelOf(ItemAt({0})), "текст");
    tree().ApplyProperties(Cp("имя"), Cp("новый"), 0, 0, 0);
    EXPECT_EQ(LabelOf(ItemAt({0})), "новый");
    EXPECT_EQ(ImageOf(ItemAt({0})), 2);
}

TEST_F(Commands, CopiedItemGoesInAsSiblingOrChildUnselected) {
    Open(Build({S("a"), S("b")}));
    const TreeItem a = ItemAt({0});
    host.Forget();
    const TreeItem top = PasteCopy(Source(ItemKind::Section, 0), a, false);
    ASSERT_TRUE(top);
    const TreeItem child = PasteCopy(Source(ItemKind::Parameter, 1), top, true);
    ASSERT_TRUE(child);
    EXPECT_EQ(ItemAt({1}), top);
    EXPECT_EQ(tree().GetItemData(top), 1u);
    EXPECT_EQ(tree().GetItemData(ItemAt({2})), 2u);  // b renumbered
    EXPECT_EQ(tree().GetItemData(child), MakeAddress(1, 0));
    EXPECT_EQ(*tmpl.ItemAt(1), (TemplateItem{1, Cp("копия"), Cp("текст копии"), ItemKind::Section, 0, 1, 1}));
    EXPECT_EQ(*tmpl.ItemAt(MakeAddress(1, 0)),
              (TemplateItem{0, Cp("копия"), Cp("текст копии"), ItemKind::Parameter, 1, 1, 1}));
    EXPECT_FALSE(tree().IsExpanded(top));
    EXPECT_EQ(tree().GetSelectedItem(), a);
    EXPECT_TRUE(host.selections.empty());
    ExpectMirrorsTemplate();
}

TEST_F(Commands, CopiedKindTwoIsAParameterWithSectionPicturesUntilRebuilt) {
    const TreeItem copy = PasteCopy(Source(2, 0), tree().GetRootItem(), false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(tmpl.ItemAt(1)->kind, ItemKind::Parameter);
    EXPECT_EQ(LabelOf(copy), "текст копии");
    EXPECT_EQ(ImageOf(copy), 2);
    tree().DeleteAllItems();
    tree().RebuildTree();
    EXPECT_EQ(ImageOf(ItemAt({1})), 6);
}

TEST_F(Commands, CopiedChildIsRefusedAtTheListLimit) {
    Template t = Build({S("a"), S("b")});
    t.MutableLists().resize(MaxListCount);
    Open(t);
    const Template before = tmpl;
    EXPECT_FALSE(PasteCopy(Source(ItemKind::Section, 1), ItemAt({0}), true));
    EXPECT_EQ(tmpl, before);
    EXPECT_EQ(tree().GetCount(), 2u);
}

// Many commands in a row, against the tree invariant and the model checks.
TEST_F(Commands, LongEditingSessionKeepsTheTreeInStep) {
    // A fixed seed makes each run take the same steps, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper 16 bits, because the low bits of such a generator repeat after short
        // cycles. The result lies between 0 and n - 1, and the unsigned multiplication may wrap.
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        // Pick any item as a person would, by walking the tree.
        std::vector<TreeItem> items;
        std::vector<TreeItem> pending{tree().GetRootItem()};
        while (!pending.empty()) {
            const TreeItem i = pending.back();
            pending.pop_back();
            if (!i) continue;
            items.push_back(i);
            // The sibling is pushed before the child, so the child comes off first and the items
            // are listed in tree order. Null items are pushed as well and skipped when taken off.
            pending.push_back(tree().GetNextSiblingItem(i));
            pending.push_back(tree().GetChildItem(i));
        }
        ASSERT_FALSE(items.empty());
        tree().SelectItem(items[next(static_cast<std::uint32_t>(items.size()))]);
        // The commands' results are ignored, since a refusal is a normal outcome, for example when
        // the only top-level item is to be deleted. The tree must match the template either way.
        switch (next(6)) {
        case 0: tree().NewSection(false); break;
        case 1: tree().NewSection(true); break;
        case 2: tree().NewParameter(false); break;
        case 3: tree().NewParameter(true); break;
        case 4: tree().DeleteSelected(); break;
        // The step number as text makes each edit differ from the earlier ones, so a parameter's
        // label that was not refreshed shows up in the comparison.
        default: tree().ApplyProperties(Cp("n"), Cp(std::to_string(step)), static_cast<std::uint8_t>(next(2)), 0, 0);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectMirrorsTemplate());
    }
}

// Every item's pictures set again as they are, as the commands set them on
// the items they make: the tree then reads them from the items whenever the
// lists move, never from an item that an old position names.
void PicturesSetByHand(CTemplateTree& tree) {
    std::vector<TreeItem> pending{tree.GetRootItem()};
    while (!pending.empty()) {
        const TreeItem item = pending.back();
        pending.pop_back();
        if (!item) continue;
        int image = 0, selectedImage = 0;
        ASSERT_TRUE(tree.GetItemImage(item, image, selectedImage));
        tree.SetItemImage(item, image, selectedImage);
        pending.push_back(tree.GetNextSiblingItem(item));
        pending.push_back(tree.GetChildItem(item));
    }
}

// A subtree moved in the template, and moved back by the undo, is followed by
// moving its row with the rows below it: the view's model is never reset,
// what was open in it stays open, and every address is current.
TEST_F(Commands, MovedSubtreesAreFollowedInPlaceWithWhatWasOpen) {
    const struct Case {
        const char* what;
        std::vector<int> item;
        std::vector<int> target;
        PastePlace place;
    } cases[] = {
        {"indent: into the previous sibling", {1}, {0}, PastePlace::AsChild},
        {"outdent: after the parent", {0, 0}, {0}, PastePlace::Beside},
        {"outdent of an only child, whose list goes", {1, 0}, {1}, PastePlace::Beside},
        {"into a leaf, which gains a list", {0, 0}, {2}, PastePlace::AsChild},
        {"before an earlier top-level item", {2}, {0}, PastePlace::Before},
        {"after a later sibling", {0}, {2}, PastePlace::Beside},
        {"into a later sibling's subtree", {0}, {1, 0}, PastePlace::AsChild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Build({S("a", {S("a1", {P("a11")}), S("a2")}), S("b", {S("b1", {S("b11")})}), S("c"), P("d")}));
        tree().ExpandAll();
        PicturesSetByHand(tree());
        const TreeItem item = ItemAt(c.item);
        const ItemAddress from = tree().GetItemData(item);
        TemplateHistory history;
        ItemAddress to = 0;
        ASSERT_TRUE(history.MoveSubtree(tmpl, from, tree().GetItemData(ItemAt(c.target)), c.place, to));
        QSignalSpy resets(tree().model(), &QAbstractItemModel::modelReset);
        EXPECT_EQ(tree().ShowSubtreeMoved(item, to), item);
        ExpectMirrorsTemplate();
        EXPECT_EQ(tree().IsExpanded(item), tree().ItemHasChildren(item));
        history.Undo(tmpl);
        EXPECT_EQ(tree().ShowSubtreeMoved(item, from), item) << "undone";
        ExpectMirrorsTemplate();
        EXPECT_EQ(tree().IsExpanded(item), tree().ItemHasChildren(item));
        EXPECT_EQ(resets.count(), 0);
    }
}

// Two siblings that traded places, and a subtree taken out with its lists
// and put back, are followed in place; a tree that does not show what the template had is
// left as it is, for a rebuild.
TEST_F(Commands, SwapsAndRemovedSubtreesAreFollowedInPlace) {
    Open(Build({S("a", {S("a1", {P("a11")}), S("a2")}), S("b", {S("b1")}), S("c"), P("d")}));
    tree().ExpandAll();
    PicturesSetByHand(tree());
    QSignalSpy resets(tree().model(), &QAbstractItemModel::modelReset);
    const TreeItem a = ItemAt({0});
    const TreeItem b = ItemAt({1});
    ASSERT_TRUE(tmpl.SwapWithNextSibling(MakeAddress(0, 0)));
    EXPECT_EQ(tree().ShowSiblingsSwapped(MakeAddress(0, 0)), b);
    ExpectMirrorsTemplate();
    EXPECT_TRUE(tree().IsExpanded(a));
    EXPECT_TRUE(tree().IsExpanded(b));

    // a, now second, goes with a1's list and a11's.
    const std::vector<Row> before = ShownRows(*tree().model());
    EXPECT_FALSE(tree().ShowSubtreeRemoved(MakeAddress(0, 1))) << "the template still has it";
    EXPECT_EQ(ShownRows(*tree().model()), before);
    Template::RemovedSubtree removed = tmpl.ExtractSubtree(MakeAddress(0, 1));
    ASSERT_TRUE(removed.holdsItem);
    const TreeItem c = ItemAt({2});
    EXPECT_EQ(tree().ShowSubtreeRemoved(MakeAddress(0, 1)), c);
    EXPECT_EQ(ItemAt({1}), c);
    ExpectMirrorsTemplate();
    EXPECT_TRUE(tree().IsExpanded(b));

    // And back, as the undo of a delete puts it.
    PicturesSetByHand(tree());
    ASSERT_TRUE(tmpl.RestoreSubtree(removed));
    EXPECT_TRUE(tree().ShowSubtreeInserted(MakeAddress(0, 1)));
    ExpectMirrorsTemplate();
    EXPECT_EQ(resets.count(), 0);
}

}  // namespace
}  // namespace treetest
