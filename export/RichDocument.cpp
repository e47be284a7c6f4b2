/*
 * Turns the blocks of a readable copy into Qt text documents, either one for the whole copy or a
 * row of smaller ones. Both ways walk the blocks with ForEachBlock and let a DocumentBuilder
 * append each as a paragraph at its cursor. The builder is tied to one document, so it is dropped
 * before that document is returned, handed on or replaced. A counter, when given, is asked after
 * each block and can end the walk.
 */
#include "export/RichDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <array>
#include <memory>

namespace {

using readable::Block;
using readable::BlockKind;

// Sizes are in points, while margins are in the document's pixels.
constexpr qreal kBodyPoints = 11;
// Heading sizes by level 1..6.
constexpr std::array<qreal, readable::kDeepestHeading> kHeadingPoints = {18, 15, 13, 12, 11.5, 11};
constexpr qreal kNotePoints = 9;
// Per level below the deepest heading, in the document's pixels (96 per inch): 24 points.
constexpr qreal kIndentPixels = 32;

QString JoinedLines(const Block& block) {
    QString text;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        if (i > 0) text += QChar::LineSeparator;  // a line break inside the paragraph
        text += QString::fromUtf8(block.lines[i].data(), static_cast<qsizetype>(block.lines[i].size()));
    }
    return text;
}

// Appends blocks in the order given. The bold, italic and note formats are copied from m_body
// after its size is set, so they share whatever they do not override. The document must outlive
// the builder's use.
class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument& document) : m_cursor(&document) {
        m_body.setFontPointSize(kBodyPoints);
        m_bold = m_body;
        m_bold.setFontWeight(QFont::Bold);
        m_italic = m_body;
        m_italic.setFontItalic(true);
        m_note = m_body;
        m_note.setFontPointSize(kNotePoints);
        m_note.setForeground(QColor(0x55, 0x55, 0x55));
    }

    void Add(const Block& block) {
        QTextBlockFormat paragraph;
        // A margin rather than an indent level: Qt's ODF writer keeps margins exactly.
        paragraph.setLeftMargin(static_cast<qreal>(readable::IndentSteps(block.depth)) * kIndentPixels);
        paragraph.setTopMargin(2);
        paragraph.setBottomMargin(2);
        const QString text = JoinedLines(block);
        switch (block.kind) {
        case BlockKind::Information:
            Start(paragraph, m_bold);
            Insert(Label(block), m_bold);
            Insert(QStringLiteral(" ") + text, m_body);
            break;
        case BlockKind::Heading:
            // Levels count from 1 and the table from 0: level 3 takes kHeadingPoints[2], 13
            // points. Level 0, below the deepest heading, must not reach the table and becomes a
            // bold body paragraph, told apart by its left margin.
            if (const std::size_t level = readable::HeadingLevel(block.depth); level > 0) {
                paragraph.setHeadingLevel(static_cast<int>(level));
                paragraph.setTopMargin(10);
                paragraph.setBottomMargin(4);
                QTextCharFormat heading = m_bold;
                heading.setFontPointSize(kHeadingPoints[level - 1]);
                Start(paragraph, heading);
                Insert(text, heading);
            } else {
                Start(paragraph, m_bold);
                Insert(text, m_bold);
            }
            break;
        case BlockKind::Text:
            Start(paragraph, m_body);
            Insert(text, m_body);
            break;
        case BlockKind::Parameter:
            Start(paragraph, m_italic);
            // The space is added only when text follows, so a parameter without lines shows just
            // its label.
            Insert(block.lines.empty() ? Label(block) : Label(block) + QStringLiteral(" ") + text, m_italic);
            break;
        case BlockKind::Note:
            Start(paragraph, m_note);
            Insert(text, m_note);
            break;
        }
    }

private:
    static QString Label(const Block& block) {
        return QString::fromUtf8(block.label.data(), static_cast<qsizetype>(block.label.size()));
    }
    // Opens the paragraph that the following Insert calls fill. A new QTextDocument already holds
    // one empty block; inserting another for the first paragraph would leave a blank line at the
    // top.
    void Start(const QTextBlockFormat& paragraph, const QTextCharFormat& format) {
        // The document's first, empty block takes the first paragraph.
        if (m_first) {
            m_cursor.setBlockFormat(paragraph);
            m_cursor.setBlockCharFormat(format);
            m_first = false;
        } else {
            m_cursor.insertBlock(paragraph, format);
        }
    }
    void Insert(const QString& text, const QTextCharFormat& format) {
        // An empty text still has its paragraph, since Start has made it.
        if (!text.isEmpty()) m_cursor.insertText(text, format);
    }

    QTextCursor m_cursor;
    QTextCharFormat m_body, m_bold, m_italic, m_note;
    bool m_first = true;
};

std::unique_ptr<QTextDocument> NewDocument(const QString& title) {
    auto document = std::make_unique<QTextDocument>();
    // A copy is made once and never edited: no undo steps to keep.
    document->setUndoRedoEnabled(false);
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
    return document;
}

}  // namespace

// A stopped walk drops the half-built document and returns null, so a caller never gets part of a
// copy.
std::unique_ptr<QTextDocument> BuildReadableDocument(const Template& tmpl, const readable::Scope& scope,
                                                     const QString& title, ProgressCounter* counter) {
    std::unique_ptr<QTextDocument> document = NewDocument(title);
    auto builder = std::make_unique<DocumentBuilder>(*document);
    const bool built = readable::ForEachBlock(tmpl, scope, [&builder, counter](const Block& block) {
        builder->Add(block);
        return counter == nullptr || counter->Passed(block);
    });
    builder.reset();  // its cursor lets the document go
    if (!built) return nullptr;
    return document;
}

// With blocksPerPiece 3 and seven one-paragraph blocks, the pieces hold 3, 3 and 1. The size is
// checked before a block is added, so a full document is handed over only when another block
// follows.
bool ForEachReadablePiece(const Template& tmpl, const readable::Scope& scope, const QString& title, int blocksPerPiece,
                          const std::function<bool(QTextDocument&)>& piece, ProgressCounter* counter) {
    std::unique_ptr<QTextDocument> document = NewDocument(title);
    auto builder = std::make_unique<DocumentBuilder>(*document);
    bool any = false;
    const bool walked = readable::ForEachBlock(tmpl, scope, [&](const Block& block) {
        // An empty document already counts one block; without `any`, a limit of 1 would hand over
        // an empty piece first.
        if (any && document->blockCount() >= blocksPerPiece) {
            builder.reset();
            // This false ends the walk, and the return below then does not call `piece` again.
            if (!piece(*document)) return false;
            document = NewDocument(title);
            builder = std::make_unique<DocumentBuilder>(*document);
        }
        builder->Add(block);
        any = true;
        return counter == nullptr || counter->Passed(block);
    });
    builder.reset();
    // The last document goes out only after a complete walk. A scope without blocks still gives
    // one call, with an empty document.
    return walked && piece(*document);
}
