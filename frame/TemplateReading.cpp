#include "frame/TemplateReading.h"

#include "frame/FilePaths.h"
#include "tree/TreeNodesBuild.h"

#include <new>
#include <system_error>
#include <utility>

TemplateReading ReadTemplateFile(const std::string& path) {
    TemplateReading reading;
    try {
        reading.read = reading.tmpl.Load(path, &reading.report);
    } catch (const std::bad_alloc&) {
        // Running out of memory is what reading a file can throw.
        reading.outOfMemory = true;
        reading.tmpl.ClearLists();
    }
    return reading;
}

namespace {

std::optional<TreeNodes> NodesFor(const Template& tmpl) {
    try {
        return BuildTreeNodes(tmpl);
    } catch (const std::bad_alloc&) {
        // The tree tries again when it shows the template, once this thread's
        // memory is given back.
        return std::nullopt;
    }
}

bool SameVersion(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a && b && a->SameVersionAs(*b);
}

}  // namespace

TemplatePreload::TemplatePreload(const QString& path)
    : m_path(path), m_modelPath(ModelPath(path)), m_result(std::make_unique<Result>()) {
    try {
        m_thread = std::thread([path = m_modelPath, result = m_result.get()] {
            result->before = IdentityOfPath(path);
            result->reading = ReadTemplateFile(path);
            result->after = IdentityOfPath(path);
            if (result->reading.read) result->reading.nodes = NodesFor(result->reading.tmpl);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the file is read when the window opens it.
        m_result.reset();
    } catch (const std::bad_alloc&) {
        m_result.reset();
    }
}

TemplatePreload::~TemplatePreload() {
    Wait();
}

void TemplatePreload::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

std::optional<TemplateReading> TemplatePreload::Take(const QString& path) {
    Wait();
    const std::unique_ptr<Result> result = std::move(m_result);
    if (!result || path != m_path) return std::nullopt;
    // A file written while it was read, or since, is read again: the shown
    // template and the version the window remembers must be one.
    if (!SameVersion(result->before, result->after) || !SameVersion(result->after, IdentityOfPath(m_modelPath)))
        return std::nullopt;
    return std::optional<TemplateReading>(std::move(result->reading));
}
