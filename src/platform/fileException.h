#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace morvane {

// Why a file operation failed. The fifteen causes keep the numbers that the error texts and
// the file formats' callers were written against.
enum class FileCause : std::int32_t {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

inline constexpr std::int32_t kFileCauseCount = 15;

// The cause that an errno value of a failed system call stands for.
FileCause fileCauseFromErrno(int err);

// Thrown (by value) by File when an operation fails. Carries the cause, the system's errno
// (0 when the failure was not a system call's) and the file name.
class FileException : public std::exception {
public:
    FileException(FileCause cause, int osError, std::string_view path);

    FileCause cause() const { return cause_; }
    int osError() const { return osError_; }
    const std::string &path() const { return path_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    FileCause cause_;
    int osError_;
    std::string path_;
    std::string what_;
};

} // namespace morvane
