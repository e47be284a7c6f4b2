/*
 * Renders the blocks of a readable copy as HTML or plain text. Each writer walks them once with
 * ForEachBlock, builds one block's text in a reused string and passes it to a ChunkedOutput, which
 * calls the sink for large chunks only. The walk ends early when the sink has refused a chunk or
 * the progress asks to stop. What is still gathered after the last block reaches the sink only
 * through the final Flush, so each writer must end with it.
 */
#include "export/PlainWriters.h"

#include <string>

namespace {

using readable::Block;
using readable::BlockKind;

// Works byte by byte, which is sound for UTF-8: the bytes of a multi-byte character are all 0x80
// or above and match none of the cases. Single quotes pass unchanged, so the result fits element
// text and double-quoted attributes, not single-quoted ones.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// The lines of a block, escaped and joined by <br>.
std::string EscapedLines(const Block& block) {
    std::string out;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        if (i > 0) out += "<br>";
        AppendEscaped(out, block.lines[i]);
    }
    return out;
}

constexpr std::string_view kPageStart1 =
    "<!DOCTYPE html>\n"
    "<html lang=\"ru\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
// The title goes between the two halves. pre-wrap keeps runs of spaces in the paragraphs, which a
// browser would otherwise collapse into one.
constexpr std::string_view kPageStart2 =
    "</title>\n"
    "<style>\n"
    "body { font-family: \"Liberation Serif\", \"Times New Roman\", serif; max-width: 50em; margin: 2em auto; }\n"
    "p { margin: 0.3em 0; white-space: pre-wrap; }\n"
    ".information { margin: 0; }\n"
    ".parameter { font-style: italic; }\n"
    ".note { color: #555555; font-size: smaller; }\n"
    ".deep { font-weight: bold; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// One block as HTML; blocks below the deepest heading are indented.
void AppendHtmlBlock(std::string& out, const Block& block) {
    const std::size_t indent = readable::IndentSteps(block.depth);
    const auto open = [&](std::string_view cls) {
        out += "<p";
        if (!cls.empty()) {
            out += " class=\"";
            out += cls;
            out += '"';
        }
        // Two em a step: 3 steps give "margin-left: 6em". At 0 steps the attribute is left out.
        if (indent > 0) out += " style=\"margin-left: " + std::to_string(indent * 2) + "em\"";
        out += '>';
    };
    switch (block.kind) {
    case BlockKind::Information:
        open("information");
        out += "<b>";
        AppendEscaped(out, block.label);
        out += "</b> " + EscapedLines(block) + "</p>\n";
        break;
    case BlockKind::Heading:
        // Level 0 means the block lies deeper than the headings go; it becomes a bold, indented
        // paragraph instead.
        if (const std::size_t level = readable::HeadingLevel(block.depth); level > 0) {
            const std::string tag = "h" + std::to_string(level);
            out += "<" + tag + ">" + EscapedLines(block) + "</" + tag + ">\n";
        } else {
            open("deep");
            out += EscapedLines(block) + "</p>\n";
        }
        break;
    case BlockKind::Text:
        open({});
        out += EscapedLines(block) + "</p>\n";
        break;
    case BlockKind::Parameter:
        open("parameter");
        out += "<i>";
        AppendEscaped(out, block.label);
        // The space belongs to the text, so a parameter without lines ends right after its label.
        if (!block.lines.empty()) out += ' ' + EscapedLines(block);
        out += "</i></p>\n";
        break;
    case BlockKind::Note:
        open("note");
        out += EscapedLines(block) + "</p>\n";
        break;
    }
}

// Shared by the page and the fragment; it neither flushes nor finishes the counter, which is left
// to the caller.
bool WriteHtmlBlocks(const Template& tmpl, const readable::Scope& scope, ChunkedOutput& out, ProgressCounter& counter) {
    std::string piece;
    return readable::ForEachBlock(tmpl, scope, [&](const Block& block) {
        piece.clear();
        AppendHtmlBlock(piece, block);
        out << piece;
        // A refusal shows only after the chunk that met it, so blocks may have been gathered since
        // the last good write. A block is counted once its markup has been handed on.
        return out.Ok() && counter.Passed(block);
    });
}

}  // namespace

bool WriteHtml(const Template& tmpl, const readable::Scope& scope, std::string_view title, const ExportSink& sink,
               ExportProgress* progress) {
    ProgressCounter counter(progress, tmpl, scope);
    ChunkedOutput out(sink);
    std::string escapedTitle;
    AppendEscaped(escapedTitle, title.empty() ? std::string_view("Тальвер") : title);
    out << kPageStart1 << escapedTitle << kPageStart2;
    if (!WriteHtmlBlocks(tmpl, scope, out, counter)) return false;
    out << kPageEnd;
    // Finished comes before Flush, so a stop at the last moment keeps back the final chunk and the
    // result is false.
    return counter.Finished() && out.Flush();
}

bool WriteHtmlFragment(const Template& tmpl, const readable::Scope& scope, const ExportSink& sink) {
    // With no progress the counter walks nothing in advance and lets each block pass.
    ProgressCounter counter(nullptr, tmpl, scope);
    ChunkedOutput out(sink);
    return WriteHtmlBlocks(tmpl, scope, out, counter) && out.Flush();
}

bool WritePlainText(const Template& tmpl, const readable::Scope& scope, const ExportSink& sink,
                    std::string_view lineEnd, ExportProgress* progress) {
    ProgressCounter counter(progress, tmpl, scope);
    ChunkedOutput out(sink);
    // Keeps the text from opening with an empty line when its first block is a heading.
    bool first = true;
    bool afterInformation = false;
    std::string piece;
    const bool walked = readable::ForEachBlock(tmpl, scope, [&](const Block& block) {
        piece.clear();
        // An empty line parts the information from the items and each section from what went before.
        if (!first && (block.kind == BlockKind::Heading || (afterInformation && block.kind != BlockKind::Information)))
            piece += lineEnd;
        first = false;
        afterInformation = block.kind == BlockKind::Information;
        // Four spaces for each depth beyond the first: depth 1 gives none, depth 3 gives 8. The
        // test keeps depth 0 from being reduced below zero.
        const std::string indent(block.depth > 1 ? (block.depth - 1) * 4 : 0, ' ');
        std::string lead = indent;
        if (!block.label.empty()) {
            lead += block.label;
            lead += ' ';
        }
        if (block.lines.empty()) {
            // A parameter without text still shows its place.
            while (!lead.empty() && lead.back() == ' ') lead.pop_back();
            piece += lead;
            piece += lineEnd;
        }
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            // The label stands on the first line only; further lines start at the bare indent, not
            // under the text behind the label.
            piece += i == 0 ? lead : indent;
            piece += block.lines[i];
            piece += lineEnd;
        }
        out << piece;
        return out.Ok() && counter.Passed(block);
    });
    // After a broken-off walk neither Finished nor Flush runs, so a stopped copy is never reported
    // as complete.
    return walked && counter.Finished() && out.Flush();
}
