// The readable copy as a QTextDocument, from which Qt writes ODT and PDF and
// prints: headings with their levels, line breaks as line separators, the
// parameters in italics, the notes small and grey.
#pragma once

#include "export/ExportProgress.h"
#include "model/export/ReadableCopy.h"

#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>

// Null when `counter` (when given) was told to stop.
std::unique_ptr<QTextDocument> BuildReadableDocument(const Template& tmpl, const readable::Scope& scope,
                                                     const QString& title, ProgressCounter* counter = nullptr);

// The same copy in consecutive documents of about `blocksPerPiece` blocks each,
// handed to `piece` one after the other (each is gone once `piece` returns):
// a text layout cannot measure a million paragraphs in one piece, its
// positions are fixed-point numbers that overflow beyond some 30 million
// pixels. False when `piece` returned false or `counter` was told to stop.
bool ForEachReadablePiece(const Template& tmpl, const readable::Scope& scope, const QString& title, int blocksPerPiece,
                          const std::function<bool(QTextDocument&)>& piece, ProgressCounter* counter = nullptr);
