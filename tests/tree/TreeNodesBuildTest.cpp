// The nodes built for a whole template, against a walk of the template done
// here, for shapes sound and damaged; and the tree adopting built nodes.
#include "model/TemplateWalk.h"
#include "tests/support/TreePaneFixture.h"
#include "tree/TreeNodesBuild.h"

#include <functional>
#include <string>

namespace treetest {
namespace {

// One node as TreeNodes' public interface shows it, in pre-order.
struct BuiltNode {
    std::size_t depth;
    ItemAddress data;
    int image;
    int selectedImage;
    std::size_t children;
    bool operator==(const BuiltNode&) const = default;
};

void PrintTo(const BuiltNode& n, std::ostream* out) {
    *out << "{depth " << n.depth << ", data " << n.data << ", images " << n.image << "/" << n.selectedImage << ", "
         << n.children << " children}";
}

// Walks the nodes from the root and checks on the way what every node must
// hold: its parent and row, no label of its own, and a count that fits.
std::vector<BuiltNode> Walk(const TreeNodes& nodes) {
    std::vector<BuiltNode> out;
    struct Pending {
        TreeNodes::NodeId node;
        std::size_t depth;
    };
    std::vector<Pending> pending;
    const auto children = nodes.Children(TreeNodes::kRoot);
    for (std::size_t r = children.size(); r-- > 0;) pending.push_back({children[r], 0});
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        EXPECT_TRUE(nodes.IsItem(p.node)) << p.node;
        EXPECT_EQ(nodes.FixedLabel(p.node), nullptr) << p.node;
        const auto below = nodes.Children(p.node);
        out.push_back({p.depth, nodes.Data(p.node), nodes.Image(p.node), nodes.SelectedImage(p.node), below.size()});
        for (std::size_t r = below.size(); r-- > 0;) {
            EXPECT_EQ(nodes.Parent(below[r]), p.node);
            EXPECT_EQ(nodes.Row(below[r]), r);
            pending.push_back({below[r], p.depth + 1});
        }
    }
    EXPECT_EQ(nodes.ItemCount(), out.size());
    return out;
}

// What the tree shows of `tmpl`: every item that a walk reaches, section
// pictures 0/1 and parameter pictures 4/5, each two further on for an item
// whose choiceOne is 0.
std::vector<BuiltNode> Expected(const Template& tmpl) {
    std::vector<BuiltNode> out;
    if (tmpl.ListCount() == 0) return out;
    TemplateWalk(tmpl).List(0, [&](const WalkStep& step) {
        const int image = (step.item.kind == 0 ? 4 : 0) + (step.item.choiceOne == 0 ? 2 : 0);
        out.push_back({step.depth, step.address, image, image + 1, step.children ? step.children->size() : 0});
        return true;
    });
    return out;
}

// Kinds and choices that differ from item to item, foreign kind bytes among them.
TemplateItem Item(std::size_t i, std::int32_t childList = 0) {
    TemplateItem item;
    item.kind = static_cast<std::uint8_t>(i % 3);
    item.choiceOne = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : 1);
    item.childList = childList;
    return item;
}

// `items` items in lists of `fanout`, filled breadth first as the benchmarks' file is.
Template BreadthFirst(std::size_t items, std::size_t fanout) {
    Template t;
    auto& lists = t.MutableLists();
    lists.emplace_back();
    std::size_t made = 0;
    while (made < items && lists[0].size() < fanout) lists[0].push_back(Item(made++));
    for (std::size_t parent = 0; made < items; ++parent)
        for (std::size_t p = 0; p < lists[parent].size() && made < items; ++p) {
            lists[parent][p].childList = static_cast<std::int32_t>(lists.size());
            ItemList& children = lists.emplace_back();
            while (children.size() < fanout && made < items) children.push_back(Item(made++));
        }
    return t;
}

Template Wide(std::size_t items) {
    Template t;
    ItemList& top = t.MutableLists().emplace_back();
    for (std::size_t i = 0; i < items; ++i) top.push_back(Item(i));
    return t;
}

// Links that a loaded file never has: lists named twice, named by their own
// descendants or by nothing, links past the end, to list 0 and to empty lists.
Template Damaged(std::size_t bulk) {
    Template t = BreadthFirst(bulk, 16);
    auto& lists = t.MutableLists();
    const auto first = static_cast<std::int32_t>(lists.size());
    lists.resize(lists.size() + 4);
    for (std::size_t i = 0; i < bulk; ++i) lists[first].push_back(Item(i));       // named by nothing
    for (std::size_t i = 0; i < 3; ++i) lists[first + 1].push_back(Item(i + 1));  // named twice
    lists[first + 1][1].childList = first + 2;                                    // an empty list
    lists[first + 1][2].childList = 1;                                            // list 1, reached here
    lists[first + 3].push_back(Item(7, first + 3));                               // names itself
    lists[0].front().childList = first + 1;                                       // instead of list 1
    lists[0].back().childList = first + 1;
    lists[1].front().childList = first + 3;  // list 17 and its lists are reached by nothing
    lists[2].back().childList = 0;
    lists.back().push_back(Item(9, 70000));
    lists[0][1].childList = 65535;
    lists[0][2].childList = -1;
    return t;
}

struct Shape {
    std::string name;
    std::function<Template()> make;
};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes{
        {"NoLists", [] { return Template{}; }},
        {"EmptyTopLevel", [] { return Wide(0); }},
        {"WorkedSample",
         [] {
             return Build({S("a", {P("b", {P("c")})}), S("d", {}, "text"), P("e")});
         }},
        {"DeepChain", [] { return Chain(20'000); }},
        {"WideTopLevel", [] { return Wide(60'000); }},
        {"SmallBreadthFirst", [] { return BreadthFirst(1000, 16); }},
        {"ManyLists", [] { return BreadthFirst(200'000, 16); }},
        {"FewLongLists", [] { return BreadthFirst(200'000, 60'000); }},
        {"DamagedSmall", [] { return Damaged(100); }},
        {"DamagedLarge", [] { return Damaged(100'000); }},
    };
    return shapes;
}

class BuildShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(BuildShapes, GivesEveryReachableItemInTreeOrderOnAnyNumberOfThreads) {
    const Template tmpl = GetParam().make();
    const std::vector<BuiltNode> expected = Expected(tmpl);
    EXPECT_EQ(Walk(BuildTreeNodes(tmpl)), expected);
    for (const unsigned threads : {1u, 2u, 3u, 4u, 7u})
        EXPECT_EQ(Walk(BuildTreeNodes(tmpl, threads)), expected) << threads;
}

// The same edits on nodes built by one thread and by four, through the public
// interface only: the store that a parallel build leaves behaves alike.
TEST(BuiltNodes, TakeEditsAsNodesBuiltByOneThread) {
    const Template tmpl = Damaged(100'000);
    TreeNodes one = BuildTreeNodes(tmpl, 1);
    TreeNodes four = BuildTreeNodes(tmpl, 4);
    const auto edit = [&](TreeNodes& nodes) {
        const auto at = [&](std::initializer_list<std::uint32_t> rows) {
            TreeNodes::NodeId node = TreeNodes::kRoot;
            for (const std::uint32_t row : rows) {
                EXPECT_LT(row, nodes.Children(node).size());
                node = nodes.Children(node)[row];
            }
            return node;
        };
        nodes.Remove(at({3}));
        nodes.Remove(at({0, 1}));
        for (std::uint32_t k = 0; k < 40; ++k) {
            const TreeNodes::NodeId node = nodes.Insert(at({3, 2}), k % 3, 0x70000u + k, 2, 3);
            EXPECT_EQ(nodes.Parent(node), at({3, 2}));
        }
        nodes.Move(at({3, 0}), at({4, 3, 1}), 0);
        nodes.Move(at({5}), TreeNodes::kRoot, 0);
        nodes.SetImages(at({0}), 6, 7);
        EXPECT_EQ(nodes.Data(nodes.FindData(tmpl.Lists()[0][5].ChildListIndex() * 65536u + 3)),
                  tmpl.Lists()[0][5].ChildListIndex() * 65536u + 3);
        EXPECT_EQ(nodes.FindData(0x7FFF0000u), TreeNodes::kRoot);
    };
    edit(one);
    edit(four);
    EXPECT_EQ(Walk(four), Walk(one));
    EXPECT_EQ(four.ItemCount(), one.ItemCount());
}

INSTANTIATE_TEST_SUITE_P(Nodes, BuildShapes, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return shape.param.name; });

using Adopt = TreePaneTest;

TEST_F(Adopt, ReplacesWhatTheTreeShowsInOneResetWithNothingOpenOrSelected) {
    Open(Build({S("a", {S("b", {P("c")})}), S("d", {P("e")})}));
    tree().Expand(ItemAt({0}), true);
    tree().Expand(ItemAt({1}), true);
    ASSERT_TRUE(tree().SelectItem(ItemAt({0, 0})));
    int resets = 0, inserts = 0, removals = 0;
    QObject::connect(tree().model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(tree().model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(tree().model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    tmpl = Build({P("x"), S("y", {P("z", {S("w")})}), S("v")});
    host.Forget();

    tree().AdoptNodes(BuildTreeNodes(tmpl));

    EXPECT_EQ(std::tuple(resets, inserts, removals), std::tuple(1, 0, 0));
    EXPECT_EQ(ShownRows(*tree().model()), ExpectedRows(tmpl));
    EXPECT_FALSE(tree().GetSelectedItem());
    EXPECT_FALSE(tree().selectionModel()->hasSelection());
    EXPECT_TRUE(host.selections.empty());
    for (const std::vector<int>& rows : {std::vector<int>{1}, std::vector<int>{1, 0}})
        EXPECT_FALSE(tree().IsExpanded(ItemAt(rows)));
    // The adopted nodes take edits as rebuilt ones do.
    ASSERT_TRUE(tree().SelectItem(ItemAt({1, 0, 0})));
    EXPECT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(LabelOf(tree().GetSelectedItem()), "w");
    ASSERT_TRUE(tree().NewSection(false));
    ExpectMirrorsTemplate();
}

}  // namespace
}  // namespace treetest
