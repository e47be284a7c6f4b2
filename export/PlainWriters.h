// The readable copy as one self-contained UTF-8 HTML page and as UTF-8 plain
// text: standard C++ only, so that talver-tool writes them without Qt. The
// layout is the model's (model/export/ReadableCopy.h); these only render it.
#pragma once

#include "export/ExportProgress.h"
#include "export/ExportSink.h"
#include "model/export/ReadableCopy.h"

#include <string_view>

#ifdef _WIN32
inline constexpr std::string_view kSystemLineEnd = "\r\n";
#else
inline constexpr std::string_view kSystemLineEnd = "\n";
#endif

// A whole page: `title` (UTF-8) names it in the browser's tab. False when the
// sink failed or `progress` (when given) asked to stop.
bool WriteHtml(const Template& tmpl, const readable::Scope& scope, std::string_view title, const ExportSink& sink,
               ExportProgress* progress = nullptr);
// Only the body's markup, for the clipboard's text/html beside the page's
// own: what a word processor or an e-mail pastes.
bool WriteHtmlFragment(const Template& tmpl, const readable::Scope& scope, const ExportSink& sink);
// Indented text, each line ended by `lineEnd`.
bool WritePlainText(const Template& tmpl, const readable::Scope& scope, const ExportSink& sink,
                    std::string_view lineEnd = kSystemLineEnd, ExportProgress* progress = nullptr);
