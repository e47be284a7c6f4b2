/*
 * Makes the readable copy into ODT or PDF bytes in memory and writes the copy, in whatever format
 * is asked for, to a file. ExportReadableCopy hands formats that are not rich to ExportPlain; the
 * others go through RichBytes, which takes the ODT or the PDF path, and its bytes reach
 * WriteExportFile only when there are some. Between these steps an empty array is the one sign of
 * failure, so a stop and a write error look alike until the progress object is asked.
 */
#include "export/RichWriters.h"

#include "export/ExportFile.h"
#include "export/RichDocument.h"
#include "export/RichPages.h"

#include <QtGui/qtguiglobal.h>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QTextDocumentWriter>
#if QT_CONFIG(pdf)
#include <QPdfWriter>
#endif

#include <memory>

bool CanExport(ExportFormat format) {
    switch (format) {
    case ExportFormat::Odt: return QTextDocumentWriter::supportedDocumentFormats().contains("ODF");
    case ExportFormat::Pdf:
#if QT_CONFIG(pdf)
        return true;
#else
        return false;
#endif
    case ExportFormat::Html:
    case ExportFormat::Text: return true;
    }
    return false;
}

QByteArray OdtBytes(QTextDocument& document) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "ODF");
    // A failed write may have left part of a file in the buffer, so an empty array goes back
    // instead of `bytes`.
    if (!writer.write(&document)) return {};
    return bytes;
}

QByteArray PdfBytes([[maybe_unused]] const Template& tmpl, [[maybe_unused]] const readable::Scope& scope,
                    [[maybe_unused]] const QString& title, [[maybe_unused]] ExportProgress* progress) {
    QByteArray bytes;
#if QT_CONFIG(pdf)
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // With zero margins the painter gets the whole A4 page, and the 2 cm margins are left to
        // PaintReadablePages.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Тальвер"));
        if (!PaintReadablePages(tmpl, scope, title, writer, progress)) return {};
    }  // the writer finishes the file when it goes
#endif
    return bytes;
}

QByteArray RichBytes(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title,
                     ExportProgress* progress) {
    if (format != ExportFormat::Odt) return PdfBytes(tmpl, scope, title, progress);
    // Building the document and Qt's writing it take about as long: the bar
    // stands at its middle while Qt writes.
    ProgressCounter counter(progress, tmpl, scope, 2);
    const std::unique_ptr<QTextDocument> document = BuildReadableDocument(tmpl, scope, title, &counter);
    if (!document) return {};
    QByteArray bytes = OdtBytes(*document);
    // Qt's writer tells nothing while it runs: a stop asked meanwhile counts here.
    if (!counter.Finished()) return {};
    return bytes;
}

bool ExportReadableCopy(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title,
                        const std::string& path, FileError* error, MetadataLoss* lost, ExportProgress* progress) {
    if (!IsRichFormat(format))
        return ExportPlain(tmpl, scope, format, title.toStdString(), path, error, lost, progress);
    const QByteArray bytes = RichBytes(tmpl, scope, format, title, progress);
    if (bytes.isEmpty()) {
        // Empty bytes alone do not tell a stop from a failure. Without a progress object nobody
        // can have asked to stop, so the error is then WriteError. Nothing has been written to
        // `path` at this point.
        const bool stopped = progress != nullptr && progress->Stopped();
        if (error) *error = SystemError(path, stopped ? FileErrc::Abandoned : FileErrc::WriteError);
        return false;
    }
    return WriteExportFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error,
                           lost);
}
