/*
 * Holds a four-byte-per-pixel image and blends planar layers into it tile by tile. For each tile
 * the pixels are split into four work planes, blended there with the layer's planes and joined
 * back into the image. blendPlanes clips and checks its input before handing it to compositeLayer,
 * which does no clipping of its own. The work planes belong to the image object and are reused for
 * each tile, so two composites must not run on one object at once.
 */
#include "core/base/xdib32.h"

#include "core/base/planarRows.h"
#include "core/base/planeArray.h"
#include "core/base/streamFill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// Zero and negative sides become 1, which keeps the tile loops advancing; the upper limit matches
// the kTileSize row step of the work planes.
std::int32_t tileSide(std::int32_t v) {
    return std::clamp(v, 1, kTileSize);
}

} // namespace

void splitPixels(const DibCore &image, const Box &box, std::uint8_t *const planes[4],
                 std::ptrdiff_t planeStep) {
    for (std::int32_t y = 0; y < box.h; ++y) {
        std::uint8_t *const rows[4] = {planes[0] + y * planeStep, planes[1] + y * planeStep,
                                       planes[2] + y * planeStep, planes[3] + y * planeStep};
        deinterleave4(image.getPixelPtr(box.x, box.y + y), rows, box.w);
    }
}

void joinPixels(DibCore &image, const Box &box, const std::uint8_t *const planes[4],
                std::ptrdiff_t planeStep) {
    // The tile's rows lie an image row apart: written past the caches they do not wait for
    // the lines they replace.
    for (std::int32_t y = 0; y < box.h; ++y) {
        const std::uint8_t *const rows[4] = {planes[0] + y * planeStep, planes[1] + y * planeStep,
                                             planes[2] + y * planeStep, planes[3] + y * planeStep};
        interleave4(rows, image.getPixelPtr(box.x, box.y + y), box.w, true);
    }
    _mm_sfence();
}

XDib32::XDib32(Size tileSize)
    : Dib32(4), grid_(kTileSize, 4), tileSize_{tileSide(tileSize.w), tileSide(tileSize.h)} {}

XDib32::~XDib32() {
    XDib32::release();
}

void XDib32::release() {
    pixels_.release();
    // bits only points into the memory of pixels_, so it must not outlive it.
    bits = nullptr;
    Dib32::release();
}

bool XDib32::create(std::int32_t w, std::int32_t h, bool) {
    // Done before the release, so that failing to get work memory leaves the present image intact.
    // Later failures, a bad size included, leave the object empty.
    if (!work_.ensure())
        return false;
    release();
    grid_.clearGrid();
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    grid_.setRect({0, 0, w, h});
    width = w;
    height = h;
    if (!buildRowTable(true) || !pixels_.create({w, h})) {
        release();
        return false;
    }
    bits = pixels_.data;
    stride = pixels_.rowStep;
    // The offset is multiplied in 64 bits and stored in 32: row 2 with a stride of 4096 starts at
    // 8192.
    for (std::int32_t y = 0; y < h; ++y)
        rowOffsets[y] = static_cast<std::uint32_t>(std::int64_t{y} * stride);
    return true;
}

void XDib32::fillAll(std::uint32_t value) {
    if (isValid())
        fillBox({0, 0, width, height}, value);
}

// The box is not clipped and must lie inside the image.
void XDib32::fillBox(const Box &box, std::uint32_t value) {
    // Written past the caches, as joinPixels does.
    for (std::int32_t y = 0; y < box.h; ++y)
        streamFill32(getPixelPtr(box.x, box.y + y), value, box.w);
    streamFence();
}

bool XDib32::compositeLayer(Point point, const Box &box, BlendParams &params,
                            const std::uint8_t *const origins[4], std::ptrdiff_t step,
                            Point planeOrigin) {
    if (!isValid() || params.routines() == nullptr || !work_.ensure())
        return false;
    // Nothing to draw counts as success.
    if (box.isEmpty() || params.opacity == 0)
        return true;
    std::uint8_t *const dst[4] = {work_.plane(TileWork::kDest), work_.plane(TileWork::kDest + 1),
                                  work_.plane(TileWork::kDest + 2),
                                  work_.plane(TileWork::kDest + 3)};
    for (std::int32_t ty = 0; ty < box.h; ty += tileSize_.h) {
        for (std::int32_t tx = 0; tx < box.w; tx += tileSize_.w) {
            // The last column and row of tiles are cut to what remains: a box 300 wide with tiles
            // of 128 gives widths of 128, 128 and 44.
            const Box tile{point.x + tx, point.y + ty, std::min(tileSize_.w, box.w - tx),
                           std::min(tileSize_.h, box.h - ty)};
            const std::int32_t sx = box.x + tx, sy = box.y + ty;
            TilePlanes layer;
            for (std::int32_t i = 0; i < 4; ++i) {
                // origins point at plane coordinate (0, 0), so box coordinates index them directly
                // and may be negative where the planes reach that far.
                layer.row[i] = origins[i] + sy * step + sx;
                layer.step[i] = step;
            }
            splitPixels(*this, tile, dst, kTileSize);
            blendLayerTile(work_, dst, kTileSize, layer, tile.w, tile.h, params, {tile.x, tile.y},
                           {planeOrigin.x + sx, planeOrigin.y + sy});
            joinPixels(*this, tile, dst, kTileSize);
        }
    }
    return true;
}

bool XDib32::blendPlanes(PlaneArray4 &planes, Point &point, Box &box, BlendParams &params) {
    if (!isValid() || !planes.isValid())
        return false;
    // Clipping works on copies, so point and box keep the caller's values when nothing overlaps.
    Point p = point;
    Box b = box;
    if (!clipTransferRect(Rect{0, 0, width, height}, planes.box().toRect(), p, b))
        return false;
    point = p;
    box = b;
    const Box &r = planes.box();
    // The address of plane pixel (0, 0) serves as the base below, so the planes must contain it. A
    // box with x -10 and width 10 ends just before it and is refused.
    if (r.x > 0 || r.y > 0 || r.x + r.w <= 0 || r.y + r.h <= 0)
        return false;
    std::uint8_t *origin[4];
    std::int32_t steps[4];
    if (!planes.getPixelPtrs({0, 0}, origin, 4, steps))
        return false;
    // compositeLayer takes one row step for all four planes.
    for (std::int32_t i = 1; i < 4; ++i)
        if (steps[i] != steps[0])
            return false;
    const std::uint8_t *const origins[4] = {origin[0], origin[1], origin[2], origin[3]};
    return compositeLayer(point, box, params, origins, steps[0]);
}

} // namespace morvane
