/*
 * Spreads the parsing of lists over threads while one calling thread hands out the work. Submit
 * appends a task to m_tasks and queues a pointer to it; Work takes tasks from the front, and Run
 * parses them, gives the buffer back for FreeBuffer and notes a failure. The mutex guards the
 * queue, the free buffers, the first failure and the stop flag. A task's links and failure are
 * written without it, so they may be read only after Finish or Abandon has joined the threads.
 */
#include "model/ListWorkers.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

ParallelLoadSettings& ParallelLoadTuning() {
    static ParallelLoadSettings settings;
    return settings;
}

unsigned ParallelLoadWorkers(std::size_t bytes) {
    const ParallelLoadSettings& settings = ParallelLoadTuning();
    if (bytes < settings.minBytes) return 0;
    if (settings.workers != 0) return settings.workers;
    // Page faults on the template's new memory and the parse both scale to a
    // few cores; beyond four threads in all the reading thread is the limit.
    constexpr unsigned kMostThreads = 4;
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores this gives min(8, 4) - 1 = 3. One core, or 0 when the count is unknown, gives
    // 0; the test keeps the unsigned subtraction from wrapping.
    return std::min(cores, kMostThreads) > 1 ? std::min(cores, kMostThreads) - 1 : 0;
}

ListWorkers::ListWorkers(std::vector<ItemList>& lists, ParseLists parse, unsigned threads, std::size_t bufferBytes,
                         std::size_t spareBuffers)
    : m_lists(lists), m_parse(parse), m_bufferBytes(bufferBytes), m_bufferLimit(threads + spareBuffers) {
    m_free.reserve(m_bufferLimit + 1);  // the reader's own first buffer comes back too
    m_threads.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        // An exception leaving the constructor would destroy threads that are still joinable,
        // which ends the program, so a failed start only stops the loop.
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: those that run will do
        } catch (const std::bad_alloc&) {
            break;  // nor the memory for another one
        }
    }
}

ListWorkers::~ListWorkers() {
    Stop(true);
}

std::unique_ptr<std::uint8_t[]> ListWorkers::FreeBuffer() {
    std::unique_lock lock(m_mutex);
    if (m_free.empty() && m_buffersMade < m_bufferLimit) {
        ++m_buffersMade;
        lock.unlock();
        return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[m_bufferBytes]);
    }
    // Run gives a buffer back even when it skips the task or the parse throws; otherwise this wait
    // could last forever.
    m_returned.wait(lock, [&] { return !m_free.empty(); });
    std::unique_ptr<std::uint8_t[]> buffer = std::move(m_free.back());
    m_free.pop_back();
    return buffer;
}

void ListWorkers::Submit(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t count,
                         std::unique_ptr<std::uint8_t[]> buffer) {
    auto task = std::make_unique<Task>();
    // The sequence is the index in m_tasks, so tasks must be submitted in file order.
    task->sequence = m_tasks.size();
    task->bytes = bytes;
    task->first = first;
    task->count = count;
    task->buffer = std::move(buffer);
    // The queue holds plain pointers; each task has its own allocation, so they stay valid when
    // m_tasks grows.
    Task& queued = *m_tasks.emplace_back(std::move(task));
    if (m_threads.empty()) {
        Run(queued);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&queued);
    }
    m_queued.notify_one();
}

std::vector<NotedLink>& ListWorkers::OwnLinks() {
    // A last record with count 0 is carried on, so Submit, OwnLinks, OwnLinks, Submit use
    // sequences 0, 1, 1, 2. Submitted tasks need a count above 0 to be told apart.
    if (m_tasks.empty() || m_tasks.back()->count != 0) {
        auto own = std::make_unique<Task>();
        own->sequence = m_tasks.size();
        m_tasks.push_back(std::move(own));
    }
    return m_tasks.back()->links;
}

bool ListWorkers::Failed() const {
    const std::lock_guard lock(m_mutex);
    return m_firstFailure != SIZE_MAX;
}

void ListWorkers::Finish() {
    Stop(false);
    RethrowFirstFailure();
}

void ListWorkers::Abandon() {
    Stop(true);
    RethrowFirstFailure();
}

void ListWorkers::RethrowFirstFailure() const {
    for (const std::unique_ptr<Task>& task : m_tasks)
        if (task->failure) std::rethrow_exception(task->failure);
}

void ListWorkers::Work() {
    for (;;) {
        Task* task = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end a thread: it first empties the queue, which is how
            // Finish gets every task run.
            if (m_queue.empty()) return;
            task = m_queue.front();
            m_queue.pop_front();
        }
        Run(*task);
    }
}

void ListWorkers::Run(Task& task) {
    bool skip = false;
    {
        const std::lock_guard lock(m_mutex);
        // Only a failure earlier in the file decides the outcome.
        skip = m_firstFailure < task.sequence;
    }
    if (!skip) {
        try {
            m_parse(task.bytes, task.first, task.count, m_lists, task.links);
        } catch (...) {
            task.failure = std::current_exception();
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        // If task 5 fails first, task 7 is skipped but task 3 still runs, and its failure would
        // lower the mark to 3.
        if (task.failure) m_firstFailure = std::min(m_firstFailure, task.sequence);
        if (task.buffer) m_free.push_back(std::move(task.buffer));
    }
    m_returned.notify_one();
}

void ListWorkers::Stop(bool dropQueued) {
    {
        const std::lock_guard lock(m_mutex);
        // Only the pointers go; m_tasks still owns the dropped tasks, and one already running is
        // finished.
        if (dropQueued) m_queue.clear();
        m_stopping = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
    // With no threads left to join, the destructor can call Stop again after Finish or Abandon.
    m_threads.clear();
}
