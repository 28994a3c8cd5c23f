/*
 * Computes a dab's pixel rectangle from its 16.16 centre and half extents, then cuts it to given
 * bounds and records how far the corner moved.
 */
#include "core/brush/penDab.h"

#include <algorithm>

namespace morvane {

namespace {

std::int32_t floorPixel(std::int64_t v) {
    return static_cast<std::int32_t>(v >> 16);
}

std::int32_t ceilPixel(std::int64_t v) {
    return static_cast<std::int32_t>((v + 0xFFFF) >> 16);
}

} // namespace

void PenDab::setRect(bool exact) {
    // The sums are 64-bit so that a centre near the 32-bit limit cannot overflow.
    const std::int64_t l = std::int64_t{x} - halfWidth, r = std::int64_t{x} + halfWidth;
    const std::int64_t t = std::int64_t{y} - halfHeight, b = std::int64_t{y} + halfHeight;
    // With x 10.5 and half width 1, the span 9.5 to 11.5 becomes 9..12 when exact, else 9..11.
    unclipped = {floorPixel(l), floorPixel(t), exact ? ceilPixel(r) : floorPixel(r),
                 exact ? ceilPixel(b) : floorPixel(b)};
    clipped = unclipped;
    clipDx = clipDy = 0;
}

bool PenDab::clip(const Rect &r) {
    clipped.left = std::max(clipped.left, r.left);
    clipped.top = std::max(clipped.top, r.top);
    clipped.right = std::min(clipped.right, r.right);
    clipped.bottom = std::min(clipped.bottom, r.bottom);
    clipDx = clipped.left - unclipped.left;
    clipDy = clipped.top - unclipped.top;
    return !clipped.isEmpty();
}

} // namespace morvane
