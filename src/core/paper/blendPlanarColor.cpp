#include "core/paper/blendPlanarColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace morvane {
namespace {

std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(std::lround(v), 0l, 255l));
}

} // namespace

void bgrToHls(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t hls[3]) {
    const float rf = r / 255.0f;
    const float gf = g / 255.0f;
    const float bf = b / 255.0f;
    const float mx = std::max({rf, gf, bf});
    const float mn = std::min({rf, gf, bf});
    const float l = (mx + mn) / 2.0f;
    float h = 0.0f;
    float s = 0.0f;
    if (mx > mn) {
        const float delta = mx - mn;
        s = l <= 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
        if (r == std::max({r, g, b}))
            h = (gf - bf) / delta;
        else if (g == std::max({r, g, b}))
            h = 2.0f + (bf - rf) / delta;
        else
            h = 4.0f + (rf - gf) / delta;
        h *= 60.0f;
        if (h < 0.0f)
            h += 360.0f;
    }
    hls[0] = toByte(h * 255.0f / 360.0f);
    hls[1] = toByte(l * 255.0f);
    hls[2] = toByte(s * 255.0f);
}

namespace {

float hueToChannel(float m1, float m2, float h) {
    if (h < 0.0f)
        h += 360.0f;
    if (h >= 360.0f)
        h -= 360.0f;
    if (h < 60.0f)
        return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f)
        return m2;
    if (h < 240.0f)
        return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    return m1;
}

} // namespace

void hlsToBgr(const std::uint8_t hls[3], std::uint8_t bgr[3]) {
    const float h = hls[0] * 360.0f / 255.0f;
    const float l = hls[1] / 255.0f;
    const float s = hls[2] / 255.0f;
    if (hls[2] == 0) {
        bgr[0] = bgr[1] = bgr[2] = hls[1];
        return;
    }
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    bgr[2] = toByte(hueToChannel(m1, m2, h + 120.0f) * 255.0f);
    bgr[1] = toByte(hueToChannel(m1, m2, h) * 255.0f);
    bgr[0] = toByte(hueToChannel(m1, m2, h - 120.0f) * 255.0f);
}

void bgrToYcbcr(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t ycc[3]) {
    ycc[0] = toByte(0.257f * r + 0.504f * g + 0.098f * b + 16.0f);
    ycc[1] = toByte(-0.148f * r - 0.291f * g + 0.439f * b + 128.0f);
    ycc[2] = toByte(0.439f * r - 0.368f * g - 0.071f * b + 128.0f);
}

void ycbcrToBgr(const std::uint8_t ycc[3], std::uint8_t bgr[3]) {
    const float y = 1.164f * (ycc[0] - 16.0f);
    const float cb = ycc[1] - 128.0f;
    const float cr = ycc[2] - 128.0f;
    bgr[2] = toByte(y + 1.596f * cr);
    bgr[1] = toByte(y - 0.392f * cb - 0.813f * cr);
    bgr[0] = toByte(y + 2.017f * cb);
}

namespace {

using ToModelFn = void (*)(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t[3]);
using FromModelFn = void (*)(const std::uint8_t[3], std::uint8_t[3]);

struct ColorModel {
    ToModelFn to;
    FromModelFn from;
};

constexpr ColorModel kHls = {bgrToHls, hlsToBgr};
constexpr ColorModel kYcbcr = {bgrToYcbcr, ycbcrToBgr};

// Converts the colour planes of width x rows pixels into the three work planes.
void convertBlock(const ColorModel &model, const std::uint8_t *const in[], std::ptrdiff_t inStep,
                  std::uint8_t *const out[3], std::ptrdiff_t outStep, std::int32_t width,
                  std::int32_t rows) {
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::ptrdiff_t io = y * inStep;
        const std::ptrdiff_t oo = y * outStep;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t v[3];
            model.to(in[0][io + x], in[1][io + x], in[2][io + x], v);
            out[0][oo + x] = v[0];
            out[1][oo + x] = v[1];
            out[2][oo + x] = v[2];
        }
    }
}

std::int32_t channelBlock(const ColorModel &model, std::uint32_t planesTaken,
                          std::uint8_t *const dstIn[3], std::ptrdiff_t dstStep, std::int32_t width,
                          std::int32_t rows, const std::uint8_t *const baseIn[4],
                          std::ptrdiff_t baseStep, const std::uint8_t *const sourceIn[4],
                          std::ptrdiff_t sourceStep, std::uint8_t *const sourceWork[3],
                          std::ptrdiff_t sourceWorkStep, std::uint8_t *const baseWork[3],
                          std::ptrdiff_t baseWorkStep) {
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
    convertBlock(model, source, sourceStep, sourceWork, sourceWorkStep, width, rows);
    convertBlock(model, base, baseStep, baseWork, baseWorkStep, width, rows);
    for (int p = 0; p < 3; ++p) {
        if (!(planesTaken & (1u << p)))
            continue;
        for (std::int32_t y = 0; y < rows; ++y)
            std::memcpy(baseWork[p] + y * baseWorkStep, sourceWork[p] + y * sourceWorkStep, n);
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::ptrdiff_t wo = y * baseWorkStep;
        const std::ptrdiff_t oo = y * dstStep;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t v[3] = {baseWork[0][wo + x], baseWork[1][wo + x],
                                       baseWork[2][wo + x]};
            std::uint8_t bgr[3];
            model.from(v, bgr);
            dst[0][oo + x] = bgr[0];
            dst[1][oo + x] = bgr[1];
            dst[2][oo + x] = bgr[2];
        }
    }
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
    constexpr bool hls = Mode == kBlendHue || Mode == kBlendSaturation;
    constexpr std::uint32_t planes = Mode == kBlendHue          ? 1u << 0
                                     : Mode == kBlendSaturation ? 1u << 2
                                     : Mode == kBlendColor      ? (1u << 1) | (1u << 2)
                                                                : 1u << 0;
    return channelBlock(hls ? kHls : kYcbcr, planes, dst, dstStep, width, rows, base, baseStep,
                        source, sourceStep, sourceWork, sourceWorkStep, baseWork, baseWorkStep);
}

// The four modes' routines, taken by address in the header.
using PlanarColorBlendRows = std::remove_pointer_t<PlanarColorBlendFn>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendHue>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendSaturation>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendColor>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendLuminosity>;

} // namespace morvane
