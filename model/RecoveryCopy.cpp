/*
 * Turns a recovery copy into bytes and back, and writes, reads and removes its file. Header and
 * Trailer build the parts around the template's bytes, and both EncodeRecoveryCopy and
 * WriteRecoveryCopy use them, so the two give the same bytes. DecodeRecoveryCopy checks signature
 * and sum before FieldReader walks the fields in the order Header wrote them. A change to the
 * fields must therefore be made in Header and DecodeRecoveryCopy together.
 */
#include "model/RecoveryCopy.h"

#include "model/io/FileRead.h"
#include "model/io/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#ifdef _WIN32
#include "model/io/WindowsPath.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::uint8_t kSignature[8] = {'T', 'L', 'V', 'R', 'C', 'P', 'Y', 1};
constexpr std::size_t kSumSize = 8;

// 64-bit FNV-1a, carried on piece by piece.
class Fnv1a {
public:
    // The state after each byte is all that carries over, so adding the header and then the
    // template gives the same sum as adding both in one piece. WriteRecoveryCopy relies on this.
    void Add(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) {
            m_hash ^= b;
            m_hash *= 0x100000001B3ull;
        }
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

void PutUnsigned(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    // Shifting puts the lowest byte first whatever the machine's own byte order: 258 in 4 bytes
    // becomes 2, 1, 0, 0.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    PutUnsigned(out, s.size(), 4);
    out.insert(out.end(), s.begin(), s.end());
}

// Everything before the template's bytes, its length included.
std::vector<std::uint8_t> Header(const RecoveryCopy& copy) {
    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    PutString(out, copy.instance);
    PutString(out, copy.fileName);
    PutString(out, copy.filePath);
    PutUnsigned(out, static_cast<std::uint64_t>(copy.writtenAt), 8);
    // Only the length goes in here, so that a large template need not be copied into the header.
    PutUnsigned(out, copy.templateBytes.size(), 8);
    return out;
}

std::vector<std::uint8_t> Trailer(std::uint64_t sum) {
    std::vector<std::uint8_t> out;
    PutUnsigned(out, sum, kSumSize);
    return out;
}

// Reads the fields in order; every read fails once the bytes run out.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<std::uint64_t> Unsigned(int bytes) {
        // A failed read leaves the position where it was.
        if (Left() < static_cast<std::size_t>(bytes)) return std::nullopt;
        std::uint64_t value = 0;
        // Each byte is widened to 64 bits before the shift, as shifting an int by 32 or more is
        // undefined. The bytes 2, 1, 0, 0 give 2 + (1 << 8) = 258.
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{m_bytes[m_at + static_cast<std::size_t>(i)]} << (8 * i);
        m_at += static_cast<std::size_t>(bytes);
        return value;
    }
    std::optional<std::span<const std::uint8_t>> Bytes(std::uint64_t count) {
        // The count is compared at its full 64 bits before it is narrowed, and against what is
        // left rather than added to the position, so a huge length cannot wrap round.
        if (Left() < count) return std::nullopt;
        // The piece is a view into the input, not a copy, and lasts only as long as those bytes.
        const auto piece = m_bytes.subspan(m_at, static_cast<std::size_t>(count));
        m_at += static_cast<std::size_t>(count);
        return piece;
    }
    bool String(std::string& s) {
        const auto length = Unsigned(4);
        if (!length) return false;
        const auto piece = Bytes(*length);
        if (!piece) return false;
        s.assign(piece->begin(), piece->end());
        return true;
    }
    std::size_t Position() const { return m_at; }
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy& copy) {
    std::vector<std::uint8_t> out = Header(copy);
    out.insert(out.end(), copy.templateBytes.begin(), copy.templateBytes.end());
    Fnv1a sum;
    sum.Add(out);
    const std::vector<std::uint8_t> trailer = Trailer(sum.Value());
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

bool DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, RecoveryCopy& copy) {
    // The size test comes first: the comparison needs 8 bytes, and cutting off the sum needs 8
    // more.
    if (bytes.size() < sizeof kSignature + kSumSize || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return false;
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kSumSize);
    FieldReader sumReader(bytes.last(kSumSize));
    Fnv1a sum;
    sum.Add(body);
    // The sum is checked before any field is read, so a damaged length is normally caught before
    // it is used. An empty optional compares unequal to any value.
    if (sumReader.Unsigned(kSumSize) != sum.Value()) return false;

    FieldReader reader(body.subspan(sizeof kSignature));
    if (!reader.String(copy.instance) || !reader.String(copy.fileName) || !reader.String(copy.filePath)) return false;
    const auto writtenAt = reader.Unsigned(8);
    const auto length = reader.Unsigned(8);
    // The template must fill the rest exactly; bytes left over fail as well as missing ones. With
    // three empty strings and a 5-byte template the body is 41 bytes: less 8 for the signature, 12
    // for string lengths and 16 for time and length, 5 are left.
    if (!writtenAt || !length || *length != reader.Left()) return false;
    copy.writtenAt = static_cast<std::int64_t>(*writtenAt);
    // This cannot come back empty, since the length was just found equal to what is left.
    const auto tlv = reader.Bytes(*length);
    copy.templateBytes.assign(tlv->begin(), tlv->end());
    return true;
}

bool WriteRecoveryCopy(const std::string& path, const RecoveryCopy& copy, FileError* error) {
    const std::vector<std::uint8_t> header = Header(copy);
    return WriteFileReplacing(
        path,
        [&](const ContentWriter& write) {
            Fnv1a sum;
            sum.Add(header);
            sum.Add(copy.templateBytes);
            // The sum goes last, and the first write that fails keeps the later ones from being
            // tried.
            return write(header) && write(copy.templateBytes) && write(Trailer(sum.Value()));
        },
        error);
}

RecoveryCopyRead ReadRecoveryCopy(const std::string& path, RecoveryCopy& copy) {
    RecoveryCopyRead result;
    FileContent content;
    if (!ReadWholeFile(path, content, &result.error)) {
        result.fault = RecoveryCopyFault::Unreadable;
        return result;
    }
    try {
        if (!DecodeRecoveryCopy(content.Bytes(), copy)) result.fault = RecoveryCopyFault::Damaged;
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file's contents, so it is not reported as
        // damage.
        result.fault = RecoveryCopyFault::Unreadable;
        result.error = SystemError(path, FileErrc::OutOfMemory);
    }
    return result;
}

bool RemoveRecoveryFile(const std::string& path, FileError* error) {
#ifdef _WIN32
    if (::DeleteFileW(WindowsFilePath(path).c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    if (error != nullptr) *error = SystemError(path, FileErrc::WriteError, static_cast<int>(::GetLastError()));
#else
    // A missing file is the state asked for, so it counts as success and `error` is left alone.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (error != nullptr) *error = SystemError(path, errno, true);
#endif
    return false;
}
