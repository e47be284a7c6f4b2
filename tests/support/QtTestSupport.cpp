/*
 * Decodes stored bytes for comparison with widget text, and drives widgets through key events so
 * that their own key handling runs.
 */
#include "tests/support/QtTestSupport.h"

#include "model/Cp1251.h"

#include <QTest>

QString Shown(std::string_view bytes) {
    return QString::fromStdU16String(cp1251::ToUtf16(bytes));
}

void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // A character beyond the BMP takes two UTF-16 units; both go out in one key event, and the
        // loop then skips the second.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString typed = text.mid(i, pair ? 2 : 1);
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // Qt numbers letter keys by their capitals: "a" (0x61) is sent as key 0x41 with the text
        // still "a".
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(QChar::toUpper(code)), typed, Qt::NoModifier);
        if (pair) ++i;
    }
}

void FocusEnd(QWidget* field) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);  // a multi-line text
    QTest::keyClick(field, Qt::Key_End);                       // a line
}
