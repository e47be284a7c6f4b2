#include "model/io/FileRead.h"

#include "model/io/FileStream.h"
#include "model/io/ReportError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Storage that the reader fills: Reserve makes room for `capacity` bytes and
// keeps the first `kept`; Finish records how many were read.
class ContentStorage {
public:
    explicit ContentStorage(FileContent& content) : m_content(content) {}
    std::uint8_t* Reserve(std::size_t capacity, std::size_t kept) {
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
        if (kept > 0) std::memcpy(larger.get(), m_data.get(), kept);
        m_data = std::move(larger);
        return m_data.get();
    }
    void Finish(std::size_t size) {
        m_content.data = std::move(m_data);
        m_content.size = size;
    }

private:
    FileContent& m_content;
    std::unique_ptr<std::uint8_t[]> m_data;
};

class VectorStorage {
public:
    explicit VectorStorage(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::uint8_t* Reserve(std::size_t capacity, std::size_t /*kept: resize keeps them all*/) {
        m_read.resize(capacity);
        return m_read.data();
    }
    void Finish(std::size_t size) {
        m_read.resize(size);
        m_bytes = std::move(m_read);
    }

private:
    std::vector<std::uint8_t>& m_bytes;
    std::vector<std::uint8_t> m_read;
};

// Room for a file whose size says `size`: one byte more, so that the read that
// finds the end needs no second buffer. A file that claims nothing (/proc)
// starts with a page and doubles.
std::size_t FirstCapacity(std::uint64_t size, bool& fits) {
    fits = size < std::numeric_limits<std::size_t>::max();
    return !fits ? 0 : size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
}

// Reads all of `file` into `storage`. Throws std::bad_alloc when it does not fit.
template <typename Storage>
bool ReadRest(FileStream& file, Storage& storage) {
    bool fits = false;
    std::size_t capacity = FirstCapacity(file.Size(), fits);
    if (!fits) throw std::bad_alloc();
    std::uint8_t* data = storage.Reserve(capacity, 0);
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            // It grew while it was read.
            if (capacity > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
            data = storage.Reserve(capacity * 2, used);
            capacity *= 2;
        }
        const std::ptrdiff_t n = file.Read(data + used, capacity - used);
        if (n < 0) return false;
        used += static_cast<std::size_t>(n);
        if (used < capacity) break;  // Read fills what it is given unless the file ended
    }
    storage.Finish(used);
    return true;
}

template <typename Storage>
bool ReadInto(const std::string& path, Storage& storage, std::optional<std::uint8_t> requiredFirstByte,
              FileError* error) {
    // Nothing is allocated for a file that is not what the caller reads.
    FileStream file;
    if (!file.Open(path, error, requiredFirstByte)) return false;
    try {
        if (ReadRest(file, storage)) return true;
        file.ReportReadFailure(error);
        return false;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    ReportError(error, path, FileErrc::OutOfMemory, ENOMEM);
    return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, FileContent& content, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte) {
    ContentStorage storage(content);
    return ReadInto(path, storage, requiredFirstByte, error);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileError* error,
                   std::optional<std::uint8_t> requiredFirstByte) {
    VectorStorage storage(bytes);
    return ReadInto(path, storage, requiredFirstByte, error);
}
