/*
 * Blends, copies and merges 8-bit planes stored as blocks, where a block holds either pixels or
 * one uniform value. The plane-set functions choose a route from the mode and the texture, cut the
 * rectangle into pieces and pass each piece to a helper. The plain route blends the three colour
 * planes independently, weighted by the source's plane 3, while the textured and hue routes first
 * gather the source's four planes in scratch so that border and texture can change the copies.
 * These blends leave the destination's plane 3 as it is. The scratch buffers live in BlendParams
 * and are overwritten piece after piece, so one BlendParams serves one blend at a time.
 */
#include "core/blend/blkPlanesBlend.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/base/blockWalk.h"
#include "core/base/layerTile.h"
#include "core/base/planeKinds.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendForms.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blockPieces_p.h"

namespace morvane {
namespace {

// Rows of a piece as an address and stride, a uniform piece filled into area first.
const std::uint8_t *piecePixels(const PieceRows &piece, std::int32_t w, std::int32_t h,
                                std::uint8_t *area, std::int32_t areaStride, std::int32_t &stride) {
    // Existing pixels are used where they lie, so area is written only for a uniform piece. The
    // returned address may therefore point into image memory and must not be written through.
    if (piece.rows) {
        stride = piece.stride;
        return piece.rows;
    }
    for (std::int32_t y = 0; y < h; ++y)
        std::memset(area + std::ptrdiff_t(y) * areaStride, piece.value, std::size_t(w));
    stride = areaStride;
    return area;
}

// weights = alpha × opacity / 255 into area (areaStride); false for a uniform 0 alpha.
bool scaledWeights(const std::uint8_t *alpha, std::int32_t alphaStride, std::int32_t w,
                   std::int32_t h, std::uint32_t opacity, std::uint8_t *area,
                   std::int32_t areaStride) {
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t *row = area + std::ptrdiff_t(y) * areaStride;
        // The alpha is copied first because rowMultiplyConst works in place and the source has to
        // stay unchanged. An alpha of 200 at opacity 128 becomes a weight of 100.
        std::memcpy(row, alpha + std::ptrdiff_t(y) * alphaStride, std::size_t(w));
        BlendDispatch::rowMultiplyConst(row, opacity, w);
    }
    return true;
}

// Blends rows through the mode's row routine.
void blendRowsWith(BlendRowFn rowFn, std::uint8_t *d, std::int32_t dStride, const std::uint8_t *c,
                   std::int32_t cStride, const std::uint8_t *m, std::int32_t mStride,
                   std::int32_t w, std::int32_t h) {
    // The three strides are independent, since the destination, the colours and the weights may
    // each lie in an image or in scratch. Widening y before the multiply keeps the offsets from
    // overflowing 32 bits on a 64-bit target.
    for (std::int32_t y = 0; y < h; ++y)
        rowFn(d + std::ptrdiff_t(y) * dStride, c + std::ptrdiff_t(y) * cStride,
              m + std::ptrdiff_t(y) * mStride, w);
}

// The colour rows of a source piece in params' row scratch (three blocks): a uniform piece
// is filled into the first work area, and the border of params, where it applies, goes into
// the second with the third as scratch.
const std::uint8_t *borderedSourceRows(const BlkImgChannel &src, const PieceRows &piece,
                                       const Box &srcBox, BlendParams &params,
                                       std::int32_t &stride) {
    // The caller must have made sure that rowScratch holds three blocks of src; nothing is checked
    // here. The third block is only working space for applyBorder and is free again on return,
    // while the first two may hold the rows being returned.
    std::uint8_t *area = params.rowScratch.data();
    const std::int32_t as = src.blockSize;
    const std::uint8_t *rows = piecePixels(piece, srcBox.w, srcBox.h, area, as, stride);
    if (params.borderPlane) {
        const BlockPoint sb = src.blockOfPixel(srcBox.x, srcBox.y);
        // applyBorder wants the box relative to its block: with blocks of 256, x = 300 in column 1
        // becomes 44. The border is looked up at the source's block, so the border plane has to
        // share the source's block layout.
        const Box inBlock{srcBox.x - sb.col * src.blockSize, srcBox.y - sb.row * src.blockSize,
                          srcBox.w, srcBox.h};
        if (applyBorder(*params.borderPlane, sb, inBlock, rows, stride, params.borderValue,
                        area + src.blockBytes, area + 2 * src.blockBytes, as)) {
            stride = as;
            return area + src.blockBytes;
        }
    }
    return rows;
}

} // namespace

// Writes a bordered copy of colour into out and returns true, or returns false with out untouched
// where the border does not apply: strength 0, a plane of another kind, no block at that point, or
// a uniform block of value 0. On false the callers simply go on with their unbordered rows. The
// box is relative to the block, and out and scratch must each have room for box.h rows at
// outStride.
bool applyBorder(const BlkImgChannel &borderPlane, BlockPoint blockPoint, const Box &box,
                 const std::uint8_t *colour, std::int32_t colourStride, std::uint32_t k,
                 std::uint8_t *out, std::uint8_t *scratch, std::int32_t outStride) {
    k &= 0xFF;
    if (k == 0 || borderPlane.getKind() != kBlkImgChannelKind)
        return false;
    const ImgBlock *block = borderPlane.findBlock(blockPoint);
    if (!block)
        return false;
    const std::uint8_t *m;
    std::int32_t mStride;
    if (block->hasData && block->image) {
        const std::uint8_t *pixels = block->image->getPixelPtr(box.x, box.y);
        mStride = block->image->stride;
        m = pixels;
        // At full strength the mask is read straight from the border's image, as scaling by
        // 255/255 would change nothing. Any lower strength needs a scaled copy in scratch, because
        // the border plane is read-only here.
        if (k <= 254) {
            for (std::int32_t y = 0; y < box.h; ++y) {
                std::uint8_t *row = scratch + std::ptrdiff_t(y) * outStride;
                std::memcpy(row, pixels + std::ptrdiff_t(y) * mStride, std::size_t(box.w));
                BlendDispatch::rowMultiplyConst(row, k, box.w);
            }
            m = scratch;
            mStride = outStride;
        }
    } else {
        if ((block->value & 0xFF) == 0)
            return false;
        // A uniform mask is scaled once and then spread over the rows: value 128 at k = 128 gives
        // 64. A tiny value can scale to 0, and then out becomes a plain copy, still reported as
        // true.
        const auto v = std::uint8_t(scale255(block->value & 0xFF, k));
        for (std::int32_t y = 0; y < box.h; ++y)
            std::memset(scratch + std::ptrdiff_t(y) * outStride, v, std::size_t(box.w));
        m = scratch;
        mStride = outStride;
    }
    for (std::int32_t y = 0; y < box.h; ++y) {
        std::uint8_t *row = out + std::ptrdiff_t(y) * outStride;
        // The copy is needed because rowMultiplyMix overwrites its first row, and the same row may
        // serve as both inputs since each element depends on its own index alone. Under a full
        // mask a colour of 128 becomes 64, while 0 and 255 keep their values under any mask; a
        // mask of 0 changes nothing.
        std::memcpy(row, colour + std::ptrdiff_t(y) * colourStride, std::size_t(box.w));
        // border(c, m) = c·(c·m/255 + 255 − m)/255: multiply-mix of the row with itself.
        BlendDispatch::rowMultiplyMix(row, row, m + std::ptrdiff_t(y) * mStride, box.w);
    }
    return true;
}

// Blends one colour channel of a piece, weighted by alpha × opacity / 255. The size of rowScratch
// decides the path: nothing is reserved here, so a caller that wants the row routines and the
// border must have reserved three blocks beforehand. Opacity 0 and a uniform alpha of 0 count as
// success. Since only one block is looked up for the source and one for the destination, the piece
// must not cross a block edge on either side.
bool blendPieceFrom(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                    const BlkImgChannel &colour, const BlkImgChannel &alpha, BlendParams &params) {
    const std::uint32_t opacity = params.opacity & 0xFF;
    if (opacity == 0)
        return true;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    PieceRows c, a;
    const std::int32_t blockBytes = colour.blockBytes;
    // For blocks of 65536 bytes this asks for 196608. The product is formed in 64 bits so that a
    // large block size cannot wrap it.
    if (scratchBytes(params.rowScratch) >= 3u * std::uint64_t(blockBytes)) {
        // Buffered: whole rows through the row routine, with the border.
        if (!readPiece(colour, srcBox.x, srcBox.y, c) || !readPiece(alpha, srcBox.x, srcBox.y, a))
            return false;
        // Leaving before writablePiece means the destination is not even asked for its pixels when
        // the piece would add nothing.
        if (!a.rows && a.value == 0)
            return true;
        std::uint8_t *area = params.rowScratch.data();
        const std::int32_t as = colour.blockSize;
        std::int32_t cStride;
        const std::uint8_t *cRows = borderedSourceRows(colour, c, srcBox, params, cStride);
        // The weights take over the third block, which applyBorder used for its mask. They must
        // therefore be built after borderedSourceRows has returned; built earlier, they would be
        // overwritten by the mask.
        std::uint8_t *weights = area + 2 * blockBytes;
        if (a.rows) {
            scaledWeights(a.rows, a.stride, srcBox.w, srcBox.h, opacity, weights, as);
        } else {
            // With one alpha for the whole piece a single scaling is enough: 255 at opacity 128
            // fills the weights with 128.
            const auto v = std::uint8_t(scale255(a.value, opacity));
            for (std::int32_t y = 0; y < srcBox.h; ++y)
                std::memset(weights + std::ptrdiff_t(y) * as, v, std::size_t(srcBox.w));
        }
        std::int32_t dStride;
        // The destination is requested last, once the source is known to be readable and to have
        // an effect.
        std::uint8_t *d = writablePiece(dst, dstPoint.x, dstPoint.y, dStride);
        if (!d)
            return false;
        blendRowsWith(entry.rowFn, d, dStride, cRows, cStride, weights, as, srcBox.w, srcBox.h);
        return true;
    }
    // Pixel by pixel, without the border.
    std::int32_t dStride;
    if (!readPiece(colour, srcBox.x, srcBox.y, c) || !readPiece(alpha, srcBox.x, srcBox.y, a))
        return false;
    std::uint8_t *d = writablePiece(dst, dstPoint.x, dstPoint.y, dStride);
    if (!d)
        return false;
    if (!a.rows && a.value == 0)
        return true;
    for (std::int32_t y = 0; y < srcBox.h; ++y) {
        std::uint8_t *dr = d + std::ptrdiff_t(y) * dStride;
        for (std::int32_t x = 0; x < srcBox.w; ++x) {
            // Either side may be uniform by itself, so colour and alpha each choose between their
            // rows and their value.
            const std::uint8_t cv = c.rows ? c.rows[std::ptrdiff_t(y) * c.stride + x] : c.value;
            const std::uint8_t av = a.rows ? a.rows[std::ptrdiff_t(y) * a.stride + x] : a.value;
            entry.pixelFn(dr + x, cv, std::uint8_t(scale255(av, opacity)));
        }
    }
    return true;
}

// Blends colour rows into the piece dstBox of dst: the weights alpha × opacity / 255 go into
// weights (one block, rows of dst's block size), then the row routine runs.
bool blendWeightedRows(BlkImgChannel &dst, const Box &dstBox, BlendRowFn rowFn,
                       std::uint32_t opacity, const std::uint8_t *colour, std::int32_t colourStride,
                       const std::uint8_t *alpha, std::int32_t alphaStride, std::uint8_t *weights) {
    std::int32_t dStride;
    std::uint8_t *d = writablePiece(dst, dstBox.x, dstBox.y, dStride);
    if (!d)
        return false;
    // The weight rows are spaced by the destination's block size, so one block of scratch is
    // enough for any piece that lies within a block. The weights are rebuilt on each call and must
    // not overlap the alpha or colour rows, which are still read afterwards.
    const std::int32_t ws = dst.blockSize;
    scaledWeights(alpha, alphaStride, dstBox.w, dstBox.h, opacity, weights, ws);
    blendRowsWith(rowFn, d, dStride, colour, colourStride, weights, ws, dstBox.w, dstBox.h);
    return true;
}

// The counterpart of blendPieceFrom for colour and alpha that already come as plain rows. There is
// no uniform piece to fill, so two blocks of scratch are enough instead of three: one for the
// bordered colours and one shared by the border mask and the weights. With less scratch it blends
// pixel by pixel and leaves the border out.
bool blendRowsFrom(BlkImgChannel &dst, const Box &dstBox, BlendParams &params,
                   const std::uint8_t *colour, std::int32_t colourStride, const std::uint8_t *alpha,
                   std::int32_t alphaStride) {
    const std::uint32_t opacity = params.opacity & 0xFF;
    if (opacity == 0)
        return true;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    const std::int32_t blockBytes = dst.blockBytes;
    if (scratchBytes(params.rowScratch) >= 2u * std::uint64_t(blockBytes)) {
        std::uint8_t *area = params.rowScratch.data();
        if (params.borderPlane) {
            // Plain rows carry no block position of their own, so the border is looked up at the
            // destination's block.
            const BlockPoint bp = dst.blockOfPixel(dstBox.x, dstBox.y);
            const Box inBlock{dstBox.x - bp.col * dst.blockSize, dstBox.y - bp.row * dst.blockSize,
                              dstBox.w, dstBox.h};
            if (applyBorder(*params.borderPlane, bp, inBlock, colour, colourStride,
                            params.borderValue, area, area + blockBytes, dst.blockSize)) {
                // From here on the bordered copy stands in for the caller's rows. The second block
                // held only the mask, so the weights can now overwrite it.
                colour = area;
                colourStride = dst.blockSize;
            }
        }
        return blendWeightedRows(dst, dstBox, entry.rowFn, opacity, colour, colourStride, alpha,
                                 alphaStride, area + blockBytes);
    }
    std::int32_t dStride;
    std::uint8_t *d = writablePiece(dst, dstBox.x, dstBox.y, dStride);
    if (!d)
        return false;
    for (std::int32_t y = 0; y < dstBox.h; ++y)
        for (std::int32_t x = 0; x < dstBox.w; ++x)
            entry.pixelFn(
                d + std::ptrdiff_t(y) * dStride + x, colour[std::ptrdiff_t(y) * colourStride + x],
                std::uint8_t(scale255(alpha[std::ptrdiff_t(y) * alphaStride + x], opacity)));
    return true;
}

// Applies the border held in a block of src to a whole block of dst in place, with the formula
// applyBorder uses. The scratch must hold a full block, as each mask row gets its own place in it.
// Both channels need the same block size, because the source rows are read with the destination's
// row length. A strength of 0 succeeds before the blocks are even looked up.
bool borderBlockFrom(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &src, std::uint32_t k, std::uint8_t *scratch) {
    k &= 0xFF;
    if (k == 0)
        return true;
    ImgBlock *d = dst.findBlock(dstBlock);
    const ImgBlock *s = src.findBlock(srcBlock);
    if (!d || !s)
        return false;
    const bool sourceData = s->hasData && s->image;
    // A uniform mask of 0 would multiply by one, so the block can stay as it is.
    if (!sourceData && (s->value & 0xFF) == 0)
        return true;
    // A mask that varies by pixel gives a varying result, so a uniform destination needs pixels of
    // its own first. Under a uniform mask it can stay uniform, which saves the memory.
    if (sourceData && !dst.allocBlockData(*d))
        return false;
    if (d->hasData && d->image) {
        const std::int32_t bs = dst.blockSize;
        for (std::int32_t y = 0; y < bs; ++y) {
            std::uint8_t *m = scratch + std::ptrdiff_t(y) * bs;
            if (sourceData) {
                std::memcpy(m, s->image->getPixelPtr(0, y), std::size_t(bs));
                if (k < 255)
                    BlendDispatch::rowMultiplyConst(m, k, bs);
            } else {
                std::memset(m, std::uint8_t(scale255(s->value & 0xFF, k)), std::size_t(bs));
            }
            std::uint8_t *row = d->image->getPixelPtr(0, y);
            BlendDispatch::rowMultiplyMix(row, row, m, bs);
        }
        return true;
    }
    // Both sides are uniform here, so one element stands for the block. Going through the row
    // routine with n = 1 gives the byte a full row would get: 128 under a mask of 255 becomes 64.
    std::uint8_t v = std::uint8_t(d->value);
    const std::uint8_t m = std::uint8_t(scale255(s->value & 0xFF, k));
    BlendDispatch::rowMultiplyMix(&v, &v, &m, 1);
    d->value = v;
    return true;
}

bool copyPieceWithBorder(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                         const BlkImgChannel &src, BlendParams &params) {
    // Opacity works only as a switch here: 0 copies nothing, and any other value copies at full
    // strength.
    if ((params.opacity & 0xFF) == 0)
        return true;
    PieceRows s;
    std::int32_t dStride;
    if (!readPiece(src, srcBox.x, srcBox.y, s))
        return false;
    std::uint8_t *d = writablePiece(dst, dstPoint.x, dstPoint.y, dStride);
    // The three blocks must be in place before borderedSourceRows takes the buffer's address,
    // since growing the buffer later could move it.
    if (!d || !reserveScratch(params.rowScratch, 3u * std::uint64_t(src.blockBytes)))
        return false;
    std::int32_t sStride;
    const std::uint8_t *rows = borderedSourceRows(src, s, srcBox, params, sStride);
    for (std::int32_t y = 0; y < srcBox.h; ++y)
        std::memcpy(d + std::ptrdiff_t(y) * dStride, rows + std::ptrdiff_t(y) * sStride,
                    std::size_t(srcBox.w));
    return true;
}

// Joins a source block into a destination block by d + s − d·s/255, so coverage grows without
// passing 255: 100 and 100 give 161. The destination is given pixels before the source is
// examined, so a true result means it has them, even when the source adds nothing.
bool screenBlockFrom(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &src) {
    ImgBlock *d = dst.findBlock(dstBlock);
    const ImgBlock *s = src.findBlock(srcBlock);
    if (!d || !s || !dst.allocBlockData(*d) || !d->image)
        return false;
    const bool sourceData = s->hasData && s->image;
    // The union with 0 returns d itself, so the rows can be skipped.
    if (!sourceData && (s->value & 0xFF) == 0)
        return true;
    const std::int32_t bs = dst.blockSize;
    for (std::int32_t y = 0; y < bs; ++y) {
        std::uint8_t *row = d->image->getPixelPtr(0, y);
        if (sourceData)
            BlendDispatch::rowUnion(row, s->image->getPixelPtr(0, y), bs);
        else
            BlendDispatch::rowUnionConst(row, s->value & 0xFF, bs);
    }
    return true;
}

// Computes D = union(D·(255 − a)/255, (255 − c)·b/255) over one block. The planes a and b are read
// at srcBlock, while c is read at dstBlock together with the destination. With D = 200, a = 204, c
// = 0 and b = 51, the first term is 40, the second 51, and their union is 40 + 51 − 8 = 83. The
// scratch needs room for one row only.
bool mergeAlphaBlock(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &a, const BlkImgChannel &c, const BlkImgChannel &b,
                     std::uint8_t *scratch) {
    const ImgBlock *ab = a.findBlock(srcBlock);
    const ImgBlock *bb = b.findBlock(srcBlock);
    const ImgBlock *cb = c.findBlock(dstBlock);
    ImgBlock *d = dst.findBlock(dstBlock);
    if (!ab || !bb || !cb || !d || !dst.allocBlockData(*d) || !d->image)
        return false;
    const auto data = [](const ImgBlock *blk) { return blk->hasData && blk->image; };
    if (!data(ab) && !data(bb) && !data(cb) && (bb->value & 0xFF) == 0)
        return true;
    const std::int32_t bs = dst.blockSize;
    // Rows of a block: its pixels, or its value repeated in the scratch row.
    const auto rowOf = [&](const ImgBlock *blk, std::int32_t y, std::uint8_t *fill) {
        if (data(blk))
            return static_cast<const std::uint8_t *>(blk->image->getPixelPtr(0, y));
        std::memset(fill, std::uint8_t(blk->value), std::size_t(bs));
        return static_cast<const std::uint8_t *>(fill);
    };
    std::uint8_t *work = scratch;
    // Two rows are needed because the rows of c and b are in use together and both may be uniform.
    // The row of a is finished with by then, so c can reuse its half.
    std::vector<std::uint8_t> fill(std::size_t(bs) * 2);
    for (std::int32_t y = 0; y < bs; ++y) {
        std::uint8_t *row = d->image->getPixelPtr(0, y);
        // D = D·inv(a)
        const std::uint8_t *ar = rowOf(ab, y, fill.data());
        for (std::int32_t x = 0; x < bs; ++x)
            work[x] = std::uint8_t(255 - ar[x]);
        // D takes its factor before work is filled again for the second term; the two uses of the
        // single work row cannot be interleaved.
        BlendDispatch::rowMultiply(row, work, bs);
        // scratch = inv(c)·b
        const std::uint8_t *cr = rowOf(cb, y, fill.data());
        const std::uint8_t *br = rowOf(bb, y, fill.data() + bs);
        for (std::int32_t x = 0; x < bs; ++x)
            work[x] = std::uint8_t(255 - cr[x]);
        BlendDispatch::rowMultiply(work, br, bs);
        BlendDispatch::rowUnion(row, work, bs);
    }
    return true;
}

// ---- Plane sets ----

namespace {

// Reads w x h pixels of a channel at (x, y) into out (outStride), a uniform piece as its value.
bool readPieceInto(const BlkImgChannel &ch, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::uint8_t *out, std::int32_t outStride) {
    PieceRows p;
    if (!readPiece(ch, x, y, p))
        return false;
    // The pixels are copied even where the source has rows, because callers change the result in
    // place or need it to stay fixed while the planes are being written.
    for (std::int32_t r = 0; r < h; ++r) {
        std::uint8_t *row = out + std::ptrdiff_t(r) * outStride;
        if (p.rows)
            std::memcpy(row, p.rows + std::ptrdiff_t(r) * p.stride, std::size_t(w));
        else
            std::memset(row, p.value, std::size_t(w));
    }
    return true;
}

// What reading a source piece gave.
enum class SourceRead { Failed, Transparent, Read };

// Reads the source's four rows of a piece (w x h) into out[plane] at the given stride, with
// the border applied to the colour rows and the texture to the alpha row where the source has
// them. Transparent: the piece's alpha is uniformly 0 and nothing was read.
using SourceRowsFn = std::function<SourceRead(std::uint8_t *const out[4], std::int32_t stride,
                                              std::uint8_t *borderScratch)>;

// The hue, saturation, colour and luminosity modes on a piece at d: the mode's colours are
// computed from both sides, then mixed in by the source alpha and opacity alone.
bool blendHuePiece(BlkPlanes &dst, Point d, std::int32_t w, std::int32_t h,
                   const SourceRowsFn &readSource, BlendParams &params,
                   const BlendModeEntry &entry) {
    if ((params.opacity & 0xFF) == 0)
        return true;
    if (!entry.hueRowFn)
        return false;
    const std::int32_t bs = dst.grid.blockSize;
    const std::int32_t bb = bs * bs;
    // The seventeen blocks are the ones chooseRoute reserves for this route (4 + 4 + 3 + 3 + 3); a
    // change to this layout has to change that figure too. With a block size of 256 they take
    // 1114112 bytes.
    std::uint8_t *area = params.blockScratch.data();
    // Blocks: source 0-3, destination 4-7, result 8-10, work 11-13 and 14-16.
    std::uint8_t *srcRows[4], *dstRows[4], *result[3], *workA[3], *workB[3];
    for (int i = 0; i < 4; ++i) {
        srcRows[i] = area + std::ptrdiff_t(i) * bb;
        dstRows[i] = area + std::ptrdiff_t(4 + i) * bb;
    }
    for (int i = 0; i < 3; ++i) {
        result[i] = area + std::ptrdiff_t(8 + i) * bb;
        workA[i] = area + std::ptrdiff_t(11 + i) * bb;
        workB[i] = area + std::ptrdiff_t(14 + i) * bb;
    }
    // The border needs two blocks of working space and borrows result 0 and 1, which hold nothing
    // until hueRowFn runs.
    const SourceRead read = readSource(srcRows, bs, result[0]);
    // A transparent piece is a success with nothing to do; only a failed read is passed on as
    // false.
    if (read != SourceRead::Read)
        return read == SourceRead::Transparent;
    // The destination planes are all copied before the first one is written. Each resulting colour
    // depends on the three components together, so blending plane 0 in place first would falsify
    // the input for planes 1 and 2.
    for (int i = 0; i < 4; ++i)
        if (!readPieceInto(*dst.plane(i), d.x, d.y, w, h, dstRows[i], bs))
            return false;
    const std::uint8_t *base[4] = {dstRows[0], dstRows[1], dstRows[2], dstRows[3]};
    const std::uint8_t *layer[4] = {srcRows[0], srcRows[1], srcRows[2], srcRows[3]};
    entry.hueRowFn(result, bs, w, h, base, bs, layer, bs, workA, bs, workB, bs);
    // The computed colours are mixed in by alpha alone, as the normal mode does.
    const BlendRowFn mix = BlendModeTable::entry(kBlendNormal).rowFn;
    const Box dstBox{d.x, d.y, w, h};
    // The first work block is free once hueRowFn has returned, so it takes the weights. They come
    // from the source's alpha row, which by now includes the texture.
    for (int i = 0; i < 3; ++i)
        if (!blendWeightedRows(*dst.plane(i), dstBox, mix, params.opacity & 0xFF, result[i], bs,
                               srcRows[3], bs, workA[0]))
            return false;
    return true;
}

// Any other mode with a texture in force: the source's rows are read with the border and the
// texture applied, then blended by the mode.
bool blendTexturedPiece(BlkPlanes &dst, Point d, std::int32_t w, std::int32_t h,
                        const SourceRowsFn &readSource, BlendParams &params,
                        const BlendModeEntry &entry) {
    if ((params.opacity & 0xFF) == 0)
        return true;
    const std::int32_t bs = dst.grid.blockSize;
    const std::int32_t bb = bs * bs;
    // Blocks: source 0-3, border work 4-5 (then the weights in 4).
    std::uint8_t *area = params.blockScratch.data();
    std::uint8_t *rows[4];
    for (int i = 0; i < 4; ++i)
        rows[i] = area + std::ptrdiff_t(i) * bb;
    // The source reader is done with blocks 4 and 5 when it returns, which is why the weights can
    // go into block 4. Block 3 has to survive the whole loop below, as the textured alpha weights
    // each of the three colour planes.
    const SourceRead read = readSource(rows, bs, area + 4 * bb);
    if (read != SourceRead::Read)
        return read == SourceRead::Transparent;
    const Box dstBox{d.x, d.y, w, h};
    for (int i = 0; i < 3; ++i)
        if (!blendWeightedRows(*dst.plane(i), dstBox, entry.rowFn, params.opacity & 0xFF, rows[i],
                               bs, rows[3], bs, area + 4 * bb))
            return false;
    return true;
}

// The border of params on rows of w x h (in place, rows at stride), taken from the border
// plane's block at blockPoint and the box inside it; scratch holds two blocks.
void borderRowsInPlace(BlendParams &params, BlockPoint blockPoint, const Box &inBlock,
                       std::uint8_t *const rows[3], std::int32_t stride, std::uint8_t *scratch) {
    if (!params.borderPlane)
        return;
    // The size of a scratch block is taken from the stride, so the stride has to be the block size
    // and not merely the width of the piece.
    const std::int32_t bb = stride * stride;
    // applyBorder copies its input to its output and cannot work on one buffer, so the result goes
    // through scratch and back. Where it returns false the rows already hold the right colours.
    // The alpha row is not passed in, as the border changes colour only.
    for (int i = 0; i < 3; ++i)
        if (applyBorder(*params.borderPlane, blockPoint, inBlock, rows[i], stride,
                        params.borderValue, scratch, scratch + bb, stride))
            for (std::int32_t y = 0; y < inBlock.h; ++y)
                std::memcpy(rows[i] + std::ptrdiff_t(y) * stride,
                            scratch + std::ptrdiff_t(y) * stride, std::size_t(inBlock.w));
}

// The texture of params on the alpha rows of a piece: block is the block of the layer's grid
// the piece lies in, inBlock the piece inside it.
void textureRows(BlendParams &params, BlockPoint block, const Box &inBlock, std::uint8_t *alpha,
                 std::int32_t stride) {
    if (params.hasActiveMods())
        params.mods->apply(block, inBlock, alpha, stride);
}

// The source rows of a block-plane piece, bordered and textured at the source's block.
SourceRowsFn blockSource(const BlkPlanes &src, const Box &s, BlendParams &params) {
    // The piece is captured by value but src and params by reference, so the returned function may
    // be called only while both still exist. The callers here use it up within the handling of one
    // piece.
    return [&src, s, &params](std::uint8_t *const out[4], std::int32_t stride,
                              std::uint8_t *borderScratch) {
        PieceRows alpha;
        if (!readPiece(*src.plane(3), s.x, s.y, alpha))
            return SourceRead::Failed;
        // Alpha is tested before any colour is read, so an empty source block costs a single
        // lookup.
        if (!alpha.rows && alpha.value == 0)
            return SourceRead::Transparent;
        for (int i = 0; i < 4; ++i)
            if (!readPieceInto(*src.plane(i), s.x, s.y, s.w, s.h, out[i], stride))
                return SourceRead::Failed;
        // The block is found through plane 0 and then used for the border and the texture alike,
        // which relies on the four planes sharing one block grid.
        const BlockPoint sb = src.plane(0)->blockOfPixel(s.x, s.y);
        const std::int32_t bs = src.grid.blockSize;
        const Box inBlock{s.x - sb.col * bs, s.y - sb.row * bs, s.w, s.h};
        borderRowsInPlace(params, sb, inBlock, out, stride, borderScratch);
        textureRows(params, sb, inBlock, out[3], stride);
        return SourceRead::Read;
    };
}

bool blendPlainPiece(BlkPlanes &dst, const BlkPlanes &src, Point d, const Box &s,
                     BlendParams &params) {
    // Each colour plane is weighted by the source's plane 3. A failure stops the loop, and planes
    // handled before it stay blended.
    for (int i = 0; i < 3; ++i)
        if (!blendPieceFrom(*dst.plane(i), d, s, *src.plane(i), *src.plane(3), params))
            return false;
    return true;
}

// The ways a piece can be handled: plane by plane from the source directly, or through gathered
// source rows for a texture or for a mode that mixes the colour components.
enum class BlendRoute { Plain, Textured, Hue };

// The route of a blend by the mode and the texture, with the block scratch it needs; false
// when the scratch cannot be had.
bool chooseRoute(const BlkPlanes &dst, BlendParams &params, const BlendModeEntry &entry,
                 BlendRoute &route) {
    const std::uint64_t bb = std::uint64_t(dst.grid.blockSize) * dst.grid.blockSize;
    // The mode is tested before the texture because the hue route applies an active texture
    // itself, through its source reader. In the other order a non-separable mode with a texture
    // would end up in the textured route, which runs one row routine per plane.
    if (entry.flags & kBlendFlagNonSeparable) {
        route = BlendRoute::Hue;
        return reserveScratch(params.blockScratch, 17 * bb);
    }
    if (params.hasActiveMods()) {
        route = BlendRoute::Textured;
        return reserveScratch(params.blockScratch, 6 * bb);
    }
    // The plain route uses no block scratch. Whether it runs whole rows with the border depends on
    // the rowScratch the caller has already reserved.
    route = BlendRoute::Plain;
    return true;
}

// A piece of the hue or the textured route.
bool blendReadPiece(BlendRoute route, BlkPlanes &dst, Point d, const Box &s,
                    const SourceRowsFn &readSource, BlendParams &params,
                    const BlendModeEntry &entry) {
    // Callers handle the plain route themselves before coming here, so whatever is not Hue is
    // Textured.
    if (route == BlendRoute::Hue)
        return blendHuePiece(dst, d, s.w, s.h, readSource, params, entry);
    return blendTexturedPiece(dst, d, s.w, s.h, readSource, params, entry);
}

} // namespace

// Blends a rectangle of one plane set into another by way of transferPlanes. Both sets need the
// same number of planes, at least four, because plane 3 is read as the alpha. The scratch is
// reserved once before the walk, so a shortage is reported before any pixel changes. An exception,
// such as a failed allocation during the walk, also becomes false, but pieces blended up to then
// stay blended.
bool blendFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
               BlendParams &params) {
    if (!dst.isValid() || !src.isValid() || dst.planeCount != src.planeCount || dst.planeCount < 4)
        return false;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    try {
        BlendRoute route;
        // The gathered routes lay the source rows out in blocks of the destination's size and
        // compute offsets with the source's size, so the two have to agree.
        if (!chooseRoute(dst, params, entry, route) ||
            (route != BlendRoute::Plain && dst.grid.blockSize != src.grid.blockSize))
            return false;
        return dst.transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
            if (route == BlendRoute::Plain)
                return blendPlainPiece(dst, src, d, s, params);
            return blendReadPiece(route, dst, d, s, blockSource(src, s, params), params, entry);
        });
    } catch (...) {
        return false;
    }
}

// A stricter form of blendFrom: exactly four planes on each side, and equal block sizes on every
// route. It walks the destination's grid through transferBlocks, limited to the bounds of the
// source grid, and has no handler for exceptions of its own.
bool blendRectFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                   BlendParams &params) {
    if (!dst.isValid() || !src.isValid() || src.planeCount != 4 || dst.planeCount != 4 ||
        dst.grid.blockSize != src.grid.blockSize)
        return false;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    BlendRoute route;
    if (!chooseRoute(dst, params, entry, route))
        return false;
    return transferBlocks(dst.grid, src.grid.bounds(), dstPoint, srcBox,
                          [&](BlockTransferCtx &ctx) {
                              const Box &s = ctx.pieceBox;
                              if (route == BlendRoute::Plain)
                                  return blendPlainPiece(dst, src, ctx.piecePoint, s, params);
                              return blendReadPiece(route, dst, ctx.piecePoint, s,
                                                    blockSource(src, s, params), params, entry);
                          });
}

// Blends from planes that are plain arrays instead of blocks. The plain route hands their rows
// straight to blendRowsFrom, while the other routes copy them into scratch first.
bool blendPlanesFrom(BlkPlanes &dst, const PlaneArrayN &src, Point dstPoint, Box srcBox,
                     BlendParams &params) {
    if (!dst.isValid() || !src.isValid() || src.planeCount != 4 || dst.planeCount != 4)
        return false;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    BlendRoute route;
    if (!chooseRoute(dst, params, entry, route))
        return false;
    const Box sb = src.box();
    // The box holds a size but the bounds are given as edges: a box at (10, 20) of 100 x 50
    // becomes 10, 20, 110, 70.
    const Rect bounds{sb.x, sb.y, sb.x + sb.w, sb.y + sb.h};
    return transferBlocks(dst.grid, bounds, dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
        const Box &s = ctx.pieceBox;
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        // Each plane reports its own step, so the four planes need not share a stride.
        if (!src.getPixelPtrs(Point{s.x, s.y}, rows, 4, steps))
            return false;
        const Point d = ctx.piecePoint;
        if (route == BlendRoute::Plain) {
            const Box dstBox{d.x, d.y, s.w, s.h};
            for (int i = 0; i < 3; ++i)
                if (!blendRowsFrom(*dst.plane(i), dstBox, params, rows[i], steps[i], rows[3],
                                   steps[3]))
                    return false;
            return true;
        }
        // The rows are copied because the border and the texture change them in place and the
        // source is const. An array has no uniform value to test cheaply, so this reader does not
        // report Transparent; zero alpha simply gives zero weights.
        const auto read = [&](std::uint8_t *const out[4], std::int32_t stride,
                              std::uint8_t *borderScratch) {
            for (int i = 0; i < 4; ++i)
                for (std::int32_t y = 0; y < s.h; ++y)
                    std::memcpy(out[i] + std::ptrdiff_t(y) * stride,
                                rows[i] + std::ptrdiff_t(y) * steps[i], std::size_t(s.w));
            // A flat source is aligned with the destination: its border and texture are read
            // at the destination block.
            const BlockPoint db = dst.grid.blockOfPixel(d.x, d.y);
            const std::int32_t bs = dst.grid.blockSize;
            const Box inBlock{d.x - db.col * bs, d.y - db.row * bs, s.w, s.h};
            borderRowsInPlace(params, db, inBlock, out, stride, borderScratch);
            textureRows(params, db, inBlock, out[3], stride);
            return SourceRead::Read;
        };
        return blendReadPiece(route, dst, d, s, read, params, entry);
    });
}

// Copies the source's planes with the border worked into the colours. Without a border plane this
// is an ordinary rectangle copy.
bool copyWithBorderFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                        BlendParams &params) {
    if (!params.borderPlane)
        return dst.copyRectFrom(src, dstPoint, srcBox);
    // Space for a uniform fill, the bordered rows and the mask is reserved before the walk, so
    // running out of memory here leaves the destination untouched.
    if (dst.planeCount != src.planeCount || dst.planeCount < 4 ||
        !reserveScratch(params.rowScratch, 3u * std::uint64_t(src.grid.blockBytes)))
        return false;
    try {
        return dst.transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
            for (int i = 0; i < 3; ++i)
                if (!copyPieceWithBorder(*dst.plane(i), d, s, *src.plane(i), params))
                    return false;
            // Alpha takes no part in the border and is copied unchanged.
            return dst.plane(3)->copyRectFrom(d, s, *src.plane(3));
        });
    } catch (...) {
        return false;
    }
}

// Applies the active texture directly to the alpha plane inside box, where the blend routes apply
// it to scratch copies. False is returned for a failure but also when no texture is active, so a
// caller that must tell these apart has to ask hasActiveMods() itself. Opacity matters only when
// it is 0, which leaves the plane alone and counts as success.
bool applyTextures(BlkPlanes &planes, const Box &box, BlendParams &params) {
    if (!params.hasActiveMods() || !planes.isValid() || planes.planeCount < 4)
        return false;
    if ((params.opacity & 0xFF) == 0)
        return true;
    BlkImgChannel &alpha = *planes.plane(3);
    bool ok = true;
    try {
        forEachBlockInRect(alpha, box, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
            // After a failure the flag makes the remaining pieces do nothing. A uniform alpha of 0
            // is passed over as well, so an empty block is not given pixels.
            if (!ok || (!block.hasData && (block.value & 0xFF) == 0))
                return false;
            // A texture varies from pixel to pixel, so a uniform block with some alpha needs real
            // pixels before it can be applied.
            ok = alpha.allocBlockData(block) && block.image;
            if (!ok)
                return false;
            // The same offset serves twice: it tells the texture where in the block the piece
            // lies, and it picks the first pixel to change.
            const Point off = alpha.offsetInBlock(piece.position());
            params.mods->apply(at, Box{off.x, off.y, piece.w, piece.h},
                               block.image->getPixelPtr(off.x, off.y), block.image->stride);
            return true;
        });
    } catch (...) {
        return false;
    }
    // False means that a block could not be given pixels; blocks textured before it keep their new
    // alpha.
    return ok;
}

} // namespace morvane
