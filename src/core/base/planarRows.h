#pragma once

#include <cstdint>
#include <cstring>

namespace morvane {

// Packed and planar row conversions of four one-byte planes (B, G, R, A).

// Interleaves n bytes of each plane into n four-byte pixels.
inline void interleave4(const std::uint8_t *const planes[4], std::uint8_t *dst, std::int32_t n) {
    const std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t v =
            b[i] | (g[i] << 8) | (r[i] << 16) | (static_cast<std::uint32_t>(a[i]) << 24);
        std::memcpy(dst + 4 * i, &v, 4);
    }
}

// Splits n four-byte pixels into the four planes.
inline void deinterleave4(const std::uint8_t *src, std::uint8_t *const planes[4], std::int32_t n) {
    std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        b[i] = static_cast<std::uint8_t>(v);
        g[i] = static_cast<std::uint8_t>(v >> 8);
        r[i] = static_cast<std::uint8_t>(v >> 16);
        a[i] = static_cast<std::uint8_t>(v >> 24);
    }
}

// Writes n copies of a four-byte pixel.
inline void fill32(std::uint8_t *dst, std::uint32_t value, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        std::memcpy(dst + 4 * i, &value, 4);
}

} // namespace morvane
