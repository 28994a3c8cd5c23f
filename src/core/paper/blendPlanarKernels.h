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

#include "core/paper/blendPixel.h"
#include "core/paper/blendPlanarColor.h"

// The colour models' quotients are taken in single precision on exact integers, which raises
// no exception that matters: without trapping maths the compiler may take them on every path
// and run the pixel loops in vectors.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math")

#include "core/paper/blendColourModels.h"

namespace morvane {
namespace {

// The mode's colours of n pixels into three planes that overlap nothing else.
template <int Mode>
void planarPixels(const std::uint8_t *b0, const std::uint8_t *b1, const std::uint8_t *b2,
                  const std::uint8_t *s0, const std::uint8_t *s1, const std::uint8_t *s2,
                  std::uint8_t *__restrict o0, std::uint8_t *__restrict o1,
                  std::uint8_t *__restrict o2, std::int32_t n) {
    for (std::int32_t x = 0; x < n; ++x) {
        std::uint8_t p[3], q[3];
        if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
            toHls(b0[x], b1[x], b2[x], p[0], p[1], p[2]);
            toHls(s0[x], s1[x], s2[x], q[0], q[1], q[2]);
            // Hue takes plane 0 of the source, saturation plane 2.
            const int taken = Mode == kBlendHue ? 0 : 2;
            p[taken] = q[taken];
            fromHls(p[0], p[1], p[2], o0[x], o1[x], o2[x]);
        } else {
            toYcbcr(b0[x], b1[x], b2[x], p[0], p[1], p[2]);
            toYcbcr(s0[x], s1[x], s2[x], q[0], q[1], q[2]);
            // Colour takes both chroma planes of the source, luminosity the luma plane.
            if constexpr (Mode == kBlendColor) {
                p[1] = q[1];
                p[2] = q[2];
            } else {
                p[0] = q[0];
            }
            fromYcbcr(p[0], p[1], p[2], o0[x], o1[x], o2[x]);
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
    const auto n = std::size_t(width);
    // Leading rows that the source does not touch keep the base colour exactly.
    while (rows > 0 &&
           std::all_of(source[3], source[3] + n, [](std::uint8_t a) { return a == 0; })) {
        for (int p = 0; p < 3; ++p) {
            std::memmove(dst[p], base[p], n);
            dst[p] += dstStep;
        }
        for (int p = 0; p < 4; ++p) {
            base[p] += baseStep;
            source[p] += sourceStep;
        }
        --rows;
    }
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

#pragma GCC pop_options
