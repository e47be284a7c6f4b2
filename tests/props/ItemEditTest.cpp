// Loading an item into the pane and editing it there: what the fields show,
// what reaches the frame, and what lands in the template.
#include "TestFrame.h"

#include "props/FieldText.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The id must name a button on the current form: a missing control or another widget type gives a
// null pointer here.
bool Checked(const TestFrame& frame, int id) {
    return qobject_cast<QAbstractButton*>(frame.Control(id))->isChecked();
}

// toPlainText() separates lines with a single line feed, so a stored CR LF appears in the expected
// strings as "\n".
QString ShownText(const TestFrame& frame) {
    return qobject_cast<QPlainTextEdit*>(frame.Control(IDC_ITEM_TEXT))->toPlainText();
}

// The first three numbers are the bytes stored in the item, the three booleans the button states
// they must produce.
struct LoadCase {
    const char* name;
    std::uint8_t choiceOne, newLine, tab;
    bool oneMarked, newLineChecked, tabChecked;
};

class ShowItemCase : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ShowItemCase, FillsTheItemControlsAndReportsNothing) {
    const LoadCase& c = GetParam();
    TestFrame frame;
    // The result line is filled beforehand to show that loading an item leaves it alone.
    frame.m_wndPropertyBar.SetResult(Cp("путь"));
    const Template before = frame.tmpl;
    // The item is not part of the template, so a write to the template while loading would show up
    // against `before`.
    TemplateItem item{.childList = 0,
                      .name = Cp("Имя"),
                      .text = Cp("строка 1\r\nстрока 2"),
                      .kind = ItemKind::Section,
                      .choiceOne = c.choiceOne,
                      .newLine = c.newLine,
                      .tab = c.tab};

    // Called directly, without Select: this relies on the section form that the constructor
    // created, the one with a name field.
    frame.m_wndPropertyBar.ShowItem(item);

    EXPECT_EQ(frame.Edit(IDC_ITEM_NAME)->text(), "Имя");
    EXPECT_EQ(ShownText(frame), "строка 1\nстрока 2");
    EXPECT_EQ(Checked(frame, IDC_CHOICE_ONE), c.oneMarked);
    EXPECT_EQ(Checked(frame, IDC_CHOICE_ALL), !c.oneMarked);
    EXPECT_EQ(Checked(frame, IDC_NEW_LINE), c.newLineChecked);
    EXPECT_EQ(Checked(frame, IDC_TAB), c.tabChecked);
    // Setting a field from code changes it just as typing does, yet loading must not be taken for
    // an edit.
    EXPECT_TRUE(frame.records.empty());
    EXPECT_EQ(frame.m_bModified, 0);
    EXPECT_TRUE(frame.tmpl == before);
    EXPECT_EQ(frame.Edit(IDC_RESULT)->text(), "путь");
    EXPECT_EQ(frame.Edit(IDC_AUTHOR)->text(), "");  // the information waits for ShowInfo
}

INSTANTIATE_TEST_SUITE_P(StoredBytes, ShowItemCase,
                         ::testing::Values(LoadCase{"OneSubsection", 1, 0, 0, true, false, false},
                                           LoadCase{"AllSubsections", 0, 1, 1, false, true, true},
                                           // Values an editor never writes: any choice but 1 marks "всех
                                           // подразделов", any flag but 0 shows the box checked.
                                           LoadCase{"OddChoice", 7, 0, 0, false, false, false},
                                           LoadCase{"OddFlags", 1, 2, 255, true, true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ItemEdit, SelectingItemsNeverMarksTheTemplate) {
    TestFrame frame;
    // The step from 0 to 2 stays on the section form, while the following ones change the form
    // each time, so both paths through the selection are covered.
    for (const ItemAddress address : {0u, 2u, 1u, 0u, 1u}) frame.Select(address);
    EXPECT_TRUE(frame.records.empty());
    EXPECT_EQ(frame.m_bModified, 0);
    EXPECT_TRUE(frame.tmpl == SampleTemplate());
}

TEST(ItemEdit, EveryKeystrokeInTheNameSendsAllFiveValues) {
    TestFrame frame;
    frame.Select(0);
    FocusEnd(frame.Control(IDC_ITEM_NAME));
    TypeText(frame.Control(IDC_ITEM_NAME), "ъ1");

    const ByteString text = Cp("Текст договора");
    // Each key gives a record of the whole item, not only of the name. The text and the values 1,
    // 0, 1 come from controls nobody touched and must equal what item 0 was loaded with.
    const std::vector<EditRecord> expected{{Cp("Договоръ"), text, 1, 0, 1}, {Cp("Договоръ1"), text, 1, 0, 1}};
    EXPECT_EQ(frame.records, expected);
    EXPECT_EQ(frame.tmpl.ItemAt(0)->name, Cp("Договоръ1"));
    EXPECT_EQ(frame.m_bModified, 1);
}

TEST(ItemEdit, EveryKeystrokeInTheTextSendsAllFiveValues) {
    TestFrame frame;
    frame.Select(2);
    FocusEnd(frame.Control(IDC_ITEM_TEXT));
    TypeText(frame.Control(IDC_ITEM_TEXT), "!?");
    // Deleting counts as an edit too: the third record has the same content as the first and must
    // still be sent.
    QTest::keyClick(frame.Control(IDC_ITEM_TEXT), Qt::Key_Backspace);

    const ByteString name = Cp("Акт");
    const std::vector<EditRecord> expected{
        {name, Cp("Текст акта!"), 1, 0, 0}, {name, Cp("Текст акта!?"), 1, 0, 0}, {name, Cp("Текст акта!"), 1, 0, 0}};
    EXPECT_EQ(frame.records, expected);
    EXPECT_EQ(frame.tmpl.ItemAt(2)->text, Cp("Текст акта!"));
}

// `sent` serves twice, as the one record the frame receives and as the content the item must have
// afterwards.
struct ClickCase {
    const char* name;
    ItemAddress item;
    int button;
    EditRecord sent;
    bool oneMarkedAfter;
};

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClick, SendsAllFiveValuesOnce) {
    const ClickCase& c = GetParam();
    TestFrame frame;
    frame.Select(c.item);
    ClickButton(frame.Control(c.button));

    // Choosing the other radio button unmarks one and marks the other, two state changes that must
    // still give a single record.
    EXPECT_EQ(frame.records, std::vector<EditRecord>{c.sent});
    EXPECT_EQ(Checked(frame, IDC_CHOICE_ONE), c.oneMarkedAfter);
    // Exactly one of the two radio buttons is marked, whichever was clicked.
    EXPECT_NE(Checked(frame, IDC_CHOICE_ALL), c.oneMarkedAfter);
    EXPECT_EQ(frame.m_bModified, 1);
    const TemplateItem* item = frame.tmpl.ItemAt(c.item);
    // The stored item is packed into a record so that all five values are compared at once. For
    // parameter 1 this includes the name, which goes from "старое имя" to empty.
    EXPECT_EQ((EditRecord{ByteString(item->name), ByteString(item->text), item->choiceOne, item->newLine, item->tab}),
              c.sent);
}

// Section 0: choice one, no new line, tab. Parameter 1: choice all, new line, no tab.
INSTANTIATE_TEST_SUITE_P(
    BothForms, ButtonClick,
    ::testing::Values(
        ClickCase{"AllSubsections", 0, IDC_CHOICE_ALL, {Cp("Договор"), Cp("Текст договора"), 0, 0, 1}, false},
        // The mark is there already: the item is rewritten unchanged, the template marked.
        ClickCase{"MarkedRadioAgain", 0, IDC_CHOICE_ONE, {Cp("Договор"), Cp("Текст договора"), 1, 0, 1}, true},
        ClickCase{"NewLine", 0, IDC_NEW_LINE, {Cp("Договор"), Cp("Текст договора"), 1, 1, 1}, true},
        ClickCase{"Tab", 0, IDC_TAB, {Cp("Договор"), Cp("Текст договора"), 1, 0, 0}, true},
        // The parameter form has no name field: any edit of a parameter empties its name.
        ClickCase{"ParameterOneSubsection", 1, IDC_CHOICE_ONE, {"", Cp("Сумма"), 1, 1, 0}, true},
        ClickCase{"ParameterTab", 1, IDC_TAB, {"", Cp("Сумма"), 0, 1, 1}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ItemEdit, TypingIntoAParameterSendsTheEmptyName) {
    TestFrame frame;
    frame.Select(1);
    FocusEnd(frame.Control(IDC_ITEM_TEXT));
    TypeText(frame.Control(IDC_ITEM_TEXT), "ы");

    // Only the text differs from what was loaded: 0, 1, 0 are the parameter's own choice, new line
    // and tab.
    EXPECT_EQ(frame.records, (std::vector<EditRecord>{{"", Cp("Суммаы"), 0, 1, 0}}));
    EXPECT_EQ(frame.tmpl.ItemAt(1)->name, "");
    EXPECT_EQ(frame.tmpl.ItemAt(1)->text, Cp("Суммаы"));
}

struct InfoCase {
    const char* name;
    int id;
    // A pointer to member lets one test body check whichever template string the field under test
    // writes to.
    ByteString Template::*field;
    const char* shown;  // after ShowInfo
};

class InformationEdit : public ::testing::TestWithParam<std::tuple<InfoCase, ItemAddress>> {};

TEST_P(InformationEdit, WritesStraightIntoTheTemplateAndMarksIt) {
    const auto& [c, item] = GetParam();
    TestFrame frame;
    frame.Select(item);
    // Item 0 needs no new form, so its information fields are still empty at this point; for item
    // 1 the switch has filled them already.
    frame.m_wndPropertyBar.ShowInfo();
    // Select saves and restores the flag around its own ShowInfo, but the direct call above has no
    // such protection. Starting from 0 makes the later check for 1 prove that the typing set it.
    frame.m_bModified = 0;  // as after loading a file
    frame.m_wndPropertyBar.SetResult(Cp("путь"));
    // A copy, not a pointer, since a pointer would follow any change made to the item and the
    // comparison below could not fail.
    const TemplateItem itemBefore = *frame.tmpl.ItemAt(item);
    ASSERT_EQ(frame.Edit(c.id)->text(), c.shown);

    FocusEnd(frame.Control(c.id));
    TypeText(frame.Control(c.id), "№");

    EXPECT_EQ(frame.tmpl.*c.field, Cp(c.shown) + Cp("№"));
    EXPECT_EQ(frame.m_bModified, 1);
    // Information fields bypass the host: the template changes, but no item record is sent.
    EXPECT_TRUE(frame.records.empty());
    EXPECT_EQ(*frame.tmpl.ItemAt(item), itemBefore);
    EXPECT_EQ(frame.Edit(IDC_RESULT)->text(), "путь");
}

INSTANTIATE_TEST_SUITE_P(
    ThreeFieldsBothForms, InformationEdit,
    ::testing::Combine(::testing::Values(InfoCase{"Author", IDC_AUTHOR, &Template::author, "Иванов"},
                                         InfoCase{"Organization", IDC_ORGANIZATION, &Template::organization,
                                                  "ООО «Ромашка»"},
                                         InfoCase{"Date", IDC_DATE, &Template::date, "1 мая"}),
                       ::testing::Values(ItemAddress{0}, ItemAddress{1})),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) == 0 ? "Section" : "Parameter");
    });

TEST(ItemEdit, TheTextReportsChangesOnlyAfterEnableTextNotify) {
    TestFrame frame;
    // The constructor has already turned notification on, so the form is made anew to get one
    // where it is still off.
    frame.m_wndPropertyBar.DestroyWindow();
    ASSERT_TRUE(frame.m_wndPropertyBar.Create(IDD_SECTION_FORM, frame.tmpl, &frame));
    // Item 0 matches the section form, so Select keeps the window. An item of the other kind would
    // rebuild it and enable notification, spoiling the test.
    frame.Select(0);
    FocusEnd(frame.Control(IDC_ITEM_TEXT));
    TypeText(frame.Control(IDC_ITEM_TEXT), "а");
    EXPECT_TRUE(frame.records.empty());

    frame.m_wndPropertyBar.EnableTextNotify();
    TypeText(frame.Control(IDC_ITEM_TEXT), "б");
    ASSERT_EQ(frame.records.size(), 1u);
    // The unreported "а" was not lost: a record carries the field's whole text, so it arrives
    // together with "б".
    EXPECT_EQ(frame.records.back().text, Cp("Текст договорааб"));
}

TEST(ItemEdit, WithoutAHostItemEditsGoNowhereAndInformationIsStillStored) {
    TestFrame frame(SampleTemplate(), TestFrame::SwitchWay::Steps, /*withHost=*/false);
    // Only a section will do here, because a form switch passes the frame as host again.
    frame.Select(0);
    FocusEnd(frame.Control(IDC_ITEM_NAME));
    TypeText(frame.Control(IDC_ITEM_NAME), "я");
    ClickButton(frame.Control(IDC_TAB));
    FocusEnd(frame.Control(IDC_DATE));
    // ShowInfo was never called, so the date field is empty although the template holds "1 мая".
    // The typed text therefore replaces the date instead of extending it.
    TypeText(frame.Control(IDC_DATE), "2024");

    EXPECT_TRUE(frame.records.empty());
    EXPECT_EQ(frame.tmpl.ItemAt(0)->name, Cp("Договор"));
    EXPECT_EQ(frame.tmpl.date, Cp("2024"));
    EXPECT_EQ(frame.m_bModified, 0);
}

TEST(ItemEdit, TheResultLineShowsAWholeLongPathFromItsBeginning) {
    TestFrame frame;
    // 7 bytes and 70,000 more make 70,007, beyond both the 32,767 characters a QLineEdit takes by
    // default and the 65,535 bytes of an item text.
    const ByteString path = Cp("Начало ") + ByteString(70000, 'x');
    frame.m_wndPropertyBar.SetResult(path);
    QLineEdit* result = frame.Edit(IDC_RESULT);
    EXPECT_EQ(StoredLine(result->text()), path);
    // With the cursor at 0 the line is scrolled to its start; left at the end, it would show only
    // the tail of a long path.
    EXPECT_EQ(result->cursorPosition(), 0);

    frame.m_wndPropertyBar.SetResult("");
    EXPECT_EQ(result->text(), "");
}

}  // namespace
