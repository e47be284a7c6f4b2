// Who gets a key, through the real window: the keys a text field owns work in
// the field (the item's name and text, the information fields, the find field,
// a dialog's field) and never run a template command there; from the tree they
// are the template commands. Ctrl+Z and Ctrl+Y in the property pane's fields
// are the template's undo and redo, in the find field its own. Every key is
// pressed at the window, as the window system delivers it, with a US layout
// and with a Russian one (a stand-in says which Latin key a Cyrillic letter
// lies on, as the platform does under X11).
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/FindBar.h"
#include "frame/LayoutIndependentKeys.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The Cyrillic letters on the keys used here, by the US letter of each key.
struct RussianLetter {
    Qt::Key latin;
    char16_t cyrillic;
};
constexpr RussianLetter kRussianLetters[] = {
    {Qt::Key_Z, u'Я'}, {Qt::Key_Y, u'Н'}, {Qt::Key_X, u'Ч'}, {Qt::Key_C, u'С'},
    {Qt::Key_V, u'М'}, {Qt::Key_A, u'Ф'}, {Qt::Key_D, u'В'},
};

std::optional<char16_t> CyrillicOn(Qt::Key latin) {
    for (const RussianLetter& l : kRussianLetters)
        if (l.latin == latin) return l.cyrillic;
    return std::nullopt;
}

std::optional<Qt::Key> RussianKeyboard(const QKeyEvent& event) {
    for (const RussianLetter& l : kRussianLetters)
        if (event.key() == l.cyrillic) return l.latin;
    return std::nullopt;
}

// Four sections in a row, the second with a child, and distinct texts everywhere.
Template Prepared() {
    Template t;
    t.AddInitialSection();
    ItemAddress first = MakeAddress(0, 0), middle = 0, last = 0, fourth = 0, child = 0;
    bool shifted = false;
    EXPECT_TRUE(t.InsertItem(first, false, ItemKind::Section, middle, shifted));
    EXPECT_TRUE(t.InsertItem(middle, false, ItemKind::Section, last, shifted));
    EXPECT_TRUE(t.InsertItem(last, false, ItemKind::Section, fourth, shifted));
    EXPECT_TRUE(t.InsertItem(middle, true, ItemKind::Section, child, shifted));
    EXPECT_TRUE(t.SetItemProperties(first, Cp("первый раздел"), Cp("текст один"), 1, 0, 0));
    EXPECT_TRUE(t.SetItemProperties(middle, Cp("средний раздел"), Cp("текст посередине"), 0, 1, 0));
    EXPECT_TRUE(t.SetItemProperties(last, Cp("последний раздел"), Cp("текст три"), 1, 1, 0));
    EXPECT_TRUE(t.SetItemProperties(fourth, Cp("четвёртый раздел"), Cp("текст четыре"), 0, 0, 1));
    EXPECT_TRUE(t.SetItemProperties(child, Cp("вложенный пункт"), Cp("текст внутри"), 1, 0, 1));
    t.author = Cp("автор книги");
    t.organization = Cp("имя организации");
    t.date = Cp("дата выпуска");
    return t;
}

const QString kMiddle = QStringLiteral("средний раздел");
const QString kPastedText = QStringLiteral("вставка");

enum class Focus { Tree, Name, Text, Author, FindField, DialogField };
const char* FocusName(Focus f) {
    switch (f) {
    case Focus::Tree: return "tree";
    case Focus::Name: return "name field";
    case Focus::Text: return "text field";
    case Focus::Author: return "author field";
    case Focus::FindField: return "find field";
    case Focus::DialogField: return "dialog field";
    }
    return "";
}

// What a key did, as the person sees it.
enum class Effect {
    FieldOwn,      // the field did with it what such a field does alone; no template command ran
    TemplateUndo,  // the template's last change was taken back
    TemplateRedo,
    Cut,
    Copy,
    Paste,
    Delete,
    MoveUp,
    MoveDown,
    Indent,     // the item went under its previous sibling
    Duplicate,  // a copy of the item right after it
    Nothing,    // the template and the clipboard stay as they were
};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* name;
};

// What the field shows: its text, where the cursor is and what is selected.
struct FieldState {
    QString text;
    int cursor = -1;
    QString selected;
    friend bool operator==(const FieldState&, const FieldState&) = default;
};
void PrintTo(const FieldState& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << "\" cursor " << s.cursor << " selected \"" << s.selected.toStdString() << '"';
}

FieldState StateOf(QWidget& field) {
    if (auto* line = qobject_cast<QLineEdit*>(&field))
        return {line->text(), line->cursorPosition(), line->selectedText()};
    auto& text = static_cast<QPlainTextEdit&>(field);
    return {text.toPlainText(), text.textCursor().position(), text.textCursor().selectedText()};
}

// Selects `length` characters from `start`, the cursor at their end.
void Prepare(QWidget& field, int start, int length) {
    if (auto* line = qobject_cast<QLineEdit*>(&field)) {
        line->setSelection(start, length);
        return;
    }
    auto& text = static_cast<QPlainTextEdit&>(field);
    QTextCursor cursor = text.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
}

class KeyRouting : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Prepared().Save(ModelPath(Path(QStringLiteral("keys.tlv")))));
    }
    void TearDown() override {
        dialog.reset();
        russian.reset();
        ShellTest::TearDown();
    }
    CTemplateTree& Tree() { return *frame->m_pTree; }
    FindBar& Find() { return *frame->findChild<FindBar*>(QStringLiteral("findBar")); }

    void SelectMiddle() {
        for (TreeItem i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i))
            if (Shown(Tree().GetItemText(i)) == kMiddle) {
                Tree().SelectItem(i);
                return;
            }
        FAIL() << "no middle section";
    }

    // The file loaded, the middle section moved down and up and the move up
    // undone: one change to undo, one to redo, room to move either way.
    void Load() {
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("keys.tlv"))));
        SelectMiddle();
        frame->OnCommand(ID_EDIT_MOVE_DOWN);
        frame->OnCommand(ID_EDIT_MOVE_UP);
        frame->OnCommand(ID_EDIT_UNDO);
        SelectMiddle();
        ASSERT_EQ(SelectedLabel(*frame), kMiddle);
        ASSERT_EQ(frame->History().UndoCount(), 1u);
        ASSERT_EQ(frame->History().RedoCount(), 1u);
    }

    // Puts the keyboard into `focus` with a part of its text selected; the
    // field that has it, null for the tree.
    QWidget* FocusOn(Focus focus) {
        QWidget* field = nullptr;
        switch (focus) {
        case Focus::Tree: Tree().setFocus(); return nullptr;
        case Focus::Name: field = frame->m_wndPropertyBar->Control(IDC_ITEM_NAME); break;
        case Focus::Text: field = frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT); break;
        case Focus::Author: field = frame->m_wndPropertyBar->Control(IDC_AUTHOR); break;
        case Focus::FindField:
            frame->OnCommand(ID_EDIT_FIND);
            field = Find().NeedleField();
            // Typed anew each time, with nothing before it to undo.
            Find().NeedleField()->setText(QString());
            TypeText(field, QStringLiteral("поиск слова"));
            break;
        case Focus::DialogField: {
            dialog = std::make_unique<QDialog>(frame);
            auto* layout = new QVBoxLayout(dialog.get());
            field = new QLineEdit(dialog.get());
            layout->addWidget(field);
            dialog->open();
            dialog->activateWindow();
            // The frame counts as active with its dialog: wait for the dialog itself.
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog.get(); }));
            TypeText(field, QStringLiteral("поле диалога"));
            break;
        }
        }
        field->setFocus();
        Prepare(*field, 6, 5);
        return field;
    }

    // The key pressed at the window that has the keyboard, as the window
    // system delivers it; on the Russian layout a Ctrl letter names its
    // Cyrillic letter.
    void Press(const Key& key, bool onRussian) {
        QWindow* window = QApplication::activeWindow()->windowHandle();
        const std::optional<char16_t> cyrillic = onRussian ? CyrillicOn(key.key) : std::nullopt;
        if (cyrillic) {
            QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(*cyrillic),
                                QString(QChar(*cyrillic)).toLower(), key.mods);
            return;
        }
        QTest::keyClick(window, key.key, key.mods);
    }

    std::unique_ptr<QDialog> dialog;
    std::unique_ptr<LayoutIndependentKeys> russian;
};

// What the same key does to a field of the same kind on its own, with the same
// text typed and the same selection: the widget's own meaning of the key.
// A field on its own, that takes a press straight into its key handling: no
// window and no shortcut of the editor's sees it.
template <class Field>
class Alone : public Field {
public:
    void Take(QKeyEvent& press) { Field::keyPressEvent(&press); }
};

template <class Field>
FieldState AloneIn(QWidget& like, const FieldState& before, int start, int length, const Key& key) {
    Alone<Field> alone;
    alone.resize(like.size());
    alone.setFont(like.font());
    TypeText(&alone, before.text);
    Prepare(alone, start, length);
    QKeyEvent press(QEvent::KeyPress, key.key, key.mods);
    alone.Take(press);
    return StateOf(alone);
}

FieldState AloneInAField(QWidget& like, const FieldState& before, int start, int length, const Key& key) {
    return qobject_cast<QLineEdit*>(&like) ? AloneIn<QLineEdit>(like, before, start, length, key)
                                           : AloneIn<QPlainTextEdit>(like, before, start, length, key);
}

struct Case {
    Focus focus;
    Key key;
    Effect effect;
};

const Key kCtrlZ{Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"};
const Key kCtrlY{Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"};
const Key kCtrlX{Qt::Key_X, Qt::ControlModifier, "Ctrl+X"};
const Key kCtrlC{Qt::Key_C, Qt::ControlModifier, "Ctrl+C"};
const Key kCtrlV{Qt::Key_V, Qt::ControlModifier, "Ctrl+V"};
const Key kCtrlA{Qt::Key_A, Qt::ControlModifier, "Ctrl+A"};
const Key kCtrlUp{Qt::Key_Up, Qt::ControlModifier, "Ctrl+Up"};
const Key kCtrlDown{Qt::Key_Down, Qt::ControlModifier, "Ctrl+Down"};
const Key kCtrlLeft{Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"};
const Key kCtrlRight{Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right"};
const Key kHome{Qt::Key_Home, Qt::NoModifier, "Home"};
const Key kEnd{Qt::Key_End, Qt::NoModifier, "End"};
const Key kDelete{Qt::Key_Delete, Qt::NoModifier, "Delete"};
const Key kCtrlD{Qt::Key_D, Qt::ControlModifier, "Ctrl+D"};
const Key kCtrlShiftV{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+V"};
const Key kAltShiftRight{Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, "Alt+Shift+Right"};

const Key kAllKeys[] = {kCtrlZ,    kCtrlY,     kCtrlX, kCtrlC, kCtrlV,  kCtrlA, kCtrlUp,     kCtrlDown,
                        kCtrlLeft, kCtrlRight, kHome,  kEnd,   kDelete, kCtrlD, kCtrlShiftV, kAltShiftRight};

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {Focus::Tree, kCtrlZ, Effect::TemplateUndo},
        {Focus::Tree, kCtrlY, Effect::TemplateRedo},
        {Focus::Tree, kCtrlX, Effect::Cut},
        {Focus::Tree, kCtrlC, Effect::Copy},
        {Focus::Tree, kCtrlV, Effect::Paste},
        {Focus::Tree, kCtrlA, Effect::Nothing},
        {Focus::Tree, kCtrlUp, Effect::MoveUp},
        {Focus::Tree, kCtrlDown, Effect::MoveDown},
        // The middle section is at the top level: out it cannot go, in under the first it can.
        {Focus::Tree, kCtrlLeft, Effect::Nothing},
        {Focus::Tree, kCtrlRight, Effect::Indent},
        {Focus::Tree, kAltShiftRight, Effect::Indent},
        {Focus::Tree, kCtrlD, Effect::Duplicate},
        {Focus::Tree, kCtrlShiftV, Effect::Paste},
        {Focus::Tree, kHome, Effect::Nothing},
        {Focus::Tree, kEnd, Effect::Nothing},
        {Focus::Tree, kDelete, Effect::Delete},
    };
    // The property pane's fields: the template's undo and redo, every other key the field's.
    for (Focus field : {Focus::Name, Focus::Text, Focus::Author})
        for (const Key& key : kAllKeys) {
            const Effect effect = key.key == Qt::Key_Z   ? Effect::TemplateUndo
                                  : key.key == Qt::Key_Y ? Effect::TemplateRedo
                                                         : Effect::FieldOwn;
            cases.push_back({field, key, effect});
        }
    for (Focus field : {Focus::FindField, Focus::DialogField})
        for (const Key& key : kAllKeys) cases.push_back({field, key, Effect::FieldOwn});
    return cases;
}

TEST_F(KeyRouting, EachKeyGoesToTheFieldThatOwnsItOrToTheTemplateFromTheTree) {
    for (bool onRussian : {false, true}) {
        if (onRussian) russian = std::make_unique<LayoutIndependentKeys>(frame, &RussianKeyboard);
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(FocusName(c.focus)) + ", " + c.key.name + (onRussian ? ", Russian layout" : ""));
            Load();
            if (c.focus == Focus::Tree && c.key.key == Qt::Key_V) {
                frame->OnCommand(ID_COPY_SECTION);
                ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(frame->m_clipFormat));
            } else {
                QGuiApplication::clipboard()->setText(kPastedText);
            }
            QWidget* field = FocusOn(c.focus);
            ASSERT_EQ(QApplication::focusWidget(), field ? field : frame->m_pTree)
                << QApplication::focusWidget()->metaObject()->className() << " in "
                << QApplication::focusWidget()->window()->metaObject()->className() << " active "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            const FieldState fieldBefore = field ? StateOf(*field) : FieldState{};
            const QStringList rows = TreeRows(Tree());
            const std::size_t undos = frame->History().UndoCount();
            const std::size_t redos = frame->History().RedoCount();
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(frame->GetTemplate().SaveToBytes(bytes));

            Press(c.key, onRussian);

            std::vector<std::uint8_t> bytesAfter;
            ASSERT_TRUE(frame->GetTemplate().SaveToBytes(bytesAfter));
            const auto& history = frame->History();
            const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
            const bool subtreeCopied = clip && clip->hasFormat(frame->m_clipFormat);
            switch (c.effect) {
            case Effect::FieldOwn: {
                ASSERT_NE(field, nullptr);
                const FieldState seen = StateOf(*field);
                const QString clipText = QGuiApplication::clipboard()->text();
                QGuiApplication::clipboard()->setText(kPastedText);
                EXPECT_EQ(seen, AloneInAField(*field, fieldBefore, 6, 5, c.key));
                EXPECT_EQ(clipText, QGuiApplication::clipboard()->text()) << "the clipboard as the field alone left it";
                EXPECT_EQ(TreeRows(Tree()).size(), rows.size());
                // The property fields' typing is a step of the template; nothing else may be.
                if (history.UndoCount() != undos) {
                    const auto kind = history.NextUndo();
                    EXPECT_TRUE(kind == EditKind::Properties || kind == EditKind::Information);
                    EXPECT_NE(seen.text, fieldBefore.text);
                } else {
                    EXPECT_EQ(bytesAfter, bytes);
                    EXPECT_EQ(history.RedoCount(), redos);
                }
                break;
            }
            case Effect::TemplateUndo:
                EXPECT_EQ(history.UndoCount(), undos - 1);
                EXPECT_EQ(history.RedoCount(), redos + 1);
                break;
            case Effect::TemplateRedo:
                EXPECT_EQ(history.UndoCount(), undos + 1);
                EXPECT_EQ(history.RedoCount(), redos - 1);
                break;
            case Effect::Cut:
            case Effect::Paste:
            case Effect::Delete:
                EXPECT_EQ(history.NextUndo(), c.effect == Effect::Cut     ? EditKind::Cut
                                              : c.effect == Effect::Paste ? EditKind::Paste
                                                                          : EditKind::Delete);
                EXPECT_EQ(history.UndoCount(), undos + 1);
                EXPECT_NE(TreeRows(Tree()), rows);
                break;
            case Effect::Copy:
                EXPECT_TRUE(subtreeCopied);
                EXPECT_EQ(bytesAfter, bytes);
                EXPECT_EQ(history.UndoCount(), undos);
                break;
            case Effect::MoveUp:
            case Effect::MoveDown: {
                EXPECT_EQ(history.NextUndo(), EditKind::Move);
                const qsizetype at = rows.indexOf(kMiddle);
                const qsizetype to = TreeRows(Tree()).indexOf(kMiddle);
                if (c.effect == Effect::MoveUp)
                    EXPECT_LT(to, at);
                else
                    EXPECT_GT(to, at);
                break;
            }
            case Effect::Indent:
                EXPECT_EQ(history.NextUndo(), EditKind::Relocate);
                EXPECT_TRUE(TreeRows(Tree()).contains(QStringLiteral("  ") + kMiddle));
                EXPECT_EQ(SelectedLabel(*frame), kMiddle);
                break;
            case Effect::Duplicate:
                EXPECT_EQ(history.NextUndo(), EditKind::Duplicate);
                EXPECT_EQ(TreeRows(Tree()).count(kMiddle), 2);
                break;
            case Effect::Nothing:
                EXPECT_EQ(bytesAfter, bytes);
                EXPECT_EQ(history.UndoCount(), undos);
                EXPECT_EQ(history.RedoCount(), redos);
                EXPECT_FALSE(subtreeCopied);
                break;
            }
            if (dialog) {
                dialog.reset();
                frame->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame; }));
            }
            if (Find().isVisible()) Find().Close();
        }
    }
}

// Ctrl+Up and Ctrl+Down typed in the item's name or text move nothing: the
// field has the keyboard. From the tree they move the item.
TEST_F(KeyRouting, CtrlUpAndDownInTheNameOrTextFieldLeaveTheTreeAsItIs) {
    for (int id : {IDC_ITEM_NAME, IDC_ITEM_TEXT}) {
        SCOPED_TRACE(id);
        Load();
        const QStringList rows = TreeRows(Tree());
        QWidget* field = frame->m_wndPropertyBar->Control(id);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(frame->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(frame->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(frame->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(TreeRows(Tree()), rows);
        EXPECT_EQ(frame->History().UndoCount(), 1u);
        EXPECT_EQ(SelectedLabel(*frame), kMiddle);
    }
    Tree().setFocus();
    const QStringList rows = TreeRows(Tree());
    QTest::keyClick(frame->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(TreeRows(Tree()).indexOf(kMiddle), rows.indexOf(kMiddle) - 1);
}

// Ctrl+Z typed in the find field takes back the typing; the template keeps its
// last change, which Ctrl+Z from the tree then takes back.
TEST_F(KeyRouting, CtrlZInTheFindFieldUndoesTheTypingAndNotTheTemplate) {
    Load();
    const QStringList rows = TreeRows(Tree());
    frame->OnCommand(ID_EDIT_FIND);
    QLineEdit* needle = Find().NeedleField();
    ASSERT_EQ(QApplication::focusWidget(), needle);
    TypeText(needle, QStringLiteral("средний"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(needle->text(), QString());
    EXPECT_EQ(TreeRows(Tree()), rows);
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    EXPECT_EQ(frame->History().RedoCount(), 1u);

    QTest::keyClick(needle, Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), frame->m_pTree);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame->History().UndoCount(), 0u);
    EXPECT_NE(TreeRows(Tree()), rows);
}

}  // namespace

// The find field's context menu undoes its own typing as well; the property
// fields' menus are the template's (EditCommands).
TEST_F(KeyRouting, TheFindFieldsContextMenuUndoesItsOwnTyping) {
    Load();
    const QStringList rows = TreeRows(Tree());
    frame->OnCommand(ID_EDIT_FIND);
    QLineEdit* needle = Find().NeedleField();
    TypeText(needle, QStringLiteral("раздел"));
    bool chose = false;
    const WhenShown menu(WhenShown::Kind::Popup, [&chose](QWidget* popup) {
        auto* shown = qobject_cast<QMenu*>(popup);
        ASSERT_NE(shown, nullptr);
        for (QAction* a : shown->actions())
            if (a->text().startsWith(QStringLiteral("&Отменить действие")) && a->isEnabled()) {
                chose = true;
                QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(a).center());
                return;
            }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, needle->rect().center(),
                            needle->mapToGlobal(needle->rect().center()));
    QApplication::sendEvent(needle, &click);
    // A line field's menu pops up without a loop of its own.
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.Seen(); }));
    ASSERT_TRUE(chose) << "no Undo entry of its own";
    EXPECT_EQ(needle->text(), QString());
    EXPECT_EQ(TreeRows(Tree()), rows);
    EXPECT_EQ(frame->History().UndoCount(), 1u);
}
