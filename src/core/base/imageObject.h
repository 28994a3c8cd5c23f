#pragma once

#include "core/base/channel.h"
#include "platform/file.h"

#include <cstdint>

namespace morvane {

// Raw image objects of the block files: a 40-byte header (kind 0, bits per pixel, width,
// height, row bytes, stored bytes padded to a multiple of 4, raw bytes), then the rows top to
// bottom and zero padding.
namespace ImageObject {

inline constexpr std::uint32_t kHeaderSize = 40;
// The largest side a reader accepts.
inline constexpr std::int32_t kMaxSide = 10000;

// Codes of the object and file error table that the reader answers.
enum Code : std::int32_t {
    kOk = 0,
    kShortRead = 13,
    kCompressed = 22,
    kDoesNotFit = 49,
    kShortRows = 53,
    kCannotCreate = 55,
    kBadHeader = 56,
};

void writeHeader(File &f, std::int32_t bpp, std::int32_t w, std::int32_t h, std::uint32_t rowBytes);
// The zero bytes that pad raw bytes to a multiple of 4.
void writePadding(File &f, std::uint32_t raw);
// A one-byte image as a raw image object, rows top to bottom.
void writeGrey(File &f, const Channel &img);

// Reads one image object into img (created top-down at the stored size). Every size is
// checked against the bytes the block still holds (limit) before anything is allocated;
// consumed is the object's size when the read succeeds.
std::int32_t read(File &f, DibCore &img, std::int32_t bytesPerPixel, std::uint64_t limit,
                  std::uint64_t &consumed);

} // namespace ImageObject

} // namespace morvane
