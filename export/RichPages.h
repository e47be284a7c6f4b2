// The readable copy on the pages of a paged device (a PDF writer, a printer):
// the device's page with margins of 2 cm, each page's number at its foot,
// page after page however long the copy is.
#pragma once

#include "model/export/ReadableCopy.h"

#include <QString>

class QPagedPaintDevice;

// False when the device could not be painted on.
bool PaintReadablePages(const Template& tmpl, const readable::Scope& scope, const QString& title,
                        QPagedPaintDevice& device);
