// What the export suites share: a template that shows every part of the
// layout, and the real readers of the exported formats.
#pragma once

#include "model/Template.h"

#include <QString>
#include <QStringList>

// The readers are Linux programs (Python, poppler); under Wine the cases that
// need them are skipped. A Qt built without its PDF or ODF writer (the Windows
// cross build's) skips the cases of that format.
#ifdef _WIN32
#define SKIP_WITHOUT_READERS() GTEST_SKIP() << "the formats' readers run on Linux"
#else
#define SKIP_WITHOUT_READERS() static_cast<void>(0)
#endif
#define SKIP_UNLESS_WRITTEN(format) \
    if (!CanExport(format)) GTEST_SKIP() << "this build's Qt does not write the format"

// Under Wine, with TALVER_READ_ON_LINUX naming a folder, a copy of `path` goes
// there as NAME, for the Windows checks' script to read with the Linux readers
// once the suite has run; elsewhere nothing happens.
void KeepForLinuxReaders(const QString& path, const QString& name);

// Information strings, a section with a two-line text, a parameter with
// options, a section eight levels deep and a byte without a Unicode form.
Template ExportSample();

// The lines of a reader's output, without the empty ones at the end.
QStringList Lines(const QString& text);

// The lines a reader shows for the sample's "Уровень 2" and what lies below it.
QStringList SampleDeepLines();

struct ReaderRun {
    bool started = false;  // false: the reader is not installed
    int exitCode = -1;
    QString out;  // UTF-8 standard output
};
// Runs `program` with `arguments` to its end.
ReaderRun RunReader(const QString& program, const QStringList& arguments);
// The page or document as its reader sees it: one "TAG\ttext" line per element.
ReaderRun ReadHtml(const QString& path);
ReaderRun ReadOdt(const QString& path);
// pdftotext's text of `path` (pages `first` to `last`, 0 for all).
ReaderRun ReadPdf(const QString& path, int first = 0, int last = 0);
ReaderRun PdfInfo(const QString& path);
