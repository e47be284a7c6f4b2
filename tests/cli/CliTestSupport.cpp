#include "CliTestSupport.h"
#include "tests/support/WorkedExamples.h"

#include "model/Cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ByteString W(std::string_view utf8) {
    ByteString bytes;
    EXPECT_TRUE(cp1251::FromUtf8(utf8, bytes)) << utf8;
    return bytes;
}

Template WorkedExample1() { return worked::File1(); }

Template WorkedExample2() { return worked::File2(); }

Bytes FileBytesOf(const Template& tmpl) {
    Bytes bytes;
    EXPECT_TRUE(tmpl.SaveToBytes(bytes));
    return bytes;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "talver-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

namespace {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ToolRun RunToolBinary(const std::vector<std::string>& args, const std::string& stdinFile) {
    ToolRunOptions options;
    options.stdinFile = stdinFile;
    return RunToolBinary(args, options);
}

ToolRun RunToolBinary(const std::vector<std::string>& args, const ToolRunOptions& options) {
    TempDir capture;
    const bool captureOut = options.stdoutFile.empty();
    const std::string outPath = captureOut ? capture.Path("stdout") : options.stdoutFile;
    const std::string errPath = capture.Path("stderr");

    std::vector<std::string> argvStrings{TALVER_TOOL_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    int feedFds[2] = {-1, -1};
    if ((options.stdoutThroughPipe && ::pipe(pipeFds) != 0) || (options.feedStandardInput && ::pipe(feedFds) != 0)) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    if (options.feedStandardInput) std::signal(SIGPIPE, SIG_IGN);
    // Everything the child needs is prepared here: between fork and exec only
    // system calls are safe.
    const int outFlags = O_WRONLY | O_CREAT | (captureOut ? O_TRUNC : O_APPEND);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = options.feedStandardInput ? feedFds[0] : ::open(options.stdinFile.c_str(), O_RDONLY);
        const int out = options.stdoutThroughPipe ? pipeFds[1] : ::open(outPath.c_str(), outFlags, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(120);
        if (options.stdoutThroughPipe) ::close(pipeFds[0]);
        if (options.feedStandardInput) ::close(feedFds[1]);
        if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(121);
        if (options.addressSpaceLimit != 0) {
            const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(122);
        }
        ::alarm(options.killAfterSeconds);
        ::execv(TALVER_TOOL_PATH, argv.data());
        ::_exit(123);
    }
    ToolRun run;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << TALVER_TOOL_PATH;
        return run;
    }
    std::thread feeder;
    if (options.feedStandardInput) {
        ::close(feedFds[0]);
        feeder = std::thread([&options, fd = feedFds[1]] {
            options.feedStandardInput(fd);
            ::close(fd);
        });
    }
    if (options.stdoutThroughPipe) {
        ::close(pipeFds[1]);
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (feeder.joinable()) feeder.join();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (captureOut && !options.stdoutThroughPipe) run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}
