/*
 * Runs a real tree pane against a recording host and turns both the view's model and the template
 * into lists of rows that can be compared. Build and Chain make templates, Open puts one into the
 * pane, ShownRows walks the Qt model, ExpectedRows walks the template, and ExpectMirrorsTemplate
 * compares the two. Host and pane work on the fixture's one Template object, so a test replaces
 * its contents in place. SetUp creates the pane before the model tester, because the tester needs
 * the pane's model.
 */
#include "tests/support/TreePaneFixture.h"

#include "model/TemplateWalk.h"
#include "tree/ItemRules.h"

#include <QLoggingCategory>
#include <QTest>

#include <utility>

namespace treetest {

void RecordingHost::RegisterTree(CTemplateTree* t) {
    tree = t;
    ++registrations;
}

void RecordingHost::OnItemSelected(const TemplateItem& item) {
    ASSERT_NE(tree, nullptr) << "a selection reported before the tree was registered";
    const TreeItem selected = tree->GetSelectedItem();
    ASSERT_TRUE(selected);
    const ItemAddress address = tree->GetItemData(selected);
    // Compares object addresses, not contents: an equal copy of the item would fail here.
    EXPECT_EQ(&item, m_tmpl.ItemAt(address)) << "handed over an item other than the one at " << address;
    EXPECT_TRUE(tree->selectionModel()->isSelected(tree->IndexOf(selected)));
    selections.push_back({address, item});
}

Node S(std::string name, std::vector<Node> children, std::string text) {
    // Braces fill Node in field order, so text comes second here although it is the last
    // parameter.
    return Node{std::move(name), std::move(text), ItemKind::Section, 1, std::move(children)};
}

Node P(std::string text, std::vector<Node> children) {
    return Node{{}, std::move(text), ItemKind::Parameter, 1, std::move(children)};
}

Template Build(const std::vector<Node>& topLevel) {
    Template t;
    auto& lists = t.MutableLists();
    struct Pending {
        const std::vector<Node>* nodes;
        std::size_t list;
    };
    // List 0 is the top level and exists even when topLevel is empty.
    lists.emplace_back();
    std::vector<Pending> pending{{&topLevel, 0}};
    // Fill each list, appending a child list whenever an item has children; the
    // child's list index is then always greater than its parent's.
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (const Node& n : *p.nodes) {
            TemplateItem item;
            item.name = Cp(n.name);
            item.text = Cp(n.text);
            item.kind = n.kind;
            item.choiceOne = n.choiceOne;
            if (!n.children.empty()) {
                item.childList = static_cast<std::int32_t>(lists.size());
                // May move the lists in memory, so the target list is looked up by index again
                // when the item is stored, and no reference to it is kept.
                lists.emplace_back();
                // The last list pushed is filled first: for a(a1(a11)), b(b1(b11)) the lists are a
                // 1, b 2, b1 3, a1 4.
                pending.push_back({&n.children, lists.size() - 1});
            }
            lists[p.list].push_back(std::move(item));
        }
    }
    return t;
}

Template Chain(std::size_t lists) {
    Template t;
    t.MutableLists().resize(lists);
    for (std::size_t l = 0; l < lists; ++l) {
        TemplateItem& item = t.MutableLists()[l].emplace_back();
        // With 3 lists, item 0 names list 1, item 1 names list 2, and the last item keeps the
        // default, no children.
        if (l + 1 < lists) item.childList = static_cast<std::int32_t>(l + 1);
    }
    return t;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << "{depth " << row.depth << ", data " << row.data << ", \"" << row.label.toStdString() << "\", images "
         << row.image << "/" << row.selectedImage << "}";
}

std::vector<Row> ShownRows(const QAbstractItemModel& model) {
    std::vector<Row> rows;
    struct Frame {
        QModelIndex parent;
        int next;
        std::size_t depth;
    };
    // An explicit stack instead of recursion, so a chain tens of thousands of levels deep does not
    // use up the call stack.
    std::vector<Frame> stack{{QModelIndex(), 0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == model.rowCount(f.parent)) {
            stack.pop_back();
            continue;
        }
        const QModelIndex i = model.index(f.next++, 0, f.parent);
        rows.push_back({f.depth, i.data(TreeItemModel::ItemDataRole).toUInt(), i.data(Qt::DisplayRole).toString(),
                        i.data(TreeItemModel::ImageRole).toInt(), i.data(TreeItemModel::SelectedImageRole).toInt()});
        // The push can move the stack's storage and leave f dangling, so f must not be used after
        // it.
        stack.push_back({i, 0, f.depth + 1});
    }
    return rows;
}

std::vector<Row> ExpectedRows(const Template& tmpl) {
    std::vector<Row> rows;
    if (tmpl.ListCount() == 0) return rows;
    VisitList(tmpl, 0, [&](ItemAddress address, const TemplateItem& item, std::size_t depth) {
        const int image = ImageIndexFor(item.kind, item.choiceOne);
        rows.push_back({depth, address, Shown(LabelOf(item)), image, image + 1});
    });
    return rows;
}

namespace {

// QAbstractItemModelTester reports through warnings of its own category; each
// one fails the running test.
QtMessageHandler g_previousHandler = nullptr;

// Messages of other categories, and the tester's own debug and info output, go on to the handler
// that was installed before.
void FailOnModelTestWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && QByteArray(context.category) == "qt.modeltest" && type != QtDebugMsg &&
        type != QtInfoMsg)
        ADD_FAILURE() << "QAbstractItemModelTester: " << message.toStdString();
    else if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

}  // namespace

void TreePaneTest::SetUp() {
    // Installed before the tester is made, so that its first checks are heard too.
    g_previousHandler = qInstallMessageHandler(FailOnModelTestWarning);
    pane.resize(320, 480);
    ASSERT_TRUE(pane.Create(tmpl, &host));
    tester = std::make_unique<QAbstractItemModelTester>(tree().model(),
                                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
}

void TreePaneTest::TearDown() {
    // The tester goes while the handler is still in place and the pane still has its model.
    tester.reset();
    qInstallMessageHandler(g_previousHandler);
}

void TreePaneTest::Open(Template loaded) {
    // Emptied first, because the tree items hold addresses into the template about to be replaced.
    tree().DeleteAllItems();
    tmpl = std::move(loaded);
    tree().RebuildTree();
    tree().SelectItem(tree().GetRootItem());
}

TreeItem TreePaneTest::ItemAt(const std::vector<int>& rowPath) {
    QModelIndex index;
    // Each row is looked up under the index before it: {0, 1} is the second child of the first
    // top-level item. The model answers for closed items as well.
    for (int row : rowPath) index = tree().model()->index(row, 0, index);
    return tree().ItemFromIndex(index);
}

QString TreePaneTest::LabelOf(TreeItem item) {
    return tree().IndexOf(item).data(Qt::DisplayRole).toString();
}

int TreePaneTest::ImageOf(TreeItem item) {
    return tree().IndexOf(item).data(TreeItemModel::ImageRole).toInt();
}

void TreePaneTest::ExpectMirrorsTemplate() {
    EXPECT_EQ(ShownRows(*tree().model()), ExpectedRows(tmpl));
}

}  // namespace treetest
