#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string_view>

#include "core/base/appException.h"
#include "platform/fileException.h"
#include "platform/memoryShortage.h"

namespace morvane {

// Results of the tagged block files (paper, script, clipboard blocks): 0 is success, every
// other value a code of the object and file error table whose text blockFileErrorText gives.
namespace BlockCode {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kUnknown = 1;
inline constexpr std::int32_t kNoMemory = 2;
inline constexpr std::int32_t kNoData = 3;
inline constexpr std::int32_t kUnexpected = 4;
inline constexpr std::int32_t kMemoryException = 5;
inline constexpr std::int32_t kFileException = 6;
inline constexpr std::int32_t kOtherException = 7;
inline constexpr std::int32_t kFileNotFound = 8;
inline constexpr std::int32_t kCannotCreate = 9;
inline constexpr std::int32_t kCannotOpen = 10;
inline constexpr std::int32_t kWriteError = 12;
inline constexpr std::int32_t kShortRead = 13;
inline constexpr std::int32_t kSeekError = 14;
inline constexpr std::int32_t kLengthError = 15;
inline constexpr std::int32_t kNotSupported = 20;
inline constexpr std::int32_t kUnsupportedFormat = 21;
inline constexpr std::int32_t kNotImplemented = 22;
inline constexpr std::int32_t kIgnored = 24;
inline constexpr std::int32_t kBadParameter = 25;
inline constexpr std::int32_t kCutFailed = 28;
inline constexpr std::int32_t kSkipFailed = 29;
inline constexpr std::int32_t kBadTag = 32;
inline constexpr std::int32_t kBadBlockLength = 33;
inline constexpr std::int32_t kUnsupportedBlock = 34;
inline constexpr std::int32_t kBadHeaderLength = 36;
inline constexpr std::int32_t kBadVersion = 37;
inline constexpr std::int32_t kBadDataLength = 40;
inline constexpr std::int32_t kBadDataFormat = 41;
inline constexpr std::int32_t kEncodeFailed = 42;
inline constexpr std::int32_t kDecodeFailed = 43;
inline constexpr std::int32_t kBadPageSize = 44;
inline constexpr std::int32_t kStringWrite = 48;
inline constexpr std::int32_t kStringRead = 49;
inline constexpr std::int32_t kImageWrite = 52;
inline constexpr std::int32_t kImageRead = 53;
inline constexpr std::int32_t kBadImageSize = 54;
inline constexpr std::int32_t kImageCreate = 55;
inline constexpr std::int32_t kBadImageHeader = 56;
inline constexpr std::int32_t kBadCompression = 57;
inline constexpr std::int32_t kFillFailed = 58;
inline constexpr std::int32_t kCopyFailed = 59;
inline constexpr std::int32_t kObjectCreate = 60;
inline constexpr std::int32_t kWrongType = 61;
inline constexpr std::int32_t kObjectAlloc = 62;
inline constexpr std::int32_t kObjectSeek = 63;
inline constexpr std::int32_t kNothingToWrite = 64;
inline constexpr std::int32_t kBadObjectData = 65;
} // namespace BlockCode

// The text of a code of the object and file error table, "(invalid error code)" outside
// 0..65.
std::string_view blockFileErrorText(std::int32_t code);

// The code of a file that could not be opened: 8 when nothing is at its path (or the path is
// not one), 10 when it is there but cannot be opened (access denied, not a regular file, held
// by another program).
std::int32_t openFailureCode(FileCause cause);

// Whether a step that failed with code failed for want of memory: its code says so, or an
// allocation failed while it ran (shortagesBefore: memoryShortages() when it began). A reader
// stops there and fails whole instead of stepping over the block as bad data.
inline bool failedForMemory(std::int32_t code, std::uint64_t shortagesBefore) noexcept {
    return code == BlockCode::kNoMemory || code == BlockCode::kMemoryException ||
           (code != BlockCode::kOk && memoryShortages() != shortagesBefore);
}

// Runs fn and turns what it throws into a code: a failed allocation 5, a file error 6,
// anything else 4.
template <typename Fn> std::int32_t runGuarded(Fn &&fn) noexcept {
    try {
        return fn();
    } catch (const FileException &) {
        return BlockCode::kFileException;
    } catch (const std::exception &e) {
        return isMemoryFailure(e) ? BlockCode::kMemoryException : BlockCode::kUnexpected;
    } catch (...) {
        return BlockCode::kUnexpected;
    }
}

} // namespace morvane
