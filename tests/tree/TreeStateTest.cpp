// The tree keeps the user's place: structural commands leave open what was
// open and the scroll position as it was; "open all" and "close all".
#include "tests/support/TreePaneFixture.h"

#include <QScrollBar>
#include <QTest>

#include <functional>
#include <set>

// Readable failure messages for the sets of labels.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace treetest {
namespace {

using TreeState = TreePaneTest;

// Every tree item, parents before children.
std::vector<TreeItem> AllItems(const CTemplateTree& tree) {
    std::vector<TreeItem> items;
    std::vector<TreeItem> pending;
    for (TreeItem t = tree.GetRootItem(); t; t = tree.GetNextSiblingItem(t)) pending.insert(pending.begin(), t);
    while (!pending.empty()) {
        const TreeItem t = pending.back();
        pending.pop_back();
        items.push_back(t);
        std::vector<TreeItem> children;
        for (TreeItem c = tree.GetChildItem(t); c; c = tree.GetNextSiblingItem(c)) children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return items;
}

// 40 top-level sections s0..s39 with children sN.0, sN.1, sN.2; s12 has only
// s12.0, and s20.1 has children of its own. Labels are unique.
Template Wide() {
    std::vector<Node> top;
    for (int n = 0; n < 40; ++n) {
        const std::string name = "s" + std::to_string(n);
        std::vector<Node> children;
        for (int k = 0; k < (n == 12 ? 1 : 3); ++k) {
            std::vector<Node> grandchildren;
            if (n == 20 && k == 1) grandchildren = {S("s20.1.0"), S("s20.1.1")};
            children.push_back(S(name + "." + std::to_string(k), std::move(grandchildren)));
        }
        top.push_back(S(name, std::move(children)));
    }
    return Build(top);
}

class TreeStateTest : public TreeState {
protected:
    TreeItem Labelled(const QString& label) {
        for (TreeItem t : AllItems(tree()))
            if (LabelOf(t) == label) return t;
        ADD_FAILURE() << "no item " << label.toStdString();
        return {};
    }
    std::set<QString> OpenLabels() {
        std::set<QString> open;
        for (TreeItem t : AllItems(tree()))
            if (tree().IsExpanded(t)) open.insert(LabelOf(t));
        return open;
    }
    void OpenItems(const std::vector<QString>& labels) {
        for (const QString& label : labels) tree().Expand(Labelled(label), true);
    }
    // Centres `label` in the view (so the tree is scrolled) and selects it.
    int ScrollToAndSelect(const QString& label) {
        const TreeItem item = Labelled(label);
        static_cast<QAbstractItemView&>(tree()).scrollTo(tree().IndexOf(item), QAbstractItemView::PositionAtCenter);
        const int scrolled = tree().verticalScrollBar()->value();
        EXPECT_GT(scrolled, 0);
        tree().SelectItem(item);
        EXPECT_EQ(tree().verticalScrollBar()->value(), scrolled);
        return scrolled;
    }
    bool SelectedRowShows() {
        const QRect row = tree().visualRect(tree().currentIndex());
        return row.isValid() && tree().viewport()->rect().contains(row.center());
    }
};

// The deletion that keeps the place (the cut's): also when list indices move.
TEST_F(TreeStateTest, DeletingKeepsWhatWasOpenTheScrollPositionAndTheNeighbourSelected) {
    struct Case {
        const char* what;
        QString deleted;
        QString selectedAfter;  // the tree control's own choice: next sibling, else previous, else parent
        std::set<QString> closedWithIt;
    };
    const std::vector<Case> cases{
        {"an item with children (lists removed)", "s20.1", "s20.2", {"s20.1"}},
        {"a top-level item with children", "s20", "s21", {"s20", "s20.1"}},
        {"the only child (its list removed)", "s12.0", "s12", {"s12"}},
        {"the last child, a leaf", "s22.2", "s22.1", {}},
        {"a leaf among siblings (nothing rebuilt)", "s22.1", "s22.2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Wide());
        OpenItems({QStringLiteral("s3"), QStringLiteral("s12"), QStringLiteral("s20"), QStringLiteral("s20.1"),
                   QStringLiteral("s22"), QStringLiteral("s35")});
        const int scrolled = ScrollToAndSelect(c.deleted);
        std::set<QString> open = OpenLabels();
        host.Forget();

        ASSERT_TRUE(tree().DeleteSelected(CTemplateTree::AfterDeletion::KeepPlace));
        QApplication::processEvents();

        for (const QString& label : c.closedWithIt) open.erase(label);
        EXPECT_EQ(OpenLabels(), open);
        EXPECT_EQ(tree().verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(LabelOf(tree().GetSelectedItem()), c.selectedAfter);
        EXPECT_TRUE(SelectedRowShows());
        // Reported once, while the template still held it where its item data said.
        ASSERT_EQ(host.selections.size(), 1u);
        EXPECT_EQ(Shown(host.selections[0].item.name), c.selectedAfter);
        ExpectMirrorsTemplate();
    }
}

// A template damaged in memory is rebuilt from scratch; what was open opens
// again by rows, the selection keeps its row, the view its scroll position.
TEST_F(TreeStateTest, RebuildOfADamagedTemplateOpensAgainWhatWasOpen) {
    // Among 60 sections without children: a, b and c, each with a child list;
    // b's child y names its own list, so the tree shows y without children and
    // the deletion does not trust what it shows below b.
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(4);
    for (int n = 0; n < 60; ++n) {
        if (n == 30) {
            lists[0].push_back(TemplateItem{1, Cp("a"), {}});
            lists[0].push_back(TemplateItem{2, Cp("b"), {}});
            lists[0].push_back(TemplateItem{3, Cp("c"), {}});
        }
        lists[0].push_back(TemplateItem{0, Cp("f" + std::to_string(n)), {}});
    }
    lists[1] = {TemplateItem{0, Cp("x"), {}}};
    lists[2] = {TemplateItem{2, Cp("y"), {}}};
    lists[3] = {TemplateItem{0, Cp("d"), {}}};
    Open(t);
    OpenItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const int scrolled = ScrollToAndSelect(QStringLiteral("b"));
    ASSERT_TRUE(tree().DeleteSelected(CTemplateTree::AfterDeletion::KeepPlace));
    ExpectMirrorsTemplate();
    EXPECT_EQ(OpenLabels(), (std::set<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(LabelOf(tree().GetSelectedItem()), QStringLiteral("c"));
    EXPECT_EQ(Shown(host.selections.back().item.name), QStringLiteral("c"));
    EXPECT_EQ(tree().verticalScrollBar()->value(), scrolled);
}

// New items and pasted ones go in beside the others: nothing closes and the
// view moves only as far as showing the new item needs.
TEST_F(TreeStateTest, NewItemsAndPastedOnesKeepWhatWasOpenAndTheScrollPosition) {
    struct Case {
        const char* what;
        std::function<bool(CTemplateTree&)> run;
        QString opened;  // the item that showing the new one opens, if any
    };
    TemplateItem pasted;
    pasted.name = Cp("вставленный");
    const std::vector<Case> cases{
        {"new section as sibling", [](CTemplateTree& t) { return t.NewSection(false); }, {}},
        {"new parameter as sibling", [](CTemplateTree& t) { return t.NewParameter(false); }, {}},
        {"new section as child", [](CTemplateTree& t) { return t.NewSection(true); }, QStringLiteral("s20.1")},
        {"new parameter as child", [](CTemplateTree& t) { return t.NewParameter(true); }, QStringLiteral("s20.1")},
        {"pasted item",
         [&](CTemplateTree& t) {
             return bool(t.PasteSubtree(historytest::OneItem(pasted), t.GetSelectedItem(), PastePlace::Beside));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Wide());
        OpenItems({QStringLiteral("s3"), QStringLiteral("s12"), QStringLiteral("s20"), QStringLiteral("s35")});
        const int scrolled = ScrollToAndSelect(QStringLiteral("s20.1"));
        std::set<QString> open = OpenLabels();
        ASSERT_TRUE(c.run(tree()));
        QApplication::processEvents();
        if (!c.opened.isEmpty()) open.insert(c.opened);
        EXPECT_EQ(OpenLabels(), open);
        EXPECT_EQ(tree().verticalScrollBar()->value(), scrolled);
        EXPECT_TRUE(SelectedRowShows());
        ExpectMirrorsTemplate();
    }
}

TEST_F(TreeStateTest, ExpandAllOpensEveryParentAndShowsEveryRow) {
    Open(Wide());
    tree().SelectItem(Labelled(QStringLiteral("s39")));
    host.Forget();
    tree().ExpandAll();
    std::size_t shown = 0;
    for (QModelIndex i = tree().model()->index(0, 0); i.isValid(); i = tree().indexBelow(i)) ++shown;
    EXPECT_EQ(shown, tree().GetCount());
    for (TreeItem t : AllItems(tree()))
        EXPECT_EQ(tree().IsExpanded(t), tree().ItemHasChildren(t)) << LabelOf(t).toStdString();
    // The selection stays where it was and in view; nothing was reported.
    EXPECT_EQ(LabelOf(tree().GetSelectedItem()), QStringLiteral("s39"));
    EXPECT_TRUE(SelectedRowShows());
    EXPECT_TRUE(host.selections.empty());
}

TEST_F(TreeStateTest, ExpandAllStopsAtTheDeepestLevelThatCanOpen) {
    constexpr std::size_t kDepth = CTemplateTree::kMaxOpenDepth + 6;
    Open(Chain(kDepth));
    tree().ExpandAll();
    std::vector<TreeItem> chain;
    for (TreeItem t = tree().GetRootItem(); t; t = tree().GetChildItem(t)) chain.push_back(t);
    ASSERT_EQ(chain.size(), kDepth);
    for (std::size_t d = 0; d + 1 < kDepth; ++d)
        ASSERT_EQ(tree().IsExpanded(chain[d]), d < CTemplateTree::kMaxOpenDepth) << "depth " << d;
    // The rows shown end with the first level that stays closed.
    std::size_t shown = 0;
    QModelIndex last;
    for (QModelIndex i = tree().model()->index(0, 0); i.isValid(); i = tree().indexBelow(i)) last = i, ++shown;
    EXPECT_EQ(shown, CTemplateTree::kMaxOpenDepth + 1);
    EXPECT_EQ(tree().ItemFromIndex(last), chain[CTemplateTree::kMaxOpenDepth]);
}

TEST_F(TreeStateTest, CollapseAllClosesEverythingAndMovesAHiddenSelectionToItsTopLevelItem) {
    struct Case {
        const char* what;
        QString selected;
        QString selectedAfter;
        std::size_t reports;
    };
    const std::vector<Case> cases{
        {"selection deep down", "s20.1.0", "s20", 1},
        {"selection at the top level", "s35", "s35", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Wide());
        tree().ExpandAll();
        tree().SelectItem(Labelled(c.selected));
        host.Forget();
        tree().CollapseAll();
        EXPECT_TRUE(OpenLabels().empty());
        std::size_t shown = 0;
        for (QModelIndex i = tree().model()->index(0, 0); i.isValid(); i = tree().indexBelow(i)) ++shown;
        EXPECT_EQ(shown, 40u);
        EXPECT_EQ(LabelOf(tree().GetSelectedItem()), c.selectedAfter);
        EXPECT_TRUE(SelectedRowShows());
        ASSERT_EQ(host.selections.size(), c.reports);
        if (c.reports != 0) {
            EXPECT_EQ(Shown(host.selections[0].item.name), c.selectedAfter);
        }
    }
}

TEST_F(TreeStateTest, ItemByAddressThroughItsPathOrByOnePass) {
    Open(Wide());
    const TreeItem target = Labelled(QStringLiteral("s20.1.1"));
    const ItemAddress address = tree().GetItemData(target);
    std::vector<ItemAddress> path;
    for (TreeItem t = target; t; t = tree().GetParentItem(t)) path.insert(path.begin(), tree().GetItemData(t));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(tree().FindItemByAddress(address, path), target);
    EXPECT_EQ(tree().FindItemByAddress(address), target);
    // A path that does not fit the tree falls back to the pass.
    std::vector<ItemAddress> stale = path;
    stale[1] = MakeAddress(AddressList(stale[1]), 0);
    EXPECT_EQ(tree().FindItemByAddress(address, stale), target);
    // One that leads to another item at the same rows is not taken for it.
    const TreeItem sibling = Labelled(QStringLiteral("s20.2"));
    const ItemAddress siblingAddress = tree().GetItemData(sibling);
    const std::vector<ItemAddress> elsewhere{tree().GetItemData(Labelled(QStringLiteral("s21"))), siblingAddress};
    EXPECT_EQ(tree().FindItemByAddress(siblingAddress, elsewhere), sibling);
    EXPECT_FALSE(tree().FindItemByAddress(MakeAddress(999, 0)));
}

}  // namespace
}  // namespace treetest
