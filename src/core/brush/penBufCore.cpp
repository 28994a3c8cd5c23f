#include "core/brush/penBufCore_p.h"

#include "core/brush/penTarget.h"

#include <algorithm>

namespace morvane {

namespace {

// Whole pixels a 16.16 length reaches, rounded up; negative lengths count as 0 and the result
// stays within the largest image side.
std::int32_t ceilPixels(std::int64_t fixed) {
    const std::int64_t pixels = (std::max<std::int64_t>(fixed, 0) + 0xFFFF) >> 16;
    return static_cast<std::int32_t>(std::min<std::int64_t>(pixels, kMaxImageSide));
}

} // namespace

const char *PenBufCore::typeName(std::int32_t type) {
    switch (type) {
    case kPenBufFlat:
        return "PenBufPlaneBGRA8Flat";
    case kPenBufBlk:
        return "PenBufPlaneBGRA8Blk";
    case kPenBufBlkThru:
        return "PenBufPlaneBGRA8BlkThru";
    default:
        return "unknown";
    }
}

std::int32_t PenBufCore::reset() {
    centre = {};
    halfExtents = {};
    rx = ry = 0;
    fraction = {};
    return 0;
}

bool PenBufCore::saveBmp(const std::string &) {
    return false;
}

std::unique_ptr<PenTarget> PenBufCore::makeTarget(PenEngineLink *, PenCoverageFilter *) {
    return nullptr;
}

void PenBufCore::bindTarget(PenTarget &, PenEngineLink *) {}

bool PenBufCore::setup(Point c, std::int32_t radiusX, std::int32_t radiusY) {
    rx = radiusX;
    ry = radiusY;
    // Three whole pixels beyond the radius on every side, so the width and height are even.
    halfExtents = {ceilPixels(radiusX) + 3, ceilPixels(radiusY) + 3};
    centre = c;
    // The integer part of a 16.16 value is its arithmetic shift (the floor, also for negative
    // positions); the sum cannot overflow as both terms stay within +-65536.
    rect = {(c.x >> 16) - halfExtents.w, (c.y >> 16) - halfExtents.h, 2 * halfExtents.w,
            2 * halfExtents.h};
    fraction = {c.x & 0xFFFF, c.y & 0xFFFF};
    return true;
}

bool PenBufCore::fitOffset(Point dabHalf, Point &out) const {
    if (ceilPixels(dabHalf.x) > halfExtents.w || ceilPixels(dabHalf.y) > halfExtents.h)
        return false;
    out.x = std::max(0, halfExtents.w - ceilPixels(std::int64_t{dabHalf.x} - fraction.x));
    out.y = std::max(0, halfExtents.h - ceilPixels(std::int64_t{dabHalf.y} - fraction.y));
    return true;
}

} // namespace morvane
