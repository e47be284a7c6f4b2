// Every failure and repair the model reports, worded in English for the tool's
// messages. Messages are built from their parts, paths quoted, since they may
// hold spaces, quotes or words of the message itself.
#pragma once

#include "ExportHelper.h"
#include "model/FileError.h"
#include "model/LinkRepair.h"
#include "model/io/FileWrite.h"

#include <string>

// 'x.tlv'; "it's.tlv" for a name with a single quote, and the shell's
// 'a'\''b"c' for one with both kinds, so that the name is always told apart.
std::string Quoted(const std::string& path);
// A file the tool reads or writes, as messages name it: "-" is "standard input"
// or "standard output", anything else a quoted path.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// "cannot open 'x.tlv': No such file or directory",
// "'x.tlv': the file ends too early: list 1, item 0 (at byte 53)".
std::string ReadFailureMessage(const FileError& error);
// "cannot write 'out.tlv': No space left on device".
std::string WriteFailureMessage(const FileError& error);

// A save that wrote the content but not all of the old file's metadata, e.g.
// "'t.tlv' was written, but without its access control list: only its owner
// and its group keep their access" (the new file never grants more).
std::string MetadataLossMessage(const std::string& path, const MetadataLoss& lost);

// An export to ODT or PDF that got no document from talver-export, e.g.
// "cannot export to 'out.pdf': '/usr/lib/talver/talver-export', which writes
// ODT and PDF, was killed by signal 9 (Killed)"; the old file is left as it was.
std::string HelperFailureMessage(const std::string& outPath, const std::string& helper, const HelperEnd& end);

// What opening a damaged file changed, e.g.
// "list 0, item 1: child list 1 already belongs to list 0, item 0, link dropped".
std::string RepairText(const LinkRepair& repair);
// The same defect in the JSON mirror's paths, without the remedy, e.g.
// "lists[1][0].childList: child list 7 does not exist".
std::string RepairInMirrorTerms(const LinkRepair& repair);
