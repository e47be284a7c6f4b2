// Reading a file piece by piece, with every refusal of ReadWholeFile (FileRead.h):
// only regular files are opened, nothing waits for a FIFO's writer or a device,
// and the first byte can be checked before anything is allocated. For readers
// that parse as the bytes come in instead of holding the whole file.
#pragma once

#include "model/FileError.h"
#include "model/io/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class FileStream {
public:
    // False with `error` (NotRegularFile, IsDirectory, a system error, or with
    // `requiredFirstByte` Empty or NotTemplate) when the file is not read.
    bool Open(const std::string& path, FileError* error, std::optional<std::uint8_t> requiredFirstByte = std::nullopt);

    // Fills `into` with up to `most` bytes, fewer only at the end of the file,
    // the first byte included; the count, or -1 when the system failed (then
    // ReportReadFailure).
    std::ptrdiff_t Read(std::uint8_t* into, std::size_t most);

    void ReportReadFailure(FileError* error) const;

    // The size when opened: the file may still grow or shrink while it is read.
    std::uint64_t Size() const { return m_file.Size(); }

private:
    InputFile m_file;
    std::string m_path;
    std::optional<std::uint8_t> m_first;  // read by Open and not yet handed out
};
