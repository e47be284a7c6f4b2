// Where a command's result goes. "-" is standard output, and so is a path that
// names the very file the tool's standard output already is (/dev/stdout, a
// pipe or terminal under another name, the file of a `>>` redirection): writing
// there through the stream keeps the shell's redirection, where replacing the
// file would defeat it. Any other path is a file, replaced safely.
#pragma once

#include "model/FileError.h"

#include <string>

struct OutputTarget {
    std::string path;  // as given; "-" when it is standard output
    bool standardOutput = false;
};

// Decides where `outPath` goes for a command that read `inputPath` ("-" being
// standard input). False with `error` (for `outPath`) when it must not be written
// at all: it is the input file itself, under the same name or another (a link, a
// hard link: SameFile), or it is a FIFO, a device or a socket other than standard
// output (NotRegularFile), which is no file to replace and could block the tool.
bool ResolveOutput(const std::string& outPath, const std::string& inputPath, OutputTarget& target, FileError& error);
