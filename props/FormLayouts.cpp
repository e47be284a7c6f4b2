/*
 * Holds the control tables of the two property forms as compile-time constants and finds a form by
 * its layout id. Each form entry carries its size and a span over its own table, so a lookup
 * copies no rows and allocates nothing.
 */
#include "props/FormLayouts.h"

#include "res/resource.h"

#include <array>

namespace {

using K = ControlKind;
// Shared by all the captions and group boxes, so this id cannot single out one control.
constexpr int N = kNoControlId;

// Row order matters: Tab goes through the item's properties first and then author, organization
// and date, although those three stand to the left. The result line ends at 75 + 14 = 89, within
// the form height of 91.
constexpr std::array kSectionControls{
    ControlRow{IDC_ITEM_NAME, K::Edit, "", 150, 13, 180, 14, true},
    ControlRow{IDC_ITEM_TEXT, K::RichEdit, "", 150, 27, 180, 23, true},
    ControlRow{IDC_NEW_LINE, K::CheckBox, "новая строка", 150, 52, 61, 10, true},
    ControlRow{IDC_TAB, K::CheckBox, "табулятор", 150, 62, 50, 10, true},
    ControlRow{IDC_CHOICE_ONE, K::RadioButton, "одного подраздела", 244, 52, 81, 10, true},
    ControlRow{IDC_CHOICE_ALL, K::RadioButton, "всех подразделов", 244, 62, 77, 10, true},
    ControlRow{IDC_AUTHOR, K::Edit, "", 40, 12, 55, 14, true},
    ControlRow{IDC_ORGANIZATION, K::Edit, "", 40, 27, 55, 14, true},
    ControlRow{IDC_DATE, K::Edit, "", 40, 42, 55, 14, true},
    ControlRow{N, K::GroupBox, "Информация:", 0, 0, 100, 75, false},
    ControlRow{N, K::GroupBox, "Свойства раздела:", 100, 0, 235, 75, false},
    ControlRow{N, K::Label, "Название:", 110, 14, 36, 8, false},
    ControlRow{N, K::Label, "Текст:", 123, 30, 23, 8, false},
    ControlRow{N, K::Label, "Автор:", 15, 14, 23, 8, false},
    ControlRow{N, K::Label, "Организ.:", 5, 30, 34, 8, false},
    ControlRow{N, K::Label, "Дата:", 15, 46, 20, 8, false},
    ControlRow{IDC_RESULT, K::ResultEdit, "", 45, 75, 290, 14, false},
    ControlRow{N, K::Label, "Результат:", 5, 77, 38, 8, false},
    ControlRow{N, K::Label, "Выбор:", 215, 57, 25, 8, false},
    ControlRow{N, K::Label, "Вставить:", 112, 57, 34, 8, false},
};

// Uses the same control ids as the section form but has no name field or label for it. The group
// boxes are 70 high instead of 75, so the result line starts at 70 and ends at 84, within the form
// height of 86.
constexpr std::array kParameterControls{
    ControlRow{IDC_ITEM_TEXT, K::RichEdit, "", 170, 14, 160, 23, true},
    ControlRow{IDC_NEW_LINE, K::CheckBox, "новая строка", 148, 40, 61, 10, true},
    ControlRow{IDC_TAB, K::CheckBox, "табулятор", 148, 50, 50, 10, true},
    ControlRow{IDC_CHOICE_ONE, K::RadioButton, "одного подраздела", 242, 40, 81, 10, true},
    ControlRow{IDC_CHOICE_ALL, K::RadioButton, "всех подразделов", 242, 50, 77, 10, true},
    ControlRow{IDC_AUTHOR, K::Edit, "", 40, 12, 55, 14, true},
    ControlRow{IDC_ORGANIZATION, K::Edit, "", 40, 27, 55, 14, true},
    ControlRow{IDC_DATE, K::Edit, "", 40, 42, 55, 14, true},
    ControlRow{N, K::GroupBox, "Информация:", 0, 0, 100, 70, false},
    ControlRow{N, K::GroupBox, "Свойства параметра:", 100, 0, 235, 70, false},
    ControlRow{N, K::Label, "Начальный текст:", 105, 15, 62, 8, false},
    ControlRow{N, K::Label, "Автор:", 15, 14, 23, 8, false},
    ControlRow{N, K::Label, "Организ.:", 5, 30, 34, 8, false},
    ControlRow{N, K::Label, "Дата:", 15, 46, 20, 8, false},
    ControlRow{IDC_RESULT, K::ResultEdit, "", 45, 70, 290, 14, false},
    ControlRow{N, K::Label, "Результат:", 6, 73, 38, 8, false},
    ControlRow{N, K::Label, "Выбор:", 213, 45, 25, 8, false},
    ControlRow{N, K::Label, "Вставить:", 110, 45, 34, 8, false},
};

// The spans only point at the tables above, which therefore need static storage. Row counts come
// from the arrays, so adding a row needs no change here, but moving controls may need a new width
// or height.
constexpr std::array kForms{
    FormLayout{IDD_SECTION_FORM, 335, 91, kSectionControls},
    FormLayout{IDD_PARAMETER_FORM, 335, 86, kParameterControls},
};

}  // namespace

// The returned pointer refers to static data: it stays valid for the whole run and must not be
// deleted.
const FormLayout* FindFormLayout(int layoutId) {
    for (const FormLayout& form : kForms) {
        if (form.id == layoutId) return &form;
    }
    return nullptr;
}
