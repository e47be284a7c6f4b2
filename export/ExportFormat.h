// The formats a readable copy can be written in, told by the file's extension.
#pragma once

#include <optional>
#include <string_view>

enum class ExportFormat { Odt, Html, Pdf, Text };

// By the name's last extension, in any case: ".odt", ".html" (or ".htm"),
// ".pdf", ".txt"; nullopt for anything else.
std::optional<ExportFormat> ExportFormatOfPath(std::string_view path);
// Whether the format needs Qt's document classes (ODT, PDF).
bool IsRichFormat(ExportFormat format);
