// How far a long export or print has got, told to whoever shows it (the
// window's progress dialog), who may ask the writer to stop. Standard C++
// only: the writers take it as an optional pointer, and talver-tool and
// talver-export pass none.
#pragma once

#include "model/export/ReadableCopy.h"

#include <cstddef>

class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // Before the first item: how many items the copy holds.
    virtual void Start(std::size_t items) = 0;
    // `done` items of the copy are written (or laid out); false asks the writer
    // to stop, which then gives up as on a failure and writes nothing. Once
    // stopped, always stopped.
    bool Advance(std::size_t done) {
        if (!m_stopped && !Advanced(done)) m_stopped = true;
        return !m_stopped;
    }
    // Whether the writer was asked to stop: what tells a cancelled export from a failed one.
    bool Stopped() const { return m_stopped; }

protected:
    // Shows `done`; false when the user asked to stop.
    virtual bool Advanced(std::size_t done) = 0;

private:
    bool m_stopped = false;
};

// Counts a copy's items as its blocks pass and tells the progress every few
// thousand items, so that reporting costs nothing beside the writing.
class ProgressCounter {
public:
    // Tells `progress` (when given) how many items `scope` holds, times
    // `stages` when the walk is only the first of that many stages of about its
    // length (the ODT writer's: the walk builds the document, Qt then writes it
    // without reporting).
    ProgressCounter(ExportProgress* progress, const Template& tmpl, const readable::Scope& scope,
                    std::size_t stages = 1);

    // Each block of the copy, in order; false when the progress asked to stop.
    bool Passed(const readable::Block& block) {
        if (m_progress == nullptr) return true;
        if (block.kind != readable::BlockKind::Heading && block.kind != readable::BlockKind::Parameter) return true;
        ++m_done;
        return m_done % kReportEvery != 0 || Report();
    }
    // Tells the progress where the writer is now; false when it asked to stop.
    bool Report() { return m_progress == nullptr || m_progress->Advance(m_done); }
    // The copy is complete: everything counted as done, a last chance to stop.
    bool Finished() {
        m_done = m_end;
        return Report();
    }

private:
    static constexpr std::size_t kReportEvery = 2000;
    ExportProgress* m_progress;
    std::size_t m_end = 0;  // what the progress was told, items times stages
    std::size_t m_done = 0;
};

// The number of items a copy of `scope` holds: the items it walks.
std::size_t ItemsInScope(const Template& tmpl, const readable::Scope& scope);
