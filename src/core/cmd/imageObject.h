#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

class DibCore;
class PlaneArray4;

// The 40-byte head of an image object (pixel data follows): the kind at 0, the bits per pixel
// at 1, the width and height (i32) at 8 and 12, the row length, the stored size and the raw
// size (u32) at 24, 28 and 32, and the packed size (u32) at 36.
struct ImageObjectHeader {
    static constexpr std::uint32_t kSize = 40;
    static constexpr std::int32_t kMaxSide = 10000;

    std::uint8_t kind = 0; // 0 raw rows, 1 compressed
    std::uint8_t bitsPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t rowBytes = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t packedSize = 0; // at +36; 0 as written for raw objects

    static ImageObjectHeader parse(const std::uint8_t *bytes);
    void write(std::uint8_t *bytes) const;
    // The checks a reader of a recording makes before trusting the header: positive sides,
    // not both above 10,000; rows fit the raw size (64-bit product); a raw object stores all
    // of it; kind 0 or 1; the packed size within the stored size.
    bool plausible() const;
};

// Image objects as the object maps hold them in memory: the 40-byte header, the rows top to
// bottom, zero bytes up to a multiple of 4. Results are codes of the object and file error
// table.
namespace ImageObject {

inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kShortRead = 13;
inline constexpr std::int32_t kNotValid = 21;
inline constexpr std::int32_t kDecodeFailed = 43;
inline constexpr std::int32_t kCannotCreate = 55;
inline constexpr std::int32_t kBadHeader = 56;
inline constexpr std::int32_t kBadKind = 57;

// A raw object of the image's pixels (8 bits per pixel for grey images, 32 for colour).
std::int32_t writeRaw(const DibCore &image, std::vector<std::uint8_t> &out);
// A raw 32-bit object of four planes interleaved as B, G, R, A.
std::int32_t writeRaw(PlaneArray4 &planes, std::vector<std::uint8_t> &out);
// Reads one object (raw or compressed) into the image, created at the stored size; the
// object's pixel size must be the image's. Every size is checked against length first.
std::int32_t read(const std::uint8_t *data, std::size_t length, DibCore &image);

} // namespace ImageObject

} // namespace morvane
