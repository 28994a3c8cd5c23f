/*
 * Turns shape outlines and pixel rows into one-byte selection values, and puts masks made from
 * such values into a mask list. A command code picks a shape kind, the kind picks a rasterizer,
 * and the rasterizer writes the work mask through one of two span callbacks. copyMaskAt takes a
 * work mask and changes the list only once the new mask exists. The two row converters at the end
 * work on plain buffers, and nothing here keeps state between calls.
 */
#include "core/paper/masks/selectionOps.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/shapes/areaFill.h"
#include "core/tools/fillSoftEdge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {
namespace {

void coverageSpan(void *, std::uint8_t *pixels, std::int32_t, std::int32_t, std::int32_t count,
                  std::int32_t, std::int32_t alpha, float *coverage) {
    for (std::int32_t i = 0; i < count; ++i) {
        const float v = std::nearbyint(coverage[i] * float(alpha));
        // Testing for above zero first keeps negative and NaN products away from the byte
        // conversion, which is undefined for them. Coverage 0.5 at alpha 255 gives 127.5, stored
        // as 128 in the default rounding mode.
        pixels[i] = v > 0.0f ? std::uint8_t(std::min(v, 255.0f)) : 0;
    }
}

void solidSpan(void *, std::uint8_t *pixels, std::int32_t, std::int32_t, std::int32_t count,
               std::int32_t, std::int32_t alpha, float *) {
    // memset keeps only the low byte of its value, so without the clamp an alpha of 256 would
    // write 0.
    std::memset(pixels, std::clamp(alpha, 0, 255), std::size_t(count));
}

} // namespace

bool selectionShapeKind(std::int32_t code, ShapeKind &out) {
    switch (code) {
    case kSelectBox:
        out = ShapeKind::Rectangle;
        return true;
    case kSelectEllipse:
        out = ShapeKind::Ellipse;
        return true;
    case kSelectPolygon:
    // A free selection is filled as a polygon through its points. For a code that is not a shape,
    // out is left unwritten.
    case kSelectFree:
        out = ShapeKind::Polygon;
        return true;
    default:
        return false;
    }
}

bool fillShapeKind(std::int32_t code, ShapeKind &out) {
    switch (code) {
    case kFillBox:
    case kFillGradient:
        out = ShapeKind::Rectangle;
        return true;
    case kFillEllipse:
        out = ShapeKind::Ellipse;
        return true;
    case kFillPolygon:
    case kFillFree:
        out = ShapeKind::Polygon;
        return true;
    default:
        return false;
    }
}

std::unique_ptr<ShapeRasterizer> makeShapeRasterizer(ShapeKind kind, const Rect &clip) {
    switch (kind) {
    case ShapeKind::Ellipse:
        return std::make_unique<EllipseRasterizer>(clip);
    case ShapeKind::Polygon:
        return std::make_unique<PolygonRasterizer>(clip);
    case ShapeKind::Rectangle:
        break;
    }
    // The base class itself draws rectangles, so that case leaves the switch and ends here.
    return std::make_unique<ShapeRasterizer>(clip);
}

std::int32_t rasterizeSelectionMask(std::int32_t code, BMPIF &workMask, const Rect &limit,
                                    const Point *points, std::int32_t count, bool antialias,
                                    Box &bounds) {
    ShapeKind kind;
    if (!selectionShapeKind(code, kind) || !workMask.hasDirectRows() ||
        workMask.getBytesPerPixel() != 1)
        return -1;
    const Box maskBox = workMask.getRect();
    Rect clip;
    if (!intersectRect(clip, maskBox.toRect(), limit))
        return 0;
    std::unique_ptr<ShapeRasterizer> rasterizer = makeShapeRasterizer(kind, clip);
    rasterizer->spanValue = 255;
    rasterizer->opacity = 1.0f;
    rasterizer->solidEdgeRows = !antialias;
    rasterizer->spanCallback = antialias ? coverageSpan : solidSpan;
    // Setup comes before the clearing, so rejected points leave the old mask contents in place.
    if (!rasterizer->setup(points, count))
        return 0;
    if (!workMask.beginRows(1))
        return -1;
    // The whole mask is cleared, not just the clip, so nothing from an earlier selection survives
    // outside limit.
    for (std::int32_t y = maskBox.y; y < maskBox.y + maskBox.h; ++y) {
        std::uint8_t *row = workMask.rowAt(maskBox.x, y);
        if (!row)
            return -1;
        std::memset(row, 0, std::size_t(maskBox.w));
        workMask.commitRow(maskBox.x, y, maskBox.w);
    }
    const std::int32_t rows = rasterizer->run(&workMask);
    // A failed row is checked before the row count, so a partly drawn shape is reported as -1 and
    // bounds stays untouched.
    if (rasterizer->rowsFailed)
        return -1;
    if (rows == 0)
        return 0;
    bounds = rasterizer->box();
    return 1;
}

bool copyMaskAt(MaskList &masks, std::int32_t &index, std::int32_t mode,
                std::unique_ptr<Mask> *replaced, BMPIF &workMask, const Box &rect) {
    std::unique_ptr<Mask> made = masks.setFromImage(index, mode, workMask, rect);
    if (!made)
        return false;
    // The name is copied while the old mask is still in the list, before replaceAt hands it away.
    if (const Mask *old = masks.at(index))
        made->setName(*old);
    if (mode == kMaskNew) {
        // An index equal to the count appends: with 3 masks, 3 is accepted and 4 refused.
        if (index < 0 || index > masks.count())
            return false;
        const std::int32_t position = masks.insertAt(index, std::move(made));
        if (position < 0)
            return false;
        index = position;
        masks.renumber();
        // An insertion displaces no mask, so the caller's holder is emptied.
        if (replaced)
            replaced->reset();
        return true;
    }
    if (!masks.at(index) || !masks.replaceAt(index, std::move(made), replaced))
        return false;
    masks.renumber();
    return true;
}

void luminanceToSelectionRow(std::uint8_t *dst, const std::uint8_t *bgra, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t p;
        // memcpy reads the pixel without requiring the row to be aligned for 32-bit access.
        std::memcpy(&p, bgra + 4 * i, 4);
        const std::uint32_t a = p >> 24;
        if (a == 0) {
            dst[i] = 0;
            continue;
        }
        if (a != 255) {
            std::uint32_t over = 0xFFFFFFFF;
            mixPixelColor(over, p, a);
            p = over;
        }
        dst[i] = std::uint8_t(255 - greyOfPixel(p));
    }
}

void transparentToSelectionRow(std::uint8_t *dst, const std::uint8_t *alpha, std::int32_t n) {
    // Only alpha 0 counts as transparent; an alpha of 1 already gives 0.
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = alpha[i] == 0 ? 255 : 0;
}

} // namespace morvane
