#include "export/RichPages.h"

#include "export/RichDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace {

// The documents are laid out in their own pixels, 96 to the inch, and scaled
// onto the device.
constexpr qreal kDocumentDpi = 96;
constexpr qreal kMargin = 2.0 / 2.54 * kDocumentDpi;  // 2 cm
// Small enough that no piece's layout comes near the limit of its coordinates.
constexpr int kBlocksPerPiece = 20000;

class PagePainter {
public:
    PagePainter(QPagedPaintDevice& device, QPainter& painter)
        : m_device(device),
          m_painter(painter),
          m_scale(static_cast<qreal>(device.logicalDpiY()) / kDocumentDpi),
          m_body(static_cast<qreal>(device.width()) / m_scale - 2 * kMargin,
                 static_cast<qreal>(device.height()) / m_scale - 2 * kMargin) {}

    QSizeF Body() const { return m_body; }

    // Every page of `document`, whose page size is the body.
    bool Paint(QTextDocument& document) {
        for (int page = 0; page < document.pageCount(); ++page) {
            if (m_pages > 0 && !m_device.newPage()) return false;
            ++m_pages;
            const QRectF view(0, page * m_body.height(), m_body.width(), m_body.height());
            m_painter.save();
            m_painter.scale(m_scale, m_scale);
            m_painter.translate(kMargin, kMargin - view.top());
            m_painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&m_painter, context);
            m_painter.restore();
            PageNumber(document.defaultFont());
        }
        return true;
    }

private:
    // At the foot of the page, on the right, as QTextDocument::print puts it.
    void PageNumber(QFont font) {
        // In the document's pixels, as its text is: points would be taken at
        // the device's resolution and then scaled once more.
        if (font.pointSizeF() > 0) font.setPixelSize(qRound(font.pointSizeF() * kDocumentDpi / 72));
        m_painter.save();
        m_painter.scale(m_scale, m_scale);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        const QString number = QString::number(m_pages);
        const QFontMetricsF metrics(font);
        const QPointF at(kMargin + m_body.width() - metrics.horizontalAdvance(number),
                         kMargin + m_body.height() + metrics.ascent() + 5);
        m_painter.drawText(at, number);
        m_painter.restore();
    }

    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    qreal m_scale;
    QSizeF m_body;
    int m_pages = 0;
};

}  // namespace

bool PaintReadablePages(const Template& tmpl, const readable::Scope& scope, const QString& title,
                        QPagedPaintDevice& device, ExportProgress* progress, const std::function<void()>& stopped) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    PagePainter pages(device, painter);
    ProgressCounter counter(progress, tmpl, scope);
    const bool painted = ForEachReadablePiece(
                             tmpl, scope, title, kBlocksPerPiece,
                             [&pages](QTextDocument& document) {
                                 document.setPageSize(pages.Body());
                                 return pages.Paint(document);
                             },
                             &counter) &&
                         counter.Finished();
    if (progress != nullptr && progress->Stopped() && stopped) stopped();
    return painter.end() && painted;
}
