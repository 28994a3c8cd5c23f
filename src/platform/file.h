#pragma once

#include "platform/fileException.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// A file over a POSIX descriptor. Operations on an open file throw FileException (by value)
// when they fail; open() reports failure by its result instead.
//
// Sharing is done with advisory locks (flock) that only programs which ask for them honour:
// ShareExclusive and ShareDenyRead take an exclusive lock, ShareDenyWrite a shared one, and
// ShareDenyNone or ShareCompat none. A lock that another open file holds makes the open fail
// with FileCause::SharingViolation at once (no waiting).
//
// TypeText is accepted and changes nothing: text files are written with plain line feeds, as
// every text file on this system is.
class File {
public:
    // The open flags keep the values of the callers' literal modes (0x1012 and so on).
    enum Flags : std::uint32_t {
        ModeRead = 0x0000,
        ModeWrite = 0x0001,
        ModeReadWrite = 0x0002,
        ShareCompat = 0x0000,
        ShareExclusive = 0x0010,
        ShareDenyWrite = 0x0020,
        ShareDenyRead = 0x0030,
        ShareDenyNone = 0x0040,
        ModeNoInherit = 0x0080,
        ModeCreate = 0x1000,
        ModeNoTruncate = 0x2000,
        TypeText = 0x4000,
        TypeBinary = 0x8000,
    };

    enum class SeekFrom { Begin, Current, End };

    File() = default;
    // Opens the file or throws FileException.
    File(std::string_view path, std::uint32_t flags);
    // Closes without reporting errors.
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;

    // Opens path with the flags: ModeCreate creates the file, and empties it unless
    // ModeNoTruncate is given too; without ModeCreate the file must exist. Returns false and
    // fills *error (when given) on failure; a file that was open is closed first. The open
    // never waits: a folder, and for reading anything but a regular file (a named pipe, a
    // device, a socket), fails at once with FileCause::AccessDenied.
    bool open(std::string_view path, std::uint32_t flags, FileException *error = nullptr);

    // Reads up to count bytes; fewer only at the end of the file. Returns the number read.
    std::size_t read(void *buffer, std::size_t count);
    // Reads up to count bytes at offset without moving the position; fewer only at the end of
    // the file. Several threads may read one open file this way at once. Returns the number
    // read.
    std::size_t readAt(std::uint64_t offset, void *buffer, std::size_t count) const;
    // Writes all count bytes (a full disk is FileCause::DiskFull).
    void write(const void *buffer, std::size_t count);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Moves the position; a position before the start is FileCause::BadSeek. Returns the new
    // position.
    std::uint64_t seek(std::int64_t offset, SeekFrom from);
    std::uint64_t seekToEnd() { return seek(0, SeekFrom::End); }
    void seekToBegin() { seek(0, SeekFrom::Begin); }
    std::uint64_t position() const;
    std::uint64_t length() const;
    // The bytes from the position to the end of the file; 0 when the position is past it. A
    // reader checks a size its input declares against this before allocating for it.
    std::uint64_t bytesLeft() const;
    // Cuts or extends (with zero bytes) the file to newLength bytes.
    void setLength(std::uint64_t newLength);
    // Writes the file's data through to the disk.
    void flush();
    // Closes the file; a failure to close is reported (the written data may be lost).
    void close();
    // Closes the file without reporting anything.
    void abort() noexcept;

    bool isOpen() const { return fd_ >= 0; }
    const std::string &path() const { return path_; }
    int descriptor() const { return fd_; }

private:
    [[noreturn]] void fail(int err) const;
    void requireOpen() const;

    int fd_ = -1;
    std::string path_;
};

} // namespace morvane
