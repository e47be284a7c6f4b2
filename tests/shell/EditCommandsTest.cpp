// The Edit menu through the real window: undo and redo of every kind of change,
// typing as one step, cut, the moves, the tree's own keys, and a random run of
// commands and undos checked against the saved bytes.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/FindBar.h"
#include "tests/support/TreePaneFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serialises the whole template, so that one comparison covers everything the file format keeps,
// not just what the tree shows. A failed save is reported through EXPECT and the test goes on with
// whatever bytes were written.
Bytes SavedBytes(const Template& t) {
    Bytes bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

// A template with distinct names everywhere:
//   A
//   B (section, child list: B1 with child B1a, B2 parameter)
//   C
Template Prepared() {
    Template t;
    t.AddInitialSection();
    // The addresses are kept and used again further down. That works because no insertion goes in
    // front of an existing item: B and C are appended to the top-level list, B1 and B1a start
    // lists of their own, and B2 follows B1. Inserting before one of them would make the stored
    // address name a different item.
    ItemAddress a = MakeAddress(0, 0), b = 0, c = 0, b1 = 0, b2 = 0, b1a = 0;
    bool shifted = false;
    EXPECT_TRUE(t.InsertItem(a, false, ItemKind::Section, b, shifted));
    EXPECT_TRUE(t.InsertItem(b, false, ItemKind::Section, c, shifted));
    EXPECT_TRUE(t.InsertItem(b, true, ItemKind::Section, b1, shifted));
    EXPECT_TRUE(t.InsertItem(b1, false, ItemKind::Parameter, b2, shifted));
    EXPECT_TRUE(t.InsertItem(b1, true, ItemKind::Section, b1a, shifted));
    EXPECT_TRUE(t.SetItemProperties(a, "A", "text a", 1, 0, 0));
    EXPECT_TRUE(t.SetItemProperties(b, "B", "text b", 0, 1, 0));
    EXPECT_TRUE(t.SetItemProperties(c, "C", "text c", 1, 0, 1));
    EXPECT_TRUE(t.SetItemProperties(b1, "B1", "text b1", 1, 1, 1));
    // The parameter has an empty name and is shown in the tree by its text, which is why the
    // expected rows contain "B2" although no item bears that name.
    EXPECT_TRUE(t.SetItemProperties(b2, "", "B2", 0, 0, 1));
    EXPECT_TRUE(t.SetItemProperties(b1a, "B1a", "text b1a", 1, 0, 0));
    // These fields are saved with the items, so an edit of the template information changes the
    // compared bytes too.
    t.author = "author";
    t.organization = "organization";
    t.date = "date";
    return t;
}

// Every test starts with the prepared file loaded into the real window and the tree holding the
// keyboard. Most tests act through key presses and clicks and then compare Look() before and
// after. The modified flag, the history and the open rows are not part of Look() and are checked
// separately.
class EditCommands : public ShellTest {
public:
    // The cases' actions take the fixture as an argument.
    using ShellTest::frame;
    // The base SetUp has to run first, since frame and Path() are used right after it. The
    // template goes through a file instead of straight into the window, and that file stays
    // available for Reload().
    void SetUp() override {
        ShellTest::SetUp();
        const QString path = Path(QStringLiteral("prepared.tlv"));
        ASSERT_TRUE(Prepared().Save(ModelPath(path)));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
        Tree().setFocus();
    }
    // Loading the file again discards the changes of the previous case and empties the history.
    // Tests that loop over cases depend on this when they expect an undo count of exactly 1 after
    // a command.
    void Reload() {
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("prepared.tlv"))));
        Tree().setFocus();
    }
    CTemplateTree& Tree() { return *frame->m_pTree; }
    const Template& Model() { return frame->GetTemplate(); }

    // Walks the tree with an explicit stack and finds items under closed parents as well. The item
    // pushed last is examined first, so when a label occurs twice among siblings the lower one is
    // returned: after B1 has been duplicated, this gives the copy. An unknown label gives an empty
    // item.
    TreeItem Labelled(const QString& label) {
        std::vector<TreeItem> pending;
        for (TreeItem i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i)) pending.push_back(i);
        while (!pending.empty()) {
            const TreeItem item = pending.back();
            pending.pop_back();
            if (Shown(Tree().GetItemText(item)) == label) return item;
            // ItemHasChildren is asked as well as GetChildItem, so children are followed only for
            // an item that the tree says has some.
            for (TreeItem c = Tree().GetChildItem(item); c && Tree().ItemHasChildren(item);
                 c = Tree().GetNextSiblingItem(c))
                pending.push_back(c);
        }
        return {};
    }
    // An unknown label stops here with its name in the message. The focus is set again because an
    // earlier step may have left it in a property field, and Key() would then send its keys there.
    void Select(const QString& label) {
        const TreeItem item = Labelled(label);
        ASSERT_TRUE(item) << label.toStdString();
        Tree().SelectItem(item);
        Tree().setFocus();
    }
    void ChooseInEditMenu(int id) { ChooseFromMenu(1, QStringLiteral("П&равка"), id); }
    // The key goes to whichever widget has the focus, not to the tree as such. The caller has to
    // put the focus in the right place first; with no focus widget there is nothing to receive the
    // key.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }

    // What undo has to restore. The defaulted comparison covers the three members together, so
    // equal bytes with a different selection still count as a difference.
    struct Seen {
        QStringList rows;
        QString selected;
        Bytes bytes;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    Seen Look() { return {TreeRows(Tree()), SelectedLabel(*frame), SavedBytes(Model())}; }
    // The file as it was, the item labelled `copied` (if any) copied with
    // Ctrl+C in the tree, then `select` selected.
    void ReloadCopyAndSelect(const char* copied, const QString& select) {
        // The order matters: reloading replaces the items, so the copy has to be taken afterwards,
        // and the final selection comes last because copying moves it to the copied item. Without
        // a label to copy, the clipboard keeps whatever an earlier case left there.
        Reload();
        if (copied) {
            Select(QString::fromLatin1(copied));
            Key(Qt::Key_C, Qt::ControlModifier);
        }
        Select(select);
    }
    // "Заменить все" of `needle` by `replacement` through Ctrl+H and the find bar.
    void ReplaceAll(const QString& needle, const QString& replacement) {
        // The key is sent to the window, not to a widget, so it takes effect through the window's
        // shortcuts wherever the focus is.
        QTest::keyClick(frame->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        auto* bar = frame->findChild<FindBar*>(QStringLiteral("findBar"));
        ASSERT_TRUE(bar && bar->ReplaceRow()->isVisible());
        // Selecting all before typing replaces what a previous call left in the field. Without it
        // a second replacement would search for the old and the new needle joined together.
        for (QLineEdit* field : {bar->NeedleField(), bar->ReplacementField()}) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            TypeText(field, field == bar->NeedleField() ? needle : replacement);
        }
        QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
        // The find bar had the keyboard; giving it back lets a following Key() reach the tree.
        Tree().setFocus();
    }
    // The selected item dragged and dropped as the last child of the item `onto` shows.
    void DropSelectedOnto(TreeItem onto) {
        // Calls the frame's drop handler directly, without simulating the mouse. The item data are
        // the addresses of the dragged item and of its target, so both have to be read before the
        // drop moves any rows.
        frame->OnDropOwnItem(Tree().GetItemData(Tree().GetSelectedItem()),
                             {Tree().GetItemData(onto), PastePlace::AsChild}, false);
    }
    // The key pressed on the item `label` in the tree changes nothing and records nothing.
    void ExpectNothingChangedBy(const QString& label, Qt::Key key, Qt::KeyboardModifiers mods) {
        // Needs an empty history when it is called, because the final check is that nothing can be
        // undone at all. The flag is cleared after the selection, so a change to 1 can only come
        // from the key.
        Select(label);
        const Seen before = Look();
        frame->m_bModified = 0;
        Key(key, mods);
        EXPECT_EQ(Look(), before);
        EXPECT_EQ(frame->m_bModified, 0);
        EXPECT_FALSE(frame->History().CanUndo());
    }
};

TEST_F(EditCommands, UndoAndRedoOfEveryCommandKindRestoreRowsSelectionAndBytes) {
    // Each case names the item to select and the action, and optionally an item to copy
    // beforehand. Together they take the commands through keys, actions, the menu and a click in
    // the property pane, on leaves as well as subtrees.
    const struct Case {
        const char* what;
        QString select;
        std::function<void(EditCommands&)> act;
        const char* copied = nullptr;  // copied with Ctrl+C in the tree first
    } cases[] = {
        {"F2: a section", "B1", [](EditCommands& t) { t.Key(Qt::Key_F2); }},
        {"F3: a child section of a leaf", "C", [](EditCommands& t) { t.Key(Qt::Key_F3); }},
        {"F4: a child parameter", "B", [](EditCommands& t) { t.Key(Qt::Key_F4); }},
        {"a parameter from the toolbar's command", "A",
         [](EditCommands& t) { t.frame->CommandAction(ID_NEW_PARAMETER)->trigger(); }},
        {"Delete of a subtree in the tree", "B", [](EditCommands& t) { t.Key(Qt::Key_Delete); }},
        {"delete of the only child, which removes its list", "B1a",
         [](EditCommands& t) { t.frame->CommandAction(ID_DELETE_ITEM)->trigger(); }},
        {"Ctrl+V of a subtree that Ctrl+C copied", "C", [](EditCommands& t) { t.Key(Qt::Key_V, Qt::ControlModifier); },
         "B"},
        {"Ctrl+X", "B1", [](EditCommands& t) { t.Key(Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+Down", "A", [](EditCommands& t) { t.Key(Qt::Key_Down, Qt::ControlModifier); }},
        {"Ctrl+Up of a subtree", "B", [](EditCommands& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); }},
        {"move down from the menu", "B1", [](EditCommands& t) { t.ChooseInEditMenu(ID_EDIT_MOVE_DOWN); }},
        {"a check box", "C",
         [](EditCommands& t) { QTest::mouseClick(t.frame->m_wndPropertyBar->Control(IDC_TAB), Qt::LeftButton); }},
        {"Ctrl+Right: a leaf under its previous sibling", "C",
         [](EditCommands& t) { t.Key(Qt::Key_Right, Qt::ControlModifier); }},
        {"Alt+Shift+Right: a subtree under a leaf", "B",
         [](EditCommands& t) { t.Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier); }},
        {"Ctrl+Left: a subtree out of its parent", "B1",
         [](EditCommands& t) { t.Key(Qt::Key_Left, Qt::ControlModifier); }},
        {"outdent of an only child, which removes its list", "B1a",
         [](EditCommands& t) { t.ChooseInEditMenu(ID_EDIT_OUTDENT); }},
        {"indent from the menu", "B2", [](EditCommands& t) { t.ChooseInEditMenu(ID_EDIT_INDENT); }},
        {"Ctrl+Shift+V: a subtree under a leaf", "A",
         [](EditCommands& t) { t.Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }, "B"},
        {"paste as child from the menu, last of the children", "B",
         [](EditCommands& t) { t.ChooseInEditMenu(ID_EDIT_PASTE_CHILD); }, "C"},
        {"Ctrl+D: a subtree", "B", [](EditCommands& t) { t.Key(Qt::Key_D, Qt::ControlModifier); }},
        {"duplicate from the menu", "B2", [](EditCommands& t) { t.ChooseInEditMenu(ID_EDIT_DUPLICATE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReloadCopyAndSelect(c.copied, c.select);
        const Seen before = Look();
        c.act(*this);
        const Seen after = Look();
        // Stops a case whose action did nothing. Otherwise before and after would be equal, and
        // the undo and redo checks below could say nothing about the command.
        ASSERT_NE(after.bytes, before.bytes);
        EXPECT_EQ(frame->History().UndoCount(), 1u);

        // Some actions leave the focus elsewhere, for example the click on the check box. The undo
        // key is meant to be pressed in the tree.
        Tree().setFocus();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Look(), before);
        EXPECT_EQ(frame->m_bModified, 0) << "back at the file's state";
        // The step is taken back and repeated twice by different routes: undo with Ctrl+Z, redo
        // and undo from the menu, then redo with Ctrl+Shift+Z. The second round would reveal a
        // step that survives being undone once but not twice.
        ChooseInEditMenu(ID_EDIT_REDO);
        EXPECT_EQ(Look(), after);
        EXPECT_EQ(frame->m_bModified, 1);
        ChooseInEditMenu(ID_EDIT_UNDO);
        EXPECT_EQ(Look(), before);
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Look(), after);
    }
}

TEST_F(EditCommands, TypingAWordInAFieldIsOneStepThatCtrlZInTheFieldUndoes) {
    Select(QStringLiteral("C"));
    const Seen before = Look();
    auto* name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral("abc"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Cabc"));
    // Three key presses but one step: the edits of the same field of the same item are joined, so
    // a single Ctrl+Z goes from "Cabc" straight back to "C".
    EXPECT_EQ(frame->History().UndoCount(), 1u);

    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Look(), before);
    EXPECT_EQ(name->text(), QStringLiteral("C"));
    EXPECT_FALSE(frame->History().CanUndo());
    QTest::keyClick(name, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Cabc"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Cabc"));

    // Another field is another step; so is the same field of another item.
    auto* text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
    ASSERT_NE(text, nullptr);
    // The click goes to the viewport, because that is the widget of a QPlainTextEdit that receives
    // mouse events; the keys go to the edit itself.
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClicks(text, QStringLiteral("xy"));
    EXPECT_EQ(frame->History().UndoCount(), 2u);
    Select(QStringLiteral("A"));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("q"));
    // The redone name edit of C is step one, its text is step two and the name of A is step three.
    // The name field is the same widget for both items, so the step has to be told apart by the
    // item and not by the field alone.
    EXPECT_EQ(frame->History().UndoCount(), 3u);
    for (int i = 0; i < 3; ++i) QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SavedBytes(Model()), before.bytes);
}

// The field keeps no undo of its own; the template's history gives back the
// very bytes that typing and deleting replaced, lone CR and LF included.
TEST_F(EditCommands, UndoGivesBackTheBytesOfWhatWasDeleted) {
    // Two LF and a lone CR stand between the words. They are three separate breaks and not a CR LF
    // pair, so an editor that normalised line ends could not give these bytes back.
    const ByteString loaded = Cp("начало\n\n\rконец");
    Template t;
    t.AddInitialSection();
    ASSERT_TRUE(t.SetItemProperties(0, "name", loaded, 1, 0, 0));
    const QString path = Path(QStringLiteral("breaks.tlv"));
    ASSERT_TRUE(t.Save(ModelPath(path)));
    ASSERT_TRUE(frame->LoadTemplateFile(path));
    QWidget* field = frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
    TypeText(field, "x");
    // End stops behind "xначало", before the first break. Three times Shift+Right then selects the
    // three breaks, one position each, and Delete joins the two words.
    QTest::keyClick(field, Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(Model().ItemAt(0)->text, Cp("xначалоконец"));

    // Typing and deleting in one field of one item is one step.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Model().ItemAt(0)->text, loaded);
    EXPECT_EQ(frame->m_bModified, 0);
    // The typed x and the deletion went back together, so nothing is left to undo and the flag
    // agrees with the saved file.
    EXPECT_FALSE(frame->History().CanUndo());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Model().ItemAt(0)->text, Cp("xначалоконец"));
}

// A field's context menu offers the template's undo and redo, not its own.
TEST_F(EditCommands, TheUndoAndRedoOfAFieldsContextMenuAreTheTemplates) {
    Select(QStringLiteral("C"));
    // Creates the one step that the menus are to undo and redo. It adds a seventh row to the six
    // prepared ones and selects it.
    Key(Qt::Key_F2);
    ASSERT_EQ(SelectedLabel(*frame), QStringLiteral("Новый раздел"));
    auto* name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    auto* text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
    ASSERT_TRUE(name && text);
    // Right-clicks the field and picks the entry named `entry` in the menu that opens.
    const auto choose = [](QWidget* target, const char* entry, bool* enabled) {
        // The timer is set before the event is sent, because a menu that runs its own event loop
        // would not return until it is closed. The lambda then runs inside that loop; for a menu
        // that returns at once, processEvents() below runs it. Either way it finishes before
        // choose() returns, so the pointer to enabled stays valid.
        QTimer::singleShot(0, [entry, enabled] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // The entries as a person reads them.
            const QString wanted = QString::fromUtf8(entry);
            QAction* chosen = nullptr;
            // Only the beginning is compared, as a menu text may continue with a tab and the
            // shortcut.
            for (QAction* a : menu->actions())
                if (a->text().startsWith(wanted)) chosen = a;
            ASSERT_NE(chosen, nullptr);
            *enabled = chosen->isEnabled();
            // A disabled entry would ignore the click and leave the popup open, so the menu is
            // closed explicitly in that case.
            if (chosen->isEnabled())
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            else
                menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, target->rect().center(),
                                target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &click);
        QApplication::processEvents();
    };
    bool enabled = false;
    const char* undo = "&Отменить действие";
    const char* redo = "&Повторить действие";
    // The history starts with one step to undo and none to redo, so redo has to be disabled first.
    // Undo from the name field then enables it, and redo is chosen from the text field: both
    // fields work on the same history.
    choose(text->viewport(), redo, &enabled);
    EXPECT_FALSE(enabled) << "nothing to redo";
    choose(name, undo, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(TreeRows(Tree()).size(), 6) << "the new section is gone";
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("C"));
    choose(text->viewport(), redo, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Новый раздел"));
    EXPECT_EQ(TreeRows(Tree()).size(), 7);
}

TEST_F(EditCommands, InformationEditsAreStepsToo) {
    const Bytes before = SavedBytes(Model());
    auto* author = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_AUTHOR));
    ASSERT_NE(author, nullptr);
    QTest::mouseClick(author, Qt::LeftButton);
    QTest::keyClick(author, Qt::Key_End);
    // The three letters form one step, as in an item's field, so one Ctrl+Z is enough to restore
    // the author, the saved bytes and the unmodified flag.
    QTest::keyClicks(author, QStringLiteral("xyz"));
    EXPECT_EQ(Model().author, ByteString("authorxyz"));
    QTest::keyClick(author, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(author->text(), QStringLiteral("author"));
    EXPECT_EQ(SavedBytes(Model()), before);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(EditCommands, CutIsTheCopyThenTheDeleteAndOneUndoBringsItBack) {
    Select(QStringLiteral("B"));
    const Seen before = Look();
    // An ordinary copy supplies the reference bytes for the cut. The clipboard is emptied
    // afterwards, otherwise the comparison would also succeed if the cut wrote nothing.
    frame->OnCopySection();
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("VelmoraTree"));
    ASSERT_FALSE(copied.isEmpty());
    QGuiApplication::clipboard()->clear();

    ChooseInEditMenu(ID_EDIT_CUT_SECTION);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("VelmoraTree")), copied);
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "C"}));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("C"));
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    EXPECT_EQ(frame->History().NextUndo(), EditKind::Cut);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Look(), before);
    // What was cut pastes back whole.
    Select(QStringLiteral("C"));
    // The undo restored all six rows, with C at index 5. The paste goes in behind it, so the four
    // rows from index 5 are C itself and the start of the pasted subtree.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TreeRows(Tree()).mid(5, 4), (QStringList{"C", "B", "  B1", "    B1a"}));
}

// Open items stay open through undo and redo wherever the change moves their
// rows: an item put in or taken out before them, two siblings swapped.
TEST_F(EditCommands, UndoAndRedoKeepOpenWhatWasOpenWhereverItsRowGoes) {
    // Asks about a fixed set of labels in a fixed order, so the results can be compared as plain
    // lists. A label that is not in the tree at the moment is skipped, which is the normal case
    // for the new section before F2 and after its undo.
    const auto openLabels = [this] {
        QStringList open;
        for (const char* utf8 : {"A", "B", "B1", "C", "Новый раздел"}) {
            const QString label = QString::fromUtf8(utf8);
            if (const TreeItem item = Labelled(label); item && Tree().IsExpanded(item)) open << label;
        }
        return open;
    };
    const struct Case {
        const char* what;
        QString select;
        std::function<void(EditCommands&)> act;
    } cases[] = {
        {"F2 after A, before the open B", "A", [](EditCommands& t) { t.Key(Qt::Key_F2); }},
        {"A and the open B swapped", "A", [](EditCommands& t) { t.Key(Qt::Key_Down, Qt::ControlModifier); }},
        {"C moved above the open B", "C", [](EditCommands& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); }},
        {"A cut, the open B moves up", "A", [](EditCommands& t) { t.Key(Qt::Key_X, Qt::ControlModifier); }},
        {"A deleted, the open B moves up", "A", [](EditCommands& t) { t.Key(Qt::Key_Delete); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        // B is opened before B1, its child. The selection follows afterwards, so each case begins
        // with the same two rows open and its own item selected.
        Tree().Expand(Labelled(QStringLiteral("B")), true);
        Tree().Expand(Labelled(QStringLiteral("B1")), true);
        Select(c.select);
        const QStringList open{"B", "B1"};
        ASSERT_EQ(openLabels(), open);
        c.act(*this);
        EXPECT_EQ(openLabels(), open);
        Tree().setFocus();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(openLabels(), open) << "undone";
        EXPECT_EQ(SelectedLabel(*frame), c.select);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(openLabels(), open) << "redone";
        // A second undo after the redo: the open rows have to be carried along each time, not just
        // remembered from the first undo.
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(openLabels(), open) << "undone again";
    }
}

// Covers the first and last item of the top-level list and of B's list, and B1a as the only child,
// which can move neither way. The file is not reloaded between the cases, so the checks after the
// loop cover all of them together.
TEST_F(EditCommands, MovesAtTheEndsOfAListDoNothing) {
    const Bytes before = SavedBytes(Model());
    for (auto [label, key] : {std::pair{"A", Qt::Key_Up},
                              {"C", Qt::Key_Down},
                              {"B1", Qt::Key_Up},
                              {"B2", Qt::Key_Down},
                              {"B1a", Qt::Key_Up},
                              {"B1a", Qt::Key_Down}}) {
        SCOPED_TRACE(label);
        Select(QString::fromLatin1(label));
        const QStringList rows = TreeRows(Tree());
        Key(key, Qt::ControlModifier);
        EXPECT_EQ(TreeRows(Tree()), rows);
        EXPECT_EQ(SelectedLabel(*frame), QString::fromLatin1(label));
    }
    EXPECT_EQ(SavedBytes(Model()), before);
    EXPECT_FALSE(frame->History().CanUndo());
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(EditCommands, DeleteCopyAndPasteKeysActOnlyWhileTheTreeHasTheKeyboard) {
    Select(QStringLiteral("C"));
    auto* name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    // The name is the single letter C, so Home and Delete empty it. Had the tree taken the key,
    // the row would be gone; the count of six shows that it is still there.
    QTest::keyClick(name, Qt::Key_Home);
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(TreeRows(Tree()).size(), 6);
    name->setText(QStringLiteral("Cz"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("VelmoraTree")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Cz"));
    // End drops the selection, so the paste appends to "Cz" instead of replacing it and gives
    // "CzCz".
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("CzCz"));
    EXPECT_EQ(TreeRows(Tree()).size(), 6);

    // The same keys now act on the item. The selected C is the last row, so its copy becomes the
    // new last row, is selected, and is what Delete removes again.
    Tree().setFocus();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("VelmoraTree")));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TreeRows(Tree()).back(), QStringLiteral("CzCz"));
    EXPECT_EQ(TreeRows(Tree()).size(), 7);
    Key(Qt::Key_Delete);
    EXPECT_EQ(TreeRows(Tree()).size(), 6);
}

TEST_F(EditCommands, CtrlFOpensTheFindBarAboveTheTreeThatSelectsWhatItFinds) {
    auto* bar = frame->findChild<FindBar*>(QStringLiteral("findBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    Select(QStringLiteral("A"));
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    // Lets the layout settle before positions are compared. Both are converted to frame
    // coordinates, where the bottom of the bar must not lie below the top of the tree.
    QApplication::processEvents();
    EXPECT_LE(bar->mapTo(frame, QPoint(0, bar->height())).y(), frame->m_wndTree->mapTo(frame, QPoint(0, 0)).y());
    EXPECT_EQ(QApplication::focusWidget(), bar->NeedleField());
    // The case differs from the label B1a on purpose: the search has to find it without regard to
    // case.
    QTest::keyClicks(bar->NeedleField(), QStringLiteral("b1A"));
    QTest::keyClick(bar->NeedleField(), Qt::Key_Return);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("B1a"));
    QTest::keyClick(bar->NeedleField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frame->History().CanUndo()) << "finding changes nothing";
}

TEST_F(EditCommands, NewAndOpenClearTheHistory) {
    Select(QStringLiteral("A"));
    Key(Qt::Key_F2);
    ASSERT_TRUE(frame->History().CanUndo());
    // F2 left the template modified, so the new-file command asks about saving. The answer has to
    // be queued before the command runs, and No lets it go on without a save.
    services.answers.push_back(FrameServices::Answer::No);
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_FALSE(frame->History().CanUndo());
    const Bytes fresh = SavedBytes(Model());
    // Ctrl+Z on the fresh template must not bring back anything of the old one, so the bytes stay
    // the same and the flag stays 0.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SavedBytes(Model()), fresh);
    EXPECT_EQ(frame->m_bModified, 0);

    Key(Qt::Key_F2);
    ASSERT_TRUE(frame->History().CanUndo());
    ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("prepared.tlv"))));
    EXPECT_FALSE(frame->History().CanUndo());
}

TEST_F(EditCommands, ARandomRunOfCommandsAndUndosUndoesAndRedoesToTheSavedBytes) {
    const Bytes start = SavedBytes(Model());
    // The seed is fixed and std::mt19937 is specified exactly, so each run takes the same path and
    // a failure can be repeated from the step and command in the trace. Adding or reordering
    // commands changes the whole sequence.
    std::mt19937 random(20261224);
    const std::function<void(EditCommands&)> commands[] = {
        [](EditCommands& t) { t.Key(Qt::Key_F2); },
        [](EditCommands& t) { t.Key(Qt::Key_F3); },
        [](EditCommands& t) { t.Key(Qt::Key_F4); },
        [](EditCommands& t) { t.Key(Qt::Key_Delete); },
        [](EditCommands& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_Down, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_C, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_V, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_X, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_Z, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_Y, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_Down); },
        [](EditCommands& t) { t.Key(Qt::Key_Up); },
        [](EditCommands& t) { QTest::mouseClick(t.frame->m_wndPropertyBar->Control(IDC_NEW_LINE), Qt::LeftButton); },
        [](EditCommands& t) { t.Key(Qt::Key_Right, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_Left, Qt::ControlModifier); },
        [](EditCommands& t) { t.Key(Qt::Key_D, Qt::ControlModifier); },
        [](EditCommands& t) { t.ReplaceAll(QStringLiteral("1"), QStringLiteral("2")); },
        [](EditCommands& t) { t.ReplaceAll(QStringLiteral("2"), QStringLiteral("1")); },
        [&random](EditCommands& t) {
            // The target is picked among all shown rows and may be the dragged item itself or one
            // of its descendants. Such a drop has to leave the tree and the template in agreement
            // like any other command.
            const std::vector<treetest::Row> rows = treetest::ShownRows(*t.Tree().model());
            t.DropSelectedOnto(t.Tree().FindItemByAddress(rows[random() % rows.size()].data));
        },
    };
    for (int step = 0; step < 120; ++step) {
        const std::size_t which = random() % std::size(commands);
        SCOPED_TRACE(::testing::Message() << "step " << step << " command " << which);
        // Commands such as the replacement or the check box work through other widgets. Resetting
        // the focus makes the next key reach the tree.
        Tree().setFocus();
        commands[which](*this);
        // Every row's address current, in list order, however the tree followed the change.
        ASSERT_EQ(treetest::ShownRows(*Tree().model()), treetest::ExpectedRows(Model()));
    }
    // Steps that the run left undone are redone first: the redos below go as far.
    Tree().setFocus();
    while (frame->History().CanRedo()) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(treetest::ShownRows(*Tree().model()), treetest::ExpectedRows(Model())) << "redone at the end";
    }
    const Bytes end = SavedBytes(Model());
    const QStringList endRows = TreeRows(Tree());
    Tree().setFocus();
    // Goes back through the entire history, comparing the rows with the template after every step,
    // so a tree that drifts is caught at the step that caused it and not only at the end. The
    // final bytes have to be those of the loaded file.
    while (frame->History().CanUndo()) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(treetest::ShownRows(*Tree().model()), treetest::ExpectedRows(Model())) << "undone";
    }
    EXPECT_EQ(SavedBytes(Model()), start);
    EXPECT_EQ(frame->m_bModified, 0);
    while (frame->History().CanRedo()) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(treetest::ShownRows(*Tree().model()), treetest::ExpectedRows(Model())) << "redone";
    }
    EXPECT_EQ(SavedBytes(Model()), end);
    EXPECT_EQ(TreeRows(Tree()).size(), endRows.size());
}

// A leaf that goes in or out without a list coming or going, a subtree that
// a delete took out with its lists or that a create, paste or duplicate put
// in, a move, an indent, an outdent, a drop and a replacement in many items:
// the commands other than the deletes, their undo and their redo put in, take
// out or move those rows, the rest of the tree stays as it is (no reset of the
// view's model), with what was open kept open.
TEST_F(EditCommands, UndoAndRedoFollowTheTreeInPlace) {
    const struct Case {
        const char* what;
        QString select;
        std::function<void(EditCommands&)> act;
        const char* copied = nullptr;  // copied with Ctrl+C in the tree first
        // False for the deletes whose command and redo may rebuild the view's model. Their undo
        // still has to work in place, so the flag relaxes only the forward direction.
        bool redoInPlace = true;
    } cases[] = {
        {"F2 after the last child", "B2", [](EditCommands& t) { t.Key(Qt::Key_F2); }},
        {"F2 after the first top-level item", "A", [](EditCommands& t) { t.Key(Qt::Key_F2); }},
        {"F4: a parameter after the children", "B", [](EditCommands& t) { t.Key(Qt::Key_F4); }},
        {"Delete of a last child that is a leaf", "B2", [](EditCommands& t) { t.Key(Qt::Key_Delete); }},
        {"Delete of a last top-level leaf", "C", [](EditCommands& t) { t.Key(Qt::Key_Delete); }},
        {"Delete of the first top-level leaf", "A", [](EditCommands& t) { t.Key(Qt::Key_Delete); }},
        {"Ctrl+V of a copied leaf", "A", [](EditCommands& t) { t.Key(Qt::Key_V, Qt::ControlModifier); }, "C"},
        {"Delete of a subtree with two lists", "B", [](EditCommands& t) { t.Key(Qt::Key_Delete); }, nullptr, false},
        {"delete of the only child, which removes its list", "B1a",
         [](EditCommands& t) { t.frame->CommandAction(ID_DELETE_ITEM)->trigger(); }, nullptr, false},
        {"Ctrl+X of a subtree", "B1", [](EditCommands& t) { t.Key(Qt::Key_X, Qt::ControlModifier); }},
        {"F3: a child of a leaf, in a list of its own", "C", [](EditCommands& t) { t.Key(Qt::Key_F3); }},
        {"Ctrl+V of a copied subtree", "A", [](EditCommands& t) { t.Key(Qt::Key_V, Qt::ControlModifier); }, "B"},
        {"Ctrl+D of a subtree", "B1", [](EditCommands& t) { t.Key(Qt::Key_D, Qt::ControlModifier); }},
        {"Ctrl+Down of the open B", "B", [](EditCommands& t) { t.Key(Qt::Key_Down, Qt::ControlModifier); }},
        {"Ctrl+Up of C above the open B", "C", [](EditCommands& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); }},
        {"Ctrl+Right: C into the open B", "C", [](EditCommands& t) { t.Key(Qt::Key_Right, Qt::ControlModifier); }},
        {"Ctrl+Left: B1a out of B1, which loses its list", "B1a",
         [](EditCommands& t) { t.Key(Qt::Key_Left, Qt::ControlModifier); }},
        {"Ctrl+Left: the open B1 out of B", "B1", [](EditCommands& t) { t.Key(Qt::Key_Left, Qt::ControlModifier); }},
        {"a drop of the open B1 onto A", "B1",
         [](EditCommands& t) { t.DropSelectedOnto(t.Labelled(QStringLiteral("A"))); }},
        {"a drop of B2 onto the leaf C", "B2",
         [](EditCommands& t) { t.DropSelectedOnto(t.Labelled(QStringLiteral("C"))); }},
        {"replace-all in the texts of several items", "B1a",
         [](EditCommands& t) { t.ReplaceAll(QStringLiteral("text"), QStringLiteral("TEXT")); }},
    };
    // The labels of the rows shown open, that is open with children to show;
    // a copy's label counts as its original's.
    const auto openLabels = [this] {
        // Visits only rows that can be seen: the next sibling is pushed for every item, the first
        // child only for an open one. The child is pushed last and so taken first, which gives the
        // order from top to bottom. Empty items mark the end of a list and are skipped.
        QStringList open;
        std::vector<TreeItem> pending{Tree().GetRootItem()};
        while (!pending.empty()) {
            const TreeItem item = pending.back();
            pending.pop_back();
            if (!item) continue;
            pending.push_back(Tree().GetNextSiblingItem(item));
            if (!Tree().ItemHasChildren(item) || !Tree().IsExpanded(item)) continue;
            if (const QString label = Shown(Tree().GetItemText(item)); !open.contains(label)) open << label;
            pending.push_back(Tree().GetChildItem(item));
        }
        return open;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReloadCopyAndSelect(c.copied, c.select);
        Tree().Expand(Labelled(QStringLiteral("B")), true);
        Tree().Expand(Labelled(QStringLiteral("B1")), true);
        Select(c.select);
        const Seen before = Look();
        {
            // The spy is created after the reload and the expanding, so it counts only the resets
            // caused by the command.
            QSignalSpy resets(Tree().model(), &QAbstractItemModel::modelReset);
            c.act(*this);
            if (c.redoInPlace) {
                EXPECT_EQ(resets.count(), 0) << "the command itself";
            }
        }
        const Seen after = Look();
        // The count after the command is the reference for the loop: an undo has to lower it by
        // exactly one, and a redo has to bring it back.
        const std::size_t steps = frame->History().UndoCount();
        for (const bool forward : {false, true, false, true}) {
            SCOPED_TRACE(forward ? "redone" : "undone");
            // Taken anew for each direction, since the comparison is with the state just before
            // this key and not with the start of the case. The spy is new each time for the same
            // reason.
            const QStringList open = openLabels();
            QSignalSpy resets(Tree().model(), &QAbstractItemModel::modelReset);
            Tree().setFocus();
            Key(forward ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(frame->History().UndoCount(), forward ? steps : steps - 1);
            EXPECT_EQ(treetest::ShownRows(*Tree().model()), treetest::ExpectedRows(Model()));
            if (forward) {
                EXPECT_EQ(Look().bytes, after.bytes);
            } else {
                EXPECT_EQ(Look().bytes, before.bytes);
                // The selection is compared only after an undo, where it has to be the one from
                // before the command.
                EXPECT_EQ(Look().selected, before.selected);
            }
            if (!forward || c.redoInPlace) {
                EXPECT_EQ(resets.count(), 0);
                // What was open stays open, unless the change left it
                // nothing to show; the selected item's ancestors open too.
                const QStringList now = openLabels();
                for (const QString& label : open) {
                    // When B1a has moved out of B1, for instance, B1 has no children left and
                    // cannot be shown open. Labels in that position are exempt; the others have to
                    // be open still.
                    if (Tree().ItemHasChildren(Labelled(label))) {
                        EXPECT_TRUE(now.contains(label)) << label.toStdString();
                    }
                }
            }
        }
    }
}

}  // namespace

// Each reorganising command, by its key from the tree: the tree the person
// sees afterwards, with the moved or new item selected.
TEST_F(EditCommands, TheReorganisingCommandsGiveTheTreeThatTheySay) {
    // Each case gives the complete expected tree, two spaces for each level. Outdenting B1 shows
    // the rule best: it lands behind its parent B and takes B1a along, while B2 stays a child of
    // B.
    const struct {
        const char* what;
        QString select;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* copied;
        QStringList rows;
        QString selected;
    } cases[] = {
        {"indent: last child of the previous sibling",
         "C",
         Qt::Key_Right,
         Qt::ControlModifier,
         nullptr,
         {"A", "B", "  B1", "    B1a", "  B2", "  C"},
         "C"},
        {"outdent: next sibling of the parent",
         "B1",
         Qt::Key_Left,
         Qt::ControlModifier,
         nullptr,
         {"A", "B", "  B2", "B1", "  B1a", "C"},
         "B1"},
        {"paste as child: last child of the selection",
         "B",
         Qt::Key_V,
         Qt::ControlModifier | Qt::ShiftModifier,
         "A",
         {"A", "B", "  B1", "    B1a", "  B2", "  A", "C"},
         "A"},
        {"duplicate: a copy right after the item",
         "B1",
         Qt::Key_D,
         Qt::ControlModifier,
         nullptr,
         {"A", "B", "  B1", "    B1a", "  B1", "    B1a", "  B2", "C"},
         "B1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReloadCopyAndSelect(c.copied, c.select);
        // The flag is cleared just before the key, so the 1 expected below comes from the command
        // itself.
        frame->m_bModified = 0;
        Key(c.key, c.mods);
        EXPECT_EQ(TreeRows(Tree()), c.rows);
        EXPECT_EQ(SelectedLabel(*frame), c.selected);
        EXPECT_EQ(frame->m_bModified, 1);
        EXPECT_EQ(frame->History().UndoCount(), 1u);
        // The selected row has to lie entirely inside the viewport: a command that moves an item
        // out of sight must scroll to it.
        EXPECT_TRUE(Tree().viewport()->rect().contains(Tree().visualRect(Tree().currentIndex()))) << "in view";
    }
}

// What was open stays open across a move and its undo, inside the moved subtree too.
TEST_F(EditCommands, AMoveKeepsTheOpenItemsAndTheMovedItemSelected) {
    Tree().Expand(Labelled(QStringLiteral("B")), true);
    Tree().Expand(Labelled(QStringLiteral("B1")), true);
    Select(QStringLiteral("B1"));
    // The outdent puts B1 behind B at the top level. B keeps B2 and therefore still has something
    // to show, so it has to remain open along with the moved item.
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("B1"));
    EXPECT_TRUE(Tree().IsExpanded(Labelled(QStringLiteral("B")))) << "its old parent";
    EXPECT_TRUE(Tree().IsExpanded(Labelled(QStringLiteral("B1")))) << "the moved item";
    Key(Qt::Key_Right, Qt::ControlModifier);  // back under B, as its last child
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "B", "  B2", "  B1", "    B1a", "C"}));
    EXPECT_TRUE(Tree().IsExpanded(Labelled(QStringLiteral("B1"))));
    // One undo for each move: the first returns B1 to the top level behind B, the second to its
    // original place before B2, where the template equals the saved file again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "B", "  B1", "    B1a", "  B2", "C"}));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("B1"));
    EXPECT_TRUE(Tree().IsExpanded(Labelled(QStringLiteral("B"))));
    EXPECT_TRUE(Tree().IsExpanded(Labelled(QStringLiteral("B1"))));
    EXPECT_EQ(frame->m_bModified, 0);
}

// A key pressed on the item labelled `select`.
struct KeyOnItem {
    const char* what;
    QString select;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

// Where a command cannot be done, or a text field has the keyboard, nothing changes.
TEST_F(EditCommands, TheReorganisingCommandsChangeNothingWhereTheyCannotOrInAField) {
    const KeyOnItem cases[] = {
        {"indent of a first item", "A", Qt::Key_Right, Qt::ControlModifier},
        {"indent of a first child", "B1", Qt::Key_Right, Qt::ControlModifier},
        {"outdent at the top level", "C", Qt::Key_Left, Qt::ControlModifier},
        {"paste as child with nothing copied", "C", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
    };
    // The third refusal needs an empty clipboard, which may still hold a tree block from an
    // earlier action.
    QGuiApplication::clipboard()->clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNothingChangedBy(c.select, c.key, c.mods);
    }

    // In the name field Ctrl+Left and Ctrl+Right move the caret by words, and
    // the other keys move no item either.
    Select(QStringLiteral("B"));
    // Puts a real subtree on the clipboard, so that Ctrl+Shift+V in the name field would have
    // something to insert if the tree took the key.
    Key(Qt::Key_C, Qt::ControlModifier);
    Select(QStringLiteral("C"));
    const Seen before = Look();
    auto* name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    name->setText(QStringLiteral("one two"));
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    // Position 7 is the end of "one two". A word to the left is position 4, before "two", and a
    // word to the right is the end again.
    name->setCursorPosition(7);
    QTest::keyClick(name, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(name->cursorPosition(), 4);
    QTest::keyClick(name, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(name->cursorPosition(), 7);
    QTest::keyClick(name, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(name, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // Only the number of rows is compared, because the new name has already changed the label of
    // C.
    EXPECT_EQ(TreeRows(Tree()).size(), before.rows.size());
    EXPECT_EQ(frame->History().UndoCount(), 1u) << "only the typing";
    EXPECT_EQ(name->text(), QStringLiteral("one two"));
}

// At MaxListCount a command that needs a list more does nothing and says why.
TEST_F(EditCommands, TheReorganisingCommandsStopAtTheListLimitWithANote) {
    // The copy is made while the template is still small, so the paste below has something to
    // insert and is stopped by the limit, not by an empty clipboard.
    Select(QStringLiteral("C"));
    Key(Qt::Key_C, Qt::ControlModifier);
    // Lists that no item names fill the template up to the limit.
    frame->GetTemplate().MutableLists().resize(MaxListCount);
    // Each case needs a list that does not exist yet: A is a leaf and would need a child list for
    // the indented B or the pasted C, and a copy of B needs lists for its own children and for
    // those of B1.
    const KeyOnItem cases[] = {
        {"indent under a leaf", "B", Qt::Key_Right, Qt::ControlModifier},
        {"paste as the first child", "A", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        {"duplicate of a subtree", "B", Qt::Key_D, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is reloaded between the cases, so the lists stay at the limit for the next one.
        // The filling itself bypassed the history, which is why nothing can be undone here.
        ExpectNothingChangedBy(c.select, c.key, c.mods);
        EXPECT_EQ(
            frame->m_wndStatusBar->MessageText(),
            QStringLiteral("Не выполнено: в шаблоне не больше 65535 списков, в списке не больше 65535 элементов"));
    }
}
