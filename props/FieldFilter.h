// Fields that only take what the template can store: characters Windows-1251
// can hold, up to MaxStringBytes bytes. Anything else is refused as it is typed
// or pasted, the field stays as it was, and a short note says why.
#pragma once

#include "model/Template.h"
#include "props/FieldBytes.h"

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QValidator>

#include <cstddef>
#include <functional>
#include <string_view>

using NoteSink = std::function<void(const QString& note)>;

// Why `inserted` may not go into a field that would then hold `resultSize` stored
// bytes; an empty string when it may.
QString RefusalNote(QStringView inserted, std::size_t resultSize, bool multiLine);

// For single-line edits. QLineEdit validates every change a person makes and
// undoes the ones found invalid before anyone is told of them.
class Cp1251LineValidator : public QValidator {
public:
    Cp1251LineValidator(NoteSink notes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    NoteSink m_notes;
};

// The multi-line item text. QPlainTextEdit has no validator, so every way in
// (keys, input methods, paste and drop) is checked before it reaches the document.
// It keeps the stored bytes of its text (FieldBytes): what the user did not change
// keeps the bytes it was loaded with. A change that passes the limit all the same
// (an undo that brings back more than it took) is cut back right after, with a note.
class CMultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CMultiLineEdit(QWidget* parent = nullptr);
    void SetNoteSink(NoteSink notes) { m_notes = std::move(notes); }

    // Line breaks as LF; unlike toPlainText, a no-break space stays one.
    QString ShownText() const;
    // Shows `stored`; StoredText() gives these very bytes back until the text changes.
    void SetStoredText(std::string_view stored);
    // The bytes of the text shown now.
    const ByteString& StoredText() const { return m_bytes.Bytes(); }

signals:
    // After every change of the text, SetStoredText included, once StoredText()
    // holds its bytes.
    void StoredTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // False, with a note, when replacing the selection by `inserted` is refused.
    bool MayInsert(const QString& inserted);
    void OnTextChanged();
    void CutBackNow();
    // Removes the end of what the last change brought in (and, should that not be
    // enough, the end of the text) until the text fits MaxStringBytes again.
    void CutBack(const QString& shown);
    void RemoveShown(qsizetype from, qsizetype to);

    NoteSink m_notes;
    FieldBytes m_bytes{true};
    bool m_settingText = false;  // the document changes on our behalf; nothing to follow
    bool m_cutBackPending = false;
};
