#include "export/ExportProgress.h"

#include "model/TemplateWalk.h"

ProgressCounter::ProgressCounter(ExportProgress* progress, const Template& tmpl, const readable::Scope& scope)
    : m_progress(progress) {
    if (m_progress == nullptr) return;
    m_total = ItemsInScope(tmpl, scope);
    m_progress->Start(m_total);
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
