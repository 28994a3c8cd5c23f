/*
 * Sorts errno values into the coarser FileCause set and builds the exception's message text once,
 * at construction, so what() only hands out a stored string.
 */
#include "platform/fileException.h"

#include <cerrno>
#include <cstring>

namespace morvane {

FileCause fileCauseFromErrno(int err) {
    switch (err) {
    case 0:
        return FileCause::None;
    case ENOENT:
        return FileCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return FileCause::AccessDenied;
    case EBADF:
        return FileCause::InvalidFile;
    case EBUSY:
        return FileCause::RemoveCurrentDir;
    case EMLINK:
        return FileCause::DirectoryFull;
    case ESPIPE:
    case EOVERFLOW:
        return FileCause::BadSeek;
    case EIO:
        return FileCause::HardIO;
    case ETXTBSY:
        return FileCause::SharingViolation;
    // EAGAIN has the same value on Linux, so it lands here too; a separate case for it would not
    // compile.
    case EWOULDBLOCK:
    case ENOLCK:
        return FileCause::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileCause::DiskFull;
    // Unlisted values end here; no errno yields EndOfFile.
    default:
        return FileCause::Generic;
    }
}

FileException::FileException(FileCause cause, int osError, std::string_view path)
    : cause_(cause), osError_(osError), path_(path) {
    // Cause 2 with ENOENT and path "a.txt" gives "file error 2 (No such file or directory):
    // a.txt"; a zero osError or empty path drops its part.
    what_ = "file error " + std::to_string(static_cast<int>(cause));
    if (osError != 0) {
        what_ += " (";
        what_ += std::strerror(osError);
        what_ += ")";
    }
    if (!path_.empty()) {
        what_ += ": ";
        what_ += path_;
    }
}

} // namespace morvane
