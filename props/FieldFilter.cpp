#include "props/FieldFilter.h"

#include "props/FieldText.h"

#include "model/Template.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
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
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        return QStringLiteral("\n");
    }
    // A key held with Ctrl is a command (select all, undo, ...), whatever text the
    // platform attaches to it; Ctrl with Alt is AltGr on Windows and does type.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) return {};
    // Control characters other than Tab are never inserted; everything else may
    // be, surrogate pairs and formatting characters included.
    const QString text = event->text();
    if (text.isEmpty() || (text.front().category() == QChar::Other_Control && text.front() != u'\t')) {
        return {};
    }
    return text;
}

// `inserted` as the document holds it once inserted: every line break one LF.
QString WithShownLineBreaks(QString inserted) {
    inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    inserted.replace(u'\r', u'\n').replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return inserted;
}

}  // namespace

QString RefusalNote(QStringView inserted, std::size_t resultSize, bool multiLine) {
    if (const auto ch = FirstUnstorable(inserted, multiLine)) {
        return QStringLiteral("Символ «%1» не входит в кодировку Windows-1251").arg(CharacterForNote(*ch));
    }
    if (resultSize > MaxStringBytes) {
        return QStringLiteral("В поле помещается не более %1 байт").arg(MaxStringBytes);
    }
    return {};
}

Cp1251LineValidator::Cp1251LineValidator(NoteSink notes, QObject* parent)
    : QValidator(parent), m_notes(std::move(notes)) {
}

QValidator::State Cp1251LineValidator::validate(QString& input, int&) const {
    // What the field held before was storable, so the whole new text can stand
    // for the inserted part.
    const QString note = RefusalNote(input, StoredSize(input, false), false);
    if (note.isEmpty()) return Acceptable;
    if (m_notes) m_notes(note);
    return Invalid;
}

CMultiLineEdit::CMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // The editor's one history takes typing back, as a step of the template;
    // a second history inside the field would only disagree with it.
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &CMultiLineEdit::OnTextChanged);
}

QString CMultiLineEdit::ShownText() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text;
}

void CMultiLineEdit::SetStoredText(std::string_view stored) {
    m_cutBackPending = false;  // whatever was too long is gone
    m_settingText = true;
    setPlainText(ShownMultiLine(stored));
    m_settingText = false;
    // What the widget made of it, which is what later edits are compared with.
    m_bytes.Load(stored, ShownText());
    emit StoredTextChanged();
}

bool CMultiLineEdit::MayInsert(const QString& inserted) {
    const QTextCursor cursor = textCursor();
    QString after = ShownText();
    after.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                  WithShownLineBreaks(inserted));
    const QString note = RefusalNote(inserted, m_bytes.BytesFor(after).size(), true);
    if (note.isEmpty()) return true;
    if (m_notes) m_notes(note);
    return false;
}

void CMultiLineEdit::OnTextChanged() {
    if (m_settingText) return;
    const QString shown = ShownText();
    if (m_bytes.BytesFor(shown).size() > MaxStringBytes) {
        // Cut back once the change is over: an undo still places its cursor after
        // this returns. Until then the stored bytes stay those of the last text that fit.
        if (!m_cutBackPending) {
            m_cutBackPending = true;
            QMetaObject::invokeMethod(this, &CMultiLineEdit::CutBackNow, Qt::QueuedConnection);
        }
        return;
    }
    m_bytes.Follow(shown);
    emit StoredTextChanged();
}

void CMultiLineEdit::CutBackNow() {
    if (!m_cutBackPending) return;
    m_cutBackPending = false;
    QString shown = ShownText();
    if (m_bytes.BytesFor(shown).size() > MaxStringBytes) {
        CutBack(shown);
        shown = ShownText();
        if (m_notes)
            m_notes(QStringLiteral("Текст длиннее %1 байт сохранить нельзя: лишнее отброшено").arg(MaxStringBytes));
    }
    m_bytes.Follow(shown);
    emit StoredTextChanged();
}

void CMultiLineEdit::CutBack(const QString& shown) {
    const auto fits = [&](const QString& candidate) { return m_bytes.BytesFor(candidate).size() <= MaxStringBytes; };
    const auto without = [](QString text, qsizetype from, qsizetype to) { return text.remove(from, to - from); };
    const FieldBytes::Change change = m_bytes.ChangeTo(shown);

    QString rest = without(shown, change.from, change.shownEnd);
    if (fits(rest)) {
        // Keep the longest beginning of what came in that fits.
        qsizetype kept = 0;
        qsizetype tooMany = change.shownEnd - change.from;
        while (tooMany - kept > 1) {
            const qsizetype mid = kept + (tooMany - kept) / 2;
            (fits(without(shown, change.from + mid, change.shownEnd)) ? kept : tooMany) = mid;
        }
        RemoveShown(change.from + kept, change.shownEnd);
        return;
    }
    // The text was too long before this change (never so from a file): none of it
    // stays, and the end of the text goes as well.
    RemoveShown(change.from, change.shownEnd);
    qsizetype kept = 0;
    qsizetype tooMany = rest.size();
    while (tooMany - kept > 1) {
        const qsizetype mid = kept + (tooMany - kept) / 2;
        (fits(rest.left(mid)) ? kept : tooMany) = mid;
    }
    RemoveShown(kept, rest.size());
}

void CMultiLineEdit::RemoveShown(qsizetype from, qsizetype to) {
    if (from >= to) return;
    // Document positions are the indices of ShownText: one per character and break.
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(from));
    cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
    m_settingText = true;
    cursor.removeSelectedText();
    m_settingText = false;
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
