#include "ToolCommands.h"

#include "ExportHelper.h"
#include "FileBytes.h"
#include "ImportedTreeCheck.h"
#include "JsonImport.h"
#include "JsonMirror.h"
#include "Listing.h"
#include "OutputTarget.h"
#include "ToolMessages.h"
#include "export/ExportFile.h"
#include "export/ExportFormat.h"
#include "model/Template.h"
#include "model/TemplateWalk.h"
#include "model/io/FileRead.h"
#include "model/io/FileWrite.h"

#include <array>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace talver_cli {
namespace {

constexpr std::string_view kProgram = "talver-tool";

using Args = std::vector<std::string>;

// Where messages go; every line carries the program name, so that a script's
// log says who complained.
class Messages {
public:
    explicit Messages(std::ostream& err) : m_err(err) {}
    int Fail(const std::string& message) {
        m_err << kProgram << ": " << message << "\n";
        return kExitFailure;
    }
    void Warn(const std::string& message) { m_err << kProgram << ": warning: " << message << "\n"; }
    // The end of a command that wrote `path`: a success only when nothing of the
    // old file's metadata was left behind.
    int Written(const std::string& path, const MetadataLoss& lost) {
        if (!lost.Any()) return kExitOk;
        Warn(MetadataLossMessage(path, lost));
        return kExitIncomplete;
    }
    int UsageError(const std::string& message) {
        m_err << kProgram << ": " << message << "\n" << UsageText();
        return kExitUsage;
    }

private:
    std::ostream& m_err;
};

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A template file as the editor would see it: read, and repaired by the model
// when its child-list links do not form a tree.
struct LoadedFile {
    Template tmpl;
    LoadReport report;
    // Size of the content as read, kept because Check compares it with the size of the template
    // written anew.
    std::size_t fileSize = 0;
};

constexpr std::uint8_t kTemplateSignature = 0xD0;

// False (message written) when the file cannot be read or is cut short: no
// command works on a part of a template.
bool LoadFile(const std::string& path, LoadedFile& file, Messages& messages) {
    std::string error;
    FileContent content;
    if (!ReadInputFile(path, content, error, kTemplateSignature)) {
        messages.Fail(error);
        return false;
    }
    file.fileSize = content.size;
    if (file.tmpl.LoadFromBytes(content.Bytes(), &file.report)) return true;
    // The model saw bytes and no file name, so the path has to be filled in before the message is
    // worded.
    file.report.error.path = path;
    messages.Fail(ReadFailureMessage(file.report.error));
    return false;
}

// dump and export-json go on with the repaired template, as the editor would,
// but say what was changed: the output then differs from the file.
void WarnAboutRepairs(const std::string& path, const LoadedFile& file, Messages& messages) {
    // One warning per repair, on the message stream, so the listing or the JSON on standard output
    // stays unmixed.
    for (const LinkRepair& repair : file.report.repairs)
        messages.Warn(InputName(path) + ": damaged structure, repaired on reading: " + RepairText(repair));
}

bool WriteToStream(std::ostream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

int Dump(const Args& args, std::ostream& out, Messages& messages) {
    LoadedFile file;
    if (!LoadFile(args[0], file, messages)) return kExitFailure;
    WarnAboutRepairs(args[0], file, messages);
    out << TemplateListing(file.tmpl);
    return kExitOk;
}

int ExportJson(const Args& args, std::ostream& out, Messages& messages) {
    LoadedFile file;
    if (!LoadFile(args[0], file, messages)) return kExitFailure;
    OutputTarget target;
    FileError error;
    if (!ResolveOutput(args.size() > 1 ? args[1] : "-", args[0], target, error))
        return messages.Fail(WriteFailureMessage(error));
    WarnAboutRepairs(args[0], file, messages);
    // The text goes out as it is made, never held whole.
    if (target.standardOutput) {
        WriteTemplateJson(file.tmpl, [&out](std::span<const std::uint8_t> piece) { return WriteToStream(out, piece); });
        return kExitOk;  // main() reports a failed standard output
    }
    const auto produce = [&file](const ContentWriter& write) { return WriteTemplateJson(file.tmpl, write); };
    MetadataLoss lost;
    if (!WriteFileReplacing(target.path, produce, &error, &lost)) return messages.Fail(WriteFailureMessage(error));
    return messages.Written(target.path, lost);
}

int ImportJson(const Args& args, std::ostream& out, Messages& messages) {
    const std::string& jsonPath = args[0];
    std::string error;
    PiecewiseInput input;
    if (!input.Open(jsonPath, error)) return messages.Fail(error);
    OutputTarget target;
    FileError writeError;
    if (!ResolveOutput(args[1], jsonPath, target, writeError)) return messages.Fail(WriteFailureMessage(writeError));

    // The text streams through the import, which keeps only the template.
    Template tmpl;
    const bool imported = TemplateFromJsonPieces([&input] { return input.Next(); }, tmpl, error);
    if (input.Failed()) return messages.Fail(input.Error());
    if (!imported || !CheckImportedTree(tmpl, error)) return messages.Fail(InputName(jsonPath) + ": " + error);

    if (target.standardOutput) {
        std::vector<std::uint8_t> bytes;
        if (!tmpl.SaveToBytes(bytes, &writeError)) {
            writeError.path = target.path;
            return messages.Fail(WriteFailureMessage(writeError));
        }
        WriteToStream(out, bytes);
        return kExitOk;
    }
    MetadataLoss lost;
    if (!tmpl.Save(target.path, &writeError, &lost)) return messages.Fail(WriteFailureMessage(writeError));
    return messages.Written(target.path, lost);
}

int Check(const Args& args, std::ostream& out, Messages& messages) {
    const std::string& path = args[0];
    LoadedFile file;
    if (!LoadFile(path, file, messages)) return kExitFailure;
    // Loading succeeds for a repaired file, so the damage has to be looked for in the report. The
    // loop prints a line for each repair before the command fails, rather than stopping at the
    // first.
    if (file.report.Repaired()) {
        for (const LinkRepair& repair : file.report.repairs)
            messages.Fail(InputName(path) + ": damaged structure, opening repairs it: " + RepairText(repair));
        return kExitFailure;
    }
    const TemplateStats stats = ComputeStats(file.tmpl);
    std::string summary = path + ": " + Counted(stats.lists, "list", "lists") + ", " +
                          Counted(stats.items, "item", "items") + ", depth " + std::to_string(stats.depth);
    // The format allows anything after the last item; it is worth a word, since
    // the editor will not keep it.
    std::vector<std::uint8_t> resaved;
    // Writing the template anew gives the length without trailing bytes: a file of 120 bytes that
    // saves as 100 is reported with "20 bytes after the last item ignored". The comparison also
    // keeps the unsigned subtraction from wrapping. If saving fails, the summary merely lacks this
    // remark.
    if (file.tmpl.SaveToBytes(resaved) && resaved.size() < file.fileSize)
        summary += ", " + Counted(file.fileSize - resaved.size(), "byte", "bytes") + " after the last item ignored";
    out << summary << "\n";
    return kExitOk;
}

// The page's title: the input's file name, as the editor's title shows it.
std::string TitleOf(const std::string& path) {
    if (path == "-") return "talver";
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ODT and PDF come from talver-export, which lays the pages out with Qt: the
// tool itself does not load Qt, so that it still checks a template where memory
// is short. The helper is given the template as it was read (repairs done) and
// its document streams into the same safe replacement as every other output.
int ExportThroughHelper(const LoadedFile& file, ExportFormat format, const std::string& title,
                        const std::string& outPath, Messages& messages) {
    int sysError = 0;
    const std::string helper = ExportHelperPath(&sysError);
    if (helper.empty()) {
        HelperEnd unknown;
        unknown.sysError = sysError;
        return messages.Fail(HelperFailureMessage(outPath, "talver-export", unknown));
    }
    FileError error;
    std::vector<std::uint8_t> bytes;
    if (!file.tmpl.SaveToBytes(bytes, &error)) {
        error.path = outPath;
        return messages.Fail(WriteFailureMessage(error));
    }
    std::optional<HelperEnd> end;
    const std::vector<std::string> arguments = {format == ExportFormat::Odt ? "odt" : "pdf", title};
    const ContentProducer produce = [&](const ContentWriter& write) {
        end = RunExportHelper(helper, arguments, bytes, write);
        return end->Succeeded();
    };
    MetadataLoss lost;
    const bool written = WriteFileReplacing(outPath, produce, &error, &lost);
    // A refused piece is the write's failure, said below; anything else that
    // ended the helper without a document is the helper's.
    if (end && !end->Succeeded() && !end->outputRefused)
        return messages.Fail(HelperFailureMessage(outPath, helper, *end));
    if (!written) return messages.Fail(WriteFailureMessage(error));
    return messages.Written(outPath, lost);
}

int Export(const Args& args, std::ostream&, Messages& messages) {
    const std::optional<ExportFormat> format = ExportFormatOfPath(args[1]);
    if (!format)
        return messages.UsageError("cannot tell the format of " + Quoted(args[1]) +
                                   ": OUT must end in .odt, .html, .pdf or .txt");
    LoadedFile file;
    if (!LoadFile(args[0], file, messages)) return kExitFailure;
    OutputTarget target;
    FileError error;
    if (!ResolveOutput(args[1], args[0], target, error)) return messages.Fail(WriteFailureMessage(error));
    if (target.standardOutput) {
        error = SystemError(args[1], FileErrc::NotRegularFile);
        return messages.Fail(WriteFailureMessage(error));
    }
    WarnAboutRepairs(args[0], file, messages);
    const std::string title = TitleOf(args[0]);
    if (IsRichFormat(*format)) return ExportThroughHelper(file, *format, title, target.path, messages);
    MetadataLoss lost;
    if (!ExportPlain(file.tmpl, {}, *format, title, target.path, &error, &lost))
        return messages.Fail(WriteFailureMessage(error));
    return messages.Written(target.path, lost);
}

struct Command {
    std::string_view name;
    // Both limits are inclusive and do not count the command name. The functions index their
    // arguments without checking, so minArgs must cover each index a function uses
    // unconditionally.
    std::size_t minArgs;
    std::size_t maxArgs;
    std::string_view arguments;
    int (*run)(const Args&, std::ostream&, Messages&);
};

constexpr std::array<Command, 5> kCommands = {{
    {"dump", 1, 1, "FILE", Dump},
    {"export", 2, 2, "FILE OUT", Export},
    {"export-json", 1, 2, "FILE [OUT]", ExportJson},
    {"import-json", 2, 2, "JSON OUT", ImportJson},
    {"check", 1, 1, "FILE", Check},
}};

// The result points into the constant table, so it stays valid; null means the name is unknown.
// Names must match exactly, abbreviations are not accepted.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

}  // namespace

std::string UsageText() {
    return "Usage: talver-tool COMMAND ARGUMENTS\n"
           "       talver-tool --help | --version\n"
           "\n"
           "Commands:\n"
           "  dump FILE               list the information strings and the item tree of a template\n"
           "  export-json FILE [OUT]  write the template as JSON to OUT, or to standard output\n"
           "  import-json JSON OUT    write the template that JSON describes to OUT\n"
           "                          (JSON '-' reads standard input)\n"

           "  export FILE OUT         write a readable copy of the template to OUT, in the\n"
           "                          format its name ends in: .odt, .html, .pdf or .txt\n"
           "  check FILE              summarise a sound template; fail for a file that is\n"
           "                          unreadable, cut short or structurally damaged\n"
           "\n"
           "Texts are UTF-8 on the tool's side and Windows-1251 in the template file.\n"
           "import-json writes nothing on any error; it refuses a JSON whose childList\n"
           "links do not form a tree, naming the first bad link, rather than write a\n"
           "file that check would call damaged.\n"
           "OUT '-' is standard output. An OUT is replaced safely (the old file stays\n"
           "whole if anything fails); one that is the input file itself, or a FIFO or a\n"
           "device other than standard output, is refused.\n"
           "Exit status: 0 success, 1 failure, 2 usage error, 3 written without some of\n"
           "the old file's metadata (its ACL or extended attributes).\n";
}

int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Messages messages(err);
    Args operands;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // A lone "-" is shorter than two characters and so counts as an operand, the name of a
        // standard stream; an empty argument does too. After "--" a leading dash means nothing:
        // `dump -- -x.tlv` gives the operands dump and -x.tlv.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Takes effect at once, even after a command name, and leaves later arguments unread.
            // An unknown option standing earlier has already ended the run with a usage error.
            out << UsageText();
            return kExitOk;
        } else if (arg == "--version") {
            out << TALVER_VERSION << "\n";
            return kExitOk;
        } else {
            return messages.UsageError("unknown option " + Quoted(arg));
        }
    }
    if (operands.empty()) return messages.UsageError("no command given");

    const Command* command = FindCommand(operands[0]);
    if (command == nullptr) return messages.UsageError("unknown command " + Quoted(operands[0]));
    // The command name is dropped, so args[0] in a command is its first real argument. Operands
    // are known not to be empty here.
    const Args commandArgs(operands.begin() + 1, operands.end());
    // Checked before the command runs, so its function may rely on the table's limits.
    // `export-json` alone yields "export-json expects FILE [OUT], got 0 arguments".
    if (commandArgs.size() < command->minArgs || commandArgs.size() > command->maxArgs)
        return messages.UsageError(std::string(command->name) + " expects " + std::string(command->arguments) +
                                   ", got " + Counted(commandArgs.size(), "argument", "arguments"));
    // Whatever goes wrong ends in a message and exit status 1, never in an
    // uncaught exception that aborts the tool.
    try {
        // bad_alloc derives from std::exception, so its handler has to stand first to be reached.
        return command->run(commandArgs, out, messages);
    } catch (const std::bad_alloc&) {
        return messages.Fail("out of memory");
    } catch (const std::exception& e) {
        return messages.Fail(std::string("unexpected failure: ") + e.what());
    }
}

}  // namespace talver_cli
