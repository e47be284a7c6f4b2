// talver-export: the ODT and PDF writer that talver-tool starts, so that the
// tool itself never loads Qt. It reads a template file's bytes from standard
// input and writes the readable copy to standard output, through the editor's
// own writers; the tool words every failure and writes the file safely.
//   talver-export odt|pdf TITLE
// Its exit status says why no document came (export/ExportHelperExit.h).
// It needs no display: on Linux it always runs on Qt's offscreen platform, on
// Windows on the default one, which shows no window unless asked to.
#include "export/ExportFormat.h"
#include "export/ExportHelperExit.h"
#include "export/RichWriters.h"
#include "model/Template.h"

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace {

std::optional<ExportFormat> FormatNamed(std::string_view name) {
    if (name == "odt") return ExportFormat::Odt;
    if (name == "pdf") return ExportFormat::Pdf;
    return std::nullopt;
}

bool ReadStandardInput(std::vector<std::uint8_t>& bytes) {
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < sizeof buffer) return std::ferror(stdin) == 0;
    }
}

// The title as given: argv holds it in the ANSI code page on Windows, which
// cannot spell every file name.
QString TitleArgument(char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    QString title = wide != nullptr && count == 3 ? QString::fromWCharArray(wide[2]) : QString::fromLocal8Bit(argv[2]);
    ::LocalFree(wide);
    return title;
#else
    return QString::fromUtf8(argv[2]);
#endif
}

// Qt's warnings (a missing font, the platform's chatter) are no business of the
// tool's user: the exit status says what went wrong.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {
}

int Run(int argc, char** argv) {
    if (argc != 3) return kHelperUsage;
    const std::optional<ExportFormat> format = FormatNamed(argv[1]);
    if (!format) return kHelperUsage;
    std::vector<std::uint8_t> input;
    if (!ReadStandardInput(input)) return kHelperStreamFailed;
    Template tmpl;
    if (!tmpl.LoadFromBytes(input)) return kHelperNotTemplate;
    input = {};

#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qInstallMessageHandler(DropMessage);
    const QString title = TitleArgument(argv);
    // Qt sees no argument of ours: a title such as "-reverse" is no option of Qt's.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!CanExport(*format)) return kHelperNotWritten;
    const QByteArray bytes = RichBytes(tmpl, {}, *format, title);
    if (bytes.isEmpty()) return kHelperNotWritten;
    const auto size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0) return kHelperStreamFailed;
    return kHelperWritten;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The template and the document are bytes: no CR added, none taken away.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return kHelperOutOfMemory;
    }
}
