// The result path is shown up to a bound: a short one exactly as the texts join,
// a longer one cut there and ended with "…". Selecting and editing the deepest item
// of a long chain of long texts keeps the result line within that bound, through
// the real property pane.
#include "tests/support/TreePaneFixture.h"

#include "props/PropertyBar.h"
#include "props/PropertyHost.h"
#include "res/resource.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace treetest {
namespace {

constexpr std::size_t kBound = CTemplateTree::kResultPathShownBytes;

// Text `level` of a chain: `size` bytes, differing from level to level and along the text.
ByteString LevelText(std::size_t level, std::size_t size) {
    ByteString text(size, '\0');
    for (std::size_t k = 0; k < size; ++k) text[k] = static_cast<char>(0xC0 + (level * 7 + k) % 64);
    return text;
}

// A chain of sections, one per text, each the only child of the one before.
Template ChainWithTexts(const std::vector<std::size_t>& sizes) {
    Template t = Chain(sizes.size());
    for (std::size_t l = 0; l < sizes.size(); ++l) {
        t.MutableLists()[l][0].text = LevelText(l, sizes[l]);
        t.MutableLists()[l][0].name = "level " + std::to_string(l);
    }
    return t;
}

// What the result line shows for the chain's item at `depth`: its texts from the
// top joined, and past kBound bytes only those followed by "…".
ByteString ExpectedPath(const std::vector<std::size_t>& sizes, std::size_t depth) {
    ByteString joined;
    for (std::size_t l = 0; l <= depth && joined.size() <= kBound; ++l) joined += LevelText(l, sizes[l]);
    if (joined.size() <= kBound) return joined;
    return joined.substr(0, kBound) + "\x85";
}

TreeItem DescendTo(CTemplateTree& tree, std::size_t depth) {
    TreeItem item = tree.GetRootItem();
    for (std::size_t d = 0; d < depth; ++d) item = tree.GetChildItem(item);
    return item;
}

struct PathCase {
    const char* name;
    std::vector<std::size_t> sizes;  // text sizes from the top-level item down
};
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class ResultPath : public TreePaneTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ResultPath, IsShownWholeUpToTheBoundAndCutBeyondIt) {
    const PathCase& c = GetParam();
    tester.reset();  // its checks walk the whole chain on every change
    Open(ChainWithTexts(c.sizes));
    const TreeItem deepest = DescendTo(tree(), c.sizes.size() - 1);
    const ByteString expected = ExpectedPath(c.sizes, c.sizes.size() - 1);

    ByteString path = "left over";
    tree().GetResultPath(deepest, path);
    EXPECT_EQ(path.size(), expected.size());
    EXPECT_TRUE(path == expected);

    tree().SelectItem({});  // the top-level item is selected already
    host.Forget();
    tree().SelectItem(deepest);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0] == expected);
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, ResultPath,
                         ::testing::Values(PathCase{"ThreeShortTexts", {1, 2, 3}}, PathCase{"AllEmpty", {0, 0, 0}},
                                           PathCase{"OneTextAsLongAsAllowed", {MaxStringBytes}},
                                           PathCase{"ExactlyTheBound", {40000, kBound - 40000}},
                                           PathCase{"ExactlyTheBoundThenEmptyTexts", {30000, kBound - 30000, 0, 0}},
                                           PathCase{"OneByteBeyond", {40000, kBound - 40000 + 1}},
                                           PathCase{"BeyondByALaterText", {30000, kBound - 30000, 0, 1}},
                                           PathCase{"TwoFullTexts", {MaxStringBytes, MaxStringBytes}},
                                           PathCase{"ElevenHundredFullTexts",
                                                    std::vector<std::size_t>(1100, MaxStringBytes)}),
                         [](const auto& param) { return std::string(param.param.name); });

// The tree pane and the real property pane, joined as the main frame joins them.
class PaneFrame : public QWidget, public TreeHost, public PropertyHost {
public:
    PaneFrame() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&pane, 1);
        layout->addWidget(&bar);
        bar.Create(IDD_SECTION_FORM, tmpl, this);
        bar.EnableTextNotify();
        pane.Create(tmpl, this);
        resize(900, 600);
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
    }

    void Open(Template loaded) {
        m_tree->DeleteAllItems();
        tmpl = std::move(loaded);
        m_tree->RebuildTree();
        m_tree->SelectItem(m_tree->GetRootItem());
    }
    CTemplateTree& Tree() { return *m_tree; }
    QLineEdit* ResultLine() const { return qobject_cast<QLineEdit*>(bar.Control(IDC_RESULT)); }
    QWidget* Field(int id) const { return bar.Control(id); }

    void RegisterTree(CTemplateTree* tree) override { m_tree = tree; }
    void OnItemSelected(const TemplateItem& item) override {
        if (item.kind != m_formKind) {
            bar.SwitchForm(item.kind, tmpl, this);
            m_formKind = item.kind;
        }
        bar.ShowItem(item);
    }
    void ShowResult(const ByteString& path) override { bar.SetResult(path); }
    void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                            int tab) override {
        m_tree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne), static_cast<std::uint8_t>(newLine),
                                static_cast<std::uint8_t>(tab));
        ++edits;
    }
    void OnInfoEdited(InfoField field, const ByteString& value) override { InfoText(tmpl, field) = value; }
    void ShowStatusNote(const QString& note) override { notes.push_back(note); }

    Template tmpl;
    CTreeWnd pane;
    CPropertyBar bar;
    int edits = 0;
    std::vector<QString> notes;

private:
    CTemplateTree* m_tree = nullptr;
    std::uint8_t m_formKind = ItemKind::Section;
};

void TypeAtEnd(QWidget* field, const char* latin) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, latin);
}

TEST(ResultLine, TheDeepestItemOfALongChainIsEditedWithABoundedResultLine) {
    const std::vector<std::size_t> sizes(1100, 2000);  // 2.2 MB of path for the deepest
    PaneFrame frame;
    frame.Open(ChainWithTexts(sizes));
    CTemplateTree& tree = frame.Tree();
    const TreeItem deepest = DescendTo(tree, sizes.size() - 1);
    const ItemAddress address = tree.GetItemData(deepest);

    tree.SelectItem(deepest);
    const QString cut = Shown(ExpectedPath(sizes, sizes.size() - 1));
    ASSERT_EQ(cut.size(), static_cast<qsizetype>(kBound + 1));
    EXPECT_EQ(frame.ResultLine()->text(), cut);
    EXPECT_TRUE(frame.ResultLine()->text().endsWith(u'…'));

    TypeAtEnd(frame.Field(IDC_ITEM_NAME), "x");
    EXPECT_EQ(frame.edits, 1);
    EXPECT_EQ(frame.tmpl.ItemAt(address)->name, "level 1099x");
    EXPECT_EQ(tree.IndexOf(deepest).data(Qt::DisplayRole).toString(), "level 1099x");
    EXPECT_EQ(frame.ResultLine()->text(), cut);

    TypeAtEnd(frame.Field(IDC_ITEM_TEXT), "y");
    EXPECT_EQ(frame.edits, 2);
    EXPECT_TRUE(frame.tmpl.ItemAt(address)->text == LevelText(sizes.size() - 1, 2000) + "y");
    EXPECT_EQ(frame.ResultLine()->text(), cut);
    EXPECT_TRUE(frame.notes.empty());
}

TEST(ResultLine, PathsUpToTheBoundShowWholeAndLongerOnesEndInAnEllipsis) {
    const std::vector<std::size_t> sizes(40, 2000);  // 32 levels make 64,000 bytes, 33 make 66,000
    PaneFrame frame;
    frame.Open(ChainWithTexts(sizes));
    CTemplateTree& tree = frame.Tree();

    struct Selected {
        std::size_t depth;
        bool cut;
    };
    for (const Selected s : {Selected{0, false}, Selected{31, false}, Selected{32, true}, Selected{39, true}}) {
        SCOPED_TRACE(s.depth);
        tree.SelectItem(DescendTo(tree, s.depth));
        const QString shown = frame.ResultLine()->text();
        EXPECT_EQ(shown, Shown(ExpectedPath(sizes, s.depth)));
        EXPECT_EQ(shown.endsWith(u'…'), s.cut);
        EXPECT_EQ(shown.size(),
                  s.cut ? static_cast<qsizetype>(kBound + 1) : static_cast<qsizetype>(2000 * (s.depth + 1)));
    }
    // An edit of an item whose path is short shows that path whole, with the edit.
    tree.SelectItem(DescendTo(tree, 1));
    TypeAtEnd(frame.Field(IDC_ITEM_TEXT), "z");
    EXPECT_EQ(frame.ResultLine()->text(), Shown(LevelText(0, 2000) + LevelText(1, 2000) + "z"));
}

}  // namespace
}  // namespace treetest
