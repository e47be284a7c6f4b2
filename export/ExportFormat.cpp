/*
 * Tells an export format from the letters after a path's last dot, and which formats need Qt.
 */
#include "export/ExportFormat.h"

#include <algorithm>
#include <cctype>
#include <string>

std::optional<ExportFormat> ExportFormatOfPath(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    // A dot before a separator belongs to a directory: in "a.b/c" the last dot is at 1 and a slash
    // follows at 3, so there is no extension.
    if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos) return std::nullopt;
    std::string extension(path.substr(dot + 1));
    // tolower is undefined for negative values, which a plain char above 0x7F may have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "odt") return ExportFormat::Odt;
    if (extension == "html" || extension == "htm") return ExportFormat::Html;
    if (extension == "pdf") return ExportFormat::Pdf;
    if (extension == "txt") return ExportFormat::Text;
    return std::nullopt;
}

bool IsRichFormat(ExportFormat format) {
    return format == ExportFormat::Odt || format == ExportFormat::Pdf;
}
