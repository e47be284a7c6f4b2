// Fixtures and process helpers shared by the talver-tool tests.
#pragma once

#include "model/Template.h"
#include "tests/support/Cp1251Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The initial template with author "abc", organization "def" and an empty date.
Template WorkedExample1();
// The same with one child parameter below the section.
Template WorkedExample2();
// Sections and parameters on two levels, an unusual kind, and texts that need
// escaping to stay on one line.
Template DumpFixture();
Bytes FileBytesOf(const Template& tmpl);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// Names of the entries of a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::string& path);

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Root() const { return m_path; }

private:
    std::string m_path;
};

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
#ifdef _WIN32
inline const std::string kNullDevice = "NUL";
#else
inline const std::string kNullDevice = "/dev/null";
#endif
struct ToolRunOptions {
    std::string program;  // empty: the build's talver-tool; else a copy of it elsewhere
    std::string stdinFile = kNullDevice;
    std::string workingDir;             // empty: the test's own
    std::string stdoutFile;             // empty: captured into ToolRun::out; else appended to this file
    bool stdoutThroughPipe = false;     // captured through a pipe instead of a file
    std::size_t addressSpaceLimit = 0;  // RLIMIT_AS of the tool in bytes; 0 for none
    unsigned killAfterSeconds = 120;    // a tool that hangs is killed by SIGALRM, failing the test
    bool childSignalIgnored = false;    // POSIX: started with SIGCHLD ignored, as some parents leave it
    // When set, standard input is a pipe that this writes to from a thread of the
    // test until it returns; a write fails (EPIPE, not a signal) once the tool has
    // closed its end.
    std::function<void(int fd)> feedStandardInput;
};
// Runs the real talver-tool binary with `args`, standard input from `stdinFile`
// (or the null device), and collects its exit code and both output streams.
ToolRun RunToolBinary(const std::vector<std::string>& args, const std::string& stdinFile = kNullDevice);
ToolRun RunToolBinary(const std::vector<std::string>& args, const ToolRunOptions& options);
