// Find and replace through the real window: Ctrl+H opens the find bar with its
// replace row; "Заменить все" replaces in names and texts as one step and says
// how many; "Заменить" replaces in the selected item and goes to the next match;
// "С учётом регистра"; fields that cannot take the replacement are skipped and
// counted.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/FindBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace {

// Top level: "Договор поставки" (text "Предмет договора"), "Приложение"
// (text "к ДОГОВОРУ"), a parameter with text "номер договора".
Template Prepared() {
    Template t;
    t.AddInitialSection();
    ItemAddress first = MakeAddress(0, 0), second = 0, parameter = 0;
    bool shifted = false;
    EXPECT_TRUE(t.InsertItem(first, false, ItemKind::Section, second, shifted));
    EXPECT_TRUE(t.InsertItem(second, false, ItemKind::Parameter, parameter, shifted));
    EXPECT_TRUE(t.SetItemProperties(first, Cp("Договор поставки"), Cp("Предмет договора"), 1, 0, 0));
    EXPECT_TRUE(t.SetItemProperties(second, Cp("Приложение"), Cp("к ДОГОВОРУ"), 0, 1, 0));
    EXPECT_TRUE(t.SetItemProperties(parameter, "", Cp("номер договора"), 1, 1, 1));
    return t;
}

class Replace : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Prepared().Save(ModelPath(Path(QStringLiteral("replace.tlv")))));
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("replace.tlv"))));
        frame->m_pTree->setFocus();
        bar = frame->findChild<FindBar*>(QStringLiteral("findBar"));
        ASSERT_NE(bar, nullptr);
    }
    // Ctrl+H, then the needle and the replacement typed into their fields.
    void Open(const QString& needle, const QString& replacement) {
        QTest::keyClick(frame->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_TRUE(bar->ReplaceRow()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), bar->NeedleField());
        TypeText(bar->NeedleField(), needle);
        QTest::mouseClick(bar->ReplacementField(), Qt::LeftButton);
        TypeText(bar->ReplacementField(), replacement);
    }
    std::vector<std::uint8_t> Bytes() {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(frame->GetTemplate().SaveToBytes(bytes));
        return bytes;
    }
    FindBar* bar = nullptr;
};

TEST_F(Replace, ReplaceAllReplacesInNamesAndTextsAsOneStepAndSaysHowMany) {
    const auto before = Bytes();
    const QStringList rowsBefore = TreeRows(*frame->m_pTree);
    Open(QStringLiteral("договор"), QStringLiteral("контракт"));
    QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(bar->StatusLabel()->text(), QStringLiteral("Заменено: 4"));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Заменено: 4"));
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{"контракт поставки", "Приложение", "номер контракта"}));
    const Template& t = frame->GetTemplate();
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 0))->text, Cp("Предмет контракта"));
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 1))->text, Cp("к контрактУ"));
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_EQ(frame->History().UndoCount(), 1u);

    frame->m_pTree->setFocus();
    QTest::keyClick(frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(TreeRows(*frame->m_pTree), rowsBefore);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(Replace, ReplaceReplacesInTheSelectedItemAndGoesToTheNextMatchWithCaseIfAsked) {
    Open(QStringLiteral("ДОГОВОР"), QStringLiteral("соглашение"));
    QTest::mouseClick(bar->MatchCaseBox(), Qt::LeftButton);
    ASSERT_TRUE(bar->MatchCaseBox()->isChecked());
    // The first section is selected; with case only the second section's text matches.
    QTest::mouseClick(bar->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Заменено: 0"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Приложение")) << "went to the next match";
    QTest::mouseClick(bar->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Заменено: 1"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(MakeAddress(0, 1))->text, Cp("к соглашениеУ"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(MakeAddress(0, 0))->text, Cp("Предмет договора"));
    EXPECT_EQ(frame->History().UndoCount(), 1u);
}

TEST_F(Replace, FieldsThatCannotTakeTheReplacementAreSkippedAndCounted) {
    const auto before = Bytes();
    Open(QStringLiteral("договор"), QStringLiteral("✓"));
    QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(bar->StatusLabel()->text(),
              QStringLiteral("Заменено: 0; пропущено полей: 4, символ «✓» не входит в кодировку Windows-1251"));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_FALSE(frame->History().CanUndo());
}

TEST_F(Replace, FindAloneShowsNoReplaceRow) {
    QTest::keyClick(frame->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->ReplaceRow()->isVisible());
    // Ctrl+H from the find field shows it: the window's key wherever the keyboard is.
    QTest::keyClick(frame->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(bar->ReplaceRow()->isVisible());
    QTest::keyClick(bar->NeedleField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

}  // namespace
