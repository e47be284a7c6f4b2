// The find bar above a real tree pane, driven as a person does: typing into
// the field, Enter and Shift+Enter, clicks on the buttons and check boxes,
// Escape; checked against the selected row, the open items and the bar's line.
#include "tests/support/TreePaneFixture.h"

#include "frame/FindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace treetest {
namespace {

class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(640, 480);
        auto* layout = new QVBoxLayout(&window);
        bar = new FindBar(tmpl, nullptr, &window);
        pane = new CTreeWnd(&window);
        layout->addWidget(bar);
        layout->addWidget(pane, 1);
        ASSERT_TRUE(pane->Create(tmpl, &host));
        bar->SetTree(&tree());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        bar->Open();
    }

    CTemplateTree& tree() { return pane->Tree(); }

    void Open(Template loaded) {
        tree().DeleteAllItems();
        tmpl = std::move(loaded);
        tree().RebuildTree();
        tree().SelectItem(tree().GetRootItem());
        host.Forget();
    }
    void Type(const QString& text) {
        QLineEdit* field = bar->NeedleField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        TypeText(field, text);
    }
    void Enter(Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(bar->NeedleField(), Qt::Key_Return, modifiers); }
    QString Selected() { return Label(tree().GetSelectedItem()); }
    QString Label(TreeItem item) { return tree().IndexOf(item).data(Qt::DisplayRole).toString(); }
    QString Status() { return bar->StatusLabel()->text(); }

    Template tmpl;
    RecordingHost host{tmpl};
    QWidget window;
    FindBar* bar = nullptr;
    CTreeWnd* pane = nullptr;
};

// Tree order: Договор, Стороны, Поставщик, Покупатель, Предмет, Оплата (whose
// text says "товар"), Подписи. Everything starts closed.
Template Contract() {
    return Build({S("Договор", {S("Стороны", {P("Поставщик"), P("ПОКУПАТЕЛЬ")}), S("Предмет", {}, "Товар: бумага")}),
                  S("Оплата", {}, "за ТОВАР в рублях"), S("Подписи")});
}

TEST_F(FindBarTest, EnterAndShiftEnterWalkTheMatchesInTreeOrderAndComeRound) {
    Open(Contract());
    struct Step {
        const char* what;
        QString typed;  // empty: keep the field as it is
        Qt::KeyboardModifiers modifiers;
        QString selected;
        QString status;
    };
    const std::vector<Step> steps{
        {"a deep item: its ancestors open", QStringLiteral("покупатель"), {}, QStringLiteral("ПОКУПАТЕЛЬ"), {}},
        {"the only match again", {}, {}, QStringLiteral("ПОКУПАТЕЛЬ"), QStringLiteral("Поиск продолжен с начала")},
        {"upper case finds a text", QStringLiteral("ТОВАР"), {}, QStringLiteral("Предмет"), {}},
        {"the next one", {}, {}, QStringLiteral("Оплата"), {}},
        {"round past the end", {}, {}, QStringLiteral("Предмет"), QStringLiteral("Поиск продолжен с начала")},
        {"Shift+Enter: round past the start",
         {},
         Qt::ShiftModifier,
         QStringLiteral("Оплата"),
         QStringLiteral("Поиск продолжен с конца")},
        {"Shift+Enter: the previous one", {}, Qt::ShiftModifier, QStringLiteral("Предмет"), {}},
        {"a new text, backward", QStringLiteral("ПОД"), Qt::ShiftModifier, QStringLiteral("Подписи"),
         QStringLiteral("Поиск продолжен с конца")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.typed.isEmpty()) Type(s.typed);
        Enter(s.modifiers);
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(Status(), s.status);
        // The pane shows the item found.
        ASSERT_FALSE(host.selections.empty());
        EXPECT_EQ(host.selections.back().address, tree().GetItemData(tree().GetSelectedItem()));
        // Still typing in the bar.
        EXPECT_TRUE(bar->NeedleField()->hasFocus());
    }
    // Opened on the way: the ancestors of the items found.
    EXPECT_TRUE(tree().IsExpanded(tree().GetRootItem()));
    EXPECT_TRUE(tree().IsExpanded(tree().GetChildItem(tree().GetRootItem())));
}

TEST_F(FindBarTest, NothingFoundSaysSoAndLeavesTheSelection) {
    Open(Contract());
    tree().SelectItem(tree().GetNextSiblingItem(tree().GetRootItem()));  // Оплата
    host.Forget();
    Type(QStringLiteral("счёт"));
    Enter();
    EXPECT_EQ(Status(), QStringLiteral("Не найдено"));
    EXPECT_EQ(Selected(), QStringLiteral("Оплата"));
    EXPECT_TRUE(host.selections.empty());
    Enter(Qt::ShiftModifier);
    EXPECT_EQ(Status(), QStringLiteral("Не найдено"));
    // A character no template can hold is found nowhere either.
    Type(QStringLiteral("☺"));
    Enter();
    EXPECT_EQ(Status(), QStringLiteral("Не найдено"));
    // Typing starts afresh: the line no longer speaks of the last search.
    QTest::keyClick(bar->NeedleField(), Qt::Key_Backspace);
    EXPECT_EQ(Status(), QString());
    // An empty field finds nothing and says nothing.
    Enter();
    EXPECT_EQ(Status(), QString());
    EXPECT_EQ(Selected(), QStringLiteral("Оплата"));
}

TEST_F(FindBarTest, ButtonsFindLikeTheKeys) {
    Open(Contract());
    Type(QStringLiteral("п"));
    struct Click {
        QToolButton* button;
        QString selected;
    };
    // From Договор, which has no п, as Стороны has none: Поставщик, ПОКУПАТЕЛЬ,
    // Предмет, Оплата, Подписи.
    const std::vector<Click> clicks{
        {bar->NextButton(), QStringLiteral("Поставщик")},     {bar->NextButton(), QStringLiteral("ПОКУПАТЕЛЬ")},
        {bar->NextButton(), QStringLiteral("Предмет")},       {bar->PreviousButton(), QStringLiteral("ПОКУПАТЕЛЬ")},
        {bar->PreviousButton(), QStringLiteral("Поставщик")}, {bar->PreviousButton(), QStringLiteral("Подписи")},
    };
    for (const Click& c : clicks) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(FindBarTest, CheckBoxesChooseWhereToLook) {
    Open(Contract());
    ASSERT_TRUE(bar->InLabelBox()->isChecked());
    ASSERT_TRUE(bar->InTextBox()->isChecked());
    Type(QStringLiteral("товар"));

    // Labels only: "товар" is in two texts and no label.
    QTest::mouseClick(bar->InTextBox(), Qt::LeftButton);
    ASSERT_FALSE(bar->InTextBox()->isChecked());
    Enter();
    EXPECT_EQ(Status(), QStringLiteral("Не найдено"));
    EXPECT_EQ(Selected(), QStringLiteral("Договор"));

    // Neither: nowhere to look, and the bar says so; Enter and the buttons do nothing.
    QTest::mouseClick(bar->InLabelBox(), Qt::LeftButton);
    ASSERT_FALSE(bar->InLabelBox()->isChecked());
    EXPECT_EQ(Status(), QStringLiteral("Отметьте, где искать"));
    EXPECT_FALSE(bar->NextButton()->isEnabled());
    EXPECT_FALSE(bar->PreviousButton()->isEnabled());
    Enter();
    EXPECT_EQ(Selected(), QStringLiteral("Договор"));
    EXPECT_EQ(Status(), QStringLiteral("Отметьте, где искать"));

    // Texts only.
    QTest::mouseClick(bar->InTextBox(), Qt::LeftButton);
    EXPECT_TRUE(bar->NextButton()->isEnabled());
    EXPECT_EQ(Status(), QString());
    Enter();
    EXPECT_EQ(Selected(), QStringLiteral("Предмет"));
    Type(QStringLiteral("стороны"));
    Enter();
    EXPECT_EQ(Status(), QStringLiteral("Не найдено"));
}

TEST_F(FindBarTest, EscapeClosesTheBarAndTheTreeTakesTheKeyboard) {
    Open(Contract());
    int closed = 0;
    QObject::connect(bar, &FindBar::closed, [&] { ++closed; });
    Type(QStringLiteral("оплата"));
    Enter();
    ASSERT_EQ(Selected(), QStringLiteral("Оплата"));
    QTest::keyClick(bar->NeedleField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(tree().hasFocus());
    EXPECT_EQ(closed, 1);
    // The tree goes on from the item found: Down selects the next row.
    QTest::keyClick(&tree(), Qt::Key_Down);
    EXPECT_EQ(Selected(), QStringLiteral("Подписи"));

    // Opened again: the last text is there, selected, so typing replaces it.
    bar->Open();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->NeedleField()->hasFocus());
    EXPECT_EQ(bar->NeedleField()->selectedText(), QStringLiteral("оплата"));
    TypeText(bar->NeedleField(), QStringLiteral("дог"));
    EXPECT_EQ(bar->NeedleField()->text(), QStringLiteral("дог"));
    // Asked to open while it is open and being typed in: the text is selected again.
    bar->Open();
    EXPECT_EQ(bar->NeedleField()->selectedText(), QStringLiteral("дог"));
    // Escape from a check box closes it too, and so does the close button.
    bar->InLabelBox()->setFocus();
    QTest::keyClick(bar->InLabelBox(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    bar->Open();
    QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(tree().hasFocus());
    EXPECT_EQ(closed, 3);
}

TEST_F(FindBarTest, AnItemBelowTheDeepestOpenLevelIsSelectedInsideItsClosedAncestor) {
    constexpr std::size_t kDepth = CTemplateTree::kMaxOpenDepth + 4;
    Template t = Chain(kDepth);
    t.MutableLists()[kDepth - 2][0].name = Cp("глубоко");
    Open(std::move(t));
    Type(QStringLiteral("ГЛУБОКО"));
    Enter();
    std::vector<TreeItem> chain;
    for (TreeItem i = tree().GetRootItem(); i; i = tree().GetChildItem(i)) chain.push_back(i);
    ASSERT_EQ(chain.size(), kDepth);
    EXPECT_EQ(tree().GetSelectedItem(), chain[kDepth - 2]);
    EXPECT_EQ(tree().GetItemData(chain[kDepth - 2]), MakeAddress(static_cast<std::uint32_t>(kDepth - 2), 0));
    EXPECT_TRUE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth - 1]));
    EXPECT_FALSE(tree().IsExpanded(chain[CTemplateTree::kMaxOpenDepth]));
    EXPECT_EQ(host.selections.back().item.name, Cp("глубоко"));
    EXPECT_EQ(Status(), QString());
}

}  // namespace
}  // namespace treetest
