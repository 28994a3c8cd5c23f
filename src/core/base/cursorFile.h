#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

// The picture of a cursor file: the first image of a ".cur" (or ".ico") file, or of the first
// frame of an animated ".ani" cursor, with its hot spot.
struct CursorImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t hotX = 0;
    std::int32_t hotY = 0;
    // B, G, R, A rows, top row first, width * height pixels; empty when the image is a PNG.
    std::vector<std::uint8_t> pixels;
    // The image's PNG file when the entry holds one (decoded by the caller).
    std::vector<std::uint8_t> png;
};

// Results: codes of the object and file error table.
namespace CursorCode {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kShortRead = 13;      // the bytes end inside a structure
inline constexpr std::int32_t kUnsupported = 21;    // no cursor, icon or animated cursor
inline constexpr std::int32_t kBadImageSize = 54;   // a size of 0 or beyond the limit
inline constexpr std::int32_t kBadImageHeader = 56; // a bitmap header that does not fit
inline constexpr std::int32_t kBadCompression = 57; // compressed or unknown pixel format
} // namespace CursorCode

// The largest side a cursor image may have.
inline constexpr std::int32_t kCursorMaxSide = 256;

// Reads the first image of a cursor, icon or animated cursor file held in bytes. Every
// offset and length is checked; a bad file gives its code and leaves out as it was.
std::int32_t readCursorFile(std::span<const std::uint8_t> bytes, CursorImage &out);

} // namespace morvane
