/*
 * Moves pixels between planar storage and interleaved 32-bit images, and from block sets to flat
 * planes. The flat-plane functions clip once, take plane addresses and loop over rows. The
 * block-set functions hand a callback to transferBlocks, which calls it with pieces: piecePoint is
 * the position in the set, pieceBox the rectangle in the other image. When the set is the source,
 * the caller's point and box swap roles on the way in and are swapped back on success.
 */
#include "core/base/planeTransfers.h"

#include "core/base/blkPlanes.h"
#include "core/base/blockWalk.h"
#include "core/base/layerTile.h"
#include "core/base/pixelMath.h"
#include "core/base/planarRows.h"
#include "core/base/planeArray.h"
#include "core/base/planeKinds.h"
#include "core/base/xdib32.h"

#include <cstring>

namespace morvane {

namespace {

// Clips a transfer from flat planes into a 32-bit image; the box's top-left must then lie in
// the planes.
bool clipFromPlanes(const DibCore &image, const PlaneArrayN &planes, Point &point, Box &box) {
    // Clipping works on copies, so a refused transfer leaves the caller's point and box as they
    // were.
    Point p = point;
    Box b = box;
    if (!image.isValid() || !planes.isValid() ||
        !clipTransferRect(Rect{0, 0, image.width, image.height}, planes.box().toRect(), p, b))
        return false;
    point = p;
    box = b;
    return true;
}

// The blocks of the four planes at a piece, read as tile rows.
bool fetchPiece(const BlkPlanes &planes, const BlockTransferCtx &ctx, TileFetch &out) {
    // The position comes from the set's side of the piece and the size from the image's side; both
    // sides have the same size.
    const Box piece{ctx.piecePoint.x, ctx.piecePoint.y, ctx.pieceBox.w, ctx.pieceBox.h};
    return fetchTile(planes, piece, nullptr, out);
}

} // namespace

bool putPlanes(DibCore &image, const PlaneArray4 &planes, Point &point, Box &box) {
    if (image.bytesPerPixel != 4 || !clipFromPlanes(image, planes, point, box))
        return false;
    std::uint8_t *src[4];
    std::int32_t steps[4];
    if (!planes.getPixelPtrs({box.x, box.y}, src, 4, steps))
        return false;
    for (std::int32_t y = 0; y < box.h; ++y) {
        // Each plane keeps its own step, so the four planes need not share a stride.
        const std::uint8_t *const rows[4] = {src[0] + y * steps[0], src[1] + y * steps[1],
                                             src[2] + y * steps[2], src[3] + y * steps[3]};
        interleave4(rows, image.getPixelPtr(point.x, point.y + y), box.w);
    }
    return true;
}

bool tintByPlane(DibCore &image, const PlaneArrayN &planes, Point &point, Box &box,
                 std::uint32_t color, std::uint32_t amount) {
    if (image.bytesPerPixel != 4 || !clipFromPlanes(image, planes, point, box))
        return false;
    std::uint8_t *src;
    std::int32_t step;
    if (!planes.getPixelPtrs({box.x, box.y}, &src, 1, &step))
        return false;
    // With the amount capped at 255 and a plane byte of at most 255, t below also stays within 0
    // to 255.
    const std::uint32_t a = amount > 255 ? 255 : amount;
    for (std::int32_t y = 0; y < box.h; ++y) {
        const std::uint8_t *m = src + y * step;
        auto *px = reinterpret_cast<std::uint32_t *>(image.getPixelPtr(point.x, point.y + y));
        for (std::int32_t x = 0; x < box.w; ++x) {
            // The division rounds down: a = 200 and m = 128 give 25600 / 255 = 100, while a = 128
            // and m = 1 give 0 and leave the pixel alone.
            const std::uint32_t t = a * m[x] / 255;
            if (t != 0)
                mixPixelColor(px[x], color, t);
        }
    }
    return true;
}

bool putPlaneArray(const BlkPlanes &planes, PlaneArrayN &dst, Point &point, Box &box) {
    const std::int32_t n = planes.planeCount;
    // Planes of dst beyond the set's count are allowed and keep their contents.
    if (n > 8 || dst.planeCount < n || !dst.isValid())
        return false;
    const Box &r = dst.box();
    // transferBlocks takes the set's side as a point and the other side as a box. The set is the
    // source here, so the corner of box becomes the point, and point gives the corner of the box.
    Point at{box.x, box.y};
    Box src{point.x, point.y, box.w, box.h};
    const bool ok = transferBlocks(planes.grid, r.toRect(), at, src, [&](BlockTransferCtx &ctx) {
        const Box piece{ctx.piecePoint.x, ctx.piecePoint.y, ctx.pieceBox.w, ctx.pieceBox.h};
        for (std::int32_t i = 0; i < n; ++i) {
            const BlkImgChannel *ch = planes.plane(i);
            Channel *out = dst.flatPlane(i);
            // Planes of this piece with a lower index have already been written when a later one
            // turns out to be absent.
            if (ch == nullptr || out == nullptr)
                return false;
            // pieceBox is in image coordinates but the flat plane counts from its own corner, so
            // the array's position is taken off: with r.x = 100, a piece at x = 164 starts in
            // column 64.
            readChannelRect(*ch, piece,
                            out->getPixelPtr(ctx.pieceBox.x - r.x, ctx.pieceBox.y - r.y),
                            out->stride);
        }
        return true;
    });
    if (ok) {
        // Undoes the swap made above: src holds the clipped destination corner and the size, at
        // the clipped corner in the set.
        point = {src.x, src.y};
        box = {at.x, at.y, src.w, src.h};
    }
    return ok;
}

bool putDib32(const BlkPlanes &planes, DibCore &dst, Point &point, Box &box) {
    if (planes.planeCount != 4 || dst.bytesPerPixel != 4 || !dst.isValid())
        return false;
    // Same exchange of roles as in putPlaneArray, with an image whose rectangle starts at 0, 0, so
    // pieceBox needs no shift before it addresses pixels.
    Point at{box.x, box.y};
    Box src{point.x, point.y, box.w, box.h};
    TileFetch fetch;
    const bool ok = transferBlocks(
        planes.grid, Rect{0, 0, dst.width, dst.height}, at, src, [&](BlockTransferCtx &ctx) {
            if (!fetchPiece(planes, ctx, fetch))
                return false;
            const Box &out = ctx.pieceBox;
            // A uniform piece is one 32-bit value, so a fill replaces the interleaving and
            // fetch.planes is not read.
            if (fetch.uniform) {
                dst.fillBox(out, fetch.value);
                return true;
            }
            for (std::int32_t y = 0; y < out.h; ++y) {
                const TilePlanes &p = fetch.planes;
                const std::uint8_t *const rows[4] = {
                    p.row[0] + y * p.step[0], p.row[1] + y * p.step[1], p.row[2] + y * p.step[2],
                    p.row[3] + y * p.step[3]};
                interleave4(rows, dst.getPixelPtr(out.x, out.y + y), out.w);
            }
            return true;
        });
    if (ok) {
        point = {src.x, src.y};
        box = {at.x, at.y, src.w, src.h};
    }
    return ok;
}

// The work tile must be ensured before its plane pointers are taken below, and it belongs to dst,
// so two blends into the same image must not run at once.
bool blendDib32(const BlkPlanes &planes, XDib32 &dst, Point &point, Box &box, BlendParams &params) {
    if (planes.planeCount != 4 || !dst.isValid() || params.routines() == nullptr ||
        !dst.tileWork().ensure())
        return false;
    Point at{box.x, box.y};
    Box src{point.x, point.y, box.w, box.h};
    TileFetch fetch;
    TileWork &work = dst.tileWork();
    std::uint8_t *const tile[4] = {work.plane(TileWork::kDest), work.plane(TileWork::kDest + 1),
                                   work.plane(TileWork::kDest + 2),
                                   work.plane(TileWork::kDest + 3)};
    const bool ok = transferBlocks(
        planes.grid, Rect{0, 0, dst.width, dst.height}, at, src, [&](BlockTransferCtx &ctx) {
            if (!fetchPiece(planes, ctx, fetch))
                return false;
            // Skipping a piece returns true, because leaving the image unchanged is a correct
            // result and not a failure.
            if (fetch.transparent || params.opacity == 0)
                return true;
            const Box &out = ctx.pieceBox;
            // The blend works on planes, so the image's pixels are split into the work tile,
            // blended there and joined back, in that order. Rows in the tile are kTileSize apart,
            // so a piece must not be wider than that.
            splitPixels(dst, out, tile, kTileSize);
            blendLayerTile(work, tile, kTileSize, fetch.planes, out.w, out.h, params,
                           {out.x, out.y}, ctx.piecePoint);
            joinPixels(dst, out, tile, kTileSize);
            return true;
        });
    if (ok) {
        point = {src.x, src.y};
        box = {at.x, at.y, src.w, src.h};
    }
    return ok;
}

// The set is the destination here, so point and box go in without the exchange the other block
// transfers need. from is a copy, which keeps box unchanged on failure.
bool dib32ToPlanes(BlkPlanes &planes, const DibCore &src, Point &point, Box &box) {
    if (planes.planeCount != 4 || src.bytesPerPixel != 4 || !src.isValid())
        return false;
    Box from = box;
    const bool ok = transferBlocks(
        planes.grid, Rect{0, 0, src.width, src.height}, point, from, [&](BlockTransferCtx &ctx) {
            std::uint8_t *rows[4];
            std::int32_t step = 0;
            for (std::int32_t i = 0; i < 4; ++i) {
                BlkImgChannel *ch = planes.plane(i);
                // A constant plane has no block that owns pixels, so it cannot be written to and
                // the piece is refused.
                if (ch == nullptr || ch->getKind() != kBlkImgChannelKind)
                    return false;
                const BlockPoint bp = ch->blockOfPixel(ctx.piecePoint.x, ctx.piecePoint.y);
                ImgBlock *block = ch->inRange(bp) ? ch->findBlock(bp) : nullptr;
                // The block needs its own pixel memory before an address is taken from its image
                // below.
                if (block == nullptr || !ch->allocBlockData(*block))
                    return false;
                const Point off = ch->offsetInBlock(ctx.piecePoint);
                rows[i] = block->image->getPixelPtr(off.x, off.y);
                // The step of the last plane serves all four rows, so the blocks of the four
                // planes at one position must have the same stride.
                step = block->image->stride;
            }
            const Box &in = ctx.pieceBox;
            for (std::int32_t y = 0; y < in.h; ++y) {
                std::uint8_t *const out[4] = {rows[0] + y * step, rows[1] + y * step,
                                              rows[2] + y * step, rows[3] + y * step};
                deinterleave4(src.getPixelPtr(in.x, in.y + y), out, in.w);
            }
            return true;
        });
    if (ok)
        box = from;
    return ok;
}

} // namespace morvane
