#include "OutputTarget.h"

#include "model/io/FileIdentity.h"

#include <optional>

namespace {

std::optional<FileIdentity> IdentityOfInput(const std::string& inputPath) {
    return inputPath == "-" ? IdentityOfStream(StandardStream::Input) : IdentityOfPath(inputPath);
}

}  // namespace

bool ResolveOutput(const std::string& outPath, const std::string& inputPath, OutputTarget& target, FileError& error) {
    const std::optional<FileIdentity> stdoutId = IdentityOfStream(StandardStream::Output);
    std::optional<FileIdentity> outId;
    if (outPath == "-") {
        target = {"-", true};
        outId = stdoutId;
    } else {
        outId = IdentityOfPath(outPath);
        const bool isStdout = outId && stdoutId && outId->SameFileAs(*stdoutId);
        target = {isStdout ? "-" : outPath, isStdout};
    }
    // Only a regular file can be both: a terminal may well be standard input and
    // output at once, and is neither lost nor overwritten by that.
    const std::optional<FileIdentity> inputId = IdentityOfInput(inputPath);
    if (outId && inputId && inputId->type == FileIdentity::Type::Regular && outId->SameFileAs(*inputId)) {
        error = SystemError(outPath, FileErrc::SameFile);
        return false;
    }
    if (!target.standardOutput && outId && outId->type == FileIdentity::Type::Other) {
        error = SystemError(outPath, FileErrc::NotRegularFile);
        return false;
    }
    return true;
}
