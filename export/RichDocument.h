// The readable copy as a QTextDocument, from which Qt writes ODT and PDF and
// prints: headings with their levels, line breaks as line separators, the
// parameters in italics, the notes small and grey.
#pragma once

#include "model/export/ReadableCopy.h"

#include <QString>
#include <QTextDocument>

#include <memory>

std::unique_ptr<QTextDocument> BuildReadableDocument(const Template& tmpl, const readable::Scope& scope,
                                                     const QString& title);
