/*
 * Carries out writes and removals of one recovery copy on a thread of its own. Write either forks
 * a child that saves the template or takes the bytes itself; Submit then queues a request, and Run
 * works through the queue and stores the outcome of each. The mutex guards the queue, the busy and
 * stopping flags, the request counter and the last outcome, and is not held during file work. A
 * request leaves the queue before it is carried out, so being idle means an empty queue and m_busy
 * false.
 */
#include "model/RecoveryCopyWriter.h"

#include "model/Template.h"

#include <cerrno>
#include <new>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

RecoveryCopyWriter::RecoveryCopyWriter(std::string path, Snapshot snapshot)
    : m_path(std::move(path)), m_snapshot(snapshot), m_thread([this] { Run(); }) {
}

RecoveryCopyWriter::~RecoveryCopyWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Run empties the queue before it heeds the flag, so the join below can last as long as a
    // whole write.
    m_wake.notify_one();
    m_thread.join();
}

void RecoveryCopyWriter::Submit(Request request) {
    {
        const std::lock_guard lock(m_mutex);
        // An overtaken request keeps its number but never gets an outcome: if write 4 still waits
        // when removal 5 comes, LastOutcome goes from 3 to 5.
        request.number = ++m_requests;
        // A write whose bytes still wait is overtaken by what comes after it;
        // a child already writing must be waited for first, so that its copy
        // cannot come back after a removal.
        while (!m_waiting.empty() && m_waiting.back().kind != Request::Kind::AwaitChild) m_waiting.pop_back();
        m_waiting.push_back(std::move(request));
    }
    m_wake.notify_one();
}

RecoveryCopyWriter::Started RecoveryCopyWriter::Write(const Template& tmpl, RecoveryCopy fields) {
    {
        const std::lock_guard lock(m_mutex);
        // The lock is released before Submit takes it again, so the answer holds only if no other
        // thread submits in between. Run itself can only make the writer less busy.
        if (m_busy || !m_waiting.empty()) return Started::Busy;
    }
    fields.templateBytes.clear();
    Request request;
    if (m_snapshot == Snapshot::ByChildProcess) {
        // When no child could be started, control falls through to taking the bytes here.
        if (const std::optional<ChildWrite> child = ForkWriter(tmpl, fields)) {
            request.kind = Request::Kind::AwaitChild;
            request.child = *child;
            Submit(std::move(request));
            return Started::Yes;
        }
    }
    try {
        // The bytes are taken before Write returns, because the caller may change the template
        // afterwards.
        if (!tmpl.SaveToBytes(fields.templateBytes)) return Started::Unencodable;
    } catch (const std::bad_alloc&) {
        return Started::Unencodable;
    }
    request.kind = Request::Kind::WriteBytes;
    request.copy = std::move(fields);
    Submit(std::move(request));
    return Started::Yes;
}

void RecoveryCopyWriter::Remove() {
    Request request;
    request.kind = Request::Kind::Remove;
    Submit(std::move(request));
}

void RecoveryCopyWriter::Finish() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_waiting.empty() && !m_busy; });
}

RecoveryCopyWriter::Outcome RecoveryCopyWriter::LastOutcome() const {
    const std::lock_guard lock(m_mutex);
    return m_outcome;
}

void RecoveryCopyWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return !m_waiting.empty() || m_stopping; });
        if (m_waiting.empty()) break;  // stopping with nothing left to do
        Request request = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Set under the same lock as the removal from the queue, so Finish cannot see an empty
        // queue and take the writer for idle.
        m_busy = true;
        lock.unlock();

        Outcome outcome;
        outcome.request = request.number;
        outcome.wrote = request.kind != Request::Kind::Remove;
        // An exception that left the thread's function would end the whole program; lack of memory
        // becomes an outcome instead.
        try {
            switch (request.kind) {
            case Request::Kind::WriteBytes: WriteRecoveryCopy(m_path, request.copy, &outcome.error); break;
            case Request::Kind::AwaitChild: outcome.error = AwaitChild(request.child); break;
            case Request::Kind::Remove: RemoveRecoveryFile(m_path, &outcome.error); break;
            }
        } catch (const std::bad_alloc&) {
            outcome.error = SystemError(m_path, FileErrc::OutOfMemory);
        }
        // The copy's bytes go before the lock is taken again.
        request.copy = RecoveryCopy{};

        lock.lock();
        m_busy = false;
        // Stored before the waiters are woken, so LastOutcome after Finish already shows this
        // request.
        m_outcome = std::move(outcome);
        if (m_waiting.empty()) m_idle.notify_all();
    }
    m_idle.notify_all();
}

#ifdef __linux__

namespace {

// What the child says about its write: the error code and the system's code.
struct ChildReport {
    int code = static_cast<int>(FileErrc::WriteError);
    int sysError = 0;
};

}  // namespace

std::optional<RecoveryCopyWriter::ChildWrite> RecoveryCopyWriter::ForkWriter(const Template& tmpl,
                                                                             const RecoveryCopy& fields) const {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    // Taken before the fork, so that the child can compare it with its parent later.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only this thread lives on in the child; it touches nothing but the
        // template, the allocator and the file, and ends without any of the
        // editor's cleanup.
        ::close(report[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // dies with the editor
        // If the editor ended before the prctl call, no signal will come; the changed parent
        // process shows it.
        if (::getppid() != parent) ::_exit(1);
        FileError error;
        try {
            RecoveryCopy copy = fields;
            if (tmpl.SaveToBytes(copy.templateBytes, &error)) WriteRecoveryCopy(m_path, copy, &error);
        } catch (...) {
            error.code = FileErrc::OutOfMemory;
        }
        // The struct goes over as raw bytes, which works because both processes run the same
        // program. It is small enough for the pipe to hold, so the child need not wait for a
        // reader.
        const ChildReport said{static_cast<int>(error.code), error.sysError};
        const ssize_t written = ::write(report[1], &said, sizeof said);
        ::_exit(written == static_cast<ssize_t>(sizeof said) ? 0 : 1);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return std::nullopt;
    }
    // The caller now owns the pipe's read end and the child; AwaitChild must run once to close the
    // one and reap the other.
    return ChildWrite{child, report[0]};
}

FileError RecoveryCopyWriter::AwaitChild(const ChildWrite& child) const {
    ChildReport said;
    std::size_t got = 0;
    auto* into = reinterpret_cast<char*>(&said);
    // A read may bring only part of the report or be interrupted. It returns 0 once the child has
    // ended and its end of the pipe is closed, which works because the parent closed its own copy
    // after the fork.
    while (got < sizeof said) {
        const ssize_t n = ::read(child.report, into + got, sizeof said - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(child.report);
    int status = 0;
    // Waiting here reaps the child and makes sure it has ended before a queued removal runs, so it
    // cannot put the file back.
    while (::waitpid(child.process, &status, 0) < 0 && errno == EINTR) {
    }
    // A partly filled report is reset to its defaults and so counts as a write error.
    if (got < sizeof said) said = ChildReport{};  // it died before it could say
    if (said.code == static_cast<int>(FileErrc::None)) return {};
    return SystemError(m_path, static_cast<FileErrc>(said.code), said.sysError);
}

#else

std::optional<RecoveryCopyWriter::ChildWrite> RecoveryCopyWriter::ForkWriter(const Template&,
                                                                             const RecoveryCopy&) const {
    // An empty result sends Write down the path that takes the bytes, so no AwaitChild request
    // arises here.
    return std::nullopt;
}

FileError RecoveryCopyWriter::AwaitChild(const ChildWrite&) const {
    return {};
}

#endif
