#pragma once

#include "platform/fileException.h"

#include <cstdint>
#include <new>

namespace morvane {

// Results of the pen-tip record and set readers and writers; 0 is success. The image object's
// own reader codes (13, 22, 53, 55, 56) are passed on unchanged.
enum PenShapeFileCode : std::int32_t {
    kPenFileOk = 0,
    kPenFileNothing = 3, // nothing to write or nothing read
    kPenFileUnexpected = 4,
    kPenFileFileError = 5,
    kPenFileMemory = 6,
    kPenFileShortHeader = 13,
    kPenFileBadImage = 21,
    kPenFileCutFailed = 28,
    kPenFileSkipFailed = 29,
    kPenFileBadTag = 32,
    kPenFileBadChunkSize = 33,
    kPenFileBadBodySize = 36,
    kPenFileBadVersion = 37,
    kPenFileSizeMismatch = 40,
    kPenFileBadName = 49,
};

// Runs a reader or writer, turning its exceptions into the codes above.
template <typename Fn> std::int32_t penFileGuard(Fn fn) {
    try {
        return fn();
    } catch (const std::bad_alloc &) {
        return kPenFileMemory;
    } catch (const FileException &) {
        return kPenFileFileError;
    } catch (...) {
        return kPenFileUnexpected;
    }
}

} // namespace morvane
