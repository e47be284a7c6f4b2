// Fields that only take what the template can store: characters Windows-1251
// can hold, up to MaxStringBytes bytes. Anything else is refused as it is typed
// or pasted, the field stays as it was, and a short note says why.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QValidator>

#include <cstddef>
#include <functional>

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
class CMultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CMultiLineEdit(QWidget* parent = nullptr);
    void SetNoteSink(NoteSink notes) { m_notes = std::move(notes); }

    // Line breaks as LF; unlike toPlainText, a no-break space stays one.
    QString ShownText() const;
    void SetShownText(const QString& text) { setPlainText(text); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // False, with a note, when replacing the selection by `inserted` is refused.
    bool MayInsert(const QString& inserted);

    NoteSink m_notes;
};
