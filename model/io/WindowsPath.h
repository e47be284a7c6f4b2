// Paths as the wide-character functions of Windows take them.
#pragma once

#ifdef _WIN32

#include <string>

// `path` (UTF-8) as a full path, and beyond MAX_PATH in the "\\?\" form that
// lifts that limit.
std::wstring WindowsFilePath(const std::string& path);

// `wide` as a full path, in the long form where it is that long.
std::wstring LongPathForm(const std::wstring& wide);

#endif
