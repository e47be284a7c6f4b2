/*
 * Sizes a progress report by walking the scope once before the writer does: 5000 items in 2 stages
 * start it at 10000.
 */
#include "export/ExportProgress.h"

#include "model/TemplateWalk.h"

ProgressCounter::ProgressCounter(ExportProgress* progress, const Template& tmpl, const readable::Scope& scope,
                                 std::size_t stages)
    : m_progress(progress) {
    // Without a progress the extra walk is spared; m_end stays 0 and is never reported.
    if (m_progress == nullptr) return;
    m_end = ItemsInScope(tmpl, scope) * stages;
    m_progress->Start(m_end);
}

std::size_t ItemsInScope(const Template& tmpl, const readable::Scope& scope) {
    std::size_t items = 0;
    const auto count = [&items](const WalkStep&) {
        ++items;
        return true;
    };
    TemplateWalk walk(tmpl);
    if (scope.wholeTemplate)
        walk.List(0, count);
    else
        walk.Subtree(scope.subtree, count);
    return items;
}
