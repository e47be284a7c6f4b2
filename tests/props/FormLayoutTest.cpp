// Both forms as a person sees them: every control of the template at its place,
// in pixels of the form's font, and Tab walking the tab stops in template order.
#include "TestFrame.h"

#include "props/FormTemplates.h"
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

#include <vector>

namespace {

struct FormCase {
    const char* name;
    ItemAddress item;  // selecting it shows the form
    int templateId;
    int heightUnits;
    std::vector<int> tabOrder;
    std::vector<QString> labels;
    QString propertiesTitle;
};

const FormCase kForms[] = {
    {"Section", 0, IDD_SECTION_FORM, 91,
     {IDC_ITEM_NAME, IDC_ITEM_TEXT, IDC_NEW_LINE, IDC_TAB, IDC_CHOICE_ONE, IDC_CHOICE_ALL, IDC_AUTHOR,
      IDC_ORGANIZATION, IDC_DATE},
     {"Название:", "Текст:", "Автор:", "Организ.:", "Дата:", "Результат:", "Выбор:", "Вставить:"},
     "Свойства раздела:"},
    {"Parameter", 1, IDD_PARAMETER_FORM, 86,
     {IDC_ITEM_TEXT, IDC_NEW_LINE, IDC_TAB, IDC_CHOICE_ONE, IDC_CHOICE_ALL, IDC_AUTHOR, IDC_ORGANIZATION,
      IDC_DATE},
     {"Начальный текст:", "Автор:", "Организ.:", "Дата:", "Результат:", "Выбор:", "Вставить:"},
     "Свойства параметра:"},
};

void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

DialogUnits FormUnits() {
    return DialogUnits(FormFont());
}

QWidget* FormWindowOf(const TestFrame& frame) {
    return frame.Control(IDC_AUTHOR)->parentWidget();
}

// The static control of `kind` showing `text`, or nullptr.
QWidget* StaticControl(QWidget* form, ControlKind kind, const QString& text) {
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
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::ResultEdit: return qobject_cast<const QLineEdit*>(widget);
    case ControlKind::RichEdit: return qobject_cast<const QPlainTextEdit*>(widget);
    case ControlKind::CheckBox: return qobject_cast<const QCheckBox*>(widget);
    case ControlKind::RadioButton: return qobject_cast<const QRadioButton*>(widget);
    case ControlKind::GroupBox: return qobject_cast<const QGroupBox*>(widget);
    case ControlKind::Label: return qobject_cast<const QLabel*>(widget);
    }
    return false;
}

QString ButtonText(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button ? button->text() : QString();
}

class FormLayout : public ::testing::TestWithParam<FormCase> {
protected:
    TestFrame frame;
    void SetUp() override { frame.Select(GetParam().item); }
};

TEST_P(FormLayout, EveryTemplateRowIsAControlAtItsPlace) {
    const FormCase& c = GetParam();
    ASSERT_EQ(frame.m_wndPropertyBar.FormId(), c.templateId);
    const FormTemplate* form = FindFormTemplate(c.templateId);
    ASSERT_NE(form, nullptr);
    QWidget* window = FormWindowOf(frame);
    const DialogUnits units = FormUnits();

    for (const ControlRow& row : form->controls) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.id != kNoControlId ? QString::number(row.id).toStdString() : text.toStdString());
        QWidget* control = row.id != kNoControlId ? frame.Control(row.id) : StaticControl(window, row.kind, text);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(HasKind(control, row.kind));
        EXPECT_EQ(control->geometry(), units.Rect(row.x, row.y, row.w, row.h));
        EXPECT_EQ(bool(control->focusPolicy() & Qt::TabFocus), row.tabStop);
        if (row.kind == ControlKind::CheckBox || row.kind == ControlKind::RadioButton) {
            EXPECT_EQ(ButtonText(control), text);
        }
    }
}

TEST_P(FormLayout, ShowsTheTextsAndSizesOfItsTemplate) {
    const FormCase& c = GetParam();
    QWidget* window = FormWindowOf(frame);
    const DialogUnits units = FormUnits();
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
    EXPECT_EQ(frame.Control(IDC_ITEM_NAME) != nullptr, c.templateId == IDD_SECTION_FORM);
}

TEST_P(FormLayout, TabWalksTheTabStopsInTemplateOrder) {
    const FormCase& c = GetParam();
    frame.Control(c.tabOrder.front())->setFocus();
    QWidget* window = FormWindowOf(frame);
    std::vector<int> walked;
    for (std::size_t i = 0; i < c.tabOrder.size(); ++i) {
        QWidget* focus = frame.focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!window->isAncestorOf(focus)) break;
        for (const int id : c.tabOrder) {
            if (frame.Control(id) == focus) walked.push_back(id);
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, c.tabOrder);
    // The read-only Result line is no stop: Tab leaves the form after the date.
    EXPECT_FALSE(window->isAncestorOf(frame.focusWidget()));

    frame.Control(c.tabOrder.back())->setFocus();
    for (auto id = c.tabOrder.rbegin(); id != c.tabOrder.rend(); ++id) {
        ASSERT_EQ(frame.focusWidget(), frame.Control(*id));
        QTest::keyClick(frame.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, FormLayout, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormLayout, PlacesTheControlsAsTheTemplatesSay) {
    // A few rows taken straight from the templates, in dialog units.
    struct Spot { ItemAddress item; int id; QRect units; };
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
        EXPECT_EQ(frame.Control(s.id)->geometry(),
                  units.Rect(s.units.x(), s.units.y(), s.units.width(), s.units.height()))
            << s.id;
    }
}

TEST(FormLayout, GroupBoxesLeaveTheClicksToTheControlsTheyFrame) {
    TestFrame frame;
    frame.Select(0);
    QWidget* all = frame.Control(IDC_CHOICE_ALL);
    QWidget* window = FormWindowOf(frame);
    const QPoint centre = all->mapTo(window, all->rect().center());
    EXPECT_EQ(window->childAt(centre), all);
}

}  // namespace

// Every label and button text shows whole in the width its template gives it.
TEST_P(FormLayout, EveryTextFitsItsControl) {
    QWidget* window = FormWindowOf(frame);
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), contents.width())
            << button->text().toStdString();
    }
}
