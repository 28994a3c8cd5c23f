#include "core/paper/blendPlanarColor.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The conversions are written without branches, on plain values, so that the row loops below
// compile to vector code: the non-separable modes convert three pictures per blend.
namespace morvane {
namespace {

inline std::uint8_t clampByte(std::int32_t v) {
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// floor(x / d) for 0 <= x < 2^18 and 1 <= d < 2^10: single-precision division rounds
// correctly, and a quotient's fraction (a multiple of 1/d) never lies within its rounding of
// the next integer.
inline std::int32_t floorDiv(std::int32_t x, std::int32_t d) {
    return std::int32_t(float(x) / float(d));
}

// Hue, lightness and saturation of the double hexcone: L = (max + min)/2, S = (max − min)/
// (max + min) up to half lightness and (max − min)/(2 − max − min) above, hue scaled so that
// 255 is a full turn; each rounded to nearest from exact integers.
inline void toHls(std::int32_t b, std::int32_t g, std::int32_t r, std::uint8_t &h, std::uint8_t &l,
                  std::uint8_t &s) {
    const std::int32_t mx = std::max(std::max(r, g), b);
    const std::int32_t mn = std::min(std::min(r, g), b);
    const std::int32_t sum = mx + mn;
    const std::int32_t delta = mx - mn;
    const std::int32_t den = std::max(sum <= 255 ? sum : 510 - sum, 1);
    // Position on the circle in sixths, times delta, from the channel that is largest.
    std::int32_t sixths = r == mx ? g - b : g == mx ? 2 * delta + b - r : 4 * delta + r - g;
    sixths += sixths < 0 ? 6 * delta : 0;
    // degrees·255/360 = (sixths/delta)·60·255/360 = sixths·85/(2·delta), rounded
    const std::int32_t dd = std::max(delta, 1);
    std::int32_t hue = floorDiv(170 * sixths + 2 * dd, 4 * dd);
    hue -= hue >= 255 ? 255 : 0;
    l = std::uint8_t((sum + 1) >> 1);
    s = std::uint8_t(delta == 0 ? 0 : floorDiv(510 * delta + den, 2 * den));
    h = std::uint8_t(delta == 0 ? 0 : hue);
}

// The trapezoid of one channel over the hue circle, h in 255ths of a sixth: 0 to 255 over
// the first sixth, 255 up to the third, down to 0 at the fourth, 0 after.
inline std::int32_t hueRamp(std::int32_t h) {
    h += h < 0 ? 1530 : 0;
    h -= h >= 1530 ? 1530 : 0;
    return std::clamp(std::min(h, 1020 - h), 0, 255);
}

// The inverse in exact integers: with l and s in 255ths, m2 = l·(1 + s) up to half lightness
// and l + s − l·s above, m1 = 2l − m2 (both in 65025ths); each channel is m1 + (m2 − m1)·ramp,
// rounded to nearest.
inline void fromHls(std::int32_t hb, std::int32_t l, std::int32_t s, std::uint8_t &b,
                    std::uint8_t &g, std::uint8_t &r) {
    const std::int32_t m2 = l <= 127 ? l * (255 + s) : 255 * (l + s) - l * s;
    const std::int32_t m1 = 510 * l - m2;
    const std::int32_t h = 6 * hb;
    constexpr std::int32_t kScale = 65025;
    const auto channel = [&](std::int32_t at) {
        return std::uint8_t((2 * (m1 * 255 + (m2 - m1) * hueRamp(at)) + kScale) / (2 * kScale));
    };
    r = channel(h + 510);
    g = channel(h);
    b = channel(h - 510);
}

// ITU-R BT.601 studio range in its usual 8-bit fixed-point form (coefficients times 256).
inline void toYcbcr(std::int32_t b, std::int32_t g, std::int32_t r, std::uint8_t &y,
                    std::uint8_t &cb, std::uint8_t &cr) {
    y = std::uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    cb = std::uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    cr = std::uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

inline void fromYcbcr(std::int32_t y, std::int32_t cb, std::int32_t cr, std::uint8_t &b,
                      std::uint8_t &g, std::uint8_t &r) {
    const std::int32_t c = 298 * (y - 16) + 128;
    const std::int32_t d = cb - 128;
    const std::int32_t e = cr - 128;
    r = clampByte((c + 409 * e) >> 8);
    g = clampByte((c - 100 * d - 208 * e) >> 8);
    b = clampByte((c + 516 * d) >> 8);
}

} // namespace

void bgrToHls(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t hls[3]) {
    toHls(b, g, r, hls[0], hls[1], hls[2]);
}

void hlsToBgr(const std::uint8_t hls[3], std::uint8_t bgr[3]) {
    fromHls(hls[0], hls[1], hls[2], bgr[0], bgr[1], bgr[2]);
}

void bgrToYcbcr(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t ycc[3]) {
    toYcbcr(b, g, r, ycc[0], ycc[1], ycc[2]);
}

void ycbcrToBgr(const std::uint8_t ycc[3], std::uint8_t bgr[3]) {
    fromYcbcr(ycc[0], ycc[1], ycc[2], bgr[0], bgr[1], bgr[2]);
}

namespace {

// One row of the conversions; the planes never overlap, which lets the loops run in vectors.
template <auto To>
void toModelRow(const std::uint8_t *__restrict b, const std::uint8_t *__restrict g,
                const std::uint8_t *__restrict r, std::uint8_t *__restrict p0,
                std::uint8_t *__restrict p1, std::uint8_t *__restrict p2, std::int32_t n) {
    for (std::int32_t x = 0; x < n; ++x)
        To(b[x], g[x], r[x], p0[x], p1[x], p2[x]);
}

template <auto From>
void fromModelRow(const std::uint8_t *__restrict p0, const std::uint8_t *__restrict p1,
                  const std::uint8_t *__restrict p2, std::uint8_t *__restrict b,
                  std::uint8_t *__restrict g, std::uint8_t *__restrict r, std::int32_t n) {
    for (std::int32_t x = 0; x < n; ++x)
        From(p0[x], p1[x], p2[x], b[x], g[x], r[x]);
}

// Converts the colour planes of width x rows pixels into the three work planes.
template <auto To>
void convertBlock(const std::uint8_t *const in[], std::ptrdiff_t inStep, std::uint8_t *const out[3],
                  std::ptrdiff_t outStep, std::int32_t width, std::int32_t rows) {
    for (std::int32_t y = 0; y < rows; ++y)
        toModelRow<To>(in[0] + y * inStep, in[1] + y * inStep, in[2] + y * inStep,
                       out[0] + y * outStep, out[1] + y * outStep, out[2] + y * outStep, width);
}

template <auto To, auto From>
std::int32_t channelBlock(std::uint32_t planesTaken, std::uint8_t *const dstIn[3],
                          std::ptrdiff_t dstStep, std::int32_t width, std::int32_t rows,
                          const std::uint8_t *const baseIn[4], std::ptrdiff_t baseStep,
                          const std::uint8_t *const sourceIn[4], std::ptrdiff_t sourceStep,
                          std::uint8_t *const sourceWork[3], std::ptrdiff_t sourceWorkStep,
                          std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep) {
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
    if (rows == 0)
        return 0;
    convertBlock<To>(source, sourceStep, sourceWork, sourceWorkStep, width, rows);
    convertBlock<To>(base, baseStep, baseWork, baseWorkStep, width, rows);
    for (int p = 0; p < 3; ++p) {
        if (!(planesTaken & (1u << p)))
            continue;
        for (std::int32_t y = 0; y < rows; ++y)
            std::memcpy(baseWork[p] + y * baseWorkStep, sourceWork[p] + y * sourceWorkStep, n);
    }
    // The destination may be the base or the source, both read before this point.
    for (std::int32_t y = 0; y < rows; ++y)
        fromModelRow<From>(baseWork[0] + y * baseWorkStep, baseWork[1] + y * baseWorkStep,
                           baseWork[2] + y * baseWorkStep, dst[0] + y * dstStep,
                           dst[1] + y * dstStep, dst[2] + y * dstStep, width);
    return rows;
}

} // namespace

template <int Mode>
std::int32_t blendPlanarColorRows(std::uint8_t *const dst[3], std::ptrdiff_t dstStep,
                                  std::int32_t width, std::int32_t rows,
                                  const std::uint8_t *const base[4], std::ptrdiff_t baseStep,
                                  const std::uint8_t *const source[4], std::ptrdiff_t sourceStep,
                                  std::uint8_t *const sourceWork[3], std::ptrdiff_t sourceWorkStep,
                                  std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep) {
    static_assert(Mode >= kBlendHue && Mode <= kBlendLuminosity);
    constexpr std::uint32_t planes = Mode == kBlendHue          ? 1u << 0
                                     : Mode == kBlendSaturation ? 1u << 2
                                     : Mode == kBlendColor      ? (1u << 1) | (1u << 2)
                                                                : 1u << 0;
    constexpr bool hls = Mode == kBlendHue || Mode == kBlendSaturation;
    return channelBlock < hls ? toHls : toYcbcr,
           hls ? fromHls
               : fromYcbcr > (planes, dst, dstStep, width, rows, base, baseStep, source, sourceStep,
                              sourceWork, sourceWorkStep, baseWork, baseWorkStep);
}

// The four modes' routines, taken by address in the header.
using PlanarColorBlendRows = std::remove_pointer_t<PlanarColorBlendFn>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendHue>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendSaturation>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendColor>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendLuminosity>;

} // namespace morvane
