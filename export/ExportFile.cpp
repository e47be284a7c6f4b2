/*
 * Streams a writer's text into a file through WriteFileReplacing. The string overload and
 * ExportPlain both end in the streaming overload, which adapts text pieces to the byte spans the
 * file code takes. A false from the file side goes back through the sink to the writer, and the
 * writer's own false goes on to WriteFileReplacing.
 */
#include "export/ExportFile.h"

#include "export/PlainWriters.h"
#include "model/io/FileWrite.h"

#include <cstdint>
#include <span>

bool WriteExportFile(const std::string& path, const std::function<bool(const ExportSink&)>& produce, FileError* error,
                     MetadataLoss* lost) {
    const ContentProducer producer = [&produce](const ContentWriter& write) {
        const ExportSink sink = [&write](std::string_view piece) {
            return write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
        };
        return produce(sink);
    };
    return WriteFileReplacing(path, producer, error, lost);
}

bool WriteExportFile(const std::string& path, std::string_view bytes, FileError* error, MetadataLoss* lost) {
    return WriteExportFile(
        path, [bytes](const ExportSink& sink) { return sink(bytes); }, error, lost);
}

bool ExportPlain(const Template& tmpl, const readable::Scope& scope, ExportFormat format, std::string_view title,
                 const std::string& path, FileError* error, MetadataLoss* lost, ExportProgress* progress) {
    return WriteExportFile(
        path,
        [&](const ExportSink& sink) {
            // Only Html is told apart here: Odt or Pdf would come out as plain text, so callers
            // must sort those out first.
            return format == ExportFormat::Html ? WriteHtml(tmpl, scope, title, sink, progress)
                                                : WritePlainText(tmpl, scope, sink, kSystemLineEnd, progress);
        },
        error, lost);
}
