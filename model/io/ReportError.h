// Filling in the caller's FileError, which every reading and writing function
// takes as an optional pointer.
#pragma once

#include "model/FileError.h"

#include <string>

inline void ReportError(FileError* error, const std::string& path, FileErrc code, int sysError = 0) {
    if (error != nullptr) *error = SystemError(path, code, sysError);
}

// A failed system call's errno (or Windows error code, for the platform's own
// translation see WindowsFile.h) while reading or writing `path`.
inline void ReportSystemError(FileError* error, const std::string& path, int sysError, bool writing) {
    if (error != nullptr) *error = SystemError(path, sysError, writing);
}
