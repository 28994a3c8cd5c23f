/*
 * Turns a four-plane destination and a source, either another plane array or raw addresses, into
 * matching sets of row pointers and steps, then runs the plane loops over them. gatherRows and
 * gatherRaw clip the caller's box in place, so the order around && matters in the entry points:
 * box.w and box.h must be read after the clipping. unionAlpha has no source and walks the alpha
 * plane itself.
 */
#include "core/blend/planeArrayBlend.h"

#include "core/blend/blendDispatch.h"
#include "core/blend/blendPlaneLoops_p.h"

namespace morvane {
namespace {

PlaneRows rowsOf(std::uint8_t *const addresses[4], const std::int32_t steps[4]) {
    PlaneRows rows;
    for (int i = 0; i < 4; ++i) {
        rows.row[i] = addresses[i];
        rows.step[i] = steps[i];
    }
    return rows;
}

// The pair of plane rows of a transfer from another PlaneArray4, clipped on both sides.
bool gatherRows(PlaneArray4 &dst, Point point, const PlaneArrayN &source, Box &box, PlaneRows &base,
                PlaneRows &blend) {
    // The static_cast below relies on this test: a source with the kind of a PlaneArray4 is taken
    // to be one.
    if (source.kind() != dst.kind())
        return false;
    std::uint8_t *d[4], *s[4];
    std::int32_t dStep[4], sStep[4];
    if (!dst.gatherPair(point, static_cast<const PlaneArray4 &>(source), box, d, dStep, s, sStep))
        return false;
    base = rowsOf(d, dStep);
    blend = rowsOf(s, sStep);
    return true;
}

// Cuts box to dst's rect and takes dst's rows at the cut box and the raw source rows moved
// by the same amount.
bool gatherRaw(PlaneArray4 &dst, Box &box, std::uint8_t *const srcAddresses[4],
               const std::int32_t srcSteps[4], PlaneRows &base, PlaneRows &blend) {
    const Box before = box;
    if (!intersectBox(box, dst.rect))
        return false;
    std::uint8_t *d[4];
    std::int32_t dStep[4];
    if (!dst.getPixelPtrs(box.position(), d, 4, dStep))
        return false;
    base = rowsOf(d, dStep);
    // A plane holds one byte per pixel, so cut columns add directly and cut rows add whole steps.
    // A box at (-3, -2) cut to a rect starting at (0, 0) gives dx = 3 and dy = 2; with a step of
    // 64 the address moves 3 + 2 * 64 = 131 bytes. The 64-bit dy keeps the product from
    // overflowing.
    const std::int64_t dx = std::int64_t(box.x) - before.x;
    const std::int64_t dy = std::int64_t(box.y) - before.y;
    for (int i = 0; i < 4; ++i) {
        blend.row[i] = srcAddresses[i] + dx + dy * srcSteps[i];
        blend.step[i] = srcSteps[i];
    }
    return true;
}

} // namespace

bool blendFrom(PlaneArray4 &dst, Point point, const PlaneArrayN &source, Box box,
               std::uint32_t weight) {
    PlaneRows base, blend;
    return gatherRows(dst, point, source, box, base, blend) &&
           blendPlanarRows(base, blend, weight, box.w, box.h);
}

bool blendFromByAlpha(PlaneArray4 &dst, Point point, const PlaneArrayN &source, Box box,
                      std::uint32_t opacity) {
    PlaneRows base, blend;
    return gatherRows(dst, point, source, box, base, blend) &&
           blendThreePlanesByAlpha(base, blend, opacity, box.w, box.h);
}

bool blendFromRaw(PlaneArray4 &dst, Box box, std::uint8_t *const srcAddresses[4],
                  const std::int32_t srcSteps[4], std::uint32_t weight) {
    PlaneRows base, blend;
    return gatherRaw(dst, box, srcAddresses, srcSteps, base, blend) &&
           blendPlanarRows(base, blend, weight, box.w, box.h);
}

bool compositeFromRaw(PlaneArray4 &dst, Box box, std::uint8_t *const srcAddresses[4],
                      const std::int32_t srcSteps[4]) {
    PlaneRows base, blend;
    return gatherRaw(dst, box, srcAddresses, srcSteps, base, blend) &&
           fillBehindThreePlanes(base, blend, box.w, box.h);
}

bool unionAlpha(PlaneArray4 &dst, Box box, std::uint32_t value) {
    if (!intersectBox(box, dst.rect))
        return false;
    std::uint8_t *planes[4];
    std::int32_t steps[4];
    if (!dst.getPixelPtrs(box.position(), planes, 4, steps))
        return false;
    // Only plane 3, the alpha, is written, and it advances by its own step. With value 128 an
    // alpha of 100 becomes about 128 + 100 - 50 = 178.
    std::uint8_t *alpha = planes[3];
    for (std::int32_t k = 0; k < box.h; ++k, alpha += steps[3])
        BlendDispatch::rowUnionConst(alpha, value, box.w);
    return true;
}

} // namespace morvane
