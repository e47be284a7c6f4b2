// The main window with its real panes: the tree and the property pane meet
// through the frame, driven by key presses, toolbar buttons and menu entries.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/CoolToolBar.h"
#include "props/FormWindow.h"
#include "res/DialogUnits.h"

#include <QMenuBar>
#include <QToolButton>

namespace {

using Answer = FrameServices::Answer;

// A new section carries this string as its name with an empty text. A new parameter carries the
// next string as its text, which is also its label in the tree.
const QString kSection = QStringLiteral("Новый раздел");
const QString kParameter = QStringLiteral("Новый параметр");

// Turns the pane's pixel height back into dialog units by trying the two heights the forms have,
// 91 for the section form and 86 for the parameter form. If neither fits, the raw pixel height is
// returned, so the failing comparison prints what the pane really measured.
int FormUnitsHigh(const CPropertyBar& bar) {
    // The forms' base units at 96 DPI.
    const DialogUnits units(6, 13);
    for (int height : {91, 86})
        if (bar.height() == units.Y(height)) return height;
    return bar.height();
}

class IntegratedWindow : public ShellTest {
protected:
    // Lays out what a resize or a form switch asked for, as the event loop would.
    void Settle() { QApplication::processEvents(); }
    // Puts the keyboard into a field the way a person does. The click lands 3 pixels from the
    // right edge at mid-height, and Ctrl+End then moves the cursor behind the last character, so
    // whatever a test types next is appended and nothing is replaced. A failed ASSERT leaves just
    // this helper, and the calling test goes on.
    void ClickInto(int controlId) {
        QWidget* control = frame->m_wndPropertyBar->Control(controlId);
        ASSERT_NE(control, nullptr) << controlId;
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 3, control->height() / 2));
        QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }
    // The tree keeps each item's template address as its item data, so this is the address under
    // which GetTemplate().ItemAt finds the selected item.
    ItemAddress SelectedAddress() const { return frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem()); }
};

TEST_F(IntegratedWindow, StartsWithTheFirstSectionSelectedInTheSectionForm) {
    Settle();
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{kSection});
    EXPECT_EQ(SelectedLabel(*frame), kSection);
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM);
    EXPECT_EQ(FormUnitsHigh(*frame->m_wndPropertyBar), 91);
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), kSection);
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_TEXT), QString());
    EXPECT_TRUE(IsChecked(*frame, IDC_CHOICE_ONE));
    EXPECT_FALSE(IsChecked(*frame, IDC_NEW_LINE));
    EXPECT_EQ(FieldText(*frame, IDC_RESULT), QString());
    EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QString());
    // Filling the form at the start must not count as an edit. The close below relies on it,
    // because a changed document brings up a question.
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(QApplication::focusWidget(), frame->m_pTree) << "the keyboard starts in the tree";
    EXPECT_TRUE(frame->close()) << "nothing to ask about";
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(IntegratedWindow, KeysAndToolbarButtonsCreateItemsBesideOrBelowTheSelection) {
    struct Case {
        const char* name;
        Qt::Key key;  // or Qt::Key_unknown: the button of `command`
        int command;
        QStringList rows;
        ItemAddress selected;
        int form;
    };
    // Addresses count places within a list. Address 1 is the second place in the top-level list,
    // where an item created beside the first one lands. 65536 is the first place in the next list,
    // the one made for the children of the first section.
    const Case cases[] = {
        {"F2", Qt::Key_F2, 0, {kSection, kSection}, 1, IDD_SECTION_FORM},
        {"F3", Qt::Key_F3, 0, {kSection, "  " + kSection}, 65536, IDD_SECTION_FORM},
        {"F4", Qt::Key_F4, 0, {kSection, "  " + kParameter}, 65536, IDD_PARAMETER_FORM},
        {"section button", Qt::Key_unknown, ID_NEW_SECTION, {kSection, kSection}, 1, IDD_SECTION_FORM},
        {"parameter button", Qt::Key_unknown, ID_NEW_PARAMETER, {kSection, kParameter}, 1, IDD_PARAMETER_FORM},
        {"child section button",
         Qt::Key_unknown,
         ID_NEW_CHILD_SECTION,
         {kSection, "  " + kSection},
         65536,
         IDD_SECTION_FORM},
        {"child parameter button",
         Qt::Key_unknown,
         ID_NEW_CHILD_PARAMETER,
         {kSection, "  " + kParameter},
         65536,
         IDD_PARAMETER_FORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the single initial section. Without the restart the items of
        // earlier cases would pile up and neither the rows nor the addresses in the table would
        // fit.
        Stop();
        Start({});
        if (c.key != Qt::Key_unknown)
            QTest::keyClick(frame, c.key);
        else
            QTest::mouseClick(frame->m_wndToolBar->Button(c.command), Qt::LeftButton);
        Settle();
        EXPECT_EQ(TreeRows(*frame->m_pTree), c.rows);
        // Creating an item also moves the selection to it, which is why the form checked next is
        // that of the new item and not of the one selected before.
        EXPECT_EQ(SelectedAddress(), c.selected);
        EXPECT_EQ(frame->m_wndPropertyBar->FormId(), c.form);
        EXPECT_EQ(FormUnitsHigh(*frame->m_wndPropertyBar), c.form == IDD_SECTION_FORM ? 91 : 86);
        const bool parameter = c.form == IDD_PARAMETER_FORM;
        // A new parameter arrives with its text filled in and the result line repeats it. A new
        // section has a name but no text, so both fields are empty.
        EXPECT_EQ(FieldText(*frame, IDC_ITEM_TEXT), parameter ? kParameter : QString());
        EXPECT_EQ(FieldText(*frame, IDC_RESULT), parameter ? kParameter : QString());
        // The address held by the tree must lead to an item in the template too, or the two have
        // drifted apart.
        EXPECT_NE(frame->GetTemplate().ItemAt(c.selected), nullptr);
        EXPECT_EQ(frame->m_bModified, 1);
    }
}

TEST_F(IntegratedWindow, DeleteFromTheMenuRemovesTheSelectedItem) {
    QTest::keyClick(frame, Qt::Key_F4);  // a child parameter, selected
    // Creating the parameter has already set the flag. Clearing it here makes the check at the end
    // of this step speak for the deletion alone.
    frame->m_bModified = 0;
    ChooseFromMenu(2, QStringLiteral("&Создать"), ID_DELETE_ITEM);
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{kSection});
    EXPECT_EQ(SelectedLabel(*frame), kSection);
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM);
    EXPECT_EQ(frame->GetTemplate().ListCount(), 1u) << "the emptied child list went with it";
    EXPECT_EQ(frame->m_bModified, 1);

    // The only top-level item stays, and the template counts as changed all the same.
    frame->m_bModified = 0;
    ChooseFromMenu(2, QStringLiteral("&Создать"), ID_DELETE_ITEM);
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{kSection});
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(IntegratedWindow, TypingIntoTheNameRelabelsTheItemAndTheTextFillsTheResultLine) {
    QTest::keyClick(frame, Qt::Key_F3);  // a child section under the first
    // Gives the child a text of its own first. It is needed at the end, where the result line
    // joins the texts of parent and child.
    ClickInto(IDC_ITEM_TEXT);
    TypeText(QApplication::focusWidget(), QStringLiteral("Ж"));
    // Back to the parent, with the flag cleared, so that the edits below concern the first section
    // and start from an unchanged state.
    frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
    frame->m_bModified = 0;

    ClickInto(IDC_ITEM_NAME);
    TypeText(QApplication::focusWidget(), QStringLiteral("ы1"));
    // The typed letters are appended to the name, and the row follows at once with no need to
    // leave the field. The child has the same initial name and must keep it.
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{kSection + "ы1", "  " + kSection}));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, Cp("Новый разделы1"));
    EXPECT_EQ(frame->m_bModified, 1);

    ClickInto(IDC_ITEM_TEXT);
    TypeText(QApplication::focusWidget(), QStringLiteral("Д"));
    EXPECT_EQ(FieldText(*frame, IDC_RESULT), QStringLiteral("Д"));
    EXPECT_EQ(SelectedLabel(*frame), kSection + "ы1") << "a section's label is its name";
    // The child's result path begins with its parent's text.
    QTest::keyClick(frame->m_pTree, Qt::Key_Down);
    // The parent's "Д" followed by the child's "Ж" gives "ДЖ".
    EXPECT_EQ(FieldText(*frame, IDC_RESULT), QStringLiteral("ДЖ"));
}

TEST_F(IntegratedWindow, SelectingAnItemOfTheOtherKindSwitchesTheFormWithoutMarkingAChange) {
    QTest::keyClick(frame, Qt::Key_F4);
    // The steps below start from the section, so that Down reaches its child parameter and Up
    // comes back. Each step therefore changes the kind of item and with it the form.
    frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
    // Written straight into the template, past the form. The author field can show it only if the
    // fields are filled again from the template when the form changes.
    frame->GetTemplate().author = Cp("Иванов");  // what a loaded file would bring
    frame->m_bModified = 0;

    struct Step {
        Qt::Key key;
        int form;
        int unitsHigh;
    };
    const Step steps[] = {{Qt::Key_Down, IDD_PARAMETER_FORM, 86},
                          {Qt::Key_Up, IDD_SECTION_FORM, 91},
                          {Qt::Key_Down, IDD_PARAMETER_FORM, 86}};
    for (const Step& step : steps) {
        QTest::keyClick(frame->m_pTree, step.key);
        Settle();
        EXPECT_EQ(frame->m_wndPropertyBar->FormId(), step.form);
        // The frame's own record of the form kind has to change together with the form the pane
        // holds.
        EXPECT_EQ(frame->m_formKind, step.form == IDD_SECTION_FORM ? ItemKind::Section : ItemKind::Parameter);
        EXPECT_EQ(FormUnitsHigh(*frame->m_wndPropertyBar), step.unitsHigh);
        EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QStringLiteral("Иванов")) << "refilled with the new form";
        EXPECT_EQ(frame->m_bModified, 0);
        // The pane keeps the full width directly above the status bar.
        const QWidget* pane = frame->m_wndPropertyBar;
        // The point at y equal to the pane's height lies just below its last row. Mapped into the
        // frame it must be the status bar's top, with no gap or overlap, although the two forms
        // differ in height.
        EXPECT_EQ(pane->mapTo(frame, QPoint(0, pane->height())).y(), frame->m_wndStatusBar->geometry().top());
    }
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_TEXT), kParameter);
    // The last step ended on the parameter, whose form has no name field, so looking the control
    // up gives null.
    EXPECT_EQ(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME), nullptr);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(IntegratedWindow, EditingKeysWorkWhileTheNameEditHasTheFocus) {
    ClickInto(IDC_ITEM_NAME);
    QWidget* name = QApplication::focusWidget();
    // The key goes to the edit itself, yet the window has to act on it as it does when the tree
    // has the focus.
    QTest::keyClick(name, Qt::Key_F2);
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{kSection, kSection}));
    EXPECT_EQ(SelectedAddress(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the same form: the edit keeps the focus";
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), kSection) << "no key reached the edit";

    // F4 switches to the parameter form, whose first field takes the focus.
    QTest::keyClick(frame, Qt::Key_F4);
    // The parameter belongs under the second section, because F2 had moved the selection there.
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{kSection, kSection, "  " + kParameter}));
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_PARAMETER_FORM);
    // The focus is looked up anew because the name edit belonged to the section form, which the
    // parameter form has replaced.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(frame->m_wndPropertyBar->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_F3);
    // Two sections, the parameter and its new child make four rows.
    EXPECT_EQ(TreeRows(*frame->m_pTree).size(), 4) << "a child section below the parameter";
}

TEST_F(IntegratedWindow, ClosingAfterAnEditAsks) {
    ClickInto(IDC_ITEM_NAME);
    TypeText(QApplication::focusWidget(), QStringLiteral("x"));
    // The answer is laid down before closing, since the question is asked while close() runs.
    // Cancel makes close() return false, and the window stays open with its change still marked.
    services.answers = {Answer::Cancel};
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(services.questions.size(), 1u);
    EXPECT_EQ(services.questions[0].text, QStringLiteral("Документ изменен. Сохранить?"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->m_bModified, 1);
}

}  // namespace
