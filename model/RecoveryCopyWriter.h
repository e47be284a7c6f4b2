// Writes and removes one recovery copy away from the editor's thread, so that
// taking a copy never stalls typing, and carries out its requests in order.
//
// How the template is taken: on Linux the calling thread forks, and the child
// process, which sees the template as it was at that instant (the system
// shares the memory copy-on-write), encodes and writes it and ends; the
// calling thread spends only the fork, whatever the template's size. Where
// there is no fork (Windows), or when it fails, the calling thread takes the
// template's bytes and a thread of the writer writes them. The child dies with
// the editor, and the safe write then leaves nothing behind.
#pragma once

#include "model/FileError.h"
#include "model/RecoveryCopy.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class Template;

class RecoveryCopyWriter {
public:
    enum class Snapshot {
        ByChildProcess,  // fork where the system has it, else as below
        ByBytes,         // the calling thread takes the bytes, the writer's thread writes them
    };

    // `path`: where the copy lives, as the model's file functions take paths.
    explicit RecoveryCopyWriter(std::string path, Snapshot snapshot = Snapshot::ByChildProcess);
    // Carries out what was asked, then stops.
    ~RecoveryCopyWriter();
    RecoveryCopyWriter(const RecoveryCopyWriter&) = delete;
    RecoveryCopyWriter& operator=(const RecoveryCopyWriter&) = delete;

    enum class Started {
        Yes,
        Busy,         // an earlier write is still under way or waiting: nothing done, try again later
        Unencodable,  // counts or lengths beyond the format, or no memory for the bytes
    };
    // Writes `fields` (its templateBytes are ignored) with the template as it
    // is now.
    Started Write(const Template& tmpl, RecoveryCopy fields);
    // Removes the copy once what was asked before is done.
    void Remove();
    // Waits until every request made so far is carried out.
    void Finish();

    // How the latest request carried out ended.
    struct Outcome {
        std::uint64_t request = 0;  // 0: none carried out yet; counts up with every Write and Remove
        bool wrote = false;         // a Write (else a Remove)
        FileError error;            // code None when it succeeded
    };
    Outcome LastOutcome() const;
    const std::string& Path() const { return m_path; }

private:
    // A child process writing the copy, and the pipe on which it reports.
    struct ChildWrite {
        int process = 0;
        int report = -1;
    };
    struct Request {
        std::uint64_t number = 0;
        enum class Kind { WriteBytes, AwaitChild, Remove } kind = Kind::Remove;
        RecoveryCopy copy;  // WriteBytes
        ChildWrite child;   // AwaitChild
    };
    void Submit(Request request);
    void Run();
    // Forks a child that writes the copy; none where the system cannot.
    std::optional<ChildWrite> ForkWriter(const Template& tmpl, const RecoveryCopy& fields) const;
    FileError AwaitChild(const ChildWrite& child) const;

    const std::string m_path;
    const Snapshot m_snapshot;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_waiting;  // at most a child to wait for and one request after it
    bool m_busy = false;
    bool m_stopping = false;
    std::uint64_t m_requests = 0;
    Outcome m_outcome;
    std::thread m_thread;  // last: started once everything above exists
};
