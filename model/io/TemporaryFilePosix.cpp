#include "model/io/TemporaryFilePosix.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

// ".tlv-" and six random letters: short and of fixed length, so that the
// temporary name fits wherever the target's name does.
std::string FreshTemporaryName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".tlv-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Tries `attempt` with fresh names until one is not taken; the errno of the
// last failure, or 0 with `name` set.
template <typename Attempt>
int WithFreshName(std::string& name, Attempt&& attempt) {
    for (int tries = 0; tries < 100; ++tries) {
        name = FreshTemporaryName();
        if (attempt(name)) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_name.empty()) ::unlinkat(m_directory, m_name.c_str(), 0);
}

int TemporaryFile::Create(mode_t mode) {
    m_fd = ::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd >= 0) return 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    return WithFreshName(m_name, [&](const std::string& name) {
        m_fd = ::openat(m_directory, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        return m_fd >= 0;
    });
}

int TemporaryFile::Publish(const std::string& name) {
    if (m_name.empty()) {
        if (const int code = GiveName()) return code;
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) return errno;
    if (::renameat(m_directory, m_name.c_str(), m_directory, name.c_str()) != 0) return errno;
    m_name.clear();
    return 0;
}

int TemporaryFile::GiveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    return WithFreshName(m_name, [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), m_directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc the descriptor itself can be linked (which older
        // kernels allow to privileged processes only).
        return errno == ENOENT && ::linkat(m_fd, "", m_directory, name.c_str(), AT_EMPTY_PATH) == 0;
    });
}
