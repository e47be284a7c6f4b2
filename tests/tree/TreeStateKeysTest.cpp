// The tree keeps the user's place through the real main window: F2, F3, F4,
// the delete of a leaf, cut, copy and paste from the keys and the menu of a
// running editor leave open what was open and the tree scrolled where it was.
// The delete command of an item with children rebuilds the tree as it always
// has: everything closed, the first item selected.
#include "tests/support/ShellFixture.h"
#include "tests/support/TreePaneFixture.h"

#include "res/resource.h"

#include <QClipboard>
#include <QMenuBar>
#include <QScrollBar>

#include <set>

namespace {

using treetest::Build;
using treetest::Node;
using treetest::S;

class TreeStateKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    CTemplateTree& Tree() { return *frame->m_pTree; }

    void Open(const Template& t) {
        const QString path = Path(QStringLiteral("open.tlv"));
        ASSERT_TRUE(t.Save(QFile::encodeName(path).toStdString()));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
    }
    // The Create menu comes after File and Edit.
    void RunFromMenu(int command) { ChooseFromMenu(2, QStringLiteral("&Создать"), command); }
    // Every item's label with whether it is open, parents first.
    std::vector<std::pair<QString, TreeItem>> Items() {
        std::vector<std::pair<QString, TreeItem>> items;
        std::vector<TreeItem> pending;
        for (TreeItem t = Tree().GetRootItem(); t; t = Tree().GetNextSiblingItem(t)) pending.insert(pending.begin(), t);
        while (!pending.empty()) {
            const TreeItem t = pending.back();
            pending.pop_back();
            items.emplace_back(Tree().IndexOf(t).data().toString(), t);
            std::vector<TreeItem> children;
            for (TreeItem c = Tree().GetChildItem(t); c; c = Tree().GetNextSiblingItem(c)) children.push_back(c);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return items;
    }
    TreeItem Labelled(const QString& label) {
        for (const auto& [text, item] : Items())
            if (text == label) return item;
        ADD_FAILURE() << "no item " << label.toStdString();
        return {};
    }
    std::set<QString> OpenLabels() {
        std::set<QString> open;
        for (const auto& [text, item] : Items())
            if (Tree().IsExpanded(item)) open.insert(text);
        return open;
    }
    // Opens an item by a click on its +/- button, as a person does.
    void ClickOpen(const QString& label) {
        const QModelIndex index = Tree().IndexOf(Labelled(label));
        static_cast<QAbstractItemView&>(Tree()).scrollTo(index);
        const QRect row = Tree().visualRect(index);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {},
                          QPoint(row.left() - Tree().indentation() / 2, row.center().y()));
        ASSERT_TRUE(Tree().IsExpanded(Labelled(label))) << label.toStdString();
    }
    void ClickRow(const QString& label) {
        const QRect row = Tree().visualRect(Tree().IndexOf(Labelled(label)));
        ASSERT_TRUE(Tree().viewport()->rect().contains(row.center())) << label.toStdString() << " is not in view";
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(Tree().IndexOf(Tree().GetSelectedItem()).data().toString(), label);
    }
    QString SelectedLabel() { return Tree().IndexOf(Tree().GetSelectedItem()).data().toString(); }
};

// Sections s0..s29, each with children sN.0..sN.2; s10.1 has children too.
Template Wide() {
    std::vector<Node> top;
    for (int n = 0; n < 30; ++n) {
        std::vector<Node> children;
        for (int k = 0; k < 3; ++k) {
            const std::string name = "s" + std::to_string(n) + "." + std::to_string(k);
            children.push_back(
                S(name, n == 10 && k == 1 ? std::vector<Node>{S(name + ".0"), S(name + ".1")} : std::vector<Node>{}));
        }
        top.push_back(S("s" + std::to_string(n), std::move(children)));
    }
    return Build(top);
}

TEST_F(TreeStateKeys, CommandsFromKeysAndMenuKeepOpenItemsAndTheScrollPosition) {
    Open(Wide());
    for (const char* label : {"s2", "s8", "s10", "s10.1", "s12", "s25"}) ClickOpen(QString::fromUtf8(label));
    // The place the person works at: s10.1 in the middle of the view.
    static_cast<QAbstractItemView&>(Tree()).scrollTo(Tree().IndexOf(Labelled(QStringLiteral("s10.1"))),
                                                     QAbstractItemView::PositionAtCenter);
    const int scrolled = Tree().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    std::set<QString> open = OpenLabels();

    struct Step {
        const char* what;
        QString click;  // the row clicked first
        std::function<void()> act;
        QString selectedAfter;
        std::vector<QString> openedBy;  // what the step opens, beside what was open
        std::vector<QString> gone;      // open items the step removes
    };
    const QString kNew = QStringLiteral("Новый раздел");
    const QString kNewParameter = QStringLiteral("Новый параметр");
    const std::vector<Step> steps{
        {"F2: a new section beside s10.1.0",
         QStringLiteral("s10.1.0"),
         [&] { QTest::keyClick(&Tree(), Qt::Key_F2); },
         kNew,
         {},
         {}},
        {"F3: a new child section of s10.2",
         QStringLiteral("s10.2"),
         [&] { QTest::keyClick(&Tree(), Qt::Key_F3); },
         kNew,
         {QStringLiteral("s10.2")},
         {}},
        {"F4: a child parameter of s10.0",
         QStringLiteral("s10.0"),
         [&] { QTest::keyClick(&Tree(), Qt::Key_F4); },
         kNewParameter,
         {QStringLiteral("s10.0")},
         {}},
        {"delete the leaf s10.1.1, the last of its list",
         QStringLiteral("s10.1.1"),
         [&] { RunFromMenu(ID_DELETE_ITEM); },
         kNew,
         {},
         {}},
        {"cut s10.1 with its children",
         QStringLiteral("s10.1"),
         [&] { QTest::keyClick(&Tree(), Qt::Key_X, Qt::ControlModifier); },
         QStringLiteral("s10.2"),
         {},
         {QStringLiteral("s10.1")}},
        {"cut the only child of s10.2",
         kNew,
         [&] { QTest::keyClick(&Tree(), Qt::Key_X, Qt::ControlModifier); },
         QStringLiteral("s10.2"),
         {},
         {QStringLiteral("s10.2")}},
        {"copy s12 and paste it beside s10.2",
         QStringLiteral("s12"),
         [&] {
             RunFromMenu(ID_COPY_SECTION);
             ClickRow(QStringLiteral("s10.2"));
             RunFromMenu(ID_PASTE_SECTION);
         },
         QStringLiteral("s12"),
         {},
         {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ClickRow(s.click);
        s.act();
        QApplication::processEvents();
        for (const QString& label : s.openedBy) open.insert(label);
        for (const QString& label : s.gone) open.erase(label);
        EXPECT_EQ(OpenLabels(), open);
        EXPECT_EQ(Tree().verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(SelectedLabel(), s.selectedAfter);
        EXPECT_EQ(frame->m_bModified, 1);
    }
    // The pasted copy stands beside s10.2, closed, as pasted items come.
    const TreeItem pasted = Tree().GetSelectedItem();
    EXPECT_EQ(Tree().GetPrevSiblingItem(pasted), Labelled(QStringLiteral("s10.2")));
    EXPECT_FALSE(Tree().IsExpanded(pasted));

    ClickRow(QStringLiteral("s10"));
    RunFromMenu(ID_DELETE_ITEM);
    EXPECT_EQ(OpenLabels(), std::set<QString>{});
    EXPECT_EQ(SelectedLabel(), QStringLiteral("s0"));
    EXPECT_EQ(Tree().verticalScrollBar()->value(), 0);
}

}  // namespace
