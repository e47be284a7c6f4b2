/*
 * Builds sample templates, reads and writes test files, and runs a separate program on behalf of a
 * test. Both platform versions of RunToolBinary follow the same path: set up the three standard
 * streams, start the child, feed and drain its pipes while it runs, wait for its end under a time
 * limit, then gather exit code and output into a ToolRun. Captured files live in a TempDir owned
 * by the call, so they must be read before it returns. A failed start is recorded as a test
 * failure in the parent, while a failed step in the POSIX child comes back as an exit code from
 * 120 to 123.
 */
#include "CliTestSupport.h"
#include "tests/support/WorkedExamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <random>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The tests name files in UTF-8, as the tool takes them; Windows would read a
// narrow name in the ANSI code page.
fs::path FsPath(const std::string& utf8) {
#ifdef _WIN32
    return fs::u8path(utf8);
#else
    return fs::path(utf8);
#endif
}

std::string Utf8Name(const fs::path& path) {
    // u8string gives char8_t units, which do not convert to std::string as a whole, so the bytes
    // are copied one by one.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

Template WorkedExample1() {
    return worked::File1();
}

Template WorkedExample2() {
    return worked::File2();
}

Template DumpFixture() {
    Template tmpl;
    tmpl.author = Cp("Иванов И.И.");
    tmpl.organization = Cp("ООО \"Ромашка\"");
    tmpl.date = Cp("01.02.2003");
    std::vector<ItemList>& lists = tmpl.MutableLists();
    lists.resize(2);
    // The leading 1 makes lists[1] the child list of this section; a leading 0 means no child
    // list.
    lists[0].push_back({1, Cp("Договор"), Cp("Договор №"), ItemKind::Section, 0, 1, 0});
    lists[0].push_back({0, {}, Cp("Подпись"), ItemKind::Parameter, 1, 0, 0});
    lists[1].push_back({0, Cp("Итог \"всего\""), Cp("Сумма:\r\n\t"), ItemKind::Parameter, 1, 0, 1});
    // Explicit lengths keep the NUL inside the text: the second string is the four bytes a, NUL, b
    // and backslash. The kind 7 is given as a bare number instead of an ItemKind name.
    lists[1].push_back({0, ByteString("\x98", 1), ByteString("a\0b\\", 4), 7, 2, 0, 0});
    return tmpl;
}

Bytes FileBytesOf(const Template& tmpl) {
    Bytes bytes;
    // The check does not end the test: after a failed save the caller still gets whatever bytes
    // there are, with the failure recorded.
    EXPECT_TRUE(tmpl.SaveToBytes(bytes));
    return bytes;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    // A file that cannot be opened records a failure and yields an empty vector; the caller goes
    // on.
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE returns from the function it stands in, which is why this one must return void.
    // It does not stop the calling test.
    ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

bool FileExists(const std::string& path) {
    return fs::exists(FsPath(path));
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    // The iteration order of a directory is unspecified, so the names are sorted to let tests
    // compare them with a fixed list. A directory that cannot be opened throws.
    for (const auto& entry : fs::directory_iterator(FsPath(path))) names.push_back(Utf8Name(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only if the directory did not exist yet.
    std::mt19937_64 rng{std::random_device{}()};
    // create_directory returns false for a name already taken, which leaves m_path empty and leads
    // to another random name, up to 100 times.
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path path = fs::temp_directory_path() / ("talver-cli-" + std::to_string(rng()));
        std::error_code ec;
        if (fs::create_directory(path, ec)) m_path = Utf8Name(path);
    }
    if (m_path.empty()) ADD_FAILURE() << "cannot create a temporary directory";
#else
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and the same string
    // holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "talver-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    m_path = pattern;
#endif
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(FsPath(m_path), ignored);
}

namespace {

// Binary mode keeps line ends as the tool wrote them. Unlike ReadBytes this does not report a file
// that cannot be opened; the result is then empty.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ToolRun RunToolBinary(const std::vector<std::string>& args, const std::string& stdinFile) {
    ToolRunOptions options;
    options.stdinFile = stdinFile;
    return RunToolBinary(args, options);
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
    return FsPath(utf8).wstring();
}

// One argument quoted so that the C runtime of the started program splits the
// command line back into exactly the same arguments.
std::wstring QuotedArgument(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        // Backslashes are special only in front of a quote, so each run is counted before deciding
        // how to write it.
        for (; it != arg.end() && *it == L'\\'; ++it) ++backslashes;
        if (it == arg.end()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote, n backslashes become 2n+1, the last one escaping the quote: a\"b is
        // written with three backslashes before its quote. Before another character they stay as
        // they are.
        quoted.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted.push_back(*it);
    }
    quoted.push_back(L'"');
    return quoted;
}

// talver-tool.exe lands beside the test program; the path the build knows is
// the build machine's, which need not exist where the tests run.
std::wstring ToolPath() {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    // A return value equal to the buffer size means the path was cut off, so the buffer is doubled
    // and the call repeated.
    while ((length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
        self.resize(self.size() * 2);
    self.resize(length);
    return (fs::path(self).parent_path() / fs::path(TALVER_TOOL_PATH).filename()).wstring();
}

HANDLE OpenForChild(const std::string& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A pipe whose one end the child inherits; the other stays with the test.
bool MakePipe(HANDLE& childEnd, HANDLE& ourEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read = INVALID_HANDLE_VALUE;
    HANDLE write = INVALID_HANDLE_VALUE;
    if (!::CreatePipe(&read, &write, &inherited, 0)) return false;
    childEnd = childReads ? read : write;
    ourEnd = childReads ? write : read;
    // CreatePipe made both ends inheritable, so ours is taken back out. A child holding a copy of
    // the write end of its own standard input would never see that input end.
    return ::SetHandleInformation(ourEnd, HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

// As on Linux, but with Windows' means: a job object limits the tool's memory
// and a timed wait stands in for the alarm.
ToolRun RunToolBinary(const std::vector<std::string>& args, const ToolRunOptions& options) {
    TempDir capture;
    const bool captureOut = options.stdoutFile.empty();
    const std::string outPath = captureOut ? capture.Path("stdout") : options.stdoutFile;
    const std::string errPath = capture.Path("stderr");

    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE feedEnd = INVALID_HANDLE_VALUE;
    HANDLE outputEnd = INVALID_HANDLE_VALUE;
    bool ready = options.feedStandardInput
                     ? MakePipe(in, feedEnd, true)
                     : (in = OpenForChild(options.stdinFile, GENERIC_READ, OPEN_EXISTING)) != INVALID_HANDLE_VALUE;
    // The call stands to the left of && ready, so it runs even if an earlier stream failed. A pipe
    // takes precedence over stdoutFile; a file named by the caller is appended to, the capture
    // file is created afresh.
    if (options.stdoutThroughPipe)
        ready = MakePipe(out, outputEnd, false) && ready;
    else
        ready = (out = captureOut ? OpenForChild(outPath, GENERIC_WRITE, CREATE_ALWAYS)
                                  : OpenForChild(outPath, FILE_APPEND_DATA, OPEN_ALWAYS)) != INVALID_HANDLE_VALUE &&
                ready;
    const HANDLE err = OpenForChild(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    ready = err != INVALID_HANDLE_VALUE && ready;

    const std::wstring tool = options.program.empty() ? ToolPath() : Wide(options.program);
    std::wstring commandLine = QuotedArgument(tool);
    for (const std::string& arg : args) commandLine += L" " + QuotedArgument(Wide(arg));
    const std::wstring workingDir = options.workingDir.empty() ? std::wstring() : Wide(options.workingDir);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    bool started = false;
    DWORD startError = ERROR_SUCCESS;
    // Wine on a busy machine now and then fails to create a process with an
    // internal error, the program never having run: such a start is tried again.
    for (int attempt = 0; ready && !started && attempt < 3; ++attempt) {
        // The process starts suspended so that the memory limit is in place before its first
        // instruction. CreateProcessW may write into the command line, hence the mutable data().
        started = ::CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                   workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process) != 0;
        startError = started ? ERROR_SUCCESS : ::GetLastError();
        // Only ERROR_INTERNAL_ERROR leads to another attempt; success and other errors end the
        // loop at once.
        if (startError != ERROR_INTERNAL_ERROR) break;
    }
    // The child has its own copies now. If the test kept the write end of the output pipe open,
    // the reader below would never see the end of the output.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    ToolRun run;
    if (!started) {
        for (HANDLE h : {feedEnd, outputEnd})
            if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        ADD_FAILURE() << "cannot start " << Utf8Name(fs::path(tool)) << " (error " << startError << ")";
        return run;
    }
    HANDLE job = nullptr;
    if (options.addressSpaceLimit != 0) {
        job = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
        limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limit.ProcessMemoryLimit = options.addressSpaceLimit;
        // A failure here is recorded, but the tool is still resumed and runs without the limit.
        if (job == nullptr ||
            !::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
            !::AssignProcessToJobObject(job, process.hProcess))
            ADD_FAILURE() << "cannot limit the tool's memory (error " << ::GetLastError() << ")";
    }
    ::ResumeThread(process.hThread);

    std::thread feeder;
    if (options.feedStandardInput) {
        feeder = std::thread([&options, feedEnd] {
            // The descriptor takes over the handle, so _close closes both, which gives the tool
            // the end of its input.
            const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(feedEnd), 0);
            options.feedStandardInput(fd);
            ::_close(fd);
        });
    }
    std::thread reader;
    if (options.stdoutThroughPipe) {
        // Output is drained on its own thread because this one waits for the process: a tool that
        // fills the pipe would otherwise block and never exit.
        reader = std::thread([&run, outputEnd] {
            char buffer[65536];
            DWORD got = 0;
            while (::ReadFile(outputEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.out.append(buffer, got);
            ::CloseHandle(outputEnd);
        });
    }
    const DWORD waited = ::WaitForSingleObject(process.hProcess, options.killAfterSeconds * 1000);
    // The code is 142, the same value the POSIX version computes for SIGALRM. TerminateProcess
    // only requests the end, so a second wait without a limit follows.
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 128 + 14);  // as SIGALRM would end it
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // Both threads use references to locals of this call, so they must be joined before run is
    // read or returned.
    if (reader.joinable()) reader.join();
    if (feeder.joinable()) feeder.join();
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    if (job != nullptr) ::CloseHandle(job);
    run.exitCode = static_cast<int>(exitCode);
    // With stdoutFile set and no pipe, run.out stays empty and the caller reads its own file.
    if (captureOut && !options.stdoutThroughPipe) run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}

#else

ToolRun RunToolBinary(const std::vector<std::string>& args, const ToolRunOptions& options) {
    TempDir capture;
    const bool captureOut = options.stdoutFile.empty();
    const std::string outPath = captureOut ? capture.Path("stdout") : options.stdoutFile;
    const std::string errPath = capture.Path("stderr");

    const std::string program = options.program.empty() ? std::string(TALVER_TOOL_PATH) : options.program;
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only after argvStrings is complete, since growing the vector could
    // move the strings.
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    int feedFds[2] = {-1, -1};
    if ((options.stdoutThroughPipe && ::pipe(pipeFds) != 0) || (options.feedStandardInput && ::pipe(feedFds) != 0)) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // With SIGPIPE ignored, a write to a tool that has closed its input returns EPIPE instead of
    // killing the test program. The setting is process-wide and stays after the call.
    if (options.feedStandardInput) std::signal(SIGPIPE, SIG_IGN);
    // Everything the child needs is prepared here: between fork and exec only
    // system calls are safe.
    const int outFlags = O_WRONLY | O_CREAT | (captureOut ? O_TRUNC : O_APPEND);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exit codes tell the failed step: 120 for the streams, 121 for the working directory, 122
        // for the memory limit, 123 for the exec.
        const int in = options.feedStandardInput ? feedFds[0] : ::open(options.stdinFile.c_str(), O_RDONLY);
        const int out = options.stdoutThroughPipe ? pipeFds[1] : ::open(outPath.c_str(), outFlags, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(120);
        // The child drops the parent's pipe ends. Holding the write end of its own standard input,
        // it would never read an end of file.
        if (options.stdoutThroughPipe) ::close(pipeFds[0]);
        if (options.feedStandardInput) ::close(feedFds[1]);
        // This comes after the opens, so relative stream paths are resolved against the test's
        // directory, but a relative program path against the new one.
        if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(121);
        if (options.addressSpaceLimit != 0) {
            const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(122);
        }
        // Ignored signals and a pending alarm both survive exec, so this setting and the timer
        // reach the tool.
        if (options.childSignalIgnored) ::signal(SIGCHLD, SIG_IGN);
        ::alarm(options.killAfterSeconds);
        ::execv(program.c_str(), argv.data());
        ::_exit(123);
    }
    ToolRun run;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    std::thread feeder;
    if (options.feedStandardInput) {
        ::close(feedFds[0]);
        // Writing on a separate thread lets this one drain the output meanwhile; otherwise tool
        // and test could each block on a full pipe.
        feeder = std::thread([&options, fd = feedFds[1]] {
            options.feedStandardInput(fd);
            ::close(fd);
        });
    }
    if (options.stdoutThroughPipe) {
        ::close(pipeFds[1]);
        char buffer[65536];
        ssize_t got = 0;
        // The read returns 0 only when no write end is left, hence the close before it. Draining
        // comes before waitpid, because a tool blocked on a full pipe never exits.
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            run.out.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (feeder.joinable()) feeder.join();
    // A death by signal is reported as the shell does, 128 plus the signal number: the alarm,
    // signal 14, gives 142.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (captureOut && !options.stdoutThroughPipe) run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}

#endif  // _WIN32
