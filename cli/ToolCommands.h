// talver-tool's commands and its command line. main() only hands over argv;
// the tests call RunTool with string streams.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace talver_cli {

// kExitIncomplete: the output was written, but without some of the old file's
// metadata (its ACL, an extended attribute); the message says what.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitIncomplete = 3 };

// `args` excludes the program name. Results go to `out`, messages and usage
// errors to `err`; every message begins with "talver-tool: ".
int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

std::string UsageText();

}  // namespace talver_cli
