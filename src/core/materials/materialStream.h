#pragma once

#include "core/materials/materialItem.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>

namespace morvane {

// One material item stored as a self-describing "TXTR" block: a 64-byte head and fixed
// body (kind, flags, zoom, offsets, corrections, tone parameters), an extension area with
// the colour-replacement record, the name (CP932) and the image object.
//
// Results are codes of the object and file error table: 0 success, 3 item without image,
// 4 unexpected exception, 5 memory exception, 6 file exception, 13 short read, 20 wrong
// kind, 21 image not usable, 22 compressed image object (not supported here), 28 cutting
// back failed, 29 skipping failed, 32 wrong tag, 33 body shorter than the fixed part, 36
// common part too short, 37 version above 1, 40 bytes left over, 49 extension, name or
// image does not fit the block, 53 short image rows, 55 image cannot be created, 56 bad
// image header, 60 item cannot be built, 61 unknown kind, 64 image without pixels.
namespace MaterialStream {

inline constexpr std::uint32_t kHeadSize = 64;

// Writes one block at the file's position and leaves the position after it. After a
// failure the file is cut back to where the block began. The owner byte is handed back by
// the reader (patterns always store 0).
std::int32_t writeItem(File &file, const PatternParams &item, std::int8_t owner);
// Reads one block at the file's position into a new item; the position is after the block
// also when the read fails (then the item is null and the code is set).
std::unique_ptr<PatternParams> readItem(File &file, std::int32_t &code,
                                        std::int8_t *owner = nullptr);

} // namespace MaterialStream

} // namespace morvane
