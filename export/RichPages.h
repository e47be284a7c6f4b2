// The readable copy on the pages of a paged device (a PDF writer, a printer):
// the device's page with margins of 2 cm, each page's number at its foot,
// page after page however long the copy is.
#pragma once

#include "export/ExportProgress.h"
#include "model/export/ReadableCopy.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

// False when the device could not be painted on, or when `progress` (when
// given) asked to stop: then no further page is painted, and `stopped` (when
// given) runs before the painter lets the device go, where a printer's job is
// aborted.
bool PaintReadablePages(const Template& tmpl, const readable::Scope& scope, const QString& title,
                        QPagedPaintDevice& device, ExportProgress* progress = nullptr,
                        const std::function<void()>& stopped = {});
