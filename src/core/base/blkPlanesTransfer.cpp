// Copies and transfers into, out of and between block plane sets.
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "core/base/planarRows.h"
#include "core/base/planeKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// Turns origin and size into edges: x 2, y 3, w 10, h 5 gives 2, 3, 12, 8, so the right and bottom
// edges lie one past the last pixel.
Rect rectOf(const Box &b) {
    return Rect{b.x, b.y, b.x + b.w, b.y + b.h};
}

// a * b / 255 for bytes, exactly.
std::uint8_t mulDiv255(std::uint32_t a, std::uint32_t b) {
    // For byte inputs the product is at most 255 * 255 = 65025, so it cannot overflow.
    const std::uint32_t x = a * b;
    return static_cast<std::uint8_t>(div255(x));
}

// Grey of B, G, R with the weights 0.114, 0.5871, 0.299, rounded to the nearest level.
std::uint8_t greyOf(const std::uint8_t *p) {
    // The weights add up to 1.0001, so white comes to 255.0255 and still rounds to 255; pure red
    // gives 76.245, stored as 76.
    const double v = 0.114 * p[0] + 0.5871 * p[1] + 0.299 * p[2];
    return static_cast<std::uint8_t>(std::min(255.0, std::floor(v + 0.5)));
}

// The colour of palette index i; an index beyond the palette reads as black.
RgbQuad paletteEntry(const RgbQuad *palette, std::int32_t count, std::uint8_t i) {
    return palette && i < count ? palette[i] : RgbQuad{};
}

} // namespace

// Works in two cuts: transferBlocks splits the rectangle along this set's blocks, and the callback
// splits each of those pieces again along the source's blocks. The two grids may therefore be
// offset against each other or differ in block size, and fn still gets one block on either side.
bool BlkPlanes::transferPlanes(const BlkPlanes &src, Point &dstPoint, Box &srcBox,
                               const PlanePieceFn &fn) {
    if (src.planeCount != planeCount)
        return false;
    const BlockBase &sg = src.grid;
    return transferBlocks(grid, sg.bounds(), dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
        // The piece lies in one destination block; cut it further along the source's blocks.
        const Box pb = ctx.pieceBox;
        for (std::int32_t y = pb.y; y < pb.y + pb.h;) {
            // Block edges are multiples of the block size in image coordinates. With 64-pixel
            // source blocks, a piece from 60 to 70 is cut into 60 to 64 and 64 to 70.
            const std::int32_t h = std::min((sg.blockOf(y) + 1) * sg.blockSize, pb.y + pb.h) - y;
            for (std::int32_t x = pb.x; x < pb.x + pb.w;) {
                const std::int32_t w =
                    std::min((sg.blockOf(x) + 1) * sg.blockSize, pb.x + pb.w) - x;
                // The destination moves by the same distance as the source inside the piece, so
                // both stay aligned after a cut.
                const Point d{ctx.piecePoint.x + (x - pb.x), ctx.piecePoint.y + (y - pb.y)};
                // A false ends the piece at once; what earlier calls of fn stored is not undone.
                if (!fn(d, Box{x, y, w, h}))
                    return false;
                x += w;
            }
            y += h;
        }
        return true;
    });
}

// Works in whole blocks, so pixels outside srcRect are replaced too when they share a block with
// it; copyRectFrom is the choice when the neighbours must survive.
bool BlkPlanes::copyFrom(const BlkPlanes &src, Point &dstPoint, Box &srcRect) {
    if (!isValid() || !src.isValid() || src.bytesPerSample() != bytesPerSample() ||
        src.planeCount != planeCount)
        return false;
    return forEachBlockPair(grid, src.grid, dstPoint, srcRect, [&](BlockPoint d, BlockPoint s) {
        for (std::int32_t i = 0; i < planeCount; ++i) {
            BlkImgChannel *dp = plane(i);
            const BlkImgChannel *sp = src.plane(i);
            // A failure at plane i leaves planes 0 to i - 1 of this block already copied.
            if (!dp || !sp || !copyBlock(*dp, *sp, d, s))
                return false;
        }
        return true;
    });
}

bool BlkPlanes::copyRectFrom(const BlkPlanes &src, Point &dstPoint, Box &srcBox) {
    // The kind is compared as well as the plane count because several kinds have four planes but
    // keep them differently, such as constant colour planes against real ones.
    if (src.kind() != kind() || src.planeCount != planeCount)
        return false;
    return transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
        for (std::int32_t i = 0; i < planeCount; ++i) {
            BlkImgChannel *dp = plane(i);
            const BlkImgChannel *sp = src.plane(i);
            if (!dp || !sp || !dp->copyRectFrom(d, s, *sp))
                return false;
        }
        return true;
    });
}

// The base refuses; a kind that can load an image overrides this, and a kind that does not, such
// as BlkPlaneGA8, reports false with nothing touched.
bool BlkPlanes::copyFromImage(Point &, BMPIF &, Box &) {
    return false;
}

bool BlkPlanes::alphaFromImage(Point &, BMPIF &, Box &) {
    return false;
}

namespace {

// Runs fn(piece area, image rows of the piece) over the pieces of a transfer from an image
// with direct rows; fn fills the planes' scratch blocks and stores them.
template <typename Fn>
bool forEachImagePiece(const BlockBase &grid, BMPIF &src, Point &dstPoint, Box &srcBox, Fn fn) {
    return transferBlocks(
        grid, rectOf(src.getRect()), dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
            // The same piece in the set's coordinates: its place comes from the destination point,
            // its size from the image box, so both boxes always have equal width and height.
            const Box area{ctx.piecePoint.x, ctx.piecePoint.y, ctx.pieceBox.w, ctx.pieceBox.h};
            return fn(area, ctx.pieceBox);
        });
}

} // namespace

// The area must not cross a block edge: the block is looked up once, from the top left pixel, and
// the rows are then written without further checks.
bool BlkPlaneBGRA8::splitIntoBlocks(const Box &area, BMPIF &src, const Box &pb) {
    // 32-bit pixels are split straight into the blocks' rows; a constant plane's share goes
    // to its scratch block and is dropped.
    const BlockPoint bp = grid.blockOfPixel(area.x, area.y);
    if (!grid.inRange(bp))
        return false;
    // All planes share one grid, so this single index finds the matching block in each of them.
    const std::int64_t index = grid.indexOf(bp);
    const Point at = grid.offsetInBlock(Point{area.x, area.y});
    std::uint8_t *rows[4];
    std::int32_t steps[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        ImgBlock *block = planeBlock(i, index);
        if (!block)
            return false;
        // The split always writes four outputs, so a constant plane needs somewhere to put its
        // bytes. With step 0 each row overwrites the one before, and one row of scratch is enough.
        if (isConstantPlane(i)) {
            rows[i] = entry(i)->scratchBlock;
            steps[i] = 0;
            continue;
        }
        // A uniform block has no pixel memory, so storage has to exist before the row pointer is
        // taken. The block keeps it even if the pixels turn out equal; compact() can collapse it
        // later.
        if (!block->hasData)
            plane(i)->allocBlockData(*block);
        rows[i] = block->image->getPixelPtr(at.x, at.y);
        steps[i] = block->image->stride;
    }
    for (std::int32_t y = 0; y < pb.h; ++y) {
        const std::uint8_t *row = src.rowAt(pb.x, pb.y + y);
        if (!row)
            return false;
        deinterleave4(row, rows, pb.w);
        for (std::int32_t i = 0; i < 4; ++i)
            rows[i] += steps[i];
    }
    return true;
}

// Takes one of two paths: 32-bit rows are split directly into the blocks, while palette and 24-bit
// pixels are first gathered in the scratch blocks and then stored plane by plane.
bool BlkPlaneBGRA8::copyFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) {
    const std::int32_t bpp = src.getBpp();
    if (!src.hasDirectRows() || (bpp != 8 && bpp != 24 && bpp != 32) || planeCount != 4)
        return false;
    const RgbQuad *palette = src.getPalette();
    const std::int32_t paletteCount = src.getPaletteCount();
    if (bpp == 32)
        return forEachImagePiece(grid, src, dstPoint, srcBox, [&](const Box &area, const Box &pb) {
            return splitIntoBlocks(area, src, pb);
        });
    return forEachImagePiece(grid, src, dstPoint, srcBox, [&](const Box &area, const Box &pb) {
        std::uint8_t *out[4];
        for (std::int32_t i = 0; i < 4; ++i)
            out[i] = entry(i)->scratchBlock;
        for (std::int32_t y = 0; y < pb.h; ++y) {
            const std::uint8_t *row = src.rowAt(pb.x, pb.y + y);
            if (!row)
                return false;
            // The scratch is packed to the width of the piece, not of the block: in a piece 10
            // wide, row 2 starts at byte 20.
            const std::size_t at = static_cast<std::size_t>(y) * pb.w;
            for (std::int32_t x = 0; x < pb.w; ++x) {
                // Palette and 24-bit pixels carry no alpha, so they load as fully opaque.
                std::uint8_t b, g, r, a = 255;
                if (bpp == 8) {
                    const RgbQuad q = paletteEntry(palette, paletteCount, row[x]);
                    b = q.blue, g = q.green, r = q.red;
                } else {
                    const std::uint8_t *p = row + x * (bpp / 8);
                    b = p[0], g = p[1], r = p[2];
                    if (bpp == 32)
                        a = p[3];
                }
                out[0][at + x] = b, out[1][at + x] = g, out[2][at + x] = r, out[3][at + x] = a;
            }
        }
        bool all = true;
        for (std::int32_t i = 0; i < 4; ++i)
            if (!isConstantPlane(i))
                all = plane(i)->writeBlockRect(area, out[i]) == 4 && all;
        return all;
    });
}

// Writes plane 3 alone and leaves the colour planes as they are. White becomes 0 and black 255.
bool BlkPlaneBGRA8::alphaFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) {
    const std::int32_t bpp = src.getBpp();
    if (!src.hasDirectRows() || (bpp != 8 && bpp != 24 && bpp != 32) || planeCount != 4)
        return false;
    const RgbQuad *palette = src.getPalette();
    const std::int32_t paletteCount = src.getPaletteCount();
    return forEachImagePiece(grid, src, dstPoint, srcBox, [&](const Box &area, const Box &pb) {
        std::uint8_t *alpha = entry(3)->scratchBlock;
        for (std::int32_t y = 0; y < pb.h; ++y) {
            const std::uint8_t *row = src.rowAt(pb.x, pb.y + y);
            if (!row)
                return false;
            std::uint8_t *out = alpha + static_cast<std::size_t>(y) * pb.w;
            for (std::int32_t x = 0; x < pb.w; ++x) {
                if (bpp == 8) {
                    const RgbQuad q = paletteEntry(palette, paletteCount, row[x]);
                    // For a byte, the exclusive or with 0xFF equals 255 minus the value.
                    out[x] = static_cast<std::uint8_t>(greyOfRgb(q.red, q.green, q.blue) ^ 0xFF);
                } else {
                    const std::uint8_t *p = row + x * (bpp / 8);
                    const auto inverse = static_cast<std::uint8_t>(255 - greyOf(p));
                    // The pixel's own alpha scales the result, so transparent pixels add no
                    // opacity: black with alpha 128 gives 255 * 128 / 255 = 128, and with alpha 0
                    // gives 0.
                    out[x] = bpp == 32 ? mulDiv255(inverse, p[3]) : inverse;
                }
            }
        }
        return plane(3)->writeBlockRect(area, alpha) == 4;
    });
}

// The bytes are taken over as alpha unchanged, with no palette lookup and no inversion.
bool BlkPlaneA8::copyFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) {
    if (src.getBytesPerPixel() != 1)
        return false;
    BlkImgChannel *alpha = plane(0);
    if (!alpha)
        return false;
    if (src.hasFixedStride()) {
        if (!src.hasDirectRows())
            return false;
        return forEachImagePiece(grid, src, dstPoint, srcBox, [&](const Box &area, const Box &pb) {
            // Only the first row's address is fetched; the following rows are reached by the
            // image's stride, which is why this path needs a fixed one.
            const std::uint8_t *row = src.rowAt(pb.x, pb.y);
            return row && alpha->applyRows(area, row, src.getStride(), copyBytes);
        });
    }
    // Without a fixed stride the rows cannot be stepped through by pointer, so the copy goes row
    // by row through an adapter, with copyBytes handed along as the context of forwardRowFn.
    BlkImgBMPIF adapter(alpha);
    return BMPIF::copyRowsClipped(adapter, dstPoint, src, srcBox, forwardRowFn,
                                  asRowContext(copyBytes));
}

// The plane counts have to match, and srcBox is in the same coordinates as the flat array's box.
bool BlkPlanes::copyFromPlanes(const PlaneArrayN &src, Point &dstPoint, Box &srcBox) {
    if (src.planeCount != planeCount)
        return false;
    return transferBlocks(grid, rectOf(src.box()), dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
        const Box &pb = ctx.pieceBox;
        const Box area{ctx.piecePoint.x, ctx.piecePoint.y, pb.w, pb.h};
        for (std::int32_t i = 0; i < planeCount; ++i) {
            const Channel *flat = src.entryAt(i);
            BlkImgChannel *p = plane(i);
            if (!flat || !p)
                return false;
            // The flat channel counts pixels from its own corner, so the array's origin is taken
            // off: with rect.x 100, pixel 130 is column 30.
            const std::uint8_t *row = flat->getPixelPtr(pb.x - src.rect.x, pb.y - src.rect.y);
            if (!p->applyRows(area, row, flat->stride, copyBytes))
                return false;
        }
        return true;
    });
}

bool BlkPlanes::writeBlock(BlockPoint blockPoint, const std::uint8_t *const *buffers,
                           std::int32_t count, std::int32_t length, std::uint32_t planeMask) {
    // Everything is checked before the first block is touched.
    if (planeCount > 8 || count != planeCount || length < 0 || length > grid.blockBytes ||
        !grid.inRange(blockPoint))
        return false;
    // Finding the block in every plane first lets the second loop use the results without checks,
    // and a refused call leaves all planes unchanged.
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (!plane(i) || !plane(i)->findBlock(blockPoint))
            return false;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        // Skipped planes still count as success and their buffers are not read. In a four-plane
        // set, mask 8 writes plane 3 alone.
        if (!(planeMask & (1u << i)) || isConstantPlane(i))
            continue;
        BlkImgChannel *p = plane(i);
        ImgBlock &block = *p->findBlock(blockPoint);
        p->allocBlockData(block);
        // A buffer holds length bytes: never read past them.
        std::memcpy(block.image->getBits(), buffers[i], static_cast<std::size_t>(length));
    }
    return true;
}

bool BlkPlanes::extractPlanes(Box &b, std::unique_ptr<PlaneArrayN> &out) {
    try {
        // The box is cut in place, so the caller learns which rectangle was really copied. On a
        // miss, out keeps whatever it held before.
        if (!intersectBox(b, grid.rect))
            return true;
        auto flat = std::make_unique<PlaneArrayN>(planeCount);
        if (!flat->create(b, true))
            return false;
        for (std::int32_t i = 0; i < planeCount; ++i) {
            BlkImgChannel *p = plane(i);
            Channel *f = flat->entryAt(i);
            // A plane without storage (a single-colour layer's colour) reads as its value.
            if (!p ||
                (p->getKind() != kBlkImgChannelKind && p->getKind() != kBlkImgDummyChannelKind) ||
                !f)
                return false;
            // Reading gives uniform blocks out as their value, without allocating them.
            for (std::int32_t y = 0; y < b.h; ++y)
                if (p->readRow(Point{b.x, b.y + y}, b.w, f->getPixelPtr(0, y),
                               static_cast<std::uint32_t>(b.w)) != static_cast<std::uint32_t>(b.w))
                    return false;
        }
        // Handed over only when all planes are complete; on each failure out stays as it was and
        // the partial array is freed.
        out = std::move(flat);
        return true;
    } catch (const std::exception &e) {
        // Running out of memory becomes an ordinary false, while other exceptions go on to the
        // caller.
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

std::int32_t BlkPlanes::scalePlanesTo(BlkPlanes &dst, const Box &srcBox, const Box &dstBox) {
    if (dst.planeCount != planeCount || planeCount == 0)
        return 0;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        BlkImgChannel *from = plane(i);
        BlkImgChannel *to = dst.plane(i);
        if (!from || !to)
            return 0;
        // The scaler holds pointers to both adapters, so they are declared before it and outlive
        // it; each plane gets its own three objects.
        BlkImgCachedBMPIF source(from), target(to);
        ExScaleImageHQ8 scaler(&source, &target);
        if (!scaler.scale(srcBox, dstBox))
            return 0;
    }
    return planeCount;
}

bool BlkPlanes::swapWithPlanes(Point point, PlaneArrayN &planes, Box b) {
    if (planes.planeCount != planeCount)
        return false;
    // Moves the box from the flat array's coordinates to offsets from its corner, which is how the
    // adapter addresses the channel. The box came by value, so the caller's stays unchanged.
    b.x -= planes.rect.x;
    b.y -= planes.rect.y;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        BlkImgChannel *p = plane(i);
        Channel *f = planes.entryAt(i);
        if (!p || !f)
            return false;
        DibBMPIF adapter(f, f->isTopDown());
        // Each plane starts from fresh copies, so that any change swapWithImage makes to its point
        // and box cannot shift the next plane against this one.
        Point pt = point;
        Box box = b;
        p->swapWithImage(pt, adapter, box);
    }
    return true;
}

} // namespace morvane
