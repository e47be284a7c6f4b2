/*
 * Saves a complete buffer by passing it as one piece to the producer overload.
 */
#include "model/io/FileWrite.h"

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error,
                        MetadataLoss* lost) {
    return WriteFileReplacing(
        path, [&](const ContentWriter& write) { return write(bytes); }, error, lost);
}
