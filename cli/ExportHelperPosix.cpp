#include "ExportHelper.h"

#include <limits.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return m_fd; }
    bool Open() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A pipe whose ends are closed on exec and are none of the standard
// descriptors, which the child's dup2 onto 0 and 1 would otherwise leave open
// on the wrong end (or close) when the tool was started with one of them closed.
bool MakePipe(Fd& readEnd, Fd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
    for (Fd* end : {&readEnd, &writeEnd}) {
        if (end->Get() > STDERR_FILENO) continue;
        const int moved = ::fcntl(end->Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0) return false;
        end->Reset(moved);
    }
    return true;
}

// A signal's disposition for the length of a run, then the old one again.
// SIGPIPE is ignored while the tool writes to the helper: a helper that ends
// early makes a write fail with EPIPE instead of ending the tool. SIGCHLD is
// the default while the helper runs: with it ignored (as a parent may leave it)
// the helper's end could not be waited for.
class ScopedSignal {
public:
    ScopedSignal(int signal, void (*handler)(int)) : m_signal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        m_saved = ::sigaction(signal, &action, &m_old) == 0;
    }
    ScopedSignal(const ScopedSignal&) = delete;
    ScopedSignal& operator=(const ScopedSignal&) = delete;
    ~ScopedSignal() {
        if (m_saved) ::sigaction(m_signal, &m_old, nullptr);
    }

private:
    int m_signal;
    struct sigaction m_old {};
    bool m_saved = false;
};

HelperEnd Waited(pid_t pid, HelperEnd end) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            end.kind = HelperEnd::Kind::NotStarted;
            end.sysError = errno;
            return end;
        }
    }
    if (WIFSIGNALED(status)) {
        end.kind = HelperEnd::Kind::Signalled;
        end.status = static_cast<unsigned long>(WTERMSIG(status));
    } else {
        end.kind = HelperEnd::Kind::Exited;
        end.status = static_cast<unsigned long>(WEXITSTATUS(status));
    }
    return end;
}

// Feeds `input` to `toChild` and passes what comes from `fromChild` on, both
// at once: neither side can then wait for the other with a full pipe.
void Exchange(std::span<const std::uint8_t> input, Fd& toChild, Fd& fromChild, const ContentWriter& output,
              HelperEnd& end) {
    if (input.empty()) toChild.Close();
    if (toChild.Open()) ::fcntl(toChild.Get(), F_SETFL, ::fcntl(toChild.Get(), F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    std::uint8_t buffer[1 << 16];
    while (fromChild.Open()) {
        pollfd fds[2] = {{fromChild.Get(), POLLIN, 0}, {toChild.Get(), POLLOUT, 0}};
        if (::poll(fds, toChild.Open() ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (toChild.Open() && fds[1].revents != 0) {
            const std::size_t most = std::min(input.size() - written, sizeof buffer);
            const ssize_t n = ::write(toChild.Get(), input.data() + written, most);
            if (n > 0) written += static_cast<std::size_t>(n);
            // Everything is given, or the helper stopped reading (EPIPE): its
            // end says how it went.
            if (written == input.size() || (n < 0 && errno != EINTR && errno != EAGAIN)) toChild.Close();
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(fromChild.Get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                break;
            }
            if (!output(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)))) {
                end.outputRefused = true;
                break;
            }
        }
    }
}

}  // namespace

std::string ExportHelperPath(int* sysError) {
    std::string self(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) {
        if (sysError) *sysError = n < 0 ? errno : ENAMETOOLONG;
        return {};
    }
    self.resize(static_cast<std::size_t>(n));
    return (std::filesystem::path(self).parent_path() / TALVER_HELPER_RELATIVE_PATH).lexically_normal().string();
}

HelperEnd RunExportHelper(const std::string& program, const std::vector<std::string>& arguments,
                          std::span<const std::uint8_t> input, const ContentWriter& output) {
    HelperEnd end;
    Fd childInput, toChild, fromChild, childOutput;
    if (!MakePipe(childInput, toChild) || !MakePipe(fromChild, childOutput)) {
        end.sysError = errno;
        return end;
    }
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const ScopedSignal childEnds(SIGCHLD, SIG_DFL);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, childInput.Get(), STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, childOutput.Get(), STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    childInput.Close();
    childOutput.Close();
    if (spawned != 0) {
        end.kind = spawned == ENOENT ? HelperEnd::Kind::NotFound : HelperEnd::Kind::NotStarted;
        end.sysError = spawned;
        return end;
    }
    {
        const ScopedSignal brokenPipes(SIGPIPE, SIG_IGN);
        Exchange(input, toChild, fromChild, output, end);
        toChild.Close();
    }
    fromChild.Close();
    // What the helper still makes goes nowhere: it need not go on.
    if (end.outputRefused) ::kill(pid, SIGKILL);
    return Waited(pid, end);
}
