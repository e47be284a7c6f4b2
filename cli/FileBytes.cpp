#include "FileBytes.h"

#include "ToolMessages.h"
#include "model/io/FileIdentity.h"
#include "model/io/WindowsPath.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPieceSize = 1 << 16;

// fread, taken up again where a signal interrupted it (EINTR), as the .tlv
// reader's read is: what came before the interruption is kept. Less than `size`
// only at the end of the input or on another failure (ferror then tells).
std::size_t ReadRetrying(char* into, std::size_t size, std::FILE* file) {
    std::size_t got = 0;
    for (;;) {
        errno = 0;
        got += std::fread(into + got, 1, size - got, file);
        if (got == size || !std::ferror(file) || errno != EINTR) return got;
        std::clearerr(file);
    }
}

// Standard input has no size to go by: the buffer doubles as it fills.
bool ReadStandardInput(FileContent& content, std::string& error) {
    std::size_t capacity = kPieceSize;
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[capacity]);
    std::size_t used = 0;
    for (;;) {
        if (data == nullptr) {
            error = ReadFailureMessage(SystemError("-", FileErrc::OutOfMemory));
            return false;
        }
        const std::size_t got = ReadRetrying(reinterpret_cast<char*>(data.get()) + used, capacity - used, stdin);
        used += got;
        if (got == 0) break;
        if (used < capacity) continue;
        std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[capacity * 2]);
        if (larger != nullptr) std::memcpy(larger.get(), data.get(), used);
        data = std::move(larger);
        capacity *= 2;
    }
    if (std::ferror(stdin)) {
        error = ReadFailureMessage(SystemError("-", FileErrc::ReadError));
        return false;
    }
    content.data = std::move(data);
    content.size = used;
    return true;
}

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
    return ::_wfopen(WindowsFilePath(path).c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

bool ReadInputFile(const std::string& path, FileContent& content, std::string& error,
                   std::optional<std::uint8_t> requiredFirstByte) {
    if (path == "-") return ReadStandardInput(content, error);
    FileError reason;
    if (ReadWholeFile(path, content, &reason, requiredFirstByte)) return true;
    error = ReadFailureMessage(reason);
    return false;
}

PiecewiseInput::PiecewiseInput() = default;

PiecewiseInput::~PiecewiseInput() {
    if (m_ownsFile && m_file != nullptr) std::fclose(m_file);
}

bool PiecewiseInput::Open(const std::string& path, std::string& error) {
    m_path = path;
    if (path == "-") {
        // m_ownsFile stays false, so the destructor leaves stdin open.
        m_file = stdin;
    } else {
        // Looked at before it is opened: opening a FIFO waits for a writer.
        if (const auto id = IdentityOfPath(path); id && id->type != FileIdentity::Type::Regular) {
            const bool folder = id->type == FileIdentity::Type::Directory;
            error = ReadFailureMessage(SystemError(path, folder ? FileErrc::IsDirectory : FileErrc::NotRegularFile));
            return false;
        }
        m_file = OpenForReading(path);
        if (m_file == nullptr) {
            error = ReadFailureMessage(SystemError(path, errno, false));
            return false;
        }
        m_ownsFile = true;
    }
    m_buffer.reset(new char[kPieceSize]);
    return true;
}

std::string_view PiecewiseInput::Next() {
    if (m_file == nullptr || !m_error.empty()) return {};
    const std::size_t got = ReadRetrying(m_buffer.get(), kPieceSize, m_file);
    if (got == 0 && std::ferror(m_file)) {
        m_error = ReadFailureMessage(SystemError(m_path, errno != 0 ? errno : EIO, false));
        return {};
    }
    return {m_buffer.get(), got};
}
