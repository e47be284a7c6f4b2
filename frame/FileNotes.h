// The status-bar notes of the file commands: a read or a write that failed,
// with the path and the reason, and a damaged file that was repaired on loading.
// The reason is worked out from the file system where it can be, so that the
// user reads it in the program's language; the model's own wording is the
// fallback for the rare rest (a full disk, a template too large for the format).
#pragma once

#include "model/Template.h"

#include <QString>

#include <string>

namespace filenotes {

// Why `path` could not be read, given what Load reported.
QString ReadFailureReason(const QString& path, const LoadReport& report);
// Why `path` could not be written, given the reason Save gave.
QString WriteFailureReason(const QString& path, const std::string& error);

QString ReadFailed(const QString& path, const QString& reason);
QString WriteFailed(const QString& path, const QString& reason);
QString Repaired(const QString& path);
// The reason when memory ran out while a file was read or shown.
QString OutOfMemory();

}  // namespace filenotes
