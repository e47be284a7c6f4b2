/*
 * Classifies errno values as FileErrc codes and packs them with the path into a FileError; the
 * overload without a code derives one and hands over to the other, which fills the value.
 */
#include "model/FileError.h"

#include <cerrno>

FileErrc FileErrcFromErrno(int error, bool writing) {
    switch (error) {
    case 0: return FileErrc::None;
    case ENOENT:
    case ENOTDIR: return FileErrc::NotFound;
    case EACCES:
    case EPERM: return FileErrc::AccessDenied;
    case EROFS: return FileErrc::ReadOnly;
    case EISDIR: return FileErrc::IsDirectory;
    case ENAMETOOLONG: return FileErrc::NameTooLong;
    case ELOOP: return FileErrc::TooManyLinks;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return FileErrc::DiskFull;
    case ENOMEM: return FileErrc::OutOfMemory;
    // `writing` matters only here: EIO becomes WriteError or ReadError, while ENOSPC is DiskFull
    // either way.
    default: return writing ? FileErrc::WriteError : FileErrc::ReadError;
    }
}

FileError SystemError(const std::string& path, int error, bool writing) {
    return SystemError(path, FileErrcFromErrno(error, writing), error);
}

FileError SystemError(const std::string& path, FileErrc code, int error) {
    FileError e;
    e.code = code;
    e.path = path;
    e.sysError = error;
    return e;
}
