// InputFile on POSIX systems.
#include "model/io/InputFile.h"
#include "model/io/PosixFile.h"
#include "model/io/ReportError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Refuse(const std::string& path, const struct stat& st, FileError* error) {
    ReportError(error, path, KindRefusal(st.st_mode), KindErrno(st.st_mode));
    return false;
}

}  // namespace

InputFile::~InputFile() {
    if (m_native != kClosed) ::close(static_cast<int>(m_native));
}

// O_NONBLOCK keeps open from waiting for a FIFO's writer, and O_NOCTTY a terminal
// from becoming ours; a name that is not a regular file is refused without being opened.
bool InputFile::Open(const std::string& path, FileError* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(path, st, error);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        ReportSystemError(error, path, errno, false);
        return false;
    }
    // The name may have been given to something else in between.
    if (!S_ISREG(st.st_mode)) return Refuse(path, st, error);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ReportSystemError(error, path, errno, false);
        return false;
    }
    m_size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    m_native = fd.Release();
    return true;
}

std::ptrdiff_t InputFile::Read(std::uint8_t* into, std::size_t most) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(m_native), into, most);
        if (n >= 0) return n;
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

void InputFile::ReportReadFailure(FileError* error, const std::string& path) const {
    ReportSystemError(error, path, m_error, false);
}
