/*
 * Cuts pixel rectangles into pieces that each lie in one block and hands the pieces, or pairs of
 * whole blocks, to a callback. Pixel-exact walks run through forEachSpan, nested once per axis
 * with rows outside, while forEachBlockPair works in block coordinates and needs equal block
 * sizes. The walks themselves touch no pixels: copyFrom supplies copyBlock as the callback, and
 * other callers bring their own. Each walk first cuts its area to the grids, so callbacks get
 * places inside them.
 */
#include "core/base/blockWalk.h"

#include "core/base/appException.h"
#include "core/base/dibCore.h"
#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace morvane {

namespace {

// Walks one axis from v over len pixels in pieces that end on block borders.
template <typename Fn>
void forEachSpan(const BlockBase &grid, std::int32_t v, std::int32_t len, Fn &&fn) {
    // With 64-pixel blocks, v = 100 and len = 60 give the pieces (100, 28) and (128, 32). A zero
    // or negative len gives no piece.
    std::int32_t end = v + len;
    while (v < end) {
        const std::int32_t blockEnd = (grid.blockOf(v) + 1) * grid.blockSize;
        const std::int32_t span = std::min(blockEnd, end) - v;
        // A false answer stops this axis only; a nested walk must pass it on itself to stop the
        // outer one.
        if (!fn(v, span))
            return;
        v += span;
    }
}

} // namespace

bool transferBlocks(const BlockBase &dst, const Rect &srcBounds, Point &dstPoint, Box &srcBox,
                    const BlockPieceFn &fn) {
    BlockTransferCtx ctx;
    ctx.srcBounds = srcBounds;
    ctx.dstBounds = dst.bounds();
    try {
        // Clipping works on copies, so a transfer that misses or fails leaves the caller's point
        // and box as they were.
        Point p = dstPoint;
        Box b = srcBox;
        if (!clipTransferRect(ctx.dstBounds, ctx.srcBounds, p, b))
            return false;
        const Point clippedPoint = p;
        const Box clippedBox = b;
        // Clipping moves the point and the box together, so one offset per axis maps each
        // destination piece to its source.
        const std::int32_t dx = b.x - p.x, dy = b.y - p.y;
        forEachSpan(dst, p.y, b.h, [&](std::int32_t y, std::int32_t h) {
            // A band lower than a block makes each piece in it partial, however wide the piece is.
            const bool bandPartial = h < dst.blockSize;
            forEachSpan(dst, p.x, b.w, [&](std::int32_t x, std::int32_t w) {
                ctx.piecePoint = Point{x, y};
                ctx.pieceBox = Box{x + dx, y + dy, w, h};
                ctx.partial = bandPartial || w < dst.blockSize;
                fn(ctx);
                return true;
            });
            return true;
        });
        // Written back only after the last piece: an exception from fn jumps past these lines.
        dstPoint = clippedPoint;
        srcBox = clippedBox;
        return true;
    } catch (const AppException &e) {
        e.reportError();
    } catch (const std::exception &e) {
        reportException(e);
    } catch (...) {
        threadSink().error("不正な例外が発生しました (8)\n");
    }
    return false;
}

bool forEachBlockPair(const BlockBase &dst, const BlockBase &src, Point &dstPoint, Box &srcRect,
                      const BlockPairFn &fn) {
    if (src.blockSize != dst.blockSize)
        return false;
    // Only the block of dstPoint counts. Its offset inside that block is dropped, because whole
    // blocks are paired.
    BlockPoint d{dst.blockOf(dstPoint.x), dst.blockOf(dstPoint.y)};
    // The source block range of srcRect, in increasing order whatever the sign of w and h.
    const auto lastOf = [](std::int32_t v, std::int32_t len) {
        // The sum is made in 64 bits and clamped, since a start near the end of the 32-bit range
        // plus a length would overflow.
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{v} + len - 1, INT32_MIN, INT32_MAX));
    };
    std::int32_t c0 = src.blockOf(srcRect.x), c1 = src.blockOf(lastOf(srcRect.x, srcRect.w));
    std::int32_t r0 = src.blockOf(srcRect.y), r1 = src.blockOf(lastOf(srcRect.y, srcRect.h));
    if (c0 > c1)
        std::swap(c0, c1);
    if (r0 > r1)
        std::swap(r0, r1);
    // Cut to the source's block range; the destination start moves with the cut.
    const std::int32_t i1Left = std::max(c0, src.firstCol);
    const std::int32_t i1Top = std::max(r0, src.firstRow);
    const std::int32_t i1Right = std::min(c1 + 1, src.firstCol + src.cols);
    const std::int32_t i1Bottom = std::min(r1 + 1, src.firstRow + src.rows);
    if (i1Left >= i1Right || i1Top >= i1Bottom)
        return false;
    // If the source rectangle starts at column -2 and the source's first column is 0, two columns
    // are lost, so the destination start moves two to the right and the pairs keep their partners.
    d.col += std::max(0, i1Left - c0);
    d.row += std::max(0, i1Top - r0);
    // Cut the destination blocks to the destination's block range; the source moves with it.
    const std::int32_t i2Left = std::max(d.col, dst.firstCol);
    const std::int32_t i2Top = std::max(d.row, dst.firstRow);
    const std::int32_t i2Right = std::min(d.col + (i1Right - i1Left), dst.firstCol + dst.cols);
    const std::int32_t i2Bottom = std::min(d.row + (i1Bottom - i1Top), dst.firstRow + dst.rows);
    if (i2Left >= i2Right || i2Top >= i2Bottom)
        return false;
    // The same shift the other way: a destination start at column -1 in a grid from column 0 skips
    // one source column.
    const BlockPoint s{i1Left + std::max(0, i2Left - d.col), i1Top + std::max(0, i2Top - d.row)};
    const std::int32_t width = i2Right - i2Left, height = i2Bottom - i2Top;
    // The result covers whole blocks, so it can be larger than the rectangle that was asked for.
    // One block size serves both sides, as they were checked to be equal.
    dstPoint = Point{i2Left * dst.blockSize, i2Top * dst.blockSize};
    srcRect = Box{s.col * dst.blockSize, s.row * dst.blockSize, width * dst.blockSize,
                  height * dst.blockSize};
    for (std::int32_t j = 0; j < height; ++j)
        for (std::int32_t i = 0; i < width; ++i)
            fn(BlockPoint{i2Left + i, i2Top + j}, BlockPoint{s.col + i, s.row + j});
    return true;
}

std::uint32_t forEachBlockInRect(BlockImgCore &image, const Box &rect, const BlockRectFn &fn,
                                 Box *unionOut) {
    Box r = rect;
    // A rectangle that misses the image returns before unionOut is written, so the caller's box
    // keeps its old content.
    if (!intersectBox(r, image.rect))
        return 0;
    const std::int32_t bs = image.blockSize;
    // The union starts with the first block's square even if fn later refuses that block. The
    // other squares join only when fn answers true.
    Rect u{image.blockOf(r.x) * bs, image.blockOf(r.y) * bs, 0, 0};
    u.right = u.left + bs;
    u.bottom = u.top + bs;
    std::uint32_t count = 0;
    forEachSpan(image, r.y, r.h, [&](std::int32_t y, std::int32_t h) {
        forEachSpan(image, r.x, r.w, [&](std::int32_t x, std::int32_t w) {
            const BlockPoint at = image.blockOfPixel(x, y);
            ImgBlock *block = image.findBlock(at);
            if (block && fn(*block, at, Box{x, y, w, h})) {
                ++count;
                const Box br = image.blockRect(at);
                u.left = std::min(u.left, br.x);
                u.top = std::min(u.top, br.y);
                u.right = std::max(u.right, br.x + br.w);
                u.bottom = std::max(u.bottom, br.y + br.h);
            }
            return true;
        });
        return true;
    });
    if (unionOut)
        *unionOut = Box::fromRect(u);
    return count;
}

bool copyBlock(BlockImgCore &dst, const BlockImgCore &src, BlockPoint dstBlock,
               BlockPoint srcBlock) {
    const ImgBlock *sb = src.findBlock(srcBlock);
    ImgBlock *db = dst.findBlock(dstBlock);
    if (!sb || !db)
        return false;
    // A constant plane reads as its own value whatever is copied onto it.
    if (dst.getKind() == kBlkImgDummyChannelKind)
        return true;
    // A block either has pixels or stands for one value, and the two cases are copied differently.
    if (sb->hasData && sb->image) {
        if (!dst.allocBlockData(*db) || !db->image)
            return false;
        const DibCore &s = *sb->image;
        db->image->copyRect(Point{0, 0}, s, Box{0, 0, s.width, s.height});
        return true;
    }
    // Pixels must go before the value counts: while hasData is set, getBlockAccess hands out an
    // address into them.
    if (db->hasData)
        dst.freeBlockData(*db);
    db->value = sb->value;
    return true;
}

bool getBlockAccess(BlockImgCore &image, const BlockAccessLoc &loc, BlockAccess &out,
                    bool allocate) {
    ImgBlock *block = image.findBlock(loc.block);
    if (!block)
        return false;
    // The outcome is not tested here. If no pixels could be had, the address below stays null and
    // the caller still gets the value, so true means only that the block exists.
    if (allocate)
        image.allocBlockData(*block);
    out.value = block->value;
    out.hasData = block->hasData;
    out.address =
        block->hasData && block->image ? block->image->getPixelPtr(loc.dx, loc.dy) : nullptr;
    return true;
}

bool copyFrom(BlockImgCore &dst, const BlockImgCore &src) {
    if (!src.isValid())
        return false;
    // The rectangle is taken over first, so point and box start at the same place and each block
    // pairs with its own counterpart. A difference in block size shows only afterwards, when dst
    // has already been rebuilt.
    if (!dst.create(src.rect, src.topDown))
        return false;
    Point p{src.rect.x, src.rect.y};
    Box r = src.rect;
    return forEachBlockPair(dst, src, p, r,
                            [&](BlockPoint d, BlockPoint s) { return copyBlock(dst, src, d, s); });
}

} // namespace morvane
