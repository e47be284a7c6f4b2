// The readable copy as ODT (Qt's ODF writer) and as PDF (A4, page numbers at
// the foot of each page), and the one entry that writes any format to a file.
#pragma once

#include "export/ExportFormat.h"
#include "export/ExportProgress.h"
#include "model/FileError.h"
#include "model/export/ReadableCopy.h"
#include "model/io/FileWrite.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Whether this build's Qt writes `format` (a Qt built without its PDF or ODF
// writer cannot); HTML and text always.
bool CanExport(ExportFormat format);

// The file's bytes; empty when Qt could not write the document, or when
// `progress` (when given) asked to stop.
QByteArray OdtBytes(QTextDocument& document);
QByteArray PdfBytes(const Template& tmpl, const readable::Scope& scope, const QString& title,
                    ExportProgress* progress = nullptr);
// ODT or PDF (`format` must be one of them), as the two above make it.
QByteArray RichBytes(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title,
                     ExportProgress* progress = nullptr);

// Writes the copy in `format` to `path` (UTF-8 in the model's spelling) through
// the same safe replacement as Save. False with `error` set when it failed;
// `lost` (when given) says what of the old file's metadata the new one lacks.
// When `progress` (when given) asks to stop, nothing is written and the error
// is Abandoned.
bool ExportReadableCopy(const Template& tmpl, const readable::Scope& scope, ExportFormat format, const QString& title,
                        const std::string& path, FileError* error, MetadataLoss* lost = nullptr,
                        ExportProgress* progress = nullptr);
