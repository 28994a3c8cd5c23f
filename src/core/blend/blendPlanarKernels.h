#pragma once

// The planar hue, saturation, colour and luminosity routines in one pass: each pixel of the
// base is converted, given the mode's channels of the source's conversion and converted back
// at once, without the work planes the reference form goes through. Compiled by each vector
// build with its own instruction set, so everything here has internal linkage; the bytes are
// the reference form's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/blend/blendPixel.h"
#include "core/blend/blendPlanarColor.h"

// The colour models' quotients are taken in single precision on exact integers, which raises
// no exception that matters: without trapping maths the compiler may take them on every path
// and run the pixel loops in vectors.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math")
#endif

#include "core/blend/blendColourModels.h"

namespace morvane {
namespace {

// The reference BT.601 conversions (blendColourModels.h) in 16-bit lanes, twice as many per
// vector: luma less 16, chroma less 128, and back with every partial sum inside 16 bits by
// splitting the coefficients (298 = 256 + 42, 409 = 256 + 153, -208 = -256 + 48, 516 = 512 +
// 4) so that floor((256 k + v) / 256) = k + (v >> 8).
inline std::int16_t lumaLess16(std::int32_t b, std::int32_t g, std::int32_t r) {
    return std::int16_t(std::uint16_t(std::uint16_t(66 * r) + std::uint16_t(129 * g) +
                                      std::uint16_t(25 * b + 128)) >>
                        8);
}
inline std::int16_t blueChromaLess128(std::int32_t b, std::int32_t g, std::int32_t r) {
    return std::int16_t(
        std::int16_t(std::int16_t(112 * b + 128) - std::int16_t(38 * r) - std::int16_t(74 * g)) >>
        8);
}
inline std::int16_t redChromaLess128(std::int32_t b, std::int32_t g, std::int32_t r) {
    return std::int16_t(
        std::int16_t(std::int16_t(112 * r + 128) - std::int16_t(94 * g) - std::int16_t(18 * b)) >>
        8);
}
inline std::uint8_t clamp16(std::int16_t v) {
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline void fromLumaChroma(std::int16_t y, std::int16_t d, std::int16_t e, std::uint8_t &b,
                           std::uint8_t &g, std::uint8_t &r) {
    const std::int16_t y42 = std::int16_t(42 * y + 128);
    r = clamp16(std::int16_t(y + e + (std::int16_t(y42 + 153 * e) >> 8)));
    g = clamp16(std::int16_t(y - e + (std::int16_t(y42 - 100 * d + 48 * e) >> 8)));
    b = clamp16(std::int16_t(y + 2 * d + (std::int16_t(y42 + 4 * d) >> 8)));
}

// The mode's colours of n pixels into three planes that overlap nothing else.
template <int Mode>
void planarPixels(const std::uint8_t *b0, const std::uint8_t *b1, const std::uint8_t *b2,
                  const std::uint8_t *s0, const std::uint8_t *s1, const std::uint8_t *s2,
                  std::uint8_t *__restrict o0, std::uint8_t *__restrict o1,
                  std::uint8_t *__restrict o2, std::int32_t n) {
    for (std::int32_t x = 0; x < n; ++x) {
        if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
            std::uint8_t p[3], q[3];
            toHls(b0[x], b1[x], b2[x], p[0], p[1], p[2]);
            toHls(s0[x], s1[x], s2[x], q[0], q[1], q[2]);
            // Hue takes plane 0 of the source, saturation plane 2.
            const int taken = Mode == kBlendHue ? 0 : 2;
            p[taken] = q[taken];
            fromHls(p[0], p[1], p[2], o0[x], o1[x], o2[x]);
        } else {
            // Colour takes both chroma planes of the source, luminosity the luma plane.
            const bool colour = Mode == kBlendColor;
            const std::uint8_t *yb = colour ? b0 : s0, *yg = colour ? b1 : s1,
                               *yr = colour ? b2 : s2;
            const std::uint8_t *cb = colour ? s0 : b0, *cg = colour ? s1 : b1,
                               *cr = colour ? s2 : b2;
            fromLumaChroma(lumaLess16(yb[x], yg[x], yr[x]), blueChromaLess128(cb[x], cg[x], cr[x]),
                           redChromaLess128(cb[x], cg[x], cr[x]), o0[x], o1[x], o2[x]);
        }
    }
}

template <int Mode>
std::int32_t planarFused(std::uint8_t *const dstIn[3], std::ptrdiff_t dstStep, std::int32_t width,
                         std::int32_t rows, const std::uint8_t *const baseIn[4],
                         std::ptrdiff_t baseStep, const std::uint8_t *const sourceIn[4],
                         std::ptrdiff_t sourceStep, std::uint8_t *const[3], std::ptrdiff_t,
                         std::uint8_t *const[3], std::ptrdiff_t) {
    if (width <= 0 || rows <= 0)
        return 0;
    std::uint8_t *dst[3] = {dstIn[0], dstIn[1], dstIn[2]};
    const std::uint8_t *base[4] = {baseIn[0], baseIn[1], baseIn[2], baseIn[3]};
    const std::uint8_t *source[4] = {sourceIn[0], sourceIn[1], sourceIn[2], sourceIn[3]};
    rows = copyTransparentRows(dst, dstStep, width, rows, base, baseStep, source, sourceStep);
    // The destination may be the base or the source: each piece of a row is computed aside
    // and copied out after it was read.
    constexpr std::int32_t kPiece = 64;
    std::uint8_t out[3][kPiece];
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::ptrdiff_t b = y * baseStep, s = y * sourceStep, d = y * dstStep;
        for (std::int32_t x = 0; x < width; x += kPiece) {
            const std::int32_t m = std::min(kPiece, width - x);
            planarPixels<Mode>(base[0] + b + x, base[1] + b + x, base[2] + b + x, source[0] + s + x,
                               source[1] + s + x, source[2] + s + x, out[0], out[1], out[2], m);
            for (int p = 0; p < 3; ++p)
                std::memcpy(dst[p] + d + x, out[p], std::size_t(m));
        }
    }
    return rows;
}

} // namespace
} // namespace morvane

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
