// Reading a template file into a template of its own, beside the one shown, so
// that the shown one is replaced only once the file has been read whole. The
// read touches neither Qt nor the window, so it may run on any thread: the
// command line's file is read while the window is still being built.
#pragma once

#include "model/Template.h"
#include "model/io/FileIdentity.h"
#include "tree/TreeNodes.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <thread>

struct TemplateReading {
    Template tmpl;
    LoadReport report;
    bool read = false;         // Load took the file
    bool outOfMemory = false;  // the memory ran out before the template was whole
    // The tree's nodes for `tmpl`, when the reading was made ahead of its use
    // and had the memory for them; otherwise the tree builds them when it shows `tmpl`.
    std::optional<TreeNodes> nodes;
};

// Reads `path` (as the model names it) the way every open reads a file.
TemplateReading ReadTemplateFile(const std::string& path);

// The command line's file, read on a thread of its own from before the window
// exists, with the nodes of its tree. The window takes the reading when it opens that file, provided the
// file is still the version that was read; otherwise it reads the file again.
class TemplatePreload {
public:
    explicit TemplatePreload(const QString& path);
    ~TemplatePreload();
    TemplatePreload(const TemplatePreload&) = delete;
    TemplatePreload& operator=(const TemplatePreload&) = delete;

    // Waits for the reading; it is the reading of `path` as the file is now,
    // or nullopt when `path` is another file or the file changed since it was
    // read (or while). Only the first call can give a reading; the memory of
    // one that is not taken goes with that call.
    std::optional<TemplateReading> Take(const QString& path);
    // Waits until the file has been read.
    void Wait();

private:
    struct Result {
        TemplateReading reading;
        std::optional<FileIdentity> before;  // the file as it was when the read began
        std::optional<FileIdentity> after;   // and when it ended
    };

    QString m_path;
    std::string m_modelPath;
    std::unique_ptr<Result> m_result;
    std::thread m_thread;
};
