// The two commands through the real main window (offscreen): the entries of
// the "&Создать" menu and the toolbar buttons, with what the tree, the property
// pane and the clipboard show afterwards.
#include "ClipboardTestSupport.h"
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TreePaneFixture.h"

#include "frame/CoolToolBar.h"
#include "tree/TreeItemModel.h"

#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QToolButton>

using namespace cliptest;
using treetest::Build;
using treetest::P;
using treetest::S;

namespace {

const QString kSection = QStringLiteral("Новый раздел");
const QString kParameter = QStringLiteral("Новый параметр");
// The name under which the subtree block lies on the clipboard; data offered under another name
// must be ignored by a paste.
const QString kFormat = QStringLiteral("VelmoraTree");

// What a refused command must leave exactly as it was.
struct Snapshot {
    // A copy and not a reference, since the frame's own template is what a command would change
    // between two snapshots.
    Template model;
    QStringList rows;
    TreeItem selected;
    std::uint8_t modified;
    bool operator==(const Snapshot&) const = default;
};

class ClipboardCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The clipboard belongs to the application and outlives a single test, so what an earlier
        // test left there has to go.
        QGuiApplication::clipboard()->clear();
    }

    CTemplateTree& Tree() { return *frame->m_pTree; }
    Template& Model() { return frame->GetTemplate(); }

    // Goes through a real file, so the tree and the pane are filled as for a user. A failed
    // assertion here marks the test as failed but returns only from this helper, and the test goes
    // on.
    void Open(const Template& t) {
        const QString path = Path(QStringLiteral("open.tlv"));
        ASSERT_TRUE(t.Save(QFile::encodeName(path).toStdString()));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
    }
    // The Create menu comes after File and Edit.
    void RunFromMenu(int command) { ChooseFromMenu(2, QStringLiteral("&Создать"), command); }
    void Copy() { RunFromMenu(ID_COPY_SECTION); }
    void Paste() { RunFromMenu(ID_PASTE_SECTION); }
    // The toolbar route to the same commands; the tests use both routes, so the menu entries and
    // the buttons are covered without doubling each test.
    void ClickButton(int command) { QTest::mouseClick(frame->m_wndToolBar->Button(command), Qt::LeftButton); }

    // The tree item at rows from the top level down, opened and clicked.
    TreeItem ClickRow(const std::vector<int>& rows) {
        QModelIndex index;
        for (int row : rows) {
            if (index.isValid()) Tree().expand(index);
            index = Tree().model()->index(row, 0, index);
        }
        // The row must be inside the viewport before its rectangle is clicked. The call goes
        // through the base class, where scrollTo is public.
        static_cast<QAbstractItemView&>(Tree()).scrollTo(index);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualRect(index).center());
        // Confirms that the click really selected the row; otherwise the commands that follow
        // would work on another item.
        EXPECT_EQ(Tree().GetSelectedItem(), Tree().ItemFromIndex(index));
        return Tree().ItemFromIndex(index);
    }
    // Every row in pre-order with its label and item data, and the height of the
    // walk's stack, which tells the shapes apart; without recursion, for trees
    // too deep for TreeRows.
    QStringList AllRows() {
        QStringList rows;
        std::vector<TreeItem> pending{Tree().GetRootItem()};
        while (!pending.empty()) {
            const TreeItem item = pending.back();
            pending.pop_back();
            if (!item) continue;
            rows << QStringLiteral("%1 %2 %3")
                        .arg(pending.size())
                        .arg(Shown(Tree().GetItemText(item)))
                        .arg(Tree().GetItemData(item));
            // The sibling goes in first so that the child is popped first, which gives pre-order.
            // Null items are pushed too and skipped when popped; because of them the height
            // printed equals the depth. For A with child a1 and sibling B the heights are 0, 1 and
            // 0, and a last child without a sibling still gets 1.
            pending.push_back(Tree().GetNextSiblingItem(item));
            pending.push_back(Tree().GetChildItem(item));
        }
        return rows;
    }
    Snapshot Now() { return Snapshot{Model(), AllRows(), Tree().GetSelectedItem(), frame->m_bModified}; }
    // An item's data is its address in the model, so the value can be given to ItemAt and must be
    // kept in step when rows shift.
    ItemAddress SelectedAddress() { return Tree().GetItemData(Tree().GetSelectedItem()); }
    // Follows the siblings from the given item to the end, so a paste that failed to renumber the
    // later ones shows up as a gap or a repeat.
    std::vector<ItemAddress> DataOf(TreeItem first) {
        std::vector<ItemAddress> data;
        for (TreeItem t = first; t; t = Tree().GetNextSiblingItem(t)) data.push_back(Tree().GetItemData(t));
        return data;
    }
    int ImageOf(TreeItem item) { return Tree().IndexOf(item).data(TreeItemModel::ImageRole).toInt(); }

    static void Offer(const QByteArray& bytes, const QString& format = kFormat) {
        // No delete is needed: setMimeData hands the object over to the clipboard.
        auto* data = new QMimeData;
        data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static QByteArray Offered() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Gives an empty array both when there is no data and when the format is missing, so
        // callers need no null check.
        return data ? data->data(kFormat) : QByteArray();
    }
};

// Beside the block go the same subtree's readable forms, text and HTML.
TEST_F(ClipboardCommands, CopyingTheStartupSectionLeavesWorkedExampleOneBesideItsReadableFormsAndChangesNothing) {
    // Run with the flag at 0 and at 1, because copying must neither set it nor clear it.
    for (const std::uint8_t modified : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int(modified));
        // Text that is already there, so the checks below also prove that the copy replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        frame->m_bModified = modified;
        const Snapshot before = Now();
        Copy();

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->formats(), (QStringList{kFormat, "text/plain", "text/html"}));
        EXPECT_EQ(data->data(kFormat), Padded(Example1()));
        EXPECT_EQ(data->text(), QStringLiteral("Новый раздел\n"));
        EXPECT_EQ(data->html(), QStringLiteral("<h1>Новый раздел</h1>\n"));
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), kSection);
    }
    // With an item selected the call reports success; the last test of the file expects false when
    // nothing is selected.
    EXPECT_TRUE(frame->CopyToClipboard(1));
}

// Cut leaves the same readable forms as Copy: the subtree that went, not what is selected after it.
TEST_F(ClipboardCommands, CutLeavesTheSubtreeAsTextAndHtmlToo) {
    Template t;
    t.AddInitialSection();
    std::vector<ItemList>& lists = t.MutableLists();
    lists[0][0].name = Cp("Первый");
    // List 1 is added further down, and the link must have its list before the template is saved
    // in Open.
    lists[0][0].childList = 1;
    TemplateItem second;
    second.name = Cp("Второй");
    lists[0].push_back(second);
    TemplateItem child;
    child.kind = ItemKind::Parameter;
    child.text = Cp("Сумма");
    child.tab = 1;
    lists.push_back({child});
    Open(t);
    ClickRow({0});
    // Index 1 is the Edit menu, between File at 0 and Create at 2.
    ChooseFromMenu(1, QStringLiteral("П&равка"), ID_EDIT_CUT_SECTION);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(kFormat));
    // The child is indented by four spaces, and its tab flag shows as a line of its own below it.
    EXPECT_EQ(data->text(), QStringLiteral("Первый\n    Параметр: Сумма\n    (с табуляцией)\n"));
    EXPECT_EQ(data->html(), QStringLiteral("<h1>Первый</h1>\n<p class=\"parameter\"><i>Параметр: Сумма</i></p>\n"
                                           "<p class=\"note\">(с табуляцией)</p>\n"));
    // The section that followed the cut one is selected now; its name is absent from the text
    // above, so the readable forms were made from the cut subtree.
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), Cp("Второй"));
}

TEST_F(ClipboardCommands, TheCopiedBlockIsTheSmallestWholeKibibyteThatHoldsTheData) {
    // A leaf section's record is 12 bytes and its name.
    const std::pair<std::size_t, qsizetype> cases[] = {{1024, 1024}, {1025, 2048}, {3000, 3072}};
    for (const auto& [data, block] : cases) {
        SCOPED_TRACE(data);
        Template t;
        t.AddInitialSection();
        // With 12 bytes taken by the record, a name of 1024 - 12 = 1012 bytes makes the data
        // exactly 1024 long.
        t.MutableLists()[0][0].name = ByteString(data - 12, 'n');
        Open(t);
        ClickButton(ID_COPY_SECTION);
        EXPECT_EQ(Offered().size(), block);
        EXPECT_EQ(Offered(), Padded(BlockOf(t, 0), static_cast<std::size_t>(block)));
    }
}

TEST_F(ClipboardCommands, ExampleTwoPastesAfterTheSelectedTopLevelSectionAndRenumbersTheLaterOnes) {
    Open(Build({S("A"), S("B", {P("b1")}), S("C")}));
    ClickRow({0});
    Offer(Padded(Example2()));
    Paste();

    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", kSection, "  " + kParameter, "B", "  b1", "C"}));
    EXPECT_EQ(SelectedLabel(*frame), kSection);
    EXPECT_EQ(SelectedAddress(), MakeAddress(0, 1));
    EXPECT_FALSE(Tree().IsExpanded(Tree().GetSelectedItem()));
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), kSection) << "the property pane shows the pasted section";
    // An address in list 0 is simply the row: B has moved from 1 to 2 and C from 2 to 3, and their
    // item data must follow.
    EXPECT_EQ(DataOf(Tree().GetRootItem()), (std::vector<ItemAddress>{0, 1, 2, 3}));
    // The pasted child got a list of its own, appended after B's.
    ASSERT_EQ(Model().ListCount(), 3u);
    // Lists 0 and 1 were in use, so the new one is 2. Adding it at the end leaves the list numbers
    // stored in other items valid.
    EXPECT_EQ(Model().ItemAt(MakeAddress(0, 1))->childList, 2);
    EXPECT_EQ(DataOf(Tree().GetChildItem(Tree().GetSelectedItem())), std::vector<ItemAddress>{MakeAddress(2, 0)});
    EXPECT_EQ(Model().ItemAt(MakeAddress(2, 0))->text, kNewParameterText);
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(ClipboardCommands, WithAChildSelectedThePasteBecomesItsNextSibling) {
    Open(Build({S("A", {P("a1"), P("a2")}), S("B")}));
    ClickRow({0, 0});
    Offer(Padded(Example1()));
    Paste();

    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "  a1", "  " + kSection, "  a2", "B"}));
    // The selected a1 is row 0 of list 1, so the paste takes row 1 and a2 moves from row 1 to row
    // 2.
    EXPECT_EQ(SelectedAddress(), MakeAddress(1, 1));
    EXPECT_EQ(DataOf(Tree().GetChildItem(Tree().GetRootItem())),
              (std::vector<ItemAddress>{MakeAddress(1, 0), MakeAddress(1, 1), MakeAddress(1, 2)}));
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM) << "switched from the parameter's form";
}

TEST_F(ClipboardCommands, PastingTwiceGivesTwoIndependentCopiesAndTheDataStayOnTheClipboard) {
    // No file is opened: the paste goes after the section the window starts with, which is already
    // selected.
    Offer(Padded(Example2()));
    ClickButton(ID_PASTE_SECTION);
    ClickButton(ID_PASTE_SECTION);

    EXPECT_EQ(TreeRows(Tree()), (QStringList{kSection, kSection, "  " + kParameter, kSection, "  " + kParameter}));
    EXPECT_EQ(SelectedAddress(), MakeAddress(0, 2)) << "the second went in after the first, which was selected";
    const int firstList = Model().ItemAt(MakeAddress(0, 1))->childList;
    const int secondList = Model().ItemAt(MakeAddress(0, 2))->childList;
    // A shared list number would make both copies show and change the same child.
    EXPECT_NE(firstList, secondList);
    // Editing the child of one copy leaves the other's alone.
    ClickRow({2, 0});
    QWidget* text = frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT);
    ASSERT_NE(text, nullptr);
    text->setFocus();
    // Moves the cursor to the end of the text, so the typed character is appended.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    TypeText(text, QStringLiteral("!"));
    EXPECT_EQ(TreeRows(Tree()),
              (QStringList{kSection, kSection, "  " + kParameter, kSection, "  " + kParameter + "!"}));
    EXPECT_EQ(Offered(), Padded(Example2()));
}

TEST_F(ClipboardCommands, ACopiedSubtreePastesBackWhole) {
    Template source = Build({S("A"), S("B", {P("b1"), S("b2", {P("b21")}), S("b3", {P("b31")})}, "b/"), S("C")});
    // Flags and a trailing NUL that a copy would lose if it filled in defaults or treated the text
    // as a C string.
    source.MutableLists()[1][0].choiceOne = 0;
    source.MutableLists()[1][0].newLine = 1;
    source.MutableLists()[2][0].tab = 1;
    source.MutableLists()[1][0].text = ByteString(source.MutableLists()[1][0].text) + '\0';
    Open(source);
    ClickRow({1});
    Copy();
    ClickRow({2});
    Paste();

    EXPECT_EQ(SelectedAddress(), MakeAddress(0, 3));
    // Compared with the template built here and not with the model the copy was taken from, so
    // damage done while copying cannot hide on both sides.
    EXPECT_EQ(Shape(Model(), MakeAddress(0, 3)), Shape(source, MakeAddress(0, 1)));
    const QStringList rows = TreeRows(Tree());
    // The tree had 8 rows, so the copy starts at row 8; B and its descendants are the 6 rows from
    // row 1.
    EXPECT_EQ(rows.mid(8), rows.mid(1, 6));
    // Four lists before, the top level and those of B, b2 and b3; the copy adds three of its own.
    EXPECT_EQ(Model().ListCount(), 4u + 3u);
}

TEST_F(ClipboardCommands, FlagsThatOnlyForeignBlocksCarryArePastedByTheirRules) {
    std::vector<std::uint8_t> emptyChildList = Example1();
    // Claims to have children and then gives a 16-bit count of 0. The paste must make a plain
    // leaf: no list is added to the model and childList stays 0.
    emptyChildList[0] = 1;
    emptyChildList.insert(emptyChildList.end(), {0x00, 0x00});
    std::vector<std::uint8_t> kindTwo = Example1();
    // Byte 4 is the kind. Byte 22, after the 12 bytes of the name that starts at byte 10, is the
    // low byte of the text's length, so the added 't' becomes the text. Kind 2 is stored as a
    // parameter, which is why the label is the text.
    kindTwo[4] = 2;
    kindTwo[22] = 1;
    kindTwo.push_back('t');
    const struct {
        const char* what;
        std::vector<std::uint8_t> block;
        QString label;
        int image;
        std::uint8_t kind;
    } cases[] = {
        {"has-children 1 with a count of 0", emptyChildList, kSection, 0, ItemKind::Section},
        {"kind 2", kindTwo, QStringLiteral("t"), 0, ItemKind::Parameter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case, so the list count and the pasted row do not depend on the
        // case before.
        Open(Build({S("A")}));
        Offer(Padded(c.block));
        Paste();
        EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", c.label}));
        const TreeItem pasted = Tree().GetSelectedItem();
        EXPECT_EQ(ImageOf(pasted), c.image);
        EXPECT_FALSE(Tree().ItemHasChildren(pasted));
        EXPECT_EQ(Model().ListCount(), 1u);
        EXPECT_EQ(Model().ItemAt(MakeAddress(0, 1))->kind, c.kind);
        EXPECT_EQ(Model().ItemAt(MakeAddress(0, 1))->childList, 0);
        EXPECT_EQ(frame->m_bModified, 1);
    }
}

TEST_F(ClipboardCommands, APasteOfWhatIsNoWholeSubtreeChangesNothing) {
    std::vector<std::uint8_t> longName = Example1();
    // Sets the name's 16-bit length to 65535, far more than the padded block holds.
    longName[8] = longName[9] = 0xFF;
    std::vector<std::uint8_t> manyChildren = Example2();
    // The child count follows the 24 bytes of the section's record, so this announces 65535
    // children.
    manyChildren[24] = manyChildren[25] = 0xFF;
    // Offered without padding further down, because padding would supply two bytes that could be
    // read as the count.
    std::vector<std::uint8_t> noCount = Example1();
    noCount[0] = 1;
    const struct {
        const char* what;
        std::function<void()> offer;
    } cases[] = {
        {"only text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("Новый раздел")); }},
        {"nothing", [] { QGuiApplication::clipboard()->clear(); }},
        {"another format", [] { Offer(Padded(Example2()), QStringLiteral("VelmoraTree2")); }},
        {"cut short", [] { Offer(ToQByteArray(Example2()).left(40)); }},
        {"empty block", [] { Offer(QByteArray()); }},
        {"name longer than the block", [longName] { Offer(Padded(longName)); }},
        {"more children than the block holds", [manyChildren] { Offer(Padded(manyChildren)); }},
        {"has-children without a count", [noCount] { Offer(ToQByteArray(noCount)); }},
    };
    // Opened once for the whole table: a refused paste must leave the tree fit for the next case.
    Open(Build({S("A", {P("a1")}), S("B")}));
    for (const auto& c : cases)
        for (const std::uint8_t modified : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", modified " << int(modified));
            ClickRow({0, 0});
            frame->m_bModified = modified;
            c.offer();
            // Taken after the offer, so the snapshot is compared across the paste alone.
            const Snapshot before = Now();
            Paste();
            EXPECT_EQ(Now(), before);
        }
}

TEST_F(ClipboardCommands, APasteThatWouldPassTheListLimitIsRefusedWhole) {
    // 65534 lists: room for exactly one more.
    const Template chain = treetest::Chain(MaxListCount - 1);
    Open(chain);
    // Needs two new lists, one for the children of x and one for those of y. The first would still
    // fit, so a paste that checked the limit while inserting would leave half a subtree behind.
    const Template twoLevels = Build({S("x", {S("y", {P("z")})})});

    const Snapshot before = Now();
    Offer(Padded(BlockOf(twoLevels, 0)));
    Paste();
    EXPECT_EQ(Now(), before);

    // Example 2 needs one list, which fills the model to exactly MaxListCount; the limit itself is
    // allowed.
    Offer(Padded(Example2()));
    Paste();
    EXPECT_EQ(Model().ListCount(), MaxListCount);
    EXPECT_EQ(SelectedAddress(), MakeAddress(0, 1));
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(ClipboardCommands, APasteIntoAFullListIsRefused) {
    Template full;
    // Makes list 0 with MaxItemsPerList default items, so there is no row left for one more.
    full.MutableLists().emplace_back(MaxItemsPerList);
    Open(full);
    const Snapshot before = Now();
    Offer(Padded(Example1()));
    Paste();
    EXPECT_EQ(Now(), before);
}

TEST_F(ClipboardCommands, WithoutASelectionNeitherCommandDoesAnything) {
    Open(Template{});  // a file without lists shows an empty tree
    ASSERT_FALSE(Tree().GetSelectedItem());
    // Valid data are on offer, so the missing selection is the one reason for the paste to do
    // nothing.
    Offer(Padded(Example2()));
    Paste();
    EXPECT_EQ(Model().ListCount(), 0u);
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_EQ(frame->m_bModified, 0);

    Copy();
    EXPECT_EQ(Offered(), Padded(Example2())) << "the clipboard keeps what it had";
    EXPECT_FALSE(frame->CopyToClipboard(1));
}

}  // namespace
