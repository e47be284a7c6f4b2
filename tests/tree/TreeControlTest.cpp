// The tree-view operations and what a person does with the mouse and keys.
#include "tests/support/TreePaneFixture.h"

#include <QLineEdit>
#include <QTest>

namespace treetest {
namespace {

using Control = TreePaneTest;

// The items are created in the order b, a, d, c, so the order checked below can come only from the
// insert-after argument, not from the order of creation.
TEST_F(Control, InsertPlacesItemsFirstLastOrAfterASibling) {
    tree().DeleteAllItems();
    const TreeItem b = tree().InsertItem(kTreeRoot, kInsertLast, TreeLabel::Text(Cp("b")), 0, 1);
    const TreeItem a = tree().InsertItem(kTreeRoot, kInsertFirst, TreeLabel::Text(Cp("a")), 0, 1);
    const TreeItem d = tree().InsertItem(kTreeRoot, kInsertLast, TreeLabel::Text(Cp("d")), 0, 1);
    // Here the insert-after argument is an item, not a constant. c goes right behind b and so
    // ahead of d, which was already there, giving a, b, c, d.
    const TreeItem c = tree().InsertItem(kTreeRoot, b, TreeLabel::Text(Cp("c")), 4, 5);
    const TreeItem c1 = tree().InsertItem(c, kInsertLast, TreeLabel::Text(Cp("c1")), 6, 7);
    ASSERT_TRUE(a && b && c && d && c1);

    EXPECT_EQ(tree().GetRootItem(), a);
    // An empty handle as the parent stands for the top level, so this gives the same item as
    // GetRootItem.
    EXPECT_EQ(tree().GetChildItem({}), a);
    EXPECT_EQ(tree().GetNextSiblingItem(a), b);
    EXPECT_EQ(tree().GetNextSiblingItem(b), c);
    EXPECT_EQ(tree().GetNextSiblingItem(c), d);
    EXPECT_FALSE(tree().GetNextSiblingItem(d));
    EXPECT_EQ(tree().GetPrevSiblingItem(c), b);
    EXPECT_FALSE(tree().GetPrevSiblingItem(a));
    EXPECT_EQ(tree().GetChildItem(c), c1);
    EXPECT_EQ(tree().GetParentItem(c1), c);
    // A top-level item reports an empty parent, which lets a loop that climbs through parents end
    // on a false handle.
    EXPECT_FALSE(tree().GetParentItem(c));
    EXPECT_TRUE(tree().ItemHasChildren(c));
    EXPECT_FALSE(tree().ItemHasChildren(d));
    EXPECT_FALSE(tree().IsExpanded(c));  // inserted collapsed
    EXPECT_EQ(tree().GetItemText(c), Cp("c"));
    EXPECT_EQ(LabelOf(c1), "c1");
    int image = 0;
    int selectedImage = 0;
    ASSERT_TRUE(tree().GetItemImage(c1, image, selectedImage));
    EXPECT_EQ(std::pair(image, selectedImage), std::pair(6, 7));
    EXPECT_EQ(tree().GetCount(), 5u);

    // An insert-after item that is not a child of the parent places nothing.
    EXPECT_FALSE(tree().InsertItem(c, a, TreeLabel::FromItem(), 0, 1));
    // The refused insert must leave no half-made item behind, so the count stays at the five made
    // above.
    EXPECT_EQ(tree().GetCount(), 5u);
}

TEST_F(Control, ItemDataLabelAndImagesAreSetAndRead) {
    Open(Build({S("a"), S("b", {}, "текст")}));
    const TreeItem a = ItemAt({0});
    // A label of its own, then back to the one read through the item data.
    ASSERT_TRUE(tree().SetItemText(a, TreeLabel::Text(Cp("своя"))));
    EXPECT_EQ(LabelOf(a), "своя");
    // Item data is an address into the template: the list index times 65536 plus the position in
    // that list. The value 1 is therefore list 0, position 1, which is b. The row's own label
    // hides this change until the label is switched back to FromItem, and then it reads "b"
    // although the row was built for a.
    ASSERT_TRUE(tree().SetItemData(a, 1));
    EXPECT_EQ(tree().GetItemData(a), 1u);
    EXPECT_EQ(LabelOf(a), "своя");
    ASSERT_TRUE(tree().SetItemText(a, TreeLabel::FromItem()));
    EXPECT_EQ(LabelOf(a), "b");
    ASSERT_TRUE(tree().SetItemImage(a, 6, 7));
    EXPECT_EQ(ImageOf(a), 6);
    EXPECT_FALSE(tree().SetItemImage(a, -1, 7));
    EXPECT_FALSE(tree().SetItemImage(TreeItem{9999}, 0, 1));
    // An unknown handle reads as 0, which is also the valid address of the first item in list 0.
    // The value alone cannot tell the two apart.
    EXPECT_EQ(tree().GetItemData(TreeItem{9999}), 0u);
}

TEST_F(Control, SelectingOpensCollapsedAncestorsAndReportsOnce) {
    Open(Build({S("a", {S("b", {S("c")})}), S("d")}));
    // Drops what the host recorded while the tree was opened, so the counts below cover only the
    // calls under test.
    host.Forget();
    const TreeItem c = ItemAt({0, 0, 0});
    ASSERT_TRUE(tree().SelectItem(c));
    EXPECT_TRUE(tree().IsExpanded(ItemAt({0})));
    EXPECT_TRUE(tree().IsExpanded(ItemAt({0, 0})));
    EXPECT_FALSE(tree().IsExpanded(c));
    EXPECT_EQ(tree().GetSelectedItem(), c);
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0].item.name, Cp("c"));
    // The same item again changes nothing and reports nothing.
    tree().SelectItem(c);
    EXPECT_EQ(host.selections.size(), 1u);
    // The row is visible, as a person would see it.
    EXPECT_TRUE(tree().viewport()->rect().intersects(tree().visualRect(tree().IndexOf(c))));
}

TEST_F(Control, DeletingMovesTheSelectionBeforeRemoving) {
    // The new selection is the next sibling of the deleted item, else the previous one, else the
    // parent. The rule starts from the deleted item, not the selected one: with a2 selected and a
    // deleted, the selection goes to b, not to a1.
    struct Case {
        const char* what;
        std::vector<int> selected;
        std::vector<int> deleted;
        std::vector<int> after;  // the row path of the new selection before the removal, or empty for none
    };
    const std::vector<Case> cases{
        {"middle sibling: the next", {1}, {1}, {2}},
        {"last sibling: the previous", {0, 1}, {0, 1}, {0, 0}},
        {"only child: the parent", {2, 0}, {2, 0}, {2}},
        {"ancestor of the selection: its next sibling", {0, 1}, {0}, {1}},
        {"selection elsewhere: stays", {1}, {0, 0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Build({S("a", {S("a1"), S("a2")}), S("b"), S("c", {S("c1")})}));
        tree().SelectItem(ItemAt(c.selected));
        // The handle and the name are taken before the removal because row paths shift afterwards.
        // Once b at {1} is gone, c moves from {2} to {1}, and looking up {2} would no longer find
        // it.
        const TreeItem expected = ItemAt(c.after);
        const ByteString expectedName = tree().GetItemText(expected);
        host.Forget();
        ASSERT_TRUE(tree().DeleteItem(ItemAt(c.deleted)));
        EXPECT_EQ(tree().GetSelectedItem(), expected);
        // Equal paths mean the deletion did not touch the selected item, so the host must hear
        // nothing.
        if (c.selected == c.after) {
            EXPECT_TRUE(host.selections.empty());
        } else {
            // Reported once; the host checked that it got the template's item.
            ASSERT_EQ(host.selections.size(), 1u);
            EXPECT_EQ(host.selections[0].item.name, expectedName);
        }
    }
}

TEST_F(Control, DeletingTheOnlyItemLeavesNothingSelected) {
    host.Forget();
    ASSERT_TRUE(tree().DeleteItem(tree().GetRootItem()));
    EXPECT_FALSE(tree().GetSelectedItem());
    EXPECT_EQ(tree().GetCount(), 0u);
    EXPECT_TRUE(host.selections.empty());
}

// Deleting b alone would move the selection to c and report it. Emptying the whole tree must not
// step through such neighbours, since each would be reported just before it is removed too.
TEST_F(Control, DeleteAllSelectsNothingOnTheWay) {
    Open(Build({S("a", {S("a1")}), S("b"), S("c")}));
    tree().SelectItem(ItemAt({1}));
    host.Forget();
    ASSERT_TRUE(tree().DeleteAllItems());
    EXPECT_EQ(tree().GetCount(), 0u);
    EXPECT_FALSE(tree().GetSelectedItem());
    // Qt's selection model is checked as well as the control's own answer, so the two cannot
    // disagree about an empty tree.
    EXPECT_TRUE(tree().selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(host.selections.empty());
    EXPECT_FALSE(tree().GetRootItem());
}

TEST_F(Control, ClickSelectsTheRowUnderTheMouse) {
    Open(Build({S("a", {S("a1")}), S("b"), P("c")}));
    host.Forget();
    // The rows are clicked from the bottom up because the first row is already selected after
    // opening. Clicking it first would change nothing, and only two reports would arrive instead
    // of three.
    for (int row : {2, 1, 0}) {
        const TreeItem item = ItemAt({row});
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualRect(tree().IndexOf(item)).center());
        EXPECT_EQ(tree().GetSelectedItem(), item);
    }
    ASSERT_EQ(host.selections.size(), 3u);
    EXPECT_EQ(host.selections[0].item.text, Cp("c"));
    EXPECT_EQ(host.selections[1].item.name, Cp("b"));
    EXPECT_EQ(host.selections[2].item.name, Cp("a"));
    // Ctrl-click on the selected row keeps it selected: the tree always has its selection.
    const QModelIndex a = tree().IndexOf(ItemAt({0}));
    // A Qt view in single-selection mode normally deselects the selected row on Ctrl-click, so
    // this holds only if the tree overrides that.
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, Qt::ControlModifier, tree().visualRect(a).center());
    EXPECT_EQ(tree().GetSelectedItem(), ItemAt({0}));
    EXPECT_TRUE(tree().selectionModel()->isSelected(a));
}

TEST_F(Control, ArrowKeysWalkOpenAndCloseTheTree) {
    Open(Build({S("a", {S("a1"), S("a2")}), S("b")}));
    host.Forget();
    tree().setFocus();
    struct Step {
        Qt::Key key;
        std::vector<int> selected;
        bool aExpanded;
    };
    const std::vector<Step> steps{
        {Qt::Key_Down, {1}, false},   {Qt::Key_Up, {0}, false},     {Qt::Key_Right, {0}, true},
        {Qt::Key_Down, {0, 0}, true}, {Qt::Key_Down, {0, 1}, true}, {Qt::Key_Left, {0}, true},
        {Qt::Key_Left, {0}, false},   {Qt::Key_Down, {1}, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(&tree(), steps[i].key);
        EXPECT_EQ(tree().GetSelectedItem(), ItemAt(steps[i].selected));
        EXPECT_EQ(tree().IsExpanded(ItemAt({0})), steps[i].aExpanded);
    }
    // Every move that changed the selection was reported, with the template's item.
    EXPECT_EQ(host.selections.size(), 6u);
}

TEST_F(Control, CollapsingMovesAHiddenSelectionToTheCollapsedItem) {
    Open(Build({S("a", {S("a1", {S("a11")})}), S("b")}));
    tree().SelectItem(ItemAt({0, 0, 0}));
    host.Forget();
    // The selected a11 lies two levels below a, so the selection must jump past a1, which is
    // hidden as well, to the item being closed.
    tree().Expand(ItemAt({0}), false);
    EXPECT_EQ(tree().GetSelectedItem(), ItemAt({0}));
    ASSERT_EQ(host.selections.size(), 1u);
    // Address 0 is list 0, position 0, which is a.
    EXPECT_EQ(host.selections[0].address, 0u);
}

TEST_F(Control, DragDoesNothing) {
    Open(Build({S("a", {S("a1")}), S("b"), S("c")}));
    // Starts on a row other than the one pressed, so that the press on b makes exactly one report.
    // A second would mean the drag had carried the selection on to c.
    tree().SelectItem(ItemAt({0}));
    const Template before = tmpl;
    const std::vector<Row> rowsBefore = ShownRows(*tree().model());
    host.Forget();

    QWidget* viewport = tree().viewport();
    const QPoint from = tree().visualRect(tree().IndexOf(ItemAt({1}))).center();
    const QPoint to = tree().visualRect(tree().IndexOf(ItemAt({2}))).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Multiplying before dividing keeps the path exact, with step 10 landing on the target. QPoint
    // division rounds, so for a distance of 16, dividing first would give 2 per step and end at
    // 20.
    for (int step = 1; step <= 10; ++step) QTest::mouseMove(viewport, from + (to - from) * step / 10);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    // The press selected its row like a click; dragging moved neither items nor the selection.
    EXPECT_EQ(tree().GetSelectedItem(), ItemAt({1}));
    EXPECT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(tmpl, before);
    EXPECT_EQ(ShownRows(*tree().model()), rowsBefore);
    // Dragging is checked as off both in the view and in the model's item flags.
    EXPECT_FALSE(tree().dragEnabled());
    EXPECT_FALSE(tree().model()->flags(tree().IndexOf(ItemAt({1}))).testFlag(Qt::ItemIsDragEnabled));
}

TEST_F(Control, LabelsCannotBeEditedNorItemsChecked) {
    const QModelIndex index = tree().IndexOf(tree().GetRootItem());
    const QPoint centre = tree().visualRect(index).center();
    // The double click, the click on a selected row, F2 and a typed letter are the usual ways to
    // start editing in a Qt item view, so each is tried.
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, centre);
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_F2);
    QTest::keyClicks(&tree(), "x");
    EXPECT_EQ(tree().editTriggers(), QAbstractItemView::NoEditTriggers);
    // Qt places an open item editor inside the viewport, and its default editor for text is a
    // QLineEdit. Finding none means no editor was opened.
    EXPECT_TRUE(tree().viewport()->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(LabelOf(tree().GetRootItem()), QStringLiteral("Новый раздел"));

    const Qt::ItemFlags flags = tree().model()->flags(index);
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsUserCheckable));
    // An invalid check state makes Qt's standard delegate draw no check box. A valid one would
    // show a box even without the user-checkable flag.
    EXPECT_FALSE(index.data(Qt::CheckStateRole).isValid());
}

}  // namespace
}  // namespace treetest
