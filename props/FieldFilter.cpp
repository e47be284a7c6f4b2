#include "props/FieldFilter.h"

#include "props/FieldText.h"

#include "model/Template.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString CharacterForNote(char32_t ch) {
    const QString shown = QString::fromUcs4(&ch, 1);
    if (QChar::isPrint(ch)) return shown;
    return QStringLiteral("U+%1").arg(static_cast<uint>(ch), 4, 16, QChar(u'0')).toUpper();
}

// The text a key press would put into a plain text edit, or a null string.
QString TypedText(const QKeyEvent* event) {
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator)) {
        return QStringLiteral("\n");
    }
    // Control characters other than Tab are never inserted; everything else may
    // be, surrogate pairs and formatting characters included.
    const QString text = event->text();
    if (text.isEmpty() || (text.front().category() == QChar::Other_Control && text.front() != u'\t')) {
        return {};
    }
    return text;
}

}  // namespace

QString RefusalNote(QStringView inserted, std::size_t resultSize, bool multiLine) {
    if (const auto ch = FirstUnstorable(inserted, multiLine)) {
        return QStringLiteral("Символ «%1» нельзя сохранить в шаблоне").arg(CharacterForNote(*ch));
    }
    if (resultSize > MaxStringBytes) {
        return QStringLiteral("В поле помещается не более %1 байт").arg(MaxStringBytes);
    }
    return {};
}

Cp1251LineValidator::Cp1251LineValidator(NoteSink notes, QObject* parent)
    : QValidator(parent), m_notes(std::move(notes)) {}

QValidator::State Cp1251LineValidator::validate(QString& input, int&) const {
    // What the field held before was storable, so the whole new text can stand
    // for the inserted part.
    const QString note = RefusalNote(input, StoredSize(input, false), false);
    if (note.isEmpty()) return Acceptable;
    if (m_notes) m_notes(note);
    return Invalid;
}

CMultiLineEdit::CMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QString CMultiLineEdit::ShownText() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text;
}

bool CMultiLineEdit::MayInsert(const QString& inserted) {
    const QString selected = textCursor().selectedText();
    const std::size_t resultSize =
        StoredSize(ShownText(), true) - StoredSize(selected, true) + StoredSize(inserted, true);
    const QString note = RefusalNote(inserted, resultSize, true);
    if (note.isEmpty()) return true;
    if (m_notes) m_notes(note);
    return false;
}

void CMultiLineEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = TypedText(event);
    if (!typed.isNull() && !MayInsert(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CMultiLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !MayInsert(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CMultiLineEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !MayInsert(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}
