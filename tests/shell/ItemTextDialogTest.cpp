// The large editor for the selected item, through the real window: Ctrl+Enter
// from the tree and from the item's fields, Правка > Редактировать текст...;
// OK applies as the form does, as one step; Отмена and Esc change nothing; the
// fields' rules hold; the dialog keeps its size and place.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "props/FieldFilter.h"
#include "props/ItemTextDialog.h"
#include "spell/SpellField.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace {

// A section with a child parameter, the section's text with a lone LF and CR.
Template Prepared() {
    Template t;
    t.AddInitialSection();
    // The initial section sits at list 0, place 0. InsertItem takes this address as its starting
    // point and writes the new item's address into `parameter`. The `true` asks for a child and
    // not for a neighbour.
    ItemAddress section = MakeAddress(0, 0), parameter = 0;
    bool shifted = false;
    EXPECT_TRUE(t.InsertItem(section, true, ItemKind::Parameter, parameter, shifted));
    // Two LFs and then a CR, with no CR LF pair among them. The editor shows three line breaks for
    // this, and the stored bytes must survive as long as the text isn't edited.
    EXPECT_TRUE(t.SetItemProperties(section, Cp("Договор"), Cp("начало\n\n\rконец"), 0, 1, 0));
    // The parameter has an empty name, so its label in the tree and the dialog's title come from
    // its text.
    EXPECT_TRUE(t.SetItemProperties(parameter, "", Cp("сумма прописью"), 1, 0, 1));
    return t;
}

class ItemTextEditor : public ShellTest {
protected:
    // The base set-up comes first because it provides the frame and the paths used here. Going
    // through a saved file gives each test an unmodified document with nothing to undo, which the
    // later checks of the flag and the history count on.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Prepared().Save(ModelPath(Path(QStringLiteral("contract.tlv")))));
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("contract.tlv"))));
        frame->m_pTree->setFocus();
    }
    // Looks the item up anew at each call, so a test doesn't hold a reference across an edit or an
    // undo.
    const TemplateItem& Section() { return *frame->GetTemplate().ItemAt(MakeAddress(0, 0)); }
    // The whole template as it would be written to a file. Comparing two of these shows a change
    // in any stored item or field, not just in the one being edited.
    std::vector<std::uint8_t> Bytes() {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(frame->GetTemplate().SaveToBytes(bytes));
        return bytes;
    }
    // Ctrl+Enter at the window while `act` works in the dialog it opens.
    bool OpenByKey(const std::function<void(ItemTextDialog&)>& act) {
        bool seen = false;
        // The watcher has to exist before the key is pressed, because the dialog is modal and
        // `act` works while it is open. If another kind of window turns up, the ASSERT leaves the
        // lambda with `seen` still false, and the caller's ASSERT_TRUE reports it.
        WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
            auto* d = qobject_cast<ItemTextDialog*>(w);
            ASSERT_NE(d, nullptr);
            seen = true;
            act(*d);
        });
        QTest::keyClick(frame->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        // The offscreen platform does not hand the activation back when a dialog closes.
        frame->activateWindow();
        // Waits until the frame is active again, since key presses and focus changes that follow
        // depend on it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame; }));
        return seen;
    }
    // Ctrl+A selects the old content and the first typed character replaces it. The new text thus
    // passes through the field's own input rules, which setting it directly might not do.
    static void Replace(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        TypeText(field, text);
    }
};

TEST_F(ItemTextEditor, OkAppliesNameAndTextAsTheFormDoesInOneStep) {
    // Taken before the dialog opens, so that changing both name and text can be shown to add
    // exactly one step.
    const std::size_t steps = frame->History().UndoCount();
    QString title;
    bool hadName = false;
    ASSERT_TRUE(OpenByKey([&](ItemTextDialog& d) {
        title = d.windowTitle();
        hadName = d.NameField() && d.NameField()->text() == QStringLiteral("Договор");
        // The field shows each lone LF or CR as one line break, three here.
        EXPECT_EQ(d.TextField()->ShownText(), QStringLiteral("начало\n\n\nконец"));
        Replace(d.NameField(), QStringLiteral("Соглашение"));
        Replace(d.TextField(), QStringLiteral("первая строка\nвторая"));
        QTest::keyClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::Key_Space);
    }));
    EXPECT_EQ(title, QStringLiteral("Договор"));
    EXPECT_TRUE(hadName);
    EXPECT_EQ(Section().name, Cp("Соглашение"));
    // A line break typed in the editor is stored as CR LF, while the form's field shows it again
    // as a single line feed.
    EXPECT_EQ(Section().text, Cp("первая строка\r\nвторая"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Соглашение"));
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), QStringLiteral("Соглашение"));
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_TEXT), QStringLiteral("первая строка\nвторая"));
    // The result line shows the section's new text.
    EXPECT_TRUE(FieldText(*frame, IDC_RESULT).startsWith(QStringLiteral("первая строка")))
        << FieldText(*frame, IDC_RESULT).toStdString();
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_EQ(frame->History().UndoCount(), steps + 1);

    frame->m_pTree->setFocus();
    // A single undo brings back both name and text, including the lone LFs and the CR, and the
    // document counts as unmodified again.
    QTest::keyClick(frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Section().name, Cp("Договор"));
    EXPECT_EQ(Section().text, Cp("начало\n\n\rконец"));
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(ItemTextEditor, CancelEscapeAndAnUnchangedOkLeaveEverythingAsItWas) {
    const auto bytes = Bytes();
    const std::function<void(ItemTextDialog&)> ways[] = {
        [](ItemTextDialog& d) {
            TypeText(d.TextField(), QStringLiteral("лишнее"));
            QTest::keyClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::Key_Space);
        },
        [](ItemTextDialog& d) {
            TypeText(d.TextField(), QStringLiteral("лишнее"));
            QTest::keyClick(d.TextField(), Qt::Key_Escape);
        },
        // The name typed anew as it was, the text's lone breaks left alone.
        [](ItemTextDialog& d) {
            Replace(d.NameField(), QStringLiteral("Договор"));
            d.accept();
        },
    };
    // The ways run one after another on the same document without a reload, so each of them relies
    // on the one before having changed nothing.
    for (const auto& way : ways) {
        ASSERT_TRUE(OpenByKey(way));
        // This also covers the line breaks: if OK wrote the untouched text back with CR LF for
        // each break shown, the bytes would differ here.
        EXPECT_EQ(Bytes(), bytes);
        EXPECT_EQ(frame->m_bModified, 0);
        EXPECT_FALSE(frame->History().CanUndo());
    }
}

TEST_F(ItemTextEditor, OpensFromTheItemsFieldsAndTheMenuAndForAParameterWithoutName) {
    for (int id : {IDC_ITEM_NAME, IDC_ITEM_TEXT}) {
        SCOPED_TRACE(id);
        QTest::mouseClick(frame->m_wndPropertyBar->Control(id), Qt::LeftButton);
        const QString before = FieldText(*frame, id);
        EXPECT_TRUE(OpenByKey([](ItemTextDialog& d) { d.reject(); }));
        EXPECT_EQ(FieldText(*frame, id), before) << "Ctrl+Enter typed nothing into the field";
    }
    // The parameter below the section.
    frame->m_pTree->SelectItem(frame->m_pTree->GetChildItem(frame->m_pTree->GetRootItem()));
    bool seen = false;
    // Set up by hand because this time the menu opens the dialog and not the key. It must be in
    // place before ChooseFromMenu, during which the dialog appears.
    WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
        auto* d = qobject_cast<ItemTextDialog*>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        // A parameter has no name to edit, so the dialog offers no name field and takes its title
        // from the text.
        EXPECT_EQ(d->NameField(), nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("сумма прописью"));
        Replace(d->TextField(), QStringLiteral("сумма цифрами"));
        d->accept();
    });
    ChooseFromMenu(1, QStringLiteral("П&равка"), ID_EDIT_ITEM_TEXT);
    EXPECT_TRUE(seen);
    EXPECT_EQ(frame->GetTemplate().ItemAt(frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem()))->text,
              Cp("сумма цифрами"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("сумма цифрами"));
}

TEST_F(ItemTextEditor, KeepsTheFieldsRules) {
    ASSERT_TRUE(OpenByKey([](ItemTextDialog& d) {
        QTest::keyClick(d.TextField(), Qt::Key_End, Qt::ControlModifier);
        TypeText(d.TextField(), QStringLiteral("✓"));
        EXPECT_EQ(d.NoteLabel()->text(), QStringLiteral("Символ «✓» не входит в кодировку Windows-1251"));
        // Emptied so that the next message can't be a leftover of this one and must come from the
        // name field.
        d.NoteLabel()->clear();
        QTest::keyClick(d.NameField(), Qt::Key_End);
        TypeText(d.NameField(), QStringLiteral("中"));
        EXPECT_EQ(d.NoteLabel()->text(), QStringLiteral("Символ «中» не входит в кодировку Windows-1251"));
        EXPECT_EQ(d.NameField()->text(), QStringLiteral("Договор"));
        // Fills the field exactly to its limit. The letter typed next takes one byte in
        // Windows-1251 and would make 65536, so it is refused with the note, and OK stores the
        // 65535 bytes unchanged.
        d.TextField()->SetStoredText(ByteString(65535, 'a'));
        QTest::keyClick(d.TextField(), Qt::Key_End, Qt::ControlModifier);
        TypeText(d.TextField(), QStringLiteral("я"));
        EXPECT_EQ(d.NoteLabel()->text(), QStringLiteral("В поле помещается не более 65535 байт"));
        d.accept();
    }));
    EXPECT_EQ(Section().text, ByteString(65535, 'a'));
    EXPECT_EQ(Section().name, Cp("Договор"));
}

TEST_F(ItemTextEditor, UnderlinesUnknownWordsAsTheFormDoes) {
    // Words can be flagged only once the dictionaries are loaded, so without this wait the lists
    // below could come back empty.
    ASSERT_TRUE(WaitForDictionaries());
    QList<spell::FlaggedWord> inText, inName;
    ASSERT_TRUE(OpenByKey([&](ItemTextDialog& d) {
        Replace(d.TextField(), QStringLiteral("Срок поставкии"));
        Replace(d.NameField(), QStringLiteral("Дагавор"));
        const spell::SpellField* text = spell::SpellField::Of(d.TextField());
        const spell::SpellField* name = spell::SpellField::Of(d.NameField());
        ASSERT_TRUE(text && name);
        // The lists are copied out while the dialog is open, because its fields and their checkers
        // belong to it.
        inText = text->Flagged();
        inName = name->Flagged();
        d.reject();
    }));
    // Start and length in characters: "Срок" and the space take 0 to 4, so the misspelt word
    // begins at 5 and is 9 letters long. The name is a single misspelt word of 7 letters from 0.
    EXPECT_EQ(inText, (QList<spell::FlaggedWord>{{5, 9}}));
    EXPECT_EQ(inName, (QList<spell::FlaggedWord>{{0, 7}}));
}

TEST_F(ItemTextEditor, KeepsItsSizeAndPlaceOnTheMainWindowsScreen) {
    const QRect screen = frame->screen()->availableGeometry();
    // The uneven additions keep the size from matching a default by chance. A screen of 800 by 600
    // would give 417 by 311.
    const QSize chosen(screen.width() / 2 + 17, screen.height() / 2 + 11);
    const QPoint at = screen.topLeft() + QPoint(23, 29);
    ASSERT_TRUE(OpenByKey([&](ItemTextDialog& d) {
        d.resize(chosen);
        d.move(at);
        // The dialog is cancelled on purpose: its size and place are remembered however it is
        // closed.
        d.reject();
    }));
    QSize size;
    QPoint place;
    ASSERT_TRUE(OpenByKey([&](ItemTextDialog& d) {
        // Read before anything is moved, so these are the values the dialog opened with.
        size = d.size();
        place = d.pos();
        // Somewhere no screen is: next time it opens over the main window.
        d.move(screen.bottomRight() + QPoint(5000, 5000));
        d.reject();
    }));
    EXPECT_EQ(size, chosen);
    EXPECT_EQ(place, at);
    QRect placed;
    ASSERT_TRUE(OpenByKey([&](ItemTextDialog& d) {
        placed = d.geometry();
        d.reject();
    }));
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    // Centred, give or take the window frame's width.
    EXPECT_LE((placed.center() - frame->frameGeometry().center()).manhattanLength(), 8);
    // The unusable place is dropped but the size is kept, as the second opening moved the dialog
    // without resizing it.
    EXPECT_EQ(placed.size(), chosen);
}

}  // namespace
