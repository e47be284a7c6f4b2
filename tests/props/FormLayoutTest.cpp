// Both forms as a person sees them: every control of the layout at its place,
// in pixels of the form's font, and Tab walking the tab stops in layout order.
#include "TestFrame.h"

#include "props/FormLayouts.h"
#include "props/FormWindow.h"
#include "res/DialogUnits.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <span>
#include <vector>

namespace {

using K = ControlKind;
// Rows marked N have no id to look up, so the tests find those controls by kind and text.
constexpr int N = kNoControlId;

// Every row of both forms written out, in layout order: id, kind, text,
// x, y, w, h in dialog units, tab stop.
const ControlRow kSectionRows[] = {
    {1011, K::Edit, "", 150, 13, 180, 14, true},
    {1012, K::RichEdit, "", 150, 27, 180, 23, true},
    {1013, K::CheckBox, "новая строка", 150, 52, 61, 10, true},
    {1014, K::CheckBox, "табулятор", 150, 62, 50, 10, true},
    {1000, K::RadioButton, "одного подраздела", 244, 52, 81, 10, true},
    {1001, K::RadioButton, "всех подразделов", 244, 62, 77, 10, true},
    {1015, K::Edit, "", 40, 12, 55, 14, true},
    {1016, K::Edit, "", 40, 27, 55, 14, true},
    {1017, K::Edit, "", 40, 42, 55, 14, true},
    {N, K::GroupBox, "Информация:", 0, 0, 100, 75, false},
    {N, K::GroupBox, "Свойства раздела:", 100, 0, 235, 75, false},
    {N, K::Label, "Название:", 110, 14, 36, 8, false},
    {N, K::Label, "Текст:", 123, 30, 23, 8, false},
    {N, K::Label, "Автор:", 15, 14, 23, 8, false},
    {N, K::Label, "Организ.:", 5, 30, 34, 8, false},
    {N, K::Label, "Дата:", 15, 46, 20, 8, false},
    {1005, K::ResultEdit, "", 45, 75, 290, 14, false},
    {N, K::Label, "Результат:", 5, 77, 38, 8, false},
    {N, K::Label, "Выбор:", 215, 57, 25, 8, false},
    {N, K::Label, "Вставить:", 112, 57, 34, 8, false},
};

// No row has id 1011 here, because the parameter form has no name field. Within one form the texts
// of the N rows must stay distinct: the lookup by text returns the first match, so a repeated text
// would check the same control twice.
const ControlRow kParameterRows[] = {
    {1012, K::RichEdit, "", 170, 14, 160, 23, true},
    {1013, K::CheckBox, "новая строка", 148, 40, 61, 10, true},
    {1014, K::CheckBox, "табулятор", 148, 50, 50, 10, true},
    {1000, K::RadioButton, "одного подраздела", 242, 40, 81, 10, true},
    {1001, K::RadioButton, "всех подразделов", 242, 50, 77, 10, true},
    {1015, K::Edit, "", 40, 12, 55, 14, true},
    {1016, K::Edit, "", 40, 27, 55, 14, true},
    {1017, K::Edit, "", 40, 42, 55, 14, true},
    {N, K::GroupBox, "Информация:", 0, 0, 100, 70, false},
    {N, K::GroupBox, "Свойства параметра:", 100, 0, 235, 70, false},
    {N, K::Label, "Начальный текст:", 105, 15, 62, 8, false},
    {N, K::Label, "Автор:", 15, 14, 23, 8, false},
    {N, K::Label, "Организ.:", 5, 30, 34, 8, false},
    {N, K::Label, "Дата:", 15, 46, 20, 8, false},
    {1005, K::ResultEdit, "", 45, 70, 290, 14, false},
    {N, K::Label, "Результат:", 6, 73, 38, 8, false},
    {N, K::Label, "Выбор:", 213, 45, 25, 8, false},
    {N, K::Label, "Вставить:", 110, 45, 34, 8, false},
};

// What one form is expected to look like. The tab order, labels and title repeat parts of `rows`
// on purpose: separate tests check them, so a changed layout row has to be changed here too.
struct FormCase {
    const char* name;
    ItemAddress item;  // selecting it shows the form
    int layoutId;
    int widthUnits, heightUnits;
    // A view, not a copy: the row arrays must outlive the cases, which their static storage
    // ensures.
    std::span<const ControlRow> rows;
    // The ids of the rows marked as tab stops, in row order.
    std::vector<int> tabOrder;
    std::vector<QString> labels;
    QString propertiesTitle;
};

// Each form ends two units below its result line: 75 + 14 + 2 = 91 for the section, 70 + 14 + 2 =
// 86 for the parameter.
const FormCase kForms[] = {
    {"Section",
     0,
     130,
     335,
     91,
     kSectionRows,
     {IDC_ITEM_NAME, IDC_ITEM_TEXT, IDC_NEW_LINE, IDC_TAB, IDC_CHOICE_ONE, IDC_CHOICE_ALL, IDC_AUTHOR, IDC_ORGANIZATION,
      IDC_DATE},
     {"Название:", "Текст:", "Автор:", "Организ.:", "Дата:", "Результат:", "Выбор:", "Вставить:"},
     "Свойства раздела:"},
    {"Parameter",
     1,
     131,
     335,
     86,
     kParameterRows,
     {IDC_ITEM_TEXT, IDC_NEW_LINE, IDC_TAB, IDC_CHOICE_ONE, IDC_CHOICE_ALL, IDC_AUTHOR, IDC_ORGANIZATION, IDC_DATE},
     {"Начальный текст:", "Автор:", "Организ.:", "Дата:", "Результат:", "Выбор:", "Вставить:"},
     "Свойства параметра:"},
};

// GoogleTest finds this by argument-dependent lookup and prints the form's name for a failing
// parameter instead of a dump of its bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

// The base units of the forms' own font at 96 DPI, which the offscreen platform
// reports: 6 x 13 pixels per 4 x 8 dialog units.
DialogUnits FormUnits() {
    return DialogUnits(6, 13);
}

// The author field serves as the way in because both forms have it. It must stay a direct child of
// the form, or its parent would be some inner widget.
QWidget* FormWindowOf(const TestFrame& frame) {
    return frame.Control(IDC_AUTHOR)->parentWidget();
}

// The static control of `kind` showing `text`, or nullptr.
QWidget* StaticControl(QWidget* form, ControlKind kind, const QString& text) {
    // Group boxes keep their text as a title and labels as text, hence the two searches. A kind
    // other than GroupBox is searched for among the labels.
    if (kind == ControlKind::GroupBox) {
        for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
            if (box->title() == text) return box;
        }
    } else {
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (label->text() == text) return label;
        }
    }
    return nullptr;
}

bool HasKind(const QWidget* widget, ControlKind kind) {
    // Null for a widget that is not a line edit. The editable fields and the result line share
    // this class, so the read-only flag is what tells Edit from ResultEdit.
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    switch (kind) {
    case ControlKind::Edit: return line && !line->isReadOnly();
    case ControlKind::ResultEdit: return line && line->isReadOnly();
    case ControlKind::RichEdit: return qobject_cast<const QPlainTextEdit*>(widget);
    case ControlKind::CheckBox: return qobject_cast<const QCheckBox*>(widget);
    case ControlKind::RadioButton: return qobject_cast<const QRadioButton*>(widget);
    case ControlKind::GroupBox: return qobject_cast<const QGroupBox*>(widget);
    case ControlKind::Label: return qobject_cast<const QLabel*>(widget);
    }
    // Reached only by a value outside the listed kinds. With no default case, compilers can warn
    // when a new kind is not handled.
    return false;
}

QString ButtonText(const QWidget* widget) {
    // QAbstractButton covers check boxes and radio buttons alike. A null or different widget gives
    // an empty string, so a comparison with a real caption fails instead of crashing.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button ? button->text() : QString();
}

// Named apart from the FormLayout the forms are built from.
class FormLayouts : public ::testing::TestWithParam<FormCase> {
protected:
    // GoogleTest builds a new fixture for each test and parameter, so focus and selection do not
    // carry over from one test to the next.
    TestFrame frame;
    void SetUp() override { frame.Select(GetParam().item); }
};

// Checks the table in both directions: the count of direct children rules out extra widgets, and
// the loop finds a control for each row. Only direct children are counted because a QPlainTextEdit
// brings inner widgets of its own, such as its viewport.
TEST_P(FormLayouts, EveryLayoutRowIsAControlAtItsPlace) {
    const FormCase& c = GetParam();
    ASSERT_EQ(frame.m_wndPropertyBar.FormId(), c.layoutId);
    QWidget* window = FormWindowOf(frame);
    const DialogUnits units = FormUnits();
    EXPECT_EQ(window->sizeHint(), units.Size(c.widthUnits, c.heightUnits));
    // One widget per row and nothing besides.
    EXPECT_EQ(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), qsizetype(c.rows.size()));

    for (const ControlRow& row : c.rows) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.id != kNoControlId ? QString::number(row.id).toStdString() : text.toStdString());
        QWidget* control = row.id != kNoControlId ? frame.Control(row.id) : StaticControl(window, row.kind, text);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(HasKind(control, row.kind));
        // Geometry is relative to the parent, so it matches the layout's coordinates only while
        // the control sits directly on the form.
        EXPECT_EQ(control->geometry(), units.Rect(row.x, row.y, row.w, row.h));
        // The focus policy is a set of bits; a field that also takes focus by click still counts
        // as a tab stop. The result line must lack the tab bit.
        EXPECT_EQ(bool(control->focusPolicy() & Qt::TabFocus), row.tabStop);
        // Labels and group boxes were already found by their text; a button found by id still
        // needs its caption compared.
        if (row.kind == ControlKind::CheckBox || row.kind == ControlKind::RadioButton) {
            EXPECT_EQ(ButtonText(control), text);
        }
    }
}

TEST_P(FormLayouts, ShowsTheTextsAndSizesOfItsLayout) {
    const FormCase& c = GetParam();
    QWidget* window = FormWindowOf(frame);
    const DialogUnits units = FormUnits();
    // QFont::family() returns the family that was asked for, so this holds even where the system
    // substitutes another font.
    EXPECT_EQ(window->font().family(), "MS Sans Serif");
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(frame.m_wndPropertyBar.height(), units.Y(c.heightUnits));
    EXPECT_EQ(frame.m_wndPropertyBar.width(), frame.width());

    for (const QString& label : c.labels) {
        EXPECT_NE(StaticControl(window, ControlKind::Label, label), nullptr) << label.toStdString();
    }
    for (const QString& title : {QString("Информация:"), c.propertiesTitle}) {
        auto* box = qobject_cast<QGroupBox*>(StaticControl(window, ControlKind::GroupBox, title));
        ASSERT_NE(box, nullptr) << title.toStdString();
        EXPECT_EQ(box->alignment(), Qt::AlignHCenter);
    }
    EXPECT_EQ(ButtonText(frame.Control(IDC_NEW_LINE)), "новая строка");
    EXPECT_EQ(ButtonText(frame.Control(IDC_TAB)), "табулятор");
    EXPECT_EQ(ButtonText(frame.Control(IDC_CHOICE_ONE)), "одного подраздела");
    EXPECT_EQ(ButtonText(frame.Control(IDC_CHOICE_ALL)), "всех подразделов");
    auto* result = frame.Edit(IDC_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isReadOnly());
    // Control() has to give null for the name field on the parameter form, not a leftover control
    // of the section form.
    EXPECT_EQ(frame.Control(IDC_ITEM_NAME) != nullptr, c.layoutId == IDD_SECTION_FORM);
}

TEST_P(FormLayouts, TabWalksTheTabStopsInLayoutOrder) {
    const FormCase& c = GetParam();
    frame.Control(c.tabOrder.front())->setFocus();
    QWidget* window = FormWindowOf(frame);
    std::vector<int> walked;
    // The bound keeps the walk finite even if Tab never left the form. Leaving early cuts `walked`
    // short, and a stop outside the expected order adds no id, so either one fails the comparison
    // below.
    for (std::size_t i = 0; i < c.tabOrder.size(); ++i) {
        QWidget* focus = frame.focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!window->isAncestorOf(focus)) break;
        for (const int id : c.tabOrder) {
            if (frame.Control(id) == focus) walked.push_back(id);
        }
        // The text field has to let Tab through as well: by default a QPlainTextEdit inserts a tab
        // character instead of moving the focus.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, c.tabOrder);
    // The read-only Result line is no stop: Tab leaves the form after the date.
    EXPECT_FALSE(window->isAncestorOf(frame.focusWidget()));

    // The forward walk ended outside the form, so the way back starts by focusing the last stop
    // again. Focus is checked before each key press; where it goes from the first stop is left
    // open.
    frame.Control(c.tabOrder.back())->setFocus();
    for (auto id = c.tabOrder.rbegin(); id != c.tabOrder.rend(); ++id) {
        ASSERT_EQ(frame.focusWidget(), frame.Control(*id));
        QTest::keyClick(frame.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
}

// What the pane reads and writes through is the very control of each id.
TEST_P(FormLayouts, TypedControlsAreTheControlsOfTheirIds) {
    const FormCase& c = GetParam();
    const auto* form = qobject_cast<const CFormWindow*>(FormWindowOf(frame));
    ASSERT_NE(form, nullptr);
    const FormControls& fields = form->Controls();
    struct Slot {
        const char* name;
        const QWidget* widget;
        int id;
    };
    // The ids are written as numbers, independent of the resource constants. N for the name means
    // that its pointer must be null on the parameter form.
    const Slot kept[] = {
        {"name", fields.name, c.layoutId == 130 ? 1011 : N},
        {"text", fields.text, 1012},
        {"newLine", fields.newLine, 1013},
        {"tab", fields.tab, 1014},
        {"choiceOne", fields.choiceOne, 1000},
        {"choiceAll", fields.choiceAll, 1001},
        {"author", fields.author, 1015},
        {"organization", fields.organization, 1016},
        {"date", fields.date, 1017},
        {"result", fields.result, 1005},
    };
    for (const Slot& slot : kept) {
        SCOPED_TRACE(slot.name);
        if (slot.id == N) {
            EXPECT_EQ(slot.widget, nullptr);
        } else {
            // Needed beside the comparison: if the pointer and Control() were both null, the
            // equality alone would pass.
            EXPECT_NE(slot.widget, nullptr);
            EXPECT_EQ(slot.widget, frame.Control(slot.id));
        }
    }
}

// The name becomes the test's suffix, as in
// BothForms/FormLayouts.TabWalksTheTabStopsInLayoutOrder/Section, so it must be unique and hold
// only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(BothForms, FormLayouts, ::testing::ValuesIn(kForms),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST may share this name with the fixture because the parameterized suite is registered
// as BothForms/FormLayouts, a different suite.
TEST(FormLayouts, PlacesTheControlsAsTheLayoutsSay) {
    // A few rows taken straight from the layouts, in dialog units.
    struct Spot {
        ItemAddress item;
        int id;
        // Holds x, y, width and height in dialog units, not pixels.
        QRect units;
    };
    const Spot spots[] = {
        {0, IDC_ITEM_NAME, {150, 13, 180, 14}}, {0, IDC_ITEM_TEXT, {150, 27, 180, 23}},
        {0, IDC_CHOICE_ALL, {244, 62, 77, 10}}, {0, IDC_RESULT, {45, 75, 290, 14}},
        {1, IDC_ITEM_TEXT, {170, 14, 160, 23}}, {1, IDC_NEW_LINE, {148, 40, 61, 10}},
        {1, IDC_DATE, {40, 42, 55, 14}},        {1, IDC_RESULT, {45, 70, 290, 14}},
    };
    TestFrame frame;
    const DialogUnits units = FormUnits();
    for (const Spot& s : spots) {
        frame.Select(s.item);
        // The expected rectangle comes from DialogUnits itself, so this test is about the layout
        // numbers; the next one pins the conversion with literal pixels.
        EXPECT_EQ(frame.Control(s.id)->geometry(),
                  units.Rect(s.units.x(), s.units.y(), s.units.width(), s.units.height()))
            << s.id;
    }
}

// The pixel rectangles worked out by hand from the layouts' dialog units at
// 6 x 13 pixels per 4 x 8 units, fractions cut off: x * 6 / 4, y * 13 / 8.
TEST(FormLayouts, PlacesTheControlsAtTheirPixelsAtNinetySixDpi) {
    struct Spot {
        ItemAddress item;
        int id;
        QRect pixels;
    };
    // Position and size are cut off separately. The section's result line has its top at 75 * 13 /
    // 8 = 121.875, so 121, and its height at 14 * 13 / 8 = 22.75, so 22. It therefore ends at 143,
    // although converting its lower edge, 89 units, would give 144.
    const Spot spots[] = {
        // Section form: the name at 150, 13, 180 x 14 units; the text at 150, 27, 180 x 23;
        // the result line at 45, 75, 290 x 14.
        {0, IDC_ITEM_NAME, {225, 21, 270, 22}},
        {0, IDC_ITEM_TEXT, {225, 43, 270, 37}},
        {0, IDC_RESULT, {67, 121, 435, 22}},
        // Parameter form: the date at 40, 42, 55 x 14; the result line at 45, 70, 290 x 14.
        {1, IDC_DATE, {60, 68, 82, 22}},
        {1, IDC_RESULT, {67, 113, 435, 22}},
    };
    TestFrame frame;
    for (const Spot& s : spots) {
        frame.Select(s.item);
        // The pixel values hold only at this resolution, so any other stops the test before it
        // reports misleading rectangles.
        ASSERT_EQ(frame.Control(s.id)->logicalDpiY(), 96);
        EXPECT_EQ(frame.Control(s.id)->geometry(), s.pixels) << s.id;
    }
    // The section form 91 units high, the parameter form 86.
    frame.Select(0);
    // 91 * 13 / 8 = 147.875, cut to 147. Selecting the parameter next must shrink the pane to 86 *
    // 13 / 8 = 139.75, cut to 139.
    EXPECT_EQ(frame.m_wndPropertyBar.height(), 147);
    frame.Select(1);
    EXPECT_EQ(frame.m_wndPropertyBar.height(), 139);
}

TEST(FormLayouts, GroupBoxesLeaveTheClicksToTheControlsTheyFrame) {
    TestFrame frame;
    frame.Select(0);
    QWidget* all = frame.Control(IDC_CHOICE_ALL);
    QWidget* window = FormWindowOf(frame);
    // The radio button lies inside the properties box, yet both are children of the form, so
    // stacking decides which one is hit. Qt puts later siblings on top, and the box rows follow
    // the button rows: widgets stacked in plain row order would have the box cover the button.
    const QPoint centre = all->mapTo(window, all->rect().center());
    EXPECT_EQ(window->childAt(centre), all);
}

}  // namespace

// Every label and button text shows whole in the width its layout gives it.
TEST_P(FormLayouts, EveryTextFitsItsControl) {
    // GoogleTest expands parameterized tests when it is initialized, so this test runs for both
    // forms although it stands after the instantiation.
    QWidget* window = FormWindowOf(frame);
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        // The style gives the room left for the caption beside the indicator. Comparing with the
        // button's full width would accept a text that is cut off.
        const QRect contents = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), contents.width())
            << button->text().toStdString();
    }
}
