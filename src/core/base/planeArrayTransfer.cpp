// Transfers into, out of and between plane arrays.
#include "core/base/bmpif.h"
#include "core/base/dib32.h"
#include "core/base/flatConvert.h"
#include "core/base/planarRows.h"
#include "core/base/planeArray.h"

#include <cstring>

namespace morvane {

namespace {

// Right and bottom edges are exclusive: Box{10, 20, 5, 4} becomes Rect{10, 20, 15, 24}.
Rect rectOf(const Box &b) {
    return Rect{b.x, b.y, b.x + b.w, b.y + b.h};
}

void plainCopy(std::uint8_t *dst, const std::uint8_t *src, std::int32_t n) {
    std::memcpy(dst, src, static_cast<std::size_t>(n));
}

} // namespace

// Clipping adjusts point and b together before the loops, because planeRow makes no checks of its
// own. Each row is looked up by its y on both sides, so the two arrays may differ in row order.
bool PlaneArrayN::copyPlanesFrom(Point point, const PlaneArrayN &source, Box b, PlaneRowFn fn) {
    // A PlaneArray4 therefore takes only a PlaneArray4. Arrays of equal kind can still differ in
    // planeCount, hence the bound on i below.
    if (source.kind() != kind())
        return false;
    if (!clipTransferRect(rectOf(rect), rectOf(source.box()), point, b))
        return false;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        // A plane absent on either side is skipped and the copy still succeeds: with 4 planes here
        // and 2 in the source, planes 2 and 3 keep their pixels.
        if (!entryAt(i) || i >= source.planeCount || !source.entryAt(i))
            continue;
        for (std::int32_t k = 0; k < b.h; ++k)
            fn(planeRow(i, point.x, point.y + k), source.planeRow(i, b.x, b.y + k), b.w);
    }
    return true;
}

bool PlaneArrayN::copyFrom(Point point, const PlaneArrayN &source, Box b) {
    return copyPlanesFrom(point, source, b, plainCopy);
}

// The addresses belong to the clipped corner, so the caller must loop over b as it comes back, not
// as it was passed.
bool PlaneArray4::gatherPair(Point &point, const PlaneArray4 &source, Box &b,
                             std::uint8_t **addresses, std::int32_t *steps,
                             std::uint8_t **srcAddresses, std::int32_t *srcSteps) const {
    if (!clipTransferRect(rectOf(rect), rectOf(source.box()), point, b))
        return false;
    return getPixelPtrs(point, addresses, 4, steps) &&
           source.getPixelPtrs(Point{b.x, b.y}, srcAddresses, 4, srcSteps);
}

bool PlaneArray4::copyFrom(Point point, const PlaneArrayN &source, Box b) {
    if (!topDown || !source.topDown)
        return copyPlanesFrom(point, source, b, plainCopy);
    // Must come before the cast in the gatherPair call, since the matching kind is what shows that
    // source is a PlaneArray4.
    if (source.kind() != kind())
        return false;
    std::uint8_t *dst[4], *src[4];
    std::int32_t dstStep[4], srcStep[4];
    if (!gatherPair(point, static_cast<const PlaneArray4 &>(source), b, dst, dstStep, src, srcStep))
        return false;
    // The row number is widened to 64 bits before the multiplication, so row times stride cannot
    // overflow 32 bits. memcpy needs source and destination rows that do not overlap.
    for (std::int32_t i = 0; i < 4; ++i)
        for (std::int32_t k = 0; k < b.h; ++k)
            std::memcpy(dst[i] + static_cast<std::int64_t>(k) * dstStep[i],
                        src[i] + static_cast<std::int64_t>(k) * srcStep[i],
                        static_cast<std::size_t>(b.w));
    return true;
}

// Each present plane is given the same source rows, and fn is not told which plane it serves.
bool PlaneArrayN::copyFromImageRows(Point point, BMPIF &source, Box b, PlaneRowFn fn) {
    if (!source.hasDirectRows())
        return false;
    if (!clipTransferRect(rectOf(rect), rectOf(source.getRect()), point, b))
        return false;
    for (std::int32_t j = 0; j < planeCount; ++j) {
        if (!entryAt(j))
            continue;
        for (std::int32_t k = 0; k < b.h; ++k)
            fn(planeRow(j, point.x, point.y + k), source.rowAt(b.x, b.y + k), b.w);
    }
    return true;
}

bool PlaneArrayN::extendEdgesAll(Box b) {
    if (!intersectBox(b, rect))
        return false;
    // The cut above compares b with rect in image coordinates, while extendEdges wants plane
    // coordinates, so the shift has to follow it. With rect.x = 100, b.x = 110 becomes 10.
    b.x -= rect.x;
    b.y -= rect.y;
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (Channel *p = entryAt(i))
            extendEdges(*p, b);
    return true;
}

bool PlaneArray4::loadFromImage(Point point, const Dib32 &image, Box b) {
    if (!clipTransferRect(rectOf(rect), Rect{0, 0, image.width, image.height}, point, b))
        return false;
    std::uint8_t *planes[4];
    std::int32_t steps[4];
    if (!getPixelPtrs(point, planes, 4, steps))
        return false;
    for (std::int32_t k = 0; k < b.h; ++k) {
        std::uint8_t *rows[4];
        for (std::int32_t i = 0; i < 4; ++i)
            rows[i] = planes[i] + static_cast<std::int64_t>(k) * steps[i];
        deinterleave4(image.getPixelPtr(b.x, b.y + k), rows, b.w);
    }
    return true;
}

// With a valid mask, b is in the mask's coordinates; without one it is in this array's own, and
// rect stands in as the source rectangle.
bool PlaneArray4::forEachRow(Point point, Box b, BMPIF *mask, RowFn fn, void *context) {
    Box sourceRect = rect;
    if (mask && mask->isValid()) {
        if (!mask->hasDirectRows())
            return false;
        sourceRect = mask->getRect();
    } else {
        // An invalid mask counts as none: fn gets a null mask row instead of the call failing.
        mask = nullptr;
    }
    if (!clipTransferRect(rectOf(rect), rectOf(sourceRect), point, b))
        return false;
    std::uint8_t *rows[4];
    std::int32_t steps[4];
    if (!getPixelPtrs(point, rows, 4, steps))
        return false;
    for (std::int32_t k = 0; k < b.h; ++k) {
        fn(context, point.x, point.y + k, rows, mask ? mask->rowAt(b.x, b.y + k) : nullptr, b.w);
        // The row pointers already stand at pixel point.x, so fn indexes them from 0 to n - 1 and
        // not by x.
        for (std::int32_t i = 0; i < 4; ++i)
            rows[i] += steps[i];
    }
    return true;
}

namespace {

struct Recolour {
    std::uint32_t from;
    std::uint32_t to;
    bool withAlpha;
};

void recolourRow(void *context, std::int32_t, std::int32_t, std::uint8_t *const planes[4],
                 const std::uint8_t *, std::int32_t n) {
    const auto &c = *static_cast<const Recolour *>(context);
    // Byte 0 is the lowest: 0x80112233 gives 0x33 for plane 0, 0x11 for plane 2 and 0x80 for plane
    // 3.
    const auto byte = [](std::uint32_t v, int i) { return static_cast<std::uint8_t>(v >> 8 * i); };
    for (std::int32_t i = 0; i < n; ++i) {
        // Plane 3 is not compared, so a pixel matches whatever its alpha.
        if (planes[0][i] != byte(c.from, 0) || planes[1][i] != byte(c.from, 1) ||
            planes[2][i] != byte(c.from, 2))
            continue;
        for (int p = 0; p < 3; ++p)
            planes[p][i] = byte(c.to, p);
        if (c.withAlpha)
            planes[3][i] = byte(c.to, 3);
    }
}

} // namespace

bool PlaneArray4::replaceColour(Box b, std::uint32_t fromColour, std::uint32_t toColour,
                                bool withAlpha) {
    // b is used below as both point and box, which fits because without a mask both are in this
    // array's coordinates.
    if (!intersectBox(b, rect))
        return false;
    Recolour c{fromColour, toColour, withAlpha};
    return forEachRow(Point{b.x, b.y}, b, nullptr, recolourRow, &c);
}

} // namespace morvane
