/*
 * Builds the about box as plain data and creates no widgets; the caller gets its own copy by
 * value, with the credit line and contact address taken from function calls.
 */
#include "res/AboutBox.h"

#include "res/Strings.h"
#include "res/resource.h"

namespace res {

AboutLayout AboutBoxLayout() {
    constexpr int kIdOk = 1;
    // The blanks push the words towards the middle of the title bar.
    const QString caption = QString(29, QLatin1Char(' ')) + QStringLiteral("О программе");
    // Values bind to the struct members by position, so their order must match the declarations.
    // The font family is only a view: it outlives the return because it points at a literal. OK
    // reaches lowest, to 70 + 12 = 82 of 85 units.
    return {
        IDD_ABOUTBOX,
        caption,
        u"Arial",
        10,
        187,
        85,
        {
            {0, AboutControlKind::Icon, QString(), 7, 7, 20, 20},
            {kIdOk, AboutControlKind::DefaultButton, QStringLiteral("OK"), 70, 70, 44, 12},
            {0, AboutControlKind::Label, QStringLiteral("Программа \"Тальвер - создатель\""), 40, 10, 125, 8},
            {0, AboutControlKind::Label, QStringLiteral("предназначена для разработки"), 48, 20, 109, 8},
            {0, AboutControlKind::Label, QStringLiteral("шаблонов ускоренного заполнения документов."), 14, 31, 166, 8},
            {0, AboutControlKind::Label, CreditLine(), 50, 45, 100, 8},
            {0, AboutControlKind::Label, QStringLiteral("E-mail:"), 50, 55, 24, 8},
            {IDC_EMAIL_LINK, AboutControlKind::Link, ContactEmail(), 76, 55, 70, 8},
        },
    };
}

}  // namespace res
