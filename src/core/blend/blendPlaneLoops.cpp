/*
 * Steps row and plane pointers through an image and hands each row to a BlendDispatch routine.
 * Given weight rows go through mixRows, one plane at a time; a weight taken from an alpha plane is
 * built in a one-row buffer by threePlanesByWorkRow and then shared by three colour planes. Only
 * the buffer's allocation can make a call return false.
 */
#include "core/blend/blendPlaneLoops_p.h"

#include <cstring>

#include "core/base/alignedArray.h"
#include "core/blend/blendDispatch.h"

namespace morvane {
namespace {

// Walks rows of one base plane, one blend plane and one weight plane, prefetching the next
// row of each before the current one is blended.
void mixRows(std::uint8_t *d, std::ptrdiff_t dStep, const std::uint8_t *s, std::ptrdiff_t sStep,
             const std::uint8_t *m, std::ptrdiff_t mStep, std::int32_t width, std::int32_t rows) {
    for (std::int32_t y = 0; y < rows; ++y) {
        // The last row has no successor, so the check keeps the prefetch addresses within the rows
        // being blended.
        if (y + 1 < rows) {
            BlendDispatch::prefetchRow(s + sStep);
            BlendDispatch::prefetchRow(d + dStep);
            BlendDispatch::prefetchRow(m + mStep);
        }
        BlendDispatch::rowMix(d, s, m, width);
        d += dStep;
        s += sStep;
        m += mStep;
    }
}

// The weight pointer is passed to mixRows by value, so its advance there is lost and the next
// plane starts at the first weight row. planes may be at most 4, the size of the PlaneRows arrays.
bool planesMasked(int planes, const PlaneRows &base, const PlaneRows &blend,
                  const std::uint8_t *weight, std::ptrdiff_t weightStep, std::int32_t width,
                  std::int32_t rows) {
    if (width <= 0 || rows <= 0)
        return true;
    for (int p = 0; p < planes; ++p)
        mixRows(base.row[p], base.step[p], blend.row[p], blend.step[p], weight, weightStep, width,
                rows);
    return true;
}

// Blends blue, green and red of every row by a weight row that makeWeight derives per row.
template <class MakeWeight>
bool threePlanesByWorkRow(const PlaneRows &base, const PlaneRows &blend, std::int32_t width,
                          std::int32_t rows, MakeWeight makeWeight) {
    // This has to come before the resize: a negative width cast to an unsigned 64-bit size would
    // become a huge request.
    if (width <= 0 || rows <= 0)
        return true;
    AlignedArray work;
    // Allocating before the first row is touched is what leaves the base unchanged on failure.
    if (!work.resize(std::uint64_t(width)))
        return false;
    std::uint8_t *w = work.data();
    std::uint8_t *d[3] = {base.row[0], base.row[1], base.row[2]};
    const std::uint8_t *s[3] = {blend.row[0], blend.row[1], blend.row[2]};
    for (std::int32_t y = 0; y < rows; ++y) {
        // The weights are made once per row, before the planes are mixed. Going row by row lets
        // one buffer of width bytes serve the whole image.
        makeWeight(w, y);
        for (int p = 0; p < 3; ++p) {
            BlendDispatch::rowMix(d[p], s[p], w, width);
            d[p] += base.step[p];
            s[p] += blend.step[p];
        }
    }
    return true;
}

} // namespace

bool blendPlaneRows(std::uint8_t *base, std::ptrdiff_t baseStep, const std::uint8_t *blend,
                    std::ptrdiff_t blendStep, const std::uint8_t *weight, std::ptrdiff_t weightStep,
                    std::int32_t width, std::int32_t rows) {
    if (width > 0 && rows > 0)
        mixRows(base, baseStep, blend, blendStep, weight, weightStep, width, rows);
    return true;
}

bool blendPlanarRows(const PlaneRows &base, const PlaneRows &blend, std::uint32_t weight,
                     std::int32_t width, std::int32_t rows) {
    if (width <= 0 || rows <= 0)
        return true;
    for (int p = 0; p < 3; ++p) {
        std::uint8_t *d = base.row[p];
        const std::uint8_t *s = blend.row[p];
        for (std::int32_t y = 0; y < rows; ++y) {
            BlendDispatch::rowMixConst(d, s, weight, width);
            d += base.step[p];
            s += blend.step[p];
        }
    }
    return true;
}

bool blendThreePlanesMasked(const PlaneRows &base, const PlaneRows &blend,
                            const std::uint8_t *weight, std::ptrdiff_t weightStep,
                            std::int32_t width, std::int32_t rows) {
    return planesMasked(3, base, blend, weight, weightStep, width, rows);
}

bool blendFourPlanesMasked(const PlaneRows &base, const PlaneRows &blend,
                           const std::uint8_t *weight, std::ptrdiff_t weightStep,
                           std::int32_t width, std::int32_t rows) {
    return planesMasked(4, base, blend, weight, weightStep, width, rows);
}

bool blendThreePlanesByAlpha(const PlaneRows &base, const PlaneRows &blend, std::uint32_t opacity,
                             std::int32_t width, std::int32_t rows) {
    const std::uint8_t *alpha = blend.row[3];
    return threePlanesByWorkRow(base, blend, width, rows, [&](std::uint8_t *w, std::int32_t y) {
        // The alpha is copied because rowMultiplyConst scales in place and the blend image must
        // stay unchanged. Alpha 128 at opacity 128 gives 16384 / 255, a weight of 64.
        std::memcpy(w, alpha + y * blend.step[3], std::size_t(width));
        BlendDispatch::rowMultiplyConst(w, opacity, width);
    });
}

bool fillBehindThreePlanes(const PlaneRows &base, const PlaneRows &blend, std::int32_t width,
                           std::int32_t rows) {
    const std::uint8_t *alpha = base.row[3];
    return threePlanesByWorkRow(base, blend, width, rows, [&](std::uint8_t *w, std::int32_t y) {
        const std::uint8_t *a = alpha + y * base.step[3];
        // Base alpha 255 gives weight 0 and keeps the base colour, alpha 0 gives 255 and takes the
        // blend colour, and alpha 200 gives 55.
        for (std::int32_t x = 0; x < width; ++x)
            w[x] = std::uint8_t(255 - a[x]);
    });
}

} // namespace morvane
