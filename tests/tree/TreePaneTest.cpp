// The pane, the label and image rules, the rebuild, renumbering and result paths.
#include "tests/support/TreePaneFixture.h"

#include "model/TemplateWalk.h"
#include "res/Images.h"
#include "res/resource.h"

#include <QIcon>
#include <QImage>
#include <QTest>

#include <algorithm>

namespace treetest {
namespace {

using Pane = TreePaneTest;

TEST_F(Pane, StartsWithOneSelectedNewSection) {
    EXPECT_EQ(host.registrations, 1);
    EXPECT_EQ(host.tree, &tree());
    EXPECT_EQ(tree().property("controlId").toInt(), IDC_TREE);

    ASSERT_EQ(tree().GetCount(), 1u);
    const TreeItem item = tree().GetRootItem();
    EXPECT_EQ(LabelOf(item), QStringLiteral("Новый раздел"));
    int image = -1;
    int selectedImage = -1;
    ASSERT_TRUE(tree().GetItemImage(item, image, selectedImage));
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selectedImage, 1);
    EXPECT_EQ(tree().GetItemData(item), 0u);
    EXPECT_EQ(tree().GetSelectedItem(), item);

    ASSERT_EQ(tmpl.ListCount(), 1u);
    ASSERT_EQ(tmpl.ItemCount(0), 1u);
    EXPECT_EQ(tmpl.ItemAt(0)->name, kNewSectionName);
    // The property pane got the section and an empty result line.
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0].item.name, kNewSectionName);
    EXPECT_EQ(host.results, std::vector<ByteString>{ByteString()});
    ExpectMirrorsTemplate();
}

TEST_F(Pane, TreeFillsThePane) {
    EXPECT_EQ(tree().geometry(), pane.rect());
    pane.resize(500, 260);
    EXPECT_EQ(tree().geometry(), QRect(0, 0, 500, 260));
}

TEST_F(Pane, IconShowsTheSelectedImageWhileSelected) {
    const QIcon icon = tree().IndexOf(tree().GetRootItem()).data(Qt::DecorationRole).value<QIcon>();
    const QSize size(18, 16);
    EXPECT_EQ(icon.pixmap(size, QIcon::Normal).toImage(), res::TreeImage(0).toImage());
    EXPECT_EQ(icon.pixmap(size, QIcon::Selected).toImage(), res::TreeImage(1).toImage());
    EXPECT_EQ(tree().iconSize(), size);
}

// The lines that join a child to its parent are drawn in the indentation left of
// the child, as the classic tree control draws them, whatever the desktop style.
TEST_F(Pane, LinesJoinAChildToItsParent) {
    pane.resize(300, 200);
    pane.show();
    ASSERT_TRUE(tree().NewSection(true));
    const QModelIndex child = tree().IndexOf(tree().GetSelectedItem());
    tree().SelectItem(tree().GetRootItem());  // the selected row's highlight would cover the lines
    const QRect row = tree().visualRect(child);
    const QImage shot = tree().viewport()->grab().toImage();
    const QRgb line = tree().palette().color(QPalette::Dark).rgb();
    int linePixels = 0;
    for (int x = 0; x < row.left(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (shot.pixel(x, y) == line) ++linePixels;
    EXPECT_GT(linePixels, 3);
}

TEST_F(Pane, RebuildMirrorsListsDepthFirstAllCollapsed) {
    // list 0: a, b; b's child list 1: c, d.
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(2);
    lists[0] = {TemplateItem{0, Cp("a"), {}}, TemplateItem{1, Cp("b"), {}}};
    lists[1] = {TemplateItem{0, Cp("c"), {}}, TemplateItem{0, Cp("d"), {}}};
    tree().DeleteAllItems();
    host.Forget();
    tmpl = t;
    tree().RebuildTree();

    const std::vector<Row> expected{{0, 0, "a", 0, 1}, {0, 1, "b", 0, 1}, {1, 65536, "c", 0, 1}, {1, 65537, "d", 0, 1}};
    EXPECT_EQ(ShownRows(*tree().model()), expected);
    EXPECT_FALSE(tree().IsExpanded(ItemAt({1})));
    EXPECT_TRUE(tree().ItemHasChildren(ItemAt({1})));
    // The callers select; the rebuild itself selects nothing.
    EXPECT_FALSE(tree().GetSelectedItem());
    EXPECT_TRUE(host.selections.empty());
}

TEST_F(Pane, LabelAndImageFollowKindAndChoice) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t choiceOne;
        QString label;
        int image;
    };
    // name «Адрес», text «Тула» for every item.
    const std::vector<Case> cases{
        {1, 1, "Адрес", 0},
        {1, 0, "Адрес", 2},
        {0, 1, "Тула", 4},
        {0, 0, "Тула", 6},
        // Only kind 1 names the label, only kind 0 picks the parameter pictures.
        {2, 1, "Тула", 0},
        {2, 0, "Тула", 2},
        {255, 1, "Тула", 0},
    };
    Template t;
    t.MutableLists().emplace_back();
    for (const Case& c : cases) {
        TemplateItem item;
        item.name = Cp("Адрес");
        item.text = Cp("Тула");
        item.kind = c.kind;
        item.choiceOne = c.choiceOne;
        t.MutableLists()[0].push_back(item);
    }
    Open(t);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TreeItem item = ItemAt({static_cast<int>(i)});
        EXPECT_EQ(LabelOf(item), cases[i].label);
        EXPECT_EQ(Shown(tree().GetItemText(item)), cases[i].label);
        EXPECT_EQ(ImageOf(item), cases[i].image);
        EXPECT_EQ(tree().IndexOf(item).data(TreeItemModel::SelectedImageRole).toInt(), cases[i].image + 1);
    }
}

TEST_F(Pane, ResultPathJoinsTextsFromTheTopDown) {
    Open(Build({S("раздел", {S("x", {P("В")}, "Б"), S("пустой", {P("Г")}, "")}, "А")}));
    ByteString path;
    tree().GetResultPath(ItemAt({0}), path);
    EXPECT_EQ(path, Cp("А"));
    tree().GetResultPath(ItemAt({0, 0, 0}), path);
    EXPECT_EQ(path, Cp("АБВ"));
    // A section with an empty text adds nothing; names never take part.
    tree().GetResultPath(ItemAt({0, 1, 0}), path);
    EXPECT_EQ(path, Cp("АГ"));

    host.Forget();
    tree().SelectItem(ItemAt({0, 0, 0}));
    EXPECT_EQ(host.results, std::vector<ByteString>{Cp("АБВ")});
}

TEST_F(Pane, RenumberRewritesPositionsKeepingListIndex) {
    Open(Build({S("a", {S("c"), S("d")}), S("b")}));
    const TreeItem parent = ItemAt({0});
    tree().SetItemData(ItemAt({0, 0}), MakeAddress(3, 5));
    tree().SetItemData(ItemAt({0, 1}), MakeAddress(3, 7));
    tree().SetItemData(ItemAt({1}), MakeAddress(0, 9));
    tree().RenumberChildren(parent);
    EXPECT_EQ(tree().GetItemData(ItemAt({0, 0})), MakeAddress(3, 0));
    EXPECT_EQ(tree().GetItemData(ItemAt({0, 1})), MakeAddress(3, 1));
    tree().RenumberChildren({});  // the top level
    EXPECT_EQ(tree().GetItemData(ItemAt({0})), 0u);
    EXPECT_EQ(tree().GetItemData(ItemAt({1})), 1u);
}

TEST_F(Pane, TemplateWithoutListsRebuildsEmptyAndRefusesEverything) {
    Open(Template{});
    EXPECT_EQ(tree().GetCount(), 0u);
    EXPECT_FALSE(tree().GetSelectedItem());
    EXPECT_FALSE(tree().NewSection(false));
    EXPECT_FALSE(tree().NewParameter(true));
    EXPECT_FALSE(tree().DeleteSelected());
    host.Forget();
    tree().ApplyProperties(Cp("x"), Cp("y"), 0, 1, 1);
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(tmpl, Template{});
}

TEST_F(Pane, InitTemplateAfterEmptyingGivesTheStartUpContentAgain) {
    Open(Build({S("a", {S("b")}), S("c")}));
    tmpl.author = Cp("автор");
    host.Forget();
    tree().DeleteAllItems();
    tmpl.ClearLists();
    pane.InitTemplate();
    EXPECT_EQ(ShownRows(*tree().model()), (std::vector<Row>{{0, 0, "Новый раздел", 0, 1}}));
    EXPECT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(tmpl.author, Cp("автор"));
}

// A chain 65534 lists deep: the rebuild, the walks and the result path cost heap,
// not stack.
TEST_F(Pane, ChainAsDeepAsTheListLimitRebuilds) {
    constexpr std::size_t kDepth = MaxListCount - 1;
    Template t = Chain(kDepth);
    for (ItemList& list : t.MutableLists()) list[0].text = "x";
    tester.reset();  // its own checks recurse over the model
    Open(t);
    EXPECT_EQ(tree().GetCount(), kDepth);

    TreeItem deepest = tree().GetRootItem();
    std::size_t depth = 1;
    while (TreeItem child = tree().GetChildItem(deepest)) {
        deepest = child;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(tree().GetItemData(deepest), MakeAddress(kDepth - 1, 0));
    ByteString path;
    tree().GetResultPath(deepest, path);
    EXPECT_EQ(path, ByteString(kDepth, 'x'));

    // Selecting the deepest item opens its ancestors only as deep as the view can
    // lay out, and the view survives painting it.
    host.Forget();
    ASSERT_TRUE(tree().SelectItem(deepest));
    EXPECT_EQ(tree().GetSelectedItem(), deepest);
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0].address, MakeAddress(kDepth - 1, 0));
    std::vector<TreeItem> chain;  // top-level item first
    for (TreeItem i = deepest; i; i = tree().GetParentItem(i)) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    EXPECT_TRUE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth - 1]));
    EXPECT_FALSE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth]));
    tree().repaint();

    // So does "open everything below" from the top.
    tree().SelectItem(tree().GetRootItem());
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Asterisk);
    EXPECT_TRUE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth - 1]));
    EXPECT_FALSE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth]));
    EXPECT_FALSE(tree().IsExpanded(chain[kDepth - 2]));
    tree().repaint();
    EXPECT_EQ(tree().GetSelectedItem(), tree().GetRootItem());
}

// Links that loop, name a list twice or name nothing: the model repairs such
// files on loading, but the rebuild must stand on its own and enter every list
// at most once.
TEST_F(Pane, DamagedLinksRebuildEachListAtMostOnce) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::int32_t>> links;           // childList of each item, by list
        std::vector<std::pair<std::size_t, ItemAddress>> rows;  // expected depth and data, pre-order
    };
    const std::vector<Case> cases{
        {"list links to itself", {{1}, {1, 0}}, {{0, 0}, {1, 65536}, {1, 65537}}},
        {"link back to list 0", {{1, 0}, {0}}, {{0, 0}, {1, 65536}, {0, 1}}},
        {"two items name one list", {{1, 1}, {0}}, {{0, 0}, {1, 65536}, {0, 1}}},
        {"link to a missing list", {{7, 0}}, {{0, 0}, {0, 1}}},
        {"negative link", {{-1}}, {{0, 0}}},
        {"loop through two lists", {{1}, {2}, {1}}, {{0, 0}, {1, 65536}, {2, 131072}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Template t;
        for (const auto& links : c.links) {
            ItemList& list = t.MutableLists().emplace_back();
            for (std::int32_t link : links) list.push_back(TemplateItem{link, Cp("s"), {}});
        }
        Open(t);
        std::vector<std::pair<std::size_t, ItemAddress>> shown;
        for (const Row& row : ShownRows(*tree().model())) shown.emplace_back(row.depth, row.data);
        EXPECT_EQ(shown, c.rows);
    }
}

}  // namespace
}  // namespace treetest
