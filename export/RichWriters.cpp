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
    if (!writer.write(&document)) return {};
    return bytes;
}

QByteArray PdfBytes([[maybe_unused]] const Template& tmpl, [[maybe_unused]] const readable::Scope& scope,
                    [[maybe_unused]] const QString& title) {
    QByteArray bytes;
#if QT_CONFIG(pdf)
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Тальвер"));
        if (!PaintReadablePages(tmpl, scope, title, writer)) return {};
    }  // the writer finishes the file when it goes
#endif
    return bytes;
}

QByteArray RichBytes(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title) {
    return format == ExportFormat::Odt ? OdtBytes(*BuildReadableDocument(tmpl, scope, title))
                                       : PdfBytes(tmpl, scope, title);
}

bool ExportReadableCopy(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title,
                        const std::string& path, FileError* error, MetadataLoss* lost) {
    if (!IsRichFormat(format)) return ExportPlain(tmpl, scope, format, title.toStdString(), path, error, lost);
    const QByteArray bytes = RichBytes(tmpl, scope, format, title);
    if (bytes.isEmpty()) {
        if (error) *error = SystemError(path, FileErrc::WriteError);
        return false;
    }
    return WriteExportFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error,
                           lost);
}
