// Threads that parse whole lists of a large template file while the loading
// thread reads on (model/TemplateFile.cpp drives them; see the comment there).
//
// A task is a run of whole lists lying in one span of bytes, with the buffer
// that holds them, if the bytes are not the caller's. Each task fills only its
// own lists and notes the links of their items in a record of its own, so that
// the threads share nothing but the queue; the links are applied in file order
// afterwards, exactly as a sequential read applies them. Buffers circulate: a
// finished task gives its buffer back for the loading thread to fill again, so
// that no more than a fixed number of them is ever alive.
//
// Standard C++ and std::thread only, like the rest of the model.
#pragma once

#include "model/TemplateItem.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// When and how Template::Load and LoadFromBytes share the lists among threads.
struct ParallelLoadSettings {
    // Smaller inputs are read on the calling thread alone: starting threads
    // would cost more than they save.
    std::size_t minBytes = std::size_t{2} << 20;
    // The bytes of one task, and of each buffer a file is read into (at least
    // twice the longest item record there).
    std::size_t chunkBytes = std::size_t{512} << 10;
    // Threads besides the calling one; 0 picks from the machine's cores.
    unsigned workers = 0;
};

// The settings in force. Tests and benchmarks change them, while nothing loads,
// to drive either path on inputs of any size.
ParallelLoadSettings& ParallelLoadTuning();

// Threads besides the calling one for an input of `bytes`: 0 for the
// sequential read.
unsigned ParallelLoadWorkers(std::size_t bytes);

// A link named by an item while its list was read (0 links are not noted).
struct NotedLink {
    std::uint32_t list;
    std::uint32_t position;
    std::int32_t child;
};

class ListWorkers {
public:
    // Parses the whole lists [first, first + count) from `bytes` into `lists`,
    // noting their links; throws only what allocation throws.
    using ParseLists = void (*)(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t count,
                                std::vector<ItemList>& lists, std::vector<NotedLink>& links);

    // Starts up to `threads` threads (fewer when the system refuses more; with
    // none, Submit parses on the calling thread). Buffers are `bufferBytes`
    // long; `spareBuffers` of them may be handed out besides one per thread.
    ListWorkers(std::vector<ItemList>& lists, ParseLists parse, unsigned threads, std::size_t bufferBytes,
                std::size_t spareBuffers);
    // Drops what is still queued and joins every thread.
    ~ListWorkers();
    ListWorkers(const ListWorkers&) = delete;
    ListWorkers& operator=(const ListWorkers&) = delete;

    // A buffer to read into: a free one, a new one while fewer than the limit
    // exist, or the next one that a task gives back.
    std::unique_ptr<std::uint8_t[]> FreeBuffer();
    // Queues the lists [first, first + count) lying in `bytes`, which `buffer`
    // (null for the caller's own bytes) holds until the task is done.
    void Submit(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t count,
                std::unique_ptr<std::uint8_t[]> buffer);
    // Where the calling thread notes the links of lists it reads itself, in
    // their place among the tasks.
    std::vector<NotedLink>& OwnLinks();
    // A task failed: what follows it in the file need not be read.
    bool Failed() const;

    // Waits for every task and ends the threads; then rethrows the failure of
    // the first task in file order that failed, if any.
    void Finish();
    // After a failure on the calling thread: drops what is queued, ends the
    // threads, and rethrows the failure of a task, which lies earlier in the
    // file, if one failed.
    void Abandon();
    // Every noted link in file order; only after Finish.
    template <typename Visit>
    void ForEachLink(Visit&& visit) const {
        for (const std::unique_ptr<Task>& task : m_tasks)
            for (const NotedLink& link : task->links) visit(link);
    }

private:
    struct Task {
        std::size_t sequence = 0;
        std::span<const std::uint8_t> bytes;
        std::size_t first = 0;
        std::size_t count = 0;  // 0: lists the calling thread read
        std::unique_ptr<std::uint8_t[]> buffer;
        std::vector<NotedLink> links;
        std::exception_ptr failure;
    };

    void Work();
    void Run(Task& task);
    void Stop(bool dropQueued);
    void RethrowFirstFailure() const;

    std::vector<ItemList>& m_lists;
    ParseLists m_parse;
    std::size_t m_bufferBytes;
    std::size_t m_bufferLimit;
    std::size_t m_buffersMade = 0;
    std::vector<std::unique_ptr<Task>> m_tasks;  // in file order; only the calling thread changes it

    mutable std::mutex m_mutex;
    std::condition_variable m_queued;    // a task was queued, or the threads are to stop
    std::condition_variable m_returned;  // a buffer was given back
    std::deque<Task*> m_queue;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_free;  // reserved to the limit: giving back never allocates
    std::size_t m_firstFailure = SIZE_MAX;                // sequence of the first failed task
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
