#pragma once

#include <cstddef>
#include <cstdint>

#include "core/blend/blendPixel.h"

namespace morvane {

// The non-separable blends of the hue, saturation, colour and luminosity modes on planar
// blocks. Plane sets are arrays of row pointers (blue, green, red, then alpha) that advance
// together by one step in bytes. Each routine copies the leading rows whose source alpha is 0
// everywhere from the base unchanged; the remaining rows (whatever their alpha) are converted,
// given the mode's channels of the source and converted back into the destination. The work
// sets receive the converted source and base. The destination may be the base or the source.
// Mixing the result in by the source alpha is the caller's business. Result: the number of
// rows converted (0 when every row was copied).
using PlanarColorBlendFn = std::int32_t (*)(
    std::uint8_t *const dst[3], std::ptrdiff_t dstStep, std::int32_t width, std::int32_t rows,
    const std::uint8_t *const base[4], std::ptrdiff_t baseStep, const std::uint8_t *const source[4],
    std::ptrdiff_t sourceStep, std::uint8_t *const sourceWork[3], std::ptrdiff_t sourceWorkStep,
    std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep);

// The routine of mode 19 (hue), 20 (saturation), 21 (colour) or 22 (luminosity). Hue and
// saturation take plane 0 or plane 2 of hue, lightness, saturation; colour takes both chroma
// planes of YCbCr, luminosity its luma plane.
template <int Mode>
std::int32_t blendPlanarColorRows(std::uint8_t *const dst[3], std::ptrdiff_t dstStep,
                                  std::int32_t width, std::int32_t rows,
                                  const std::uint8_t *const base[4], std::ptrdiff_t baseStep,
                                  const std::uint8_t *const source[4], std::ptrdiff_t sourceStep,
                                  std::uint8_t *const sourceWork[3], std::ptrdiff_t sourceWorkStep,
                                  std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep);

inline constexpr PlanarColorBlendFn blendHuePlanar = blendPlanarColorRows<kBlendHue>;
inline constexpr PlanarColorBlendFn blendSaturationPlanar = blendPlanarColorRows<kBlendSaturation>;
inline constexpr PlanarColorBlendFn blendColourPlanar = blendPlanarColorRows<kBlendColor>;
inline constexpr PlanarColorBlendFn blendLuminosityPlanar = blendPlanarColorRows<kBlendLuminosity>;

// The leading rows of a block whose source alpha is 0 everywhere keep the base colour: copies
// them from base to dst and moves every row pointer past them. The rows left.
std::int32_t copyTransparentRows(std::uint8_t *dst[3], std::ptrdiff_t dstStep, std::int32_t width,
                                 std::int32_t rows, const std::uint8_t *base[4],
                                 std::ptrdiff_t baseStep, const std::uint8_t *source[4],
                                 std::ptrdiff_t sourceStep);

// One pixel's conversions, as the routines above use them.
// Hue, lightness, saturation on 0..255 (hue 255 = 360 degrees), the usual double-hexcone model.
void bgrToHls(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t hls[3]);
void hlsToBgr(const std::uint8_t hls[3], std::uint8_t bgr[3]);
// ITU-R BT.601, studio range (Y 16..235, chroma 16..240 about 128).
void bgrToYcbcr(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t ycc[3]);
void ycbcrToBgr(const std::uint8_t ycc[3], std::uint8_t bgr[3]);

} // namespace morvane
