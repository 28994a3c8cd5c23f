/*
 * Replaces chosen colour-model channels of a planar base picture with those of a source picture.
 * blendPlanarColorRows picks the model and the planes at compile time and hands over to
 * channelBlock, which first lets copyTransparentRows pass the leading clear rows. It then converts
 * the rest of both pictures into the caller's work planes, copies the chosen planes across and
 * converts back. Both conversions must finish before the destination is written, since it may
 * share memory with either input.
 */
#include "core/blend/blendPlanarColor.h"

#include "core/blend/blendColourModels.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The reference form of the planar routines: both pictures converted whole, the mode's
// channels copied over, the result converted back. The vector builds fuse the three steps
// (blendPlanarKernels.h) and give the same bytes.
namespace morvane {

// Works on the caller's pointer arrays in place, so they end at the first row with a nonzero
// alpha. Of 10 rows with the first 3 clear, it copies 3, advances each pointer by 3 steps and
// returns 7. Clear rows further down are not looked for. Width must not be negative, and a width
// of 0 would count every row as clear.
std::int32_t copyTransparentRows(std::uint8_t *dst[3], std::ptrdiff_t dstStep, std::int32_t width,
                                 std::int32_t rows, const std::uint8_t *base[4],
                                 std::ptrdiff_t baseStep, const std::uint8_t *source[4],
                                 std::ptrdiff_t sourceStep) {
    const auto n = std::size_t(width);
    // The row count is tested first so that no alpha is read past the last row.
    while (rows > 0 &&
           std::all_of(source[3], source[3] + n, [](std::uint8_t a) { return a == 0; })) {
        for (int p = 0; p < 3; ++p) {
            std::memmove(dst[p], base[p], n);
            dst[p] += dstStep;
        }
        // All four planes move together, so source[3] points at the next row's alpha when the loop
        // condition is tested again.
        for (int p = 0; p < 4; ++p) {
            base[p] += baseStep;
            source[p] += sourceStep;
        }
        --rows;
    }
    return rows;
}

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
    // Only planes 0 to 2 are read, so alpha has no part in the conversion. Input and work planes
    // have separate steps, so their row padding can differ.
    for (std::int32_t y = 0; y < rows; ++y)
        toModelRow<To>(in[0] + y * inStep, in[1] + y * inStep, in[2] + y * inStep,
                       out[0] + y * outStep, out[1] + y * outStep, out[2] + y * outStep, width);
}

// planesTaken has bit p set for each model plane p taken from the source. To and From must belong
// to the same model, and each work plane needs room for the given rows at its own step.
template <auto To, auto From>
std::int32_t channelBlock(std::uint32_t planesTaken, std::uint8_t *const dstIn[3],
                          std::ptrdiff_t dstStep, std::int32_t width, std::int32_t rows,
                          const std::uint8_t *const baseIn[4], std::ptrdiff_t baseStep,
                          const std::uint8_t *const sourceIn[4], std::ptrdiff_t sourceStep,
                          std::uint8_t *const sourceWork[3], std::ptrdiff_t sourceWorkStep,
                          std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep) {
    // Must come before the width is turned into an unsigned size and before any alpha is read.
    if (width <= 0 || rows <= 0)
        return 0;
    // Local copies of the pointers, because copyTransparentRows moves them and the caller's arrays
    // are const.
    std::uint8_t *dst[3] = {dstIn[0], dstIn[1], dstIn[2]};
    const std::uint8_t *base[4] = {baseIn[0], baseIn[1], baseIn[2], baseIn[3]};
    const std::uint8_t *source[4] = {sourceIn[0], sourceIn[1], sourceIn[2], sourceIn[3]};
    const auto n = std::size_t(width);
    // From here on rows counts only what is left, and the pointers start at the first row to
    // convert. The work planes are filled from their own row 0: if 3 rows were passed, work row 0
    // holds row 3 of the block.
    rows = copyTransparentRows(dst, dstStep, width, rows, base, baseStep, source, sourceStep);
    if (rows == 0)
        return 0;
    convertBlock<To>(source, sourceStep, sourceWork, sourceWorkStep, width, rows);
    convertBlock<To>(base, baseStep, baseWork, baseWorkStep, width, rows);
    // The taken planes overwrite those of the base, so baseWork ends up holding the blended
    // picture in model form while sourceWork keeps the plain source conversion.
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
    // The converted rows are the last ones of the block, so the caller finds the first of them at
    // its own row count less this result.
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
    // Bit p stands for plane p of the model chosen below. Colour's mask is 6, which keeps the
    // base's luma in plane 0; luminosity's is 1, which keeps the base's two chroma planes. The
    // last branch can only be luminosity, as the assertion rules out other modes.
    constexpr std::uint32_t planes = Mode == kBlendHue          ? 1u << 0
                                     : Mode == kBlendSaturation ? 1u << 2
                                     : Mode == kBlendColor      ? (1u << 1) | (1u << 2)
                                                                : 1u << 0;
    constexpr bool hls = Mode == kBlendHue || Mode == kBlendSaturation;
    // Both converters hang on the same flag, which keeps the way in and the way back in one model.
    return channelBlock < hls ? toHls : toYcbcr,
           hls ? fromHls
               : fromYcbcr > (planes, dst, dstStep, width, rows, base, baseStep, source, sourceStep,
                              sourceWork, sourceWorkStep, baseWork, baseWorkStep);
}

// The four modes' routines, taken by address in the header.
using PlanarColorBlendRows = std::remove_pointer_t<PlanarColorBlendFn>;
// The template's body is visible only in this source file, so the routine addresses taken in the
// header link through these instantiations. A further mode would need its own line here as well as
// a wider assertion and its own plane mask.
template PlanarColorBlendRows blendPlanarColorRows<kBlendHue>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendSaturation>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendColor>;
template PlanarColorBlendRows blendPlanarColorRows<kBlendLuminosity>;

} // namespace morvane
