// Writes and removes one recovery copy on a thread of its own, so that the
// editor's thread only hands over the template's bytes and never waits for
// the disk. Only the newest request matters: one that comes while an older one
// still waits takes its place, and requests are carried out in their order.
#pragma once

#include "model/FileError.h"
#include "model/RecoveryCopy.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class RecoveryCopyWriter {
public:
    // `path`: where the copy lives, as the model's file functions take paths.
    explicit RecoveryCopyWriter(std::string path);
    // Carries out what was asked, then stops.
    ~RecoveryCopyWriter();
    RecoveryCopyWriter(const RecoveryCopyWriter&) = delete;
    RecoveryCopyWriter& operator=(const RecoveryCopyWriter&) = delete;

    void Write(RecoveryCopy copy);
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
    struct Request {
        std::uint64_t number = 0;
        std::optional<RecoveryCopy> copy;  // none: remove
    };
    void Run();

    const std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Request> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    std::uint64_t m_requests = 0;
    Outcome m_outcome;
    std::thread m_thread;  // last: started once everything above exists
};
