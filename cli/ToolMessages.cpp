/*
 * Builds the wording for failed reads and writes, lost metadata, a failed export helper and
 * repaired or refused list links. The functions only return text; the commands print it and put
 * the program name in front. A public message function names the file and picks the sentence,
 * while the file-local helpers supply the reason, from the system's error number or from a fixed
 * phrase for the code. Link problems have two wordings, one in terms of the template file and one
 * in terms of its JSON form.
 */
#include "ToolMessages.h"

#include "export/ExportHelperExit.h"

#include <csignal>
#include <cstring>
#include <sstream>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Numbers are printed as stored, and list 0 is the top-level list.
std::string Where(std::size_t list, std::size_t position) {
    return "list " + std::to_string(list) + ", item " + std::to_string(position);
}

// Names the same place as Where, but as a path into the JSON: list 2, position 5 gives
// lists[2][5].
std::string MirrorPath(std::size_t list, std::size_t position) {
    return "lists[" + std::to_string(list) + "][" + std::to_string(position) + "]";
}

// Gives eight digits whatever the value, leading zeros included: 65541 becomes 0x00010005 and -1
// becomes 0xFFFFFFFF.
std::string Hex(std::int32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    const auto u = static_cast<std::uint32_t>(value);
    // The counter has to be signed: after the last digit at shift 0 it becomes -4, which ends the
    // loop.
    for (int shift = 28; shift >= 0; shift -= 4) s += digits[(u >> shift) & 0xF];
    return s;
}

// Says what was being read when the data ran out. e.list counts only for ItemCount and Item,
// e.position only for Item.
std::string PartText(const FileError& e) {
    switch (e.part) {
    case FilePart::Author: return "author";
    case FilePart::Organization: return "organization";
    case FilePart::Date: return "date";
    case FilePart::ListCount: return "list count";
    case FilePart::ItemCount: return "item count of list " + std::to_string(e.list);
    case FilePart::Item: return Where(e.list, e.position);
    case FilePart::None: break;
    }
    return "the template";
}

#ifdef _WIN32
// `sysError` holds a Windows error code, which strerror does not know. The
// classified codes get the same words as on Linux; for the others the system's
// English text, if it has one, with the number for searching.
std::string WindowsReason(const FileError& e) {
    // With ALLOCATE_BUFFER the system allocates the text and stores its address here, which is why
    // the address of the pointer is passed. The text is copied into a string before LocalFree
    // releases it. IGNORE_INSERTS leaves placeholders such as %1 alone, since no arguments are
    // supplied for them.
    char* text = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(e.sysError), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                         reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : std::string();
    if (text != nullptr) ::LocalFree(text);
    // System messages usually end in a full stop and a line break, which would split the sentence:
    // "Access is denied.\r\n" has to become "Access is denied (Windows error 5)".
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    const std::string code = "Windows error " + std::to_string(e.sysError);
    return reason.empty() ? code : reason + " (" + code + ")";
}
#endif

// The system's own words where it gave a reason, else ours.
std::string SystemReason(const FileError& e) {
#ifdef _WIN32
    if (e.sysError != 0 && (e.code == FileErrc::ReadError || e.code == FileErrc::WriteError)) return WindowsReason(e);
#else
    // ReadOnly keeps its own phrase below even when an error number is set, because strerror would
    // describe only the number.
    if (e.sysError != 0 && e.code != FileErrc::ReadOnly) return std::strerror(e.sysError);
#endif
    // Reached when there is no system text to use. Several phrases match strerror's usual English,
    // so a message reads alike with or without an error number.
    switch (e.code) {
    case FileErrc::NotFound: return "No such file or directory";
    case FileErrc::AccessDenied: return "Permission denied";
    case FileErrc::ReadOnly: return "the file is read-only";
    case FileErrc::IsDirectory: return "Is a directory";
    case FileErrc::NotRegularFile: return "not a regular file (a FIFO, a device or a socket)";
    case FileErrc::SameFile: return "it is the input file itself";
    case FileErrc::NameTooLong: return "File name too long";
    case FileErrc::TooManyLinks: return "Too many levels of symbolic links";
    case FileErrc::DiskFull: return "No space left on device";
    case FileErrc::OutOfMemory: return "out of memory";
    case FileErrc::ReadError: return "read error";
    case FileErrc::WriteError: return "write error";
    case FileErrc::Abandoned: return "the content could not be produced";
    default: break;
    }
    return "error";
}

bool IsContentError(FileErrc code) {
    return code == FileErrc::Empty || code == FileErrc::NotTemplate || code == FileErrc::Truncated;
}

}  // namespace

// Picks the quote character that the name does not contain: it's is shown as "it's", and a plain
// name gets single quotes.
std::string Quoted(const std::string& path) {
    if (path.find('\'') == std::string::npos) return "'" + path + "'";
    if (path.find('"') == std::string::npos) return '"' + path + '"';
    // With both kinds of quote in the name, each single quote is written the shell's way: close
    // the quotes, add an escaped quote, open them again. The name a'b"c becomes 'a'\''b"c'.
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "-" stands for a stream in both directions, so input and output need separate functions to name
// it correctly. The stream names are not quoted, which tells them from file names.
std::string InputName(const std::string& path) {
    return path == "-" ? "standard input" : Quoted(path);
}

std::string OutputName(const std::string& path) {
    return path == "-" ? "standard output" : Quoted(path);
}

// Uses three openings: the bare name when the content is at fault, "cannot read" when reading
// failed, and "cannot open" for the remaining codes. e.path must be filled in beforehand; LoadFile
// does so after parsing bytes, which have no path of their own.
std::string ReadFailureMessage(const FileError& e) {
    const std::string path = InputName(e.path);
    switch (e.code) {
    case FileErrc::Empty: return path + ": the file is empty";
    case FileErrc::NotTemplate: return path + ": the file does not begin with the template signature";
    case FileErrc::Truncated:
        // For an item at list 2, position 5 and offset 300 this ends in "list 2, item 5 (at byte
        // 300)".
        return path + ": the file ends too early: " + PartText(e) + " (at byte " + std::to_string(e.offset) + ")";
    case FileErrc::OutOfMemory: return "cannot read " + path + ": out of memory";
    case FileErrc::IsDirectory:
    case FileErrc::NotRegularFile:
    case FileErrc::ReadError: return "cannot read " + path + ": " + SystemReason(e);
    default: break;
    }
    if (IsContentError(e.code)) return path + ": " + SystemReason(e);
    return "cannot open " + path + ": " + SystemReason(e);
}

// Limits of the format are worded here, with the list or item concerned where one is known; other
// codes take their reason from SystemReason.
std::string WriteFailureMessage(const FileError& e) {
    std::string reason;
    switch (e.code) {
    case FileErrc::StringTooLong:
        // The same code covers item strings and information strings; only e.part tells whether
        // list and position mean anything.
        reason = e.part == FilePart::Item ? Where(e.list, e.position) + ": a string is longer than 65535 bytes"
                                          : "an information string is longer than 65535 bytes";
        break;
    case FileErrc::TooManyItems: reason = "list " + std::to_string(e.list) + " has more than 65535 items"; break;
    case FileErrc::TooManyLists: reason = "the template has more than 65535 lists"; break;
    case FileErrc::MetadataUnreadable:
        // Without them the new file could grant more than the old one: nothing was written.
        reason = "the access control list or the extended attributes of the file there cannot be read";
        if (e.sysError != 0) reason += std::string(" (") + std::strerror(e.sysError) + ")";
        reason += "; it was left as it was";
        break;
    default: reason = SystemReason(e); break;
    }
    return "cannot write " + OutputName(e.path) + ": " + reason;
}

// Expects a loss with the ACL flag or at least one attribute set, since the sentence is built to
// end in what is missing. Messages::Written calls it only after lost.Any().
std::string MetadataLossMessage(const std::string& path, const MetadataLoss& lost) {
    std::vector<std::string> missing;
    if (lost.acl) missing.push_back("its access control list (only its owner and its group keep their access)");
    if (!lost.attributes.empty()) {
        std::string names;
        for (const std::string& name : lost.attributes) names += (names.empty() ? "" : ", ") + Quoted(name);
        missing.push_back((lost.attributes.size() == 1 ? "its extended attribute " : "its extended attributes ") +
                          names);
    }
    std::string text = OutputName(path) + " was written, but without ";
    // There are at most two entries, the ACL and the attributes, so " and " is enough to join
    // them.
    for (std::size_t i = 0; i < missing.size(); ++i) text += (i == 0 ? "" : " and ") + missing[i];
    return text;
}

namespace {

// WindowsReason takes a FileError, so the bare number is wrapped in one.
std::string SystemErrorText(int sysError) {
#ifdef _WIN32
    FileError e;
    e.code = FileErrc::ReadError;
    e.sysError = sysError;
    return WindowsReason(e);
#else
    return std::strerror(sysError);
#endif
}

// Returns the end of a sentence whose subject is the helper; HelperFailureMessage supplies the
// beginning. The meaning of end.status depends on the kind: a signal number, an exception code or
// an exit status. The kinds that never got the helper running use end.sysError instead.
std::string HelperEndText(const HelperEnd& end) {
    using Kind = HelperEnd::Kind;
    switch (end.kind) {
    case Kind::NotFound: return "is missing (" + SystemErrorText(end.sysError) + ")";
    case Kind::NotStarted: return "could not be started: " + SystemErrorText(end.sysError);
    case Kind::Signalled: {
        const int signal = static_cast<int>(end.status);
#ifdef _WIN32
        return "was ended by signal " + std::to_string(signal);
#else
        // strsignal may return null, in which case the number stands alone.
        const char* name = ::strsignal(signal);
        return "was killed by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
#endif
    }
    case Kind::Crashed: {
        // Exception codes are customarily written in hex: 3221225477 is shown as 0xC0000005.
        std::ostringstream code;
        code << std::hex << std::uppercase << end.status;
        return "crashed (exception 0x" + code.str() + ")";
    }
    case Kind::Exited: break;
    }
    // Only a helper that exited by itself gets here. The named statuses are the ones it shares
    // with this tool through ExportHelperExit.h; another status is given as a number.
    switch (end.status) {
    case kHelperNotWritten: return "could not lay out the document";
    case kHelperOutOfMemory: return "ran out of memory";
    case kHelperNotTemplate: return "was given no template";
    case kHelperStreamFailed: return "could not exchange the data with talver-tool";
    case kHelperUsage: return "does not understand talver-tool (another version?)";
    default: break;
    }
    return "failed with exit status " + std::to_string(end.status);
}

}  // namespace

// helper is a full path, or just the program's name when ExportHelperPath found none. A complete
// message reads: cannot export to 'a.pdf': 'talver-export', which writes ODT and PDF, ran out of
// memory.
std::string HelperFailureMessage(const std::string& outPath, const std::string& helper, const HelperEnd& end) {
    return "cannot export to " + OutputName(outPath) + ": " + Quoted(helper) + ", which writes ODT and PDF, " +
           HelperEndText(end);
}

// Says what was wrong and what was done about it. Which fields of r are read depends on its kind:
// the owner fields only for SharedList, itemCount only for UnreachedList, value only for
// HighBitsNormalised.
std::string RepairText(const LinkRepair& r) {
    using Kind = LinkRepair::Kind;
    const std::string child = "child list " + std::to_string(r.child);
    switch (r.kind) {
    case Kind::HighBitsNormalised:
        // Shows the raw value in hex beside the result in decimal: 0x00010005 is normalised to 5,
        // its low 16 bits.
        return Where(r.list, r.position) + ": child list value " + Hex(r.value) +
               " has bits above the low 16 set, normalised to " + std::to_string(r.child);
    case Kind::TopLevelLink: return Where(r.list, r.position) + ": child list 0 is the top-level list, link dropped";
    case Kind::MissingList: return Where(r.list, r.position) + ": " + child + " does not exist, link dropped";
    case Kind::Cycle:
        return Where(r.list, r.position) + ": " + child + " leads back to its own ancestors (a cycle), link dropped";
    case Kind::SharedList:
        return Where(r.list, r.position) + ": " + child + " already belongs to " + Where(r.ownerList, r.ownerPosition) +
               ", link dropped";
    case Kind::UnreachedList:
        return "list " + std::to_string(r.list) + " is not reached from the top level, removed with its " +
               std::to_string(r.itemCount) + " items";
    case Kind::Renumbered: return "lists renumbered into tree order, since a child list stood before its parent's list";
    }
    return "the structure was repaired";
}

// Covers the same kinds as RepairText but leaves out the action taken, and points to the childList
// field at fault. A new kind needs a case in both functions, or it falls through to the general
// sentence at the end.
std::string RepairInMirrorTerms(const LinkRepair& r) {
    using Kind = LinkRepair::Kind;
    const std::string link = MirrorPath(r.list, r.position) + ".childList: ";
    const std::string child = "child list " + std::to_string(r.child);
    switch (r.kind) {
    case Kind::HighBitsNormalised: return link + "child list value " + Hex(r.value) + " has bits above the low 16 set";
    case Kind::TopLevelLink: return link + "child list 0 is the top-level list";
    case Kind::MissingList: return link + child + " does not exist";
    case Kind::Cycle: return link + child + " leads back to its own ancestors (a cycle)";
    case Kind::SharedList: return link + child + " already belongs to " + MirrorPath(r.ownerList, r.ownerPosition);
    // No item links to such a list, so the message names the list itself and not a childList
    // field.
    case Kind::UnreachedList:
        return "lists[" + std::to_string(r.list) + "]: no childList link leads to this list from the top level";
    // Unlike in RepairText, list, position and child are read for this kind too, so they have to
    // be set.
    case Kind::Renumbered:
        return link + child + " does not stand after list " + std::to_string(r.list) + ", which holds the item";
    }
    return "the childList links do not form a tree";
}
