#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

class DibCore;
class PlaneArray4;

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
