/*
 * Marks the words that SpellService does not know in a line edit or a text editor and puts
 * corrections into the field's context menu. A line edit is checked whole on each text change, and
 * its waves are drawn over it after it has painted itself. An editor only notes the changed range;
 * the lines in that range are checked later from the event loop, or sooner if a paint or a
 * question about the words comes first, and are shown as extra selections. When the service's
 * rules change, the whole field is checked again.
 */
#include "spell/SpellField.h"

#include "spell/SpellTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace spell {
namespace {

// The field carries its SpellField under this dynamic property, which is how Of() finds it and how
// a second Attach() is kept from adding another.
constexpr char kFieldProperty[] = "talverSpellField";

QTextCharFormat UnderlineFormat() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

// The wave that Qt draws under text, two pixels high with a period of four.
void DrawWave(QPainter& painter, qreal left, qreal right, qreal top) {
    // The path starts at the bottom and turns every two pixels; the last step is cut at the right
    // edge. From 10 to 15 it visits x = 10, 12, 14 and 15, at bottom, top, bottom and top.
    QPainterPath path;
    path.moveTo(left, top + 2);
    bool up = true;
    for (qreal x = left + 2; x < right + 2; x += 2, up = !up) path.lineTo(std::min(x, right), up ? top : top + 2);
    painter.drawPath(path);
}

}  // namespace

// The field is the QObject parent, so this object is deleted with it. Either the line or the
// document is given and the other is null, and the methods choose their path by that.
SpellField::SpellField(QWidget* field, QLineEdit* line, QTextDocument* document)
    : QObject(field), m_field(field), m_line(line), m_document(document) {
    // Stored as a plain QObject pointer, the type that Of() asks the variant for before it casts
    // back.
    field->setProperty(kFieldProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    connect(&SpellService::Instance(), &SpellService::RulesChanged, this, &SpellField::CheckAll);
}

// The first check is called by hand, since text already in the field sends no textChanged.
SpellField* SpellField::Attach(QLineEdit* field) {
    if (SpellField* existing = Of(field)) return existing;
    auto* spell = new SpellField(field, field, nullptr);
    connect(field, &QLineEdit::textChanged, spell, &SpellField::CheckLine);
    field->installEventFilter(spell);
    spell->CheckLine();
    return spell;
}

// The viewport gets the filter too, because an editor's paint events and mouse menus arrive there
// and not at the editor itself. The document is taken once, so the editor has to keep it after
// this call.
template <typename Editor>
SpellField* SpellField::AttachEditor(Editor* field) {
    if (SpellField* existing = Of(field)) return existing;
    auto* spell = new SpellField(field, nullptr, field->document());
    connect(field->document(), &QTextDocument::contentsChange, spell, &SpellField::NoteChange);
    field->installEventFilter(spell);
    field->viewport()->installEventFilter(spell);
    spell->CheckAll();
    return spell;
}

SpellField* SpellField::Attach(QPlainTextEdit* field) {
    return AttachEditor(field);
}

SpellField* SpellField::Attach(QTextEdit* field) {
    return AttachEditor(field);
}

// Looks at the widget and then at its parent, so that an event's receiver can be either the editor
// or its viewport. Null gives null.
SpellField* SpellField::Of(const QWidget* field) {
    for (int hop = 0; field && hop < 2; ++hop, field = field->parentWidget()) {
        if (auto* spell = qobject_cast<SpellField*>(field->property(kFieldProperty).value<QObject*>())) {
            // A viewport belongs to the editor it is the viewport of, nothing else does.
            if (hop == 0 || spell->m_field == field) return spell;
        }
    }
    return nullptr;
}

void SpellField::CheckAll() {
    if (m_line) {
        CheckLine();
        return;
    }
    // A full check covers any noted range; a queued CheckPending() then finds nothing to do.
    m_pending = false;
    m_selections.clear();
    if (m_document) CheckBlocks(0, m_document->characterCount());
}

// Merges the changes made before the next check into one range, given in positions of the text as
// it now stands. With 10 to 15 noted, four characters inserted at 3 move the end to 19 and the
// start to 3.
void SpellField::NoteChange(int from, int removed, int added) {
    // Noted only: while the document changes (a clear above all) it keeps its
    // cursors aside, and a cursor made or dropped now would be lost or freed twice.
    if (!m_pending) {
        m_pendingFrom = from;
        m_pendingTo = from + added;
        m_pending = true;
        // Queued once for a whole batch of changes, and run after the document has finished the
        // current one.
        QMetaObject::invokeMethod(this, &SpellField::CheckPending, Qt::QueuedConnection);
        return;
    }
    // An end behind the change moves with it but not before its start: with 10 to 20 noted,
    // removing 15 characters at 8 gives 8, not 5.
    if (m_pendingTo > from) m_pendingTo = std::max(from, m_pendingTo + added - removed);
    m_pendingFrom = std::min(m_pendingFrom, from);
    m_pendingTo = std::max(m_pendingTo, from + added);
}

void SpellField::CheckPending() {
    if (!m_pending) return;
    m_pending = false;
    CheckBlocks(m_pendingFrom, m_pendingTo);
}

void SpellField::CheckLine() {
    m_lineWords = SpellService::Instance().UnknownWords(m_line->text());
    // The layout was measured for the old text, so LineX() has to build it anew.
    m_layout.reset();
    m_line->update();
}

// Widens the range to whole blocks, drops their old underlines and adds new ones. Underlines in
// other blocks stay, since their cursors move along with edits.
void SpellField::CheckBlocks(int from, int to) {
    if (!m_document) return;
    const QTextBlock first = m_document->findBlock(from);
    QTextBlock last = m_document->findBlock(std::max(from, to));
    // CheckAll() passes the character count, which lies one past the last position and so in no
    // block.
    if (!last.isValid()) last = m_document->lastBlock();
    const int start = first.isValid() ? first.position() : 0;
    // The length includes the block's separator, so this is where the next block starts. A word at
    // the end of the block before the range ends ahead of that block's separator, below start, and
    // is kept.
    const int end = last.position() + last.length();
    // The words of the lines checked again, and those an edit emptied, go first.
    m_selections.erase(std::remove_if(m_selections.begin(), m_selections.end(),
                                      [start, end](const QTextEdit::ExtraSelection& s) {
                                          return !s.cursor.hasSelection() ||
                                                 (s.cursor.selectionEnd() >= start && s.cursor.selectionStart() < end);
                                      }),
                       m_selections.end());
    SpellService& service = SpellService::Instance();
    const QTextCharFormat format = UnderlineFormat();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        for (const FlaggedWord& word : service.UnknownWords(block.text())) {
            // Word offsets count from the block: in a block at 100, a word at 4 of length 5 is
            // selected from 104 to 109.
            QTextCursor cursor(m_document);
            cursor.setPosition(block.position() + static_cast<int>(word.start));
            cursor.setPosition(block.position() + static_cast<int>(word.start + word.length), QTextCursor::KeepAnchor);
            m_selections.push_back({cursor, format});
        }
        // Tested after the block is checked, so that the last one is included.
        if (block == last) break;
    }
    ShowSelections();
}

// Setting extra selections replaces the field's whole list, so the full set is passed each time.
// The two editor classes are not related by inheritance and need a cast each.
void SpellField::ShowSelections() {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        plain->setExtraSelections(m_selections);
    else if (auto* rich = qobject_cast<QTextEdit*>(m_field))
        rich->setExtraSelections(m_selections);
}

// A noted change is checked first, so that the positions fit the present text. Blocks checked
// again have their words appended at the back of m_selections, hence the sort.
QList<FlaggedWord> SpellField::Flagged() const {
    if (m_line) return m_lineWords;
    const_cast<SpellField&>(*this).CheckPending();
    QList<FlaggedWord> words;
    for (const QTextEdit::ExtraSelection& s : m_selections)
        words.push_back({s.cursor.selectionStart(), s.cursor.selectionEnd() - s.cursor.selectionStart()});
    std::sort(words.begin(), words.end(), [](const FlaggedWord& a, const FlaggedWord& b) { return a.start < b.start; });
    return words;
}

// Gives the distance from the start of the text to a position, from a layout built on first use
// and kept until the text or font changes. The huge line width keeps the text from wrapping.
qreal SpellField::LineX(qsizetype position) {
    if (!m_layout) {
        m_layout = std::make_unique<QTextLayout>(m_line->text(), m_line->font());
        m_layout->beginLayout();
        QTextLine line = m_layout->createLine();
        if (line.isValid()) line.setLineWidth(1e9);
        m_layout->endLayout();
    }
    const QTextLine line = m_layout->lineAt(0);
    return line.isValid() ? line.cursorToX(static_cast<int>(position)) : 0.0;
}

QList<QRect> SpellField::Underlines() const {
    QList<QRect> rects;
    if (!m_line || m_lineWords.isEmpty()) return rects;
    auto& self = const_cast<SpellField&>(*this);
    // The line edit tells where its cursor is; the words sit at their distance from it.
    const QRect cursor = m_line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The x at which the text would start, negative once it is scrolled: a cursor centred at 51
    // and 200 into the text gives -149, so a word 180 into it is drawn at 31.
    const qreal origin = cursor.x() + cursor.width() / 2 - self.LineX(m_line->cursorPosition());
    const int top = cursor.top() + m_line->fontMetrics().ascent() + 1;
    const QRect visible = m_line->contentsRect();
    for (const FlaggedWord& word : m_lineWords) {
        const int left = qRound(origin + self.LineX(word.start));
        const int right = qRound(origin + self.LineX(word.start + word.length));
        // QRect's right edge is inclusive, hence right - 1. Words scrolled out of sight become
        // empty and are dropped.
        const QRect rect = QRect(QPoint(left, top), QPoint(right - 1, top + 2)).intersected(visible);
        if (!rect.isEmpty()) rects.push_back(rect);
    }
    return rects;
}

// To be called only while the line edit handles a paint event, since a widget may not be painted
// at other times.
void SpellField::PaintLine() {
    const QList<QRect> rects = Underlines();
    if (rects.isEmpty()) return;
    QPainter painter(m_line);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1));
    painter.setClipRect(m_line->contentsRect());
    for (const QRect& r : rects) DrawWave(painter, r.left(), r.right() + 1, r.top());
}

// Returning true keeps the event from the field; false lets it through.
bool SpellField::eventFilter(QObject* watched, QEvent* event) {
    if (m_line && watched == m_line && event->type() == QEvent::Paint && !m_painting) {
        // The edit paints itself first; the lines go over its text.
        m_painting = true;
        // Sending the event again brings it back into this filter, where m_painting lets it pass
        // on to the edit.
        QCoreApplication::sendEvent(m_line, event);
        m_painting = false;
        PaintLine();
        // The edit has painted already; passing the event on would paint over the waves.
        return true;
    }
    if (m_line && watched == m_line && event->type() == QEvent::FontChange) m_layout.reset();
    // The lines of a change not checked yet are checked before they are painted.
    if (!m_line && event->type() == QEvent::Paint) CheckPending();
    if (event->type() == QEvent::ContextMenu) {
        // Reached only when nobody showed a menu of their own: the field's
        // standard menu with the spelling entries in front.
        auto* receiver = qobject_cast<QWidget*>(watched);
        if (!receiver) return false;
        const auto& menuEvent = static_cast<const QContextMenuEvent&>(*event);
        QMenu* menu = nullptr;
        if (m_line)
            menu = m_line->createStandardContextMenu();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
            menu =
                plain->createStandardContextMenu(receiver == m_field ? plain->cursorRect().center() : menuEvent.pos());
        else if (auto* rich = qobject_cast<QTextEdit*>(m_field))
            menu = rich->createStandardContextMenu(receiver == m_field ? rich->cursorRect().center() : menuEvent.pos());
        if (!menu) return false;
        // The menu runs its own event loop, in which the field and its menu may be destroyed. The
        // guard then turns null and deleting it does nothing; after exec() no member is used.
        const QPointer<QMenu> guard(menu);
        AddMenuEntries(*menu, menuEvent, *receiver);
        menu->exec(menuEvent.globalPos());
        delete guard.data();
        return true;
    }
    return false;
}

// A menu opened by key refers to the text cursor, as does one that reaches an editor itself,
// because cursorForPosition() expects viewport coordinates.
int SpellField::PositionAt(const QContextMenuEvent& event, const QWidget& receiver) const {
    const bool mouse = event.reason() == QContextMenuEvent::Mouse;
    if (m_line) return mouse ? m_line->cursorPositionAt(event.pos()) : m_line->cursorPosition();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field)) {
        if (!mouse || &receiver == m_field) return plain->textCursor().position();
        return plain->cursorForPosition(event.pos()).position();
    }
    if (auto* rich = qobject_cast<QTextEdit*>(m_field)) {
        if (!mouse || &receiver == m_field) return rich->textCursor().position();
        return rich->cursorForPosition(event.pos()).position();
    }
    return -1;
}

QString SpellField::TextOf(const FlaggedWord& word) const {
    if (m_line) return m_line->text().mid(word.start, word.length);
    if (!m_document) return {};
    QTextCursor cursor(m_document);
    cursor.setPosition(static_cast<int>(word.start));
    cursor.setPosition(static_cast<int>(word.start + word.length), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Puts the entries in front of those already in the menu. Without a flagged word at the position
// it returns false and leaves the menu unchanged.
bool SpellField::AddMenuEntries(QMenu& menu, const QContextMenuEvent& event, const QWidget& receiver) {
    const int position = PositionAt(event, receiver);
    const QList<FlaggedWord> words = Flagged();
    // Both ends count: a word at 4 of length 5 is hit from 4 to 9, so a cursor just behind its
    // last letter still finds it.
    const auto hit = std::find_if(words.begin(), words.end(), [position](const FlaggedWord& w) {
        return w.start <= position && position <= w.start + w.length;
    });
    if (hit == words.end()) return false;
    const FlaggedWord word = *hit;
    const QString text = TextOf(word);
    SpellService& service = SpellService::Instance();

    QList<QAction*> entries;
    // Choosing an entry may come after the field is gone, so the pointer is tested before use.
    const QPointer<SpellField> self(this);
    for (const QString& suggestion : service.Suggestions(text)) {
        auto* entry = new QAction(suggestion, &menu);
        connect(entry, &QAction::triggered, this, [self, word, suggestion] {
            if (self) self->Replace(word, suggestion);
        });
        entries.push_back(entry);
    }
    if (entries.isEmpty()) {
        auto* none = new QAction(text::kNoSuggestions.toString(), &menu);
        none->setEnabled(false);
        entries.push_back(none);
    }
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    entries.push_back(separator);
    auto* add = new QAction(text::kAddToDictionary.toString(), &menu);
    // Needs only the service and a copy of the word, not this field. The same holds for the skip
    // entry.
    connect(add, &QAction::triggered, &service, [&service, text] { service.AddToDictionary(text); });
    entries.push_back(add);
    auto* skip = new QAction(text::kSkip.toString(), &menu);
    connect(skip, &QAction::triggered, &service, [&service, text] { service.Skip(text); });
    entries.push_back(skip);
    if (!menu.actions().isEmpty()) {
        auto* last = new QAction(&menu);
        last->setSeparator(true);
        entries.push_back(last);
    }
    // With no action to insert before, insertActions() appends.
    QAction* before = menu.actions().isEmpty() ? nullptr : menu.actions().front();
    menu.insertActions(before, entries);
    return true;
}

// The word's positions date from when the menu was filled, so the text must not have changed
// since.
void SpellField::Replace(const FlaggedWord& word, const QString& replacement) {
    // As if an input method committed the word over its misspelling: the
    // field's own checks and its undo see an ordinary edit.
    if (m_line) {
        m_line->setSelection(static_cast<int>(word.start), static_cast<int>(word.length));
    } else if (m_document) {
        QTextCursor cursor(m_document);
        cursor.setPosition(static_cast<int>(word.start));
        cursor.setPosition(static_cast<int>(word.start + word.length), QTextCursor::KeepAnchor);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
            plain->setTextCursor(cursor);
        else if (auto* rich = qobject_cast<QTextEdit*>(m_field))
            rich->setTextCursor(cursor);
    }
    // A committed string takes the place of the selection, which is why the word is selected
    // first. The edit then leads to a new check by the same signals as typing.
    QInputMethodEvent commit;
    commit.setCommitString(replacement);
    QCoreApplication::sendEvent(m_field, &commit);
}

}  // namespace spell
