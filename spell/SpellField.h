// The spell check of one text field: a wavy red line under every unknown word
// and, in the field's context menu, suggestions, "Добавить в словарь" and
// "Пропустить". One call attaches it to a line edit or a multi-line editor;
// it lives as long as the field.
//
// A line edit draws its own text only, so the lines are painted over it right
// after it paints. A multi-line editor shows them as extra selections, which
// leave its document, its undo and its change signals untouched. Only what an
// edit touched is checked again: the line of a line edit at once, the changed
// lines of a multi-line text once the change is over (before they are painted,
// or when asked for the underlined words).
#pragma once

#include "spell/SpellService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace spell {

class SpellField : public QObject {
    Q_OBJECT
public:
    static SpellField* Attach(QLineEdit* field);
    static SpellField* Attach(QPlainTextEdit* field);
    static SpellField* Attach(QTextEdit* field);
    // The check attached to `field` (or to the editor whose viewport it is); null for none.
    static SpellField* Of(const QWidget* field);

    // The words underlined now, in the field's text positions, in order.
    QList<FlaggedWord> Flagged() const;
    // For a line edit, where its wavy lines are drawn (in its coordinates), one per word shown.
    QList<QRect> Underlines() const;

    // Puts the entries for the underlined word at the event's place (the
    // mouse, or the text cursor for the menu key) in front of `menu`'s own;
    // `receiver` got the event (the field or its viewport). False, with the
    // menu left as it was, when no underlined word is there.
    bool AddMenuEntries(QMenu& menu, const QContextMenuEvent& event, const QWidget& receiver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SpellField(QWidget* field, QLineEdit* line, QTextDocument* document);
    template <typename Editor>
    static SpellField* AttachEditor(Editor* field);
    void CheckLine();
    // A change of the document: its lines are checked once the change is over.
    void NoteChange(int from, int removed, int added);
    void CheckPending();
    // Checks the lines of the document from `from` to `to` (positions) again.
    void CheckBlocks(int from, int to);
    void CheckAll();
    void ShowSelections();
    void PaintLine();
    qreal LineX(qsizetype position);
    // The text position the event points at.
    int PositionAt(const QContextMenuEvent& event, const QWidget& receiver) const;
    void Replace(const FlaggedWord& word, const QString& replacement);
    QString TextOf(const FlaggedWord& word) const;

    QWidget* m_field;
    QLineEdit* m_line = nullptr;
    QPointer<QTextDocument> m_document;
    QList<FlaggedWord> m_lineWords;
    // The line edit's text laid out as it lays it out, for the x of a position.
    std::unique_ptr<QTextLayout> m_layout;
    QList<QTextEdit::ExtraSelection> m_selections;  // their cursors follow the edits
    bool m_painting = false;
    // The stretch of the document changed since its lines were last checked.
    bool m_pending = false;
    int m_pendingFrom = 0;
    int m_pendingTo = 0;
};

}  // namespace spell
