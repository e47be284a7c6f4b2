// FileIdentity on Windows: the volume serial number and the file index.
#include "model/io/FileIdentity.h"
#include "model/io/WindowsFile.h"
#include "model/io/WindowsPath.h"

namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    // GetStdHandle gives INVALID_HANDLE_VALUE on failure and null when the process has no such
    // stream, so both are turned away before the query.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    id.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // The directory test comes first, so that only a disk file that is no directory counts as
    // Regular; the rest keep the default Other.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        id.type = FileIdentity::Type::Directory;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        id.type = FileIdentity::Type::Regular;
    id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                            info.ftLastWriteTime.dwLowDateTime);
    return id;
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    const Handle handle(OpenToInspect(WindowsFilePath(path)));
    return IdentityOfHandle(handle.Get());
}

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
    // The stream's handle belongs to the process, so it is passed on without an owning Handle, and
    // the stream stays open.
    return IdentityOfHandle(::GetStdHandle(stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
}
