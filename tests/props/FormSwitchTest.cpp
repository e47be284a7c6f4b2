// Selecting an item of the other kind makes a new form window. Run both ways the
// frame can do it: its own steps, and the bar's SwitchForm.
#include "TestFrame.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace {

using Way = TestFrame::SwitchWay;

// Each test gets a fresh frame, built on the sample template with the switch way taken from the
// test parameter.
class FormSwitch : public ::testing::TestWithParam<Way> {
protected:
    TestFrame frame{SampleTemplate(), GetParam()};
};

TEST_P(FormSwitch, ShowsTheFormOfTheSelectedKind) {
    frame.Select(0);
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), IDD_SECTION_FORM);
    // The section form's height is the yardstick: the parameter form must come out lower, and
    // returning to a section must restore exactly this value.
    const int sectionHeight = frame.m_wndPropertyBar.height();
    frame.Select(1);
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), IDD_PARAMETER_FORM);
    EXPECT_EQ(frame.Control(IDC_ITEM_NAME), nullptr);
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(frame.Control(IDC_ITEM_TEXT))->toPlainText(), "Сумма");
    EXPECT_LT(frame.m_wndPropertyBar.height(), sectionHeight);  // 86 against 91 units
    frame.Select(2);
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), IDD_SECTION_FORM);
    EXPECT_EQ(frame.Edit(IDC_ITEM_NAME)->text(), "Акт");
    EXPECT_EQ(frame.m_wndPropertyBar.height(), sectionHeight);
}

TEST_P(FormSwitch, KeepsTheModifiedFlagWhileRefillingTheInformation) {
    // Both values are needed: with 0 a switch that sets the flag would show, with 1 a switch that
    // clears it instead of restoring it. Each pass ends on item 0, a section, so the next
    // Select(1) is a real form switch again.
    for (const std::uint8_t modified : {std::uint8_t{0}, std::uint8_t{1}}) {
        frame.m_bModified = modified;
        frame.Select(1);
        EXPECT_EQ(frame.Edit(IDC_AUTHOR)->text(), "Иванов");
        EXPECT_EQ(frame.Edit(IDC_ORGANIZATION)->text(), "ООО «Ромашка»");
        EXPECT_EQ(frame.Edit(IDC_DATE)->text(), "1 мая");
        EXPECT_EQ(frame.m_bModified, modified);
        frame.Select(0);
        EXPECT_EQ(frame.m_bModified, modified);
    }
    // Refilling the fields must neither come back as item edits nor write anything different into
    // the template.
    EXPECT_TRUE(frame.records.empty());
    EXPECT_TRUE(frame.tmpl == SampleTemplate());
}

TEST_P(FormSwitch, TheSameKindKeepsTheWindowAndTheInformationFields) {
    frame.Select(1);
    frame.tmpl.author = Cp("Петров");  // changed behind the fields' back
    frame.Select(0);                   // a switch: refilled
    QWidget* author = frame.Control(IDC_AUTHOR);
    EXPECT_EQ(frame.Edit(IDC_AUTHOR)->text(), "Петров");
    frame.tmpl.author = Cp("Сидоров");
    frame.Select(2);  // the same kind: neither a new window nor refilled fields
    EXPECT_EQ(frame.Control(IDC_AUTHOR), author);
    // A new window might happen to reuse the old address, so the pointer alone proves little. The
    // old "Петров" shows that the fields were not refilled.
    EXPECT_EQ(frame.Edit(IDC_AUTHOR)->text(), "Петров");
    EXPECT_EQ(frame.Edit(IDC_ITEM_NAME)->text(), "Акт");
    EXPECT_EQ(frame.m_bModified, 0);
}

TEST_P(FormSwitch, EditsAfterASwitchReachTheNewItem) {
    frame.Select(1);
    frame.Control(IDC_ITEM_TEXT)->setFocus();
    TypeText(frame.Control(IDC_ITEM_TEXT), "1");  // cursor at the start after loading
    EXPECT_EQ(frame.tmpl.ItemAt(1)->text, Cp("1Сумма"));
    frame.Select(0);
    ClickButton(frame.Control(IDC_CHOICE_ALL));
    EXPECT_EQ(frame.tmpl.ItemAt(0)->choiceOne, 0);
    // One record from the typed "1" and one from the click: the switch between them, which loads a
    // new item, adds none.
    EXPECT_EQ(frame.records.size(), 2u);
    EXPECT_EQ(frame.m_bModified, 1);
}

struct FocusCase {
    const char* name;
    ItemAddress from, to;
    int focused;   // control id, or 0 for the tree
    int expected;  // control id in the new form, or 0 for the tree
};

class FocusOnSwitch : public ::testing::TestWithParam<std::tuple<Way, FocusCase>> {};

TEST_P(FocusOnSwitch, GoesToTheSameControlOfTheNewForm) {
    const auto& [way, c] = GetParam();
    TestFrame frame(SampleTemplate(), way);
    frame.Select(c.from);
    // The tree lies outside the bar and has no control id, so 0 stands for it here and in the
    // expected value.
    QWidget* focused = c.focused ? frame.Control(c.focused) : &frame.tree;
    focused->setFocus();
    ASSERT_EQ(frame.focusWidget(), focused);

    frame.Select(c.to);

    // The control is looked up again by id, because `focused` may have belonged to the form that
    // the switch destroyed.
    QWidget* expected = c.expected ? frame.Control(c.expected) : &frame.tree;
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(frame.focusWidget(), expected);
    // focusWidget() also names a widget in an inactive window; hasFocus() adds that the keyboard
    // input really goes there.
    EXPECT_TRUE(expected->hasFocus());
}

const FocusCase kFocusCases[] = {
    {"TextToText", 0, 1, IDC_ITEM_TEXT, IDC_ITEM_TEXT},
    {"AuthorToAuthor", 0, 1, IDC_AUTHOR, IDC_AUTHOR},
    {"RadioToRadio", 1, 0, IDC_CHOICE_ALL, IDC_CHOICE_ALL},
    {"CheckBoxToCheckBox", 1, 0, IDC_TAB, IDC_TAB},
    // The parameter form has no name: the focus goes to its first field instead.
    {"NameToFirstField", 0, 1, IDC_ITEM_NAME, IDC_ITEM_TEXT},
    {"ResultToResult", 1, 0, IDC_RESULT, IDC_RESULT},
    {"TreeStaysTree", 0, 1, 0, 0},
};

// Two ways times seven cases give 14 tests, with names such as StepsTextToText. The names must
// stay unique and free of punctuation for googletest.
INSTANTIATE_TEST_SUITE_P(BothWays, FocusOnSwitch,
                         ::testing::Combine(::testing::Values(Way::Steps, Way::SwitchForm),
                                            ::testing::ValuesIn(kFocusCases)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param) == Way::Steps ? "Steps" : "SwitchForm") +
                                    std::get<1>(param.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(BothWays, FormSwitch, ::testing::Values(Way::Steps, Way::SwitchForm), [](const auto& param) {
    return std::string(param.param == Way::Steps ? "Steps" : "SwitchForm");
});

// A plain TEST may share the suite name, as the parameterised tests are registered under
// BothWays/FormSwitch. The frame's constructor has already created the section form, so the first
// Create meets an existing window, and after DestroyWindow an unknown layout must leave the id at
// 0 without blocking a later valid Create.
TEST(FormSwitch, CreateRefusesASecondWindowAndUnknownLayouts) {
    TestFrame frame;
    EXPECT_FALSE(frame.m_wndPropertyBar.Create(IDD_PARAMETER_FORM, frame.tmpl, &frame));
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), IDD_SECTION_FORM);
    frame.m_wndPropertyBar.DestroyWindow();
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), 0);
    EXPECT_EQ(frame.Control(IDC_AUTHOR), nullptr);
    EXPECT_FALSE(frame.m_wndPropertyBar.Create(IDD_ABOUTBOX, frame.tmpl, &frame));
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), 0);
    EXPECT_TRUE(frame.m_wndPropertyBar.Create(IDD_PARAMETER_FORM, frame.tmpl, &frame));
    EXPECT_EQ(frame.m_wndPropertyBar.FormId(), IDD_PARAMETER_FORM);
}

}  // namespace
