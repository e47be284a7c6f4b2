// talver-export, the program that writes ODT and PDF for the tool (which does
// not load Qt): where it lies and one run of it. It lies at a fixed place
// relative to the running tool's own file, never looked up on PATH or in the
// current folder, and gets its arguments as a list, never through a shell.
// One interface, written in ExportHelperPosix.cpp and ExportHelperWindows.cpp;
// cli/ToolMessages.cpp words how a run failed.
#pragma once

#include "model/io/FileWrite.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How a run of the helper ended.
struct HelperEnd {
    enum class Kind {
        Exited,      // it ended by itself with `status`
        Signalled,   // POSIX: killed by signal `status`
        Crashed,     // Windows: ended by the exception `status` (0xC0000005...)
        NotFound,    // there is no program at the path
        NotStarted,  // it could not be started: `sysError` says why
    };
    Kind kind = Kind::NotStarted;
    unsigned long status = 0;
    int sysError = 0;
    // The output's writer refused a piece: the run was cut short by the tool.
    bool outputRefused = false;
    bool Succeeded() const { return kind == Kind::Exited && status == 0 && !outputRefused; }
};

// The helper's path for the running tool; empty (with `sysError`) when the
// system does not say where the tool's own file is.
std::string ExportHelperPath(int* sysError);

// Runs `program` with `arguments` (argv[1]...), `input` on its standard input
// and each piece of its standard output passed to `output`; its standard error
// is the tool's. Returns once the program has ended.
HelperEnd RunExportHelper(const std::string& program, const std::vector<std::string>& arguments,
                          std::span<const std::uint8_t> input, const ContentWriter& output);
