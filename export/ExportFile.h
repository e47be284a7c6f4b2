// Writing an export to its file the way Save writes a template: into a
// temporary file beside the target that takes the target's name only when
// complete; FIFOs, devices and read-only files refused, nothing left behind.
#pragma once

#include "export/ExportFormat.h"
#include "export/ExportProgress.h"
#include "export/ExportSink.h"
#include "model/FileError.h"
#include "model/export/ReadableCopy.h"
#include "model/io/FileWrite.h"

#include <functional>
#include <string>
#include <string_view>

// Streams what `produce` writes to its sink into `path`; false (with `error`)
// when the file could not be written or `produce` gave up. A file written
// without some of the old file's metadata is a success that says so in `lost`
// (when given), as a save does.
bool WriteExportFile(const std::string& path, const std::function<bool(const ExportSink&)>& produce, FileError* error,
                     MetadataLoss* lost = nullptr);
bool WriteExportFile(const std::string& path, std::string_view bytes, FileError* error, MetadataLoss* lost = nullptr);

// HTML or text into `path`: the formats that need no Qt. `title` names the HTML
// page. When `progress` asks to stop, nothing is written (error Abandoned).
bool ExportPlain(const Template& tmpl, const readable::Scope& scope, ExportFormat format, std::string_view title,
                 const std::string& path, FileError* error, MetadataLoss* lost = nullptr,
                 ExportProgress* progress = nullptr);
