#pragma once

#include "core/materials/gradList.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>

namespace morvane {

// The gradient set file (".gds"): a 40-byte "PGRD" set header with the entry count and the
// current entry, then one "GRDT" record per gradient: its settings, its name (CP932) and its
// 32-byte stops. Results are codes of the object and file error table (BlockCode): 0 success,
// 3 nothing written or read, 5/6/4 a memory, file or other exception, 28 a failed write not
// cut back, 29 a bad record not skipped, and the format codes 13, 32, 33, 36, 37, 40, 41, 49,
// 60 of a damaged file.
namespace gradfile {
inline constexpr std::uint32_t kHeaderSize = 40;
inline constexpr std::uint32_t kRecordHeadSize = 40;
inline constexpr std::uint32_t kBodySize = 32;
inline constexpr std::uint16_t kFlagOwnSettings = 1;
inline constexpr std::uint16_t kFlagNamed = 2;
} // namespace gradfile

// Writes the header and one record per valid entry at the file's position; 0 when at least
// one record was written. Nothing is left behind on failure: the file is cut back to where
// the set began.
std::int32_t writeGradSet(const GradList &list, File &file, std::int32_t current);
// One record for an entry, cut back to its start when it fails.
std::int32_t writeGradRecord(const GradEntry &entry, File &file);

// Reads a set from the file's position and appends its entries to the list (the caller clears
// the list first to replace it). 0 with the number appended and the stored current entry; a
// bad record is skipped and the next one read.
std::int32_t readGradSet(GradList &list, File &file, std::int32_t &count, std::int32_t &current);
// One record; null with the code on failure, the file then past the record when its size
// could be read.
std::unique_ptr<GradEntry> readGradRecord(File &file, std::int32_t &code);

} // namespace morvane
