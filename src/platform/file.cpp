#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace morvane {
namespace {

int lockFor(std::uint32_t flags) {
    switch (flags & 0x70u) {
    case File::ShareExclusive:
    case File::ShareDenyRead:
        return LOCK_EX;
    case File::ShareDenyWrite:
        return LOCK_SH;
    default:
        return 0;
    }
}

// Reads count bytes into out by readSome(at, n) (done bytes read so far, n wanted; the bytes
// read, 0 at the end, -1 with errno set) until they are all read or the end is reached. The
// bytes read, or -1 with errno set.
template <typename ReadSome>
ssize_t readFully(std::uint8_t *out, std::size_t count, ReadSome readSome) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(out + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int accessFor(std::uint32_t flags) {
    switch (flags & 0x3u) {
    case File::ModeWrite:
        return O_WRONLY;
    case File::ModeReadWrite:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

} // namespace

File::File(std::string_view path, std::uint32_t flags) {
    FileException error(FileCause::None, 0, {});
    if (!open(path, flags, &error))
        throw error;
}

File::~File() {
    abort();
}

File::File(File &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File &File::operator=(File &&other) noexcept {
    if (this != &other) {
        abort();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool File::open(std::string_view path, std::uint32_t flags, FileException *error) {
    abort();
    // Memory too short for the name or for the error's text fails the open like any other
    // cause: the error then carries no name and no system text, which need no memory.
    auto failed = [&](FileCause cause, int err) {
        if (error) {
            try {
                *error = FileException(cause, err, path_);
            } catch (const std::bad_alloc &) {
                *error = FileException(cause, 0, {});
            }
        }
        return false;
    };
    try {
        path_.assign(path);
    } catch (const std::bad_alloc &) {
        path_.clear();
        return failed(FileCause::Generic, ENOMEM);
    }
    if ((flags & 0x3u) == 0x3u || path_.empty() || path_.find('\0') != std::string::npos)
        return failed(FileCause::BadPath, 0);

    const bool create = (flags & ModeCreate) != 0;
    const bool truncate = create && (flags & ModeNoTruncate) == 0;
    // Opened without blocking: a named pipe with no writer (or a device that waits) would
    // otherwise hold the open for ever, before its kind could be checked.
    int oflags = accessFor(flags) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (create)
        oflags |= O_CREAT;
    int fd;
    do {
        fd = ::open(path_.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(fileCauseFromErrno(errno), errno);

    // Only regular files are read: pipes, devices and sockets have no length to trust and
    // reads that may block or never end. A write-only open may still reach a device (a
    // null or full device as a sink); a folder is never a file.
    struct stat st {};
    const bool reads = (flags & 0x3u) != ModeWrite;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (reads && !S_ISREG(st.st_mode))) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return failed(FileCause::AccessDenied, err);
    }
    // Reads and writes of a regular file block as usual again.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(fileCauseFromErrno(err), err);
    }
    // The lock comes before the truncation, so a file that another holds is never emptied.
    if (const int lock = lockFor(flags); lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(err == EWOULDBLOCK ? FileCause::SharingViolation : fileCauseFromErrno(err),
                      err);
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(fileCauseFromErrno(err), err);
    }
    fd_ = fd;
    return true;
}

void File::fail(int err) const {
    // The descriptor is known to be open, so EBADF means it was not opened for this access.
    throw FileException(err == EBADF ? FileCause::AccessDenied : fileCauseFromErrno(err), err,
                        path_);
}

void File::requireOpen() const {
    if (fd_ < 0)
        throw FileException(FileCause::InvalidFile, 0, path_);
}

std::size_t File::read(void *buffer, std::size_t count) {
    requireOpen();
    const ssize_t done =
        readFully(static_cast<std::uint8_t *>(buffer), count,
                  [&](std::uint8_t *out, std::size_t n, std::size_t) { return ::read(fd_, out, n); });
    if (done < 0)
        fail(errno);
    return static_cast<std::size_t>(done);
}

std::size_t File::readAt(std::uint64_t offset, void *buffer, std::size_t count) const {
    requireOpen();
    const ssize_t done = readFully(
        static_cast<std::uint8_t *>(buffer), count,
        [&](std::uint8_t *out, std::size_t n, std::size_t done) -> ssize_t {
            // An offset past what off_t holds lies beyond any file's end.
            const std::uint64_t at = offset + done;
            if (at < offset || at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
                return 0;
            return ::pread(fd_, out, n, static_cast<off_t>(at));
        });
    if (done < 0)
        fail(errno);
    return static_cast<std::size_t>(done);
}

void File::write(const void *buffer, std::size_t count) {
    requireOpen();
    const auto *in = static_cast<const std::uint8_t *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            throw FileException(FileCause::DiskFull, 0, path_);
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t File::seek(std::int64_t offset, SeekFrom from) {
    requireOpen();
    const int whence = from == SeekFrom::Begin     ? SEEK_SET
                       : from == SeekFrom::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (result < 0) {
        if (errno == EINVAL)
            throw FileException(FileCause::BadSeek, errno, path_);
        fail(errno);
    }
    return static_cast<std::uint64_t>(result);
}

std::uint64_t File::position() const {
    requireOpen();
    const off_t result = ::lseek(fd_, 0, SEEK_CUR);
    if (result < 0)
        fail(errno);
    return static_cast<std::uint64_t>(result);
}

std::uint64_t File::length() const {
    requireOpen();
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail(errno);
    return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t File::bytesLeft() const {
    const std::uint64_t end = length();
    return end - std::min(end, position());
}

void File::setLength(std::uint64_t newLength) {
    requireOpen();
    if (newLength > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw FileException(FileCause::BadSeek, 0, path_);
    int r;
    do {
        r = ::ftruncate(fd_, static_cast<off_t>(newLength));
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        fail(errno == EINVAL ? EBADF : errno); // EINVAL: not open for writing
}

void File::flush() {
    requireOpen();
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
}

void File::close() {
    if (fd_ < 0)
        return;
    const int fd = std::exchange(fd_, -1);
    // Linux releases the descriptor even when close reports an error, so it is not retried.
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

void File::abort() noexcept {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

} // namespace morvane
