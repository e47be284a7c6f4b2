// The file a POSIX save writes before it takes the target's name.
#pragma once

#include <string>

#include <sys/types.h>

class TemporaryFile {
public:
    explicit TemporaryFile(int directory) : m_directory(directory) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // An unnamed file where the file system offers one (nothing is left behind
    // if the process dies before Publish), else a named one. `mode` is the
    // mode a new file is created with; the umask applies as usual.
    int Create(mode_t mode);

    int Fd() const { return m_fd; }

    // Closes the file and gives it `name` in the folder, replacing what had that
    // name. Returns 0 or the errno of the failure.
    int Publish(const std::string& name);

private:
    // There is no rename for an unnamed file: it is linked under a temporary
    // name first, and the rename then replaces the target in one step.
    int GiveName();

    int m_directory;
    int m_fd = -1;
    std::string m_name;  // empty while the file has no name
};
