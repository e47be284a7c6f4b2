#include "model/RecoveryCopyWriter.h"

#include <new>
#include <utility>

RecoveryCopyWriter::RecoveryCopyWriter(std::string path) : m_path(std::move(path)), m_thread([this] { Run(); }) {
}

RecoveryCopyWriter::~RecoveryCopyWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecoveryCopyWriter::Write(RecoveryCopy copy) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = Request{++m_requests, std::move(copy)};
    }
    m_wake.notify_one();
}

void RecoveryCopyWriter::Remove() {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = Request{++m_requests, std::nullopt};
    }
    m_wake.notify_one();
}

void RecoveryCopyWriter::Finish() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_waiting && !m_busy; });
}

RecoveryCopyWriter::Outcome RecoveryCopyWriter::LastOutcome() const {
    const std::lock_guard lock(m_mutex);
    return m_outcome;
}

void RecoveryCopyWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_waiting || m_stopping; });
        if (!m_waiting) break;  // stopping with nothing left to do
        Request request = std::move(*m_waiting);
        m_waiting.reset();
        m_busy = true;
        lock.unlock();

        Outcome outcome;
        outcome.request = request.number;
        outcome.wrote = request.copy.has_value();
        try {
            if (request.copy)
                WriteRecoveryCopy(m_path, *request.copy, &outcome.error);
            else
                RemoveRecoveryFile(m_path, &outcome.error);
        } catch (const std::bad_alloc&) {
            outcome.error = SystemError(m_path, FileErrc::OutOfMemory);
        }
        // The copy's bytes go before the lock is taken again.
        request.copy.reset();

        lock.lock();
        m_busy = false;
        m_outcome = std::move(outcome);
        if (!m_waiting) m_idle.notify_all();
    }
    m_idle.notify_all();
}
