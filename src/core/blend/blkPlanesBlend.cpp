#include "core/blend/blkPlanesBlend.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/base/blockWalk.h"
#include "core/base/layerTile.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendForms.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"

namespace morvane {
namespace {

// The rows of a piece of a channel: the block's pixels, or its uniform value.
struct PieceRows {
    const std::uint8_t *rows = nullptr; // null for a uniform block
    std::int32_t stride = 0;
    std::uint8_t value = 0;
};

BlockPoint blockOfPoint(const BlkImgChannel &ch, std::int32_t x, std::int32_t y) {
    return ch.blockOfPixel(x, y);
}

bool readPiece(const BlkImgChannel &ch, std::int32_t x, std::int32_t y, PieceRows &out) {
    const BlockPoint bp = blockOfPoint(ch, x, y);
    const ImgBlock *block = ch.findBlock(bp);
    if (!block)
        return false;
    if (block->hasData && block->image) {
        out.rows = block->image->getPixelPtr(x - bp.col * ch.blockSize, y - bp.row * ch.blockSize);
        out.stride = block->image->stride;
    } else {
        out.rows = nullptr;
        out.value = std::uint8_t(block->value);
    }
    return true;
}

// The writable rows of dst at (x, y); the block is given storage. Null when it is missing.
std::uint8_t *writablePiece(BlkImgChannel &dst, std::int32_t x, std::int32_t y,
                            std::int32_t &stride) {
    const BlockPoint bp = dst.blockOfPixel(x, y);
    ImgBlock *block = dst.findBlock(bp);
    if (!block || !dst.allocBlockData(*block) || !block->image)
        return nullptr;
    stride = block->image->stride;
    return block->image->getPixelPtr(x - bp.col * dst.blockSize, y - bp.row * dst.blockSize);
}

// Rows of a piece as an address and stride, a uniform piece filled into area first.
const std::uint8_t *piecePixels(const PieceRows &piece, std::int32_t w, std::int32_t h,
                                std::uint8_t *area, std::int32_t areaStride, std::int32_t &stride) {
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
        std::memcpy(row, alpha + std::ptrdiff_t(y) * alphaStride, std::size_t(w));
        BlendDispatch::rowMultiplyConst(row, opacity, w);
    }
    return true;
}

// Blends rows through the mode's row routine.
void blendRowsWith(BlendRowFn rowFn, std::uint8_t *d, std::int32_t dStride, const std::uint8_t *c,
                   std::int32_t cStride, const std::uint8_t *m, std::int32_t mStride,
                   std::int32_t w, std::int32_t h) {
    for (std::int32_t y = 0; y < h; ++y)
        rowFn(d + std::ptrdiff_t(y) * dStride, c + std::ptrdiff_t(y) * cStride,
              m + std::ptrdiff_t(y) * mStride, w);
}

std::uint32_t scale255(std::uint32_t s, std::uint32_t k) {
    return div255(s * k);
}

// The colour rows of a source piece in params' row scratch (three blocks): a uniform piece
// is filled into the first work area, and the border of params, where it applies, goes into
// the second with the third as scratch.
const std::uint8_t *borderedSourceRows(const BlkImgChannel &src, const PieceRows &piece,
                                       const Box &srcBox, BlendParams &params,
                                       std::int32_t &stride) {
    std::uint8_t *area = params.rowScratch.data();
    const std::int32_t as = src.blockSize;
    const std::uint8_t *rows = piecePixels(piece, srcBox.w, srcBox.h, area, as, stride);
    if (params.borderPlane) {
        const BlockPoint sb = src.blockOfPixel(srcBox.x, srcBox.y);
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

bool applyBorder(const BlkImgChannel &borderPlane, BlockPoint blockPoint, const Box &box,
                 const std::uint8_t *colour, std::int32_t colourStride, std::uint32_t k,
                 std::uint8_t *out, std::uint8_t *scratch, std::int32_t outStride) {
    k &= 0xFF;
    if (k == 0 || borderPlane.getKind() != 1)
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
        const auto v = std::uint8_t(scale255(block->value & 0xFF, k));
        for (std::int32_t y = 0; y < box.h; ++y)
            std::memset(scratch + std::ptrdiff_t(y) * outStride, v, std::size_t(box.w));
        m = scratch;
        mStride = outStride;
    }
    for (std::int32_t y = 0; y < box.h; ++y) {
        std::uint8_t *row = out + std::ptrdiff_t(y) * outStride;
        std::memcpy(row, colour + std::ptrdiff_t(y) * colourStride, std::size_t(box.w));
        // border(c, m) = c·(c·m/255 + 255 − m)/255: multiply-mix of the row with itself.
        BlendDispatch::rowMultiplyMix(row, row, m + std::ptrdiff_t(y) * mStride, box.w);
    }
    return true;
}

bool blendPieceFrom(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                    const BlkImgChannel &colour, const BlkImgChannel &alpha, BlendParams &params) {
    const std::uint32_t opacity = params.opacity & 0xFF;
    if (opacity == 0)
        return true;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    PieceRows c, a;
    const std::int32_t blockBytes = colour.blockBytes;
    if (scratchBytes(params.rowScratch) >= 3u * std::uint64_t(blockBytes)) {
        // Buffered: whole rows through the row routine, with the border.
        if (!readPiece(colour, srcBox.x, srcBox.y, c) || !readPiece(alpha, srcBox.x, srcBox.y, a))
            return false;
        if (!a.rows && a.value == 0)
            return true;
        std::uint8_t *area = params.rowScratch.data();
        const std::int32_t as = colour.blockSize;
        std::int32_t cStride;
        const std::uint8_t *cRows = borderedSourceRows(colour, c, srcBox, params, cStride);
        std::uint8_t *weights = area + 2 * blockBytes;
        if (a.rows) {
            scaledWeights(a.rows, a.stride, srcBox.w, srcBox.h, opacity, weights, as);
        } else {
            const auto v = std::uint8_t(scale255(a.value, opacity));
            for (std::int32_t y = 0; y < srcBox.h; ++y)
                std::memset(weights + std::ptrdiff_t(y) * as, v, std::size_t(srcBox.w));
        }
        std::int32_t dStride;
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
    const std::int32_t ws = dst.blockSize;
    scaledWeights(alpha, alphaStride, dstBox.w, dstBox.h, opacity, weights, ws);
    blendRowsWith(rowFn, d, dStride, colour, colourStride, weights, ws, dstBox.w, dstBox.h);
    return true;
}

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
            const BlockPoint bp = dst.blockOfPixel(dstBox.x, dstBox.y);
            const Box inBlock{dstBox.x - bp.col * dst.blockSize, dstBox.y - bp.row * dst.blockSize,
                              dstBox.w, dstBox.h};
            if (applyBorder(*params.borderPlane, bp, inBlock, colour, colourStride,
                            params.borderValue, area, area + blockBytes, dst.blockSize)) {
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
    if (!sourceData && (s->value & 0xFF) == 0)
        return true;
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
    std::uint8_t v = std::uint8_t(d->value);
    const std::uint8_t m = std::uint8_t(scale255(s->value & 0xFF, k));
    BlendDispatch::rowMultiplyMix(&v, &v, &m, 1);
    d->value = v;
    return true;
}

bool copyPieceWithBorder(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                         const BlkImgChannel &src, BlendParams &params) {
    if ((params.opacity & 0xFF) == 0)
        return true;
    PieceRows s;
    std::int32_t dStride;
    if (!readPiece(src, srcBox.x, srcBox.y, s))
        return false;
    std::uint8_t *d = writablePiece(dst, dstPoint.x, dstPoint.y, dStride);
    if (!d || !reserveScratch(params.rowScratch, 3u * std::uint64_t(src.blockBytes)))
        return false;
    std::int32_t sStride;
    const std::uint8_t *rows = borderedSourceRows(src, s, srcBox, params, sStride);
    for (std::int32_t y = 0; y < srcBox.h; ++y)
        std::memcpy(d + std::ptrdiff_t(y) * dStride, rows + std::ptrdiff_t(y) * sStride,
                    std::size_t(srcBox.w));
    return true;
}

bool screenBlockFrom(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &src) {
    ImgBlock *d = dst.findBlock(dstBlock);
    const ImgBlock *s = src.findBlock(srcBlock);
    if (!d || !s || !dst.allocBlockData(*d) || !d->image)
        return false;
    const bool sourceData = s->hasData && s->image;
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
    std::vector<std::uint8_t> fill(std::size_t(bs) * 2);
    for (std::int32_t y = 0; y < bs; ++y) {
        std::uint8_t *row = d->image->getPixelPtr(0, y);
        // D = D·inv(a)
        const std::uint8_t *ar = rowOf(ab, y, fill.data());
        for (std::int32_t x = 0; x < bs; ++x)
            work[x] = std::uint8_t(255 - ar[x]);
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
    const SourceRead read = readSource(srcRows, bs, result[0]);
    if (read != SourceRead::Read)
        return read == SourceRead::Transparent;
    for (int i = 0; i < 4; ++i)
        if (!readPieceInto(*dst.plane(i), d.x, d.y, w, h, dstRows[i], bs))
            return false;
    const std::uint8_t *base[4] = {dstRows[0], dstRows[1], dstRows[2], dstRows[3]};
    const std::uint8_t *layer[4] = {srcRows[0], srcRows[1], srcRows[2], srcRows[3]};
    entry.hueRowFn(result, bs, w, h, base, bs, layer, bs, workA, bs, workB, bs);
    // The computed colours are mixed in by alpha alone, as the normal mode does.
    const BlendRowFn mix = BlendModeTable::entry(kBlendNormal).rowFn;
    const Box dstBox{d.x, d.y, w, h};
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
    const std::int32_t bb = stride * stride;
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
    return [&src, s, &params](std::uint8_t *const out[4], std::int32_t stride,
                              std::uint8_t *borderScratch) {
        PieceRows alpha;
        if (!readPiece(*src.plane(3), s.x, s.y, alpha))
            return SourceRead::Failed;
        if (!alpha.rows && alpha.value == 0)
            return SourceRead::Transparent;
        for (int i = 0; i < 4; ++i)
            if (!readPieceInto(*src.plane(i), s.x, s.y, s.w, s.h, out[i], stride))
                return SourceRead::Failed;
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
    for (int i = 0; i < 3; ++i)
        if (!blendPieceFrom(*dst.plane(i), d, s, *src.plane(i), *src.plane(3), params))
            return false;
    return true;
}

enum class BlendRoute { Plain, Textured, Hue };

// The route of a blend by the mode and the texture, with the block scratch it needs; false
// when the scratch cannot be had.
bool chooseRoute(const BlkPlanes &dst, BlendParams &params, const BlendModeEntry &entry,
                 BlendRoute &route) {
    const std::uint64_t bb = std::uint64_t(dst.grid.blockSize) * dst.grid.blockSize;
    if (entry.flags & kBlendFlagNonSeparable) {
        route = BlendRoute::Hue;
        return reserveScratch(params.blockScratch, 17 * bb);
    }
    if (params.hasActiveMods()) {
        route = BlendRoute::Textured;
        return reserveScratch(params.blockScratch, 6 * bb);
    }
    route = BlendRoute::Plain;
    return true;
}

// A piece of the hue or the textured route.
bool blendReadPiece(BlendRoute route, BlkPlanes &dst, Point d, const Box &s,
                    const SourceRowsFn &readSource, BlendParams &params,
                    const BlendModeEntry &entry) {
    if (route == BlendRoute::Hue)
        return blendHuePiece(dst, d, s.w, s.h, readSource, params, entry);
    return blendTexturedPiece(dst, d, s.w, s.h, readSource, params, entry);
}

} // namespace

bool blendFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
               BlendParams &params) {
    if (!dst.isValid() || !src.isValid() || dst.planeCount != src.planeCount || dst.planeCount < 4)
        return false;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    try {
        BlendRoute route;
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

bool blendPlanesFrom(BlkPlanes &dst, const PlaneArrayN &src, Point dstPoint, Box srcBox,
                     BlendParams &params) {
    if (!dst.isValid() || !src.isValid() || src.planeCount != 4 || dst.planeCount != 4)
        return false;
    const BlendModeEntry &entry = BlendModeTable::entry(params.mode);
    BlendRoute route;
    if (!chooseRoute(dst, params, entry, route))
        return false;
    const Box sb = src.box();
    const Rect bounds{sb.x, sb.y, sb.x + sb.w, sb.y + sb.h};
    return transferBlocks(dst.grid, bounds, dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
        const Box &s = ctx.pieceBox;
        std::uint8_t *rows[4];
        std::int32_t steps[4];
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

bool copyWithBorderFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                        BlendParams &params) {
    if (!params.borderPlane)
        return dst.copyRectFrom(src, dstPoint, srcBox);
    if (dst.planeCount != src.planeCount || dst.planeCount < 4 ||
        !reserveScratch(params.rowScratch, 3u * std::uint64_t(src.grid.blockBytes)))
        return false;
    try {
        return dst.transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
            for (int i = 0; i < 3; ++i)
                if (!copyPieceWithBorder(*dst.plane(i), d, s, *src.plane(i), params))
                    return false;
            return dst.plane(3)->copyRectFrom(d, s, *src.plane(3));
        });
    } catch (...) {
        return false;
    }
}

bool applyTextures(BlkPlanes &planes, const Box &box, BlendParams &params) {
    if (!params.hasActiveMods() || !planes.isValid() || planes.planeCount < 4)
        return false;
    if ((params.opacity & 0xFF) == 0)
        return true;
    BlkImgChannel &alpha = *planes.plane(3);
    bool ok = true;
    try {
        forEachBlockInRect(alpha, box, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
            if (!ok || (!block.hasData && (block.value & 0xFF) == 0))
                return false;
            ok = alpha.allocBlockData(block) && block.image;
            if (!ok)
                return false;
            const Point off = alpha.offsetInBlock(piece.position());
            params.mods->apply(at, Box{off.x, off.y, piece.w, piece.h},
                               block.image->getPixelPtr(off.x, off.y), block.image->stride);
            return true;
        });
    } catch (...) {
        return false;
    }
    return ok;
}

// ---- Merging two layers ----

namespace {

enum class MergeRoute { Normal, General, NeutralBackdrop, Hue, Floating };

struct MergeContext {
    MergeRoute route = MergeRoute::Normal;
    std::uint32_t sourceOpacity = 255, destOpacity = 255;
    std::uint32_t backdrop = 0;
    Blend16Fn sourceMode16 = nullptr;
    BlendFloatFn sourceModeF = nullptr, destModeF = nullptr;
    bool clamped = false; // the clamped 16-bit form of the route
    bool negated = false; // the negated floating-point form
    PlanarColorBlendFn hueRowFn = nullptr;
    std::uint8_t *hueScratch = nullptr;     // 17 blocks for the hue route
    AlphaModifiers *mods = nullptr;         // the source's texture when it is in force
    std::uint8_t *textureScratch = nullptr; // 4 blocks: the textured copy of the source
    std::int32_t blockSize = 0;
};

MergeContext makeContext(const BlendParams &destParams, const BlendParams &sourceParams) {
    const BlendModeEntry &se = BlendModeTable::entry(sourceParams.mode);
    const BlendModeEntry &de = BlendModeTable::entry(destParams.mode);
    const std::uint32_t s = se.flags, d = de.flags;
    MergeContext m;
    m.sourceOpacity = sourceParams.opacity & 0xFF;
    m.destOpacity = destParams.opacity & 0xFF;
    m.backdrop = (d & kBlendFlagOtherBackdrop) ? se.backdrop16 : de.backdrop16;
    m.sourceMode16 = se.pixelFn16;
    m.sourceModeF = se.pixelFnF;
    m.destModeF = de.pixelFnF;
    m.hueRowFn = se.hueRowFn;
    const bool sixteen = d & (kBlendFlagMerge16 | kBlendFlagNonSeparable);
    const bool sourceClamps = s & (kBlendFlagUnclamped16 | kBlendFlagNegatedMerge);
    if (sixteen) {
        if (sourceParams.mode == kBlendNormal) {
            m.route = MergeRoute::Normal;
        } else if (s & kBlendFlagNonSeparable) {
            m.route = MergeRoute::Hue;
        } else if ((!(s & kBlendFlagMerge16) && sourceParams.mode != kBlendSubtract) ||
                   (d & kBlendFlagNonSeparable)) {
            m.route = MergeRoute::General;
            m.clamped = sourceClamps;
        } else {
            m.route = MergeRoute::NeutralBackdrop;
            m.clamped = s & kBlendFlagUnclamped16;
        }
    } else if (d & kBlendFlagNegatedMerge) {
        m.route = MergeRoute::Floating;
        m.negated = true;
    } else {
        m.route = MergeRoute::General;
        m.clamped = sourceClamps || (d & kBlendFlagUnclamped16);
    }
    return m;
}

// The source planes of a block or piece: first rows, row strides and pixel steps over block
// pixels (step 1) or a uniform value (step 0 and stride 0).
struct SourcePlanes {
    const std::uint8_t *row[4] = {};
    std::int32_t stride[4] = {};
    std::int32_t step[4] = {};
    std::uint8_t values[4] = {};
    bool data = false; // some plane has pixels

    void set(int p, const PieceRows &piece) {
        if (piece.rows) {
            row[p] = piece.rows;
            stride[p] = piece.stride;
            step[p] = 1;
            data = true;
        } else {
            values[p] = piece.value;
            row[p] = &values[p];
            stride[p] = step[p] = 0;
        }
    }
    void set(int p, const ImgBlock &block) {
        PieceRows piece;
        if (block.hasData && block.image) {
            piece.rows = block.image->getPixelPtr(0, 0);
            piece.stride = block.image->stride;
        } else {
            piece.value = std::uint8_t(block.value);
        }
        set(p, piece);
    }
    const std::uint8_t *at(int p, std::int32_t y) const {
        return row[p] + std::ptrdiff_t(y) * stride[p];
    }
    // Copies w x h pixels of plane p into out (rows of outStride), uniform values expanded.
    void copy(int p, std::int32_t w, std::int32_t h, std::uint8_t *out,
              std::int32_t outStride) const {
        for (std::int32_t y = 0; y < h; ++y) {
            std::uint8_t *o = out + std::ptrdiff_t(y) * outStride;
            if (step[p])
                std::memcpy(o, at(p, y), std::size_t(w));
            else
                std::memset(o, values[p], std::size_t(w));
        }
    }
};

// Puts the source's texture on w x h pixels of the source: the planes are copied into the
// context's texture scratch, the texture multiplies the copy of the alpha, and the copies
// take the planes' place. block is the source's block, inBlock the pixels inside it.
void textureSource(const MergeContext &m, SourcePlanes &sp, BlockPoint block, const Box &inBlock) {
    const std::int32_t bs = m.blockSize;
    for (int p = 0; p < 4; ++p) {
        std::uint8_t *copy = m.textureScratch + std::ptrdiff_t(p) * bs * bs;
        sp.copy(p, inBlock.w, inBlock.h, copy, bs);
        sp.row[p] = copy;
        sp.stride[p] = bs;
        sp.step[p] = 1;
    }
    sp.data = true;
    m.mods->apply(block, inBlock, m.textureScratch + std::ptrdiff_t(3) * bs * bs, bs);
}

// Plane pointers of one pixel run: steps of 1 over block rows, or 0 over a uniform value.
struct MergeRun {
    const std::uint8_t *src[4];
    std::int32_t srcStep[4];
    std::uint8_t *dst[4];
    const std::uint8_t *target[3]; // hue route: the colours computed from both sides
};

void mergePixels(const MergeContext &m, const MergeRun &run, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t sa = scale255(run.src[3][i * run.srcStep[3]], m.sourceOpacity);
        const std::uint32_t da = scale255(run.dst[3][i], m.destOpacity);
        if (m.route == MergeRoute::Normal) {
            const std::uint32_t out = mergeAlpha(sa, da);
            const std::uint32_t k = mergeShare(sa, out);
            for (int p = 0; p < 3 && k != 0; ++p)
                run.dst[p][i] = mergeColour(run.dst[p][i], run.src[p][i * run.srcStep[p]], k);
            run.dst[3][i] = std::uint8_t(out);
            continue;
        }
        if (m.route == MergeRoute::Floating) {
            const float g = float(sa) / 255.0f, h = float(da) / 255.0f;
            const float l = g + h - g * h;
            if (sa != 0 && l != 0.0f) {
                for (int p = 0; p < 3; ++p) {
                    const float c = float(run.dst[p][i]) / 255.0f;
                    const float s = float(run.src[p][i * run.srcStep[p]]) / 255.0f;
                    const float v = (m.negated ? compositeFloatTwoStageNegated
                                               : compositeFloatTwoStage)(
                        c, s, float(m.backdrop) / 65535.0f, h, g / l, m.destModeF, m.sourceModeF);
                    run.dst[p][i] = std::uint8_t(std::clamp(255.0f * v, 0.0f, 255.0f));
                }
            }
            run.dst[3][i] = std::uint8_t(std::clamp(255.0f * l, 0.0f, 255.0f));
            continue;
        }
        const std::uint32_t sa16 = sa * 257, da16 = da * 257;
        const std::uint32_t out16 = sa16 + da16 - std::uint32_t(std::uint64_t(sa16) * da16 / 65535);
        if (sa16 != 0 && out16 != 0) {
            for (int p = 0; p < 3; ++p) {
                const std::uint32_t c16 = run.dst[p][i] * 257u;
                const std::uint32_t s16 = run.src[p][i * run.srcStep[p]] * 257u;
                std::uint64_t v;
                switch (m.route) {
                case MergeRoute::NeutralBackdrop: {
                    const std::uint32_t k = std::uint32_t(std::uint64_t(sa16) * 65535 / out16);
                    v = (m.clamped ? composite16BackdropClamped : composite16Backdrop)(
                        c16, s16, m.backdrop, da16, std::min(k, 65535u), m.sourceMode16);
                    break;
                }
                case MergeRoute::Hue:
                    v = std::uint64_t(composite16PremultipliedValue(
                            c16, s16, run.target[p][i] * 257u, da16, sa16)) *
                        65535 / out16;
                    break;
                default:
                    v = std::uint64_t((m.clamped ? composite16PremultipliedClamped
                                                 : composite16Premultiplied)(
                            c16, s16, m.backdrop, da16, sa16, m.sourceMode16)) *
                        65535 / out16;
                    break;
                }
                run.dst[p][i] = std::uint8_t(std::min<std::uint64_t>(v >> 8, 255));
            }
        }
        run.dst[3][i] = std::uint8_t(out16 >> 8);
    }
}

// The hue route's target colours for n x rows pixels of the run (rows of blockSize).
void hueTargets(const MergeContext &m, const std::uint8_t *const src[4], std::int32_t srcStep,
                const std::uint8_t *const dst[4], std::int32_t dstStep, std::int32_t n,
                std::int32_t rows, std::uint8_t *const target[3]) {
    const std::int32_t bb = m.blockSize * m.blockSize;
    std::uint8_t *workA[3], *workB[3];
    for (int i = 0; i < 3; ++i) {
        workA[i] = m.hueScratch + std::ptrdiff_t(3 + i) * bb;
        workB[i] = m.hueScratch + std::ptrdiff_t(6 + i) * bb;
    }
    if (m.hueRowFn) {
        m.hueRowFn(target, m.blockSize, n, rows, dst, dstStep, src, srcStep, workA, m.blockSize,
                   workB, m.blockSize);
        return;
    }
    for (int p = 0; p < 3; ++p) // without a hue routine the source colours stand in
        for (std::int32_t y = 0; y < rows; ++y)
            std::memcpy(target[p] + std::ptrdiff_t(y) * m.blockSize,
                        src[p] + std::ptrdiff_t(y) * srcStep, std::size_t(n));
}

bool mergeBlockPair(const MergeContext &m, BlkPlanes &dst, const BlkPlanes &src, BlockPoint db,
                    BlockPoint sb) {
    const std::int32_t bs = m.blockSize;
    ImgBlock *d[4];
    SourcePlanes sp;
    for (int p = 0; p < 4; ++p) {
        d[p] = dst.plane(p)->findBlock(db);
        const ImgBlock *s = src.plane(p)->findBlock(sb);
        if (!d[p] || !s)
            return false;
        sp.set(p, *s);
    }
    if (m.mods)
        textureSource(m, sp, sb, Box{0, 0, bs, bs});
    const bool sourceData = sp.data;
    bool destData = false;
    for (int p = 0; p < 4; ++p)
        destData |= d[p]->hasData;
    if (sourceData || destData)
        for (int p = 0; p < 4; ++p)
            if (!dst.plane(p)->allocBlockData(*d[p]) || !d[p]->image)
                return false;
    const std::int32_t rows = sourceData || destData ? bs : 1;
    const std::int32_t n = sourceData || destData ? bs : 1;
    MergeRun run{};
    // Uniform destination blocks' values, as bytes that the run can point at.
    std::uint8_t dstValues[4];
    std::uint8_t *target[3] = {};
    if (m.route == MergeRoute::Hue) {
        const std::uint8_t *srcRows[4], *dstRows[4];
        std::uint8_t *expanded = m.hueScratch + std::ptrdiff_t(9) * bs * bs;
        for (int p = 0; p < 4; ++p) {
            std::uint8_t *sr = expanded + std::ptrdiff_t(p) * bs * bs;
            std::uint8_t *dr = expanded + std::ptrdiff_t(4 + p) * bs * bs;
            sp.copy(p, n, rows, sr, bs);
            for (std::int32_t y = 0; y < rows; ++y) {
                if (d[p]->hasData)
                    std::memcpy(dr + std::ptrdiff_t(y) * bs, d[p]->image->getPixelPtr(0, y),
                                std::size_t(n));
                else
                    std::memset(dr + std::ptrdiff_t(y) * bs, std::uint8_t(d[p]->value),
                                std::size_t(n));
            }
            srcRows[p] = sr;
            dstRows[p] = dr;
        }
        for (int p = 0; p < 3; ++p)
            target[p] = m.hueScratch + std::ptrdiff_t(p) * bs * bs;
        hueTargets(m, srcRows, bs, dstRows, bs, n, rows, target);
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        for (int p = 0; p < 4; ++p) {
            run.src[p] = sp.at(p, y);
            run.srcStep[p] = sp.step[p];
            if (d[p]->hasData) {
                run.dst[p] = d[p]->image->getPixelPtr(0, y);
            } else {
                dstValues[p] = std::uint8_t(d[p]->value);
                run.dst[p] = &dstValues[p];
            }
        }
        for (int p = 0; p < 3; ++p)
            run.target[p] = target[p] ? target[p] + std::ptrdiff_t(y) * bs : nullptr;
        mergePixels(m, run, n);
    }
    if (!destData && !sourceData)
        for (int p = 0; p < 4; ++p)
            d[p]->value = dstValues[p];
    return true;
}

// A piece (inside one block of both sets): the destination is given storage and every row
// of the piece is merged.
bool mergePiece(const MergeContext &m, BlkPlanes &dst, const BlkPlanes &src, Point d,
                const Box &s) {
    SourcePlanes sp;
    std::uint8_t *dr[4];
    std::int32_t ds[4];
    for (int p = 0; p < 4; ++p) {
        PieceRows piece;
        if (!readPiece(*src.plane(p), s.x, s.y, piece))
            return false;
        sp.set(p, piece);
        dr[p] = writablePiece(*dst.plane(p), d.x, d.y, ds[p]);
        if (!dr[p])
            return false;
    }
    const std::int32_t bs = m.blockSize;
    if (m.mods) {
        const BlockPoint sb = src.plane(3)->blockOfPixel(s.x, s.y);
        textureSource(m, sp, sb, Box{s.x - sb.col * bs, s.y - sb.row * bs, s.w, s.h});
    }
    std::uint8_t *target[3] = {};
    if (m.route == MergeRoute::Hue) {
        const std::uint8_t *srcRows[4], *dstRows[4];
        std::uint8_t *expanded = m.hueScratch + std::ptrdiff_t(9) * bs * bs;
        for (int p = 0; p < 4; ++p) {
            std::uint8_t *e = expanded + std::ptrdiff_t(p) * bs * bs;
            sp.copy(p, s.w, s.h, e, bs);
            srcRows[p] = e;
            dstRows[p] = dr[p];
        }
        for (int p = 0; p < 3; ++p)
            target[p] = m.hueScratch + std::ptrdiff_t(p) * bs * bs;
        // The destination rows are read in place; every plane of a set shares one stride.
        hueTargets(m, srcRows, bs, dstRows, ds[0], s.w, s.h, target);
    }
    MergeRun run{};
    for (std::int32_t y = 0; y < s.h; ++y) {
        for (int p = 0; p < 4; ++p) {
            run.src[p] = sp.at(p, y);
            run.srcStep[p] = sp.step[p];
            run.dst[p] = dr[p] + std::ptrdiff_t(y) * ds[p];
        }
        for (int p = 0; p < 3; ++p)
            run.target[p] = target[p] ? target[p] + std::ptrdiff_t(y) * bs : nullptr;
        mergePixels(m, run, s.w);
    }
    return true;
}

bool isLayerKind(const BlkPlanes &p) {
    return p.kind() >= 9 && p.kind() <= 11;
}

} // namespace

namespace {

// The checks and the context of both merges; scratch backs the context's hue and texture
// scratch.
bool prepareMerge(const BlkPlanes &dst, const BlkPlanes &src, const BlendParams &destParams,
                  const BlendParams &sourceParams, MergeContext &m, AlignedArray &scratch) {
    if (!dst.isValid() || !src.isValid() || !isLayerKind(dst) || !isLayerKind(src) ||
        dst.planeCount != src.planeCount || dst.planeCount != 4 ||
        dst.grid.blockSize != src.grid.blockSize)
        return false;
    m = makeContext(destParams, sourceParams);
    m.blockSize = src.grid.blockSize;
    const std::uint64_t bb = std::uint64_t(m.blockSize) * m.blockSize;
    const std::uint64_t hueBlocks = m.route == MergeRoute::Hue ? 17 : 0;
    const std::uint64_t textureBlocks = sourceParams.hasActiveMods() ? 4 : 0;
    if (hueBlocks + textureBlocks == 0)
        return true;
    if (!scratch.resize((hueBlocks + textureBlocks) * bb))
        return false;
    if (hueBlocks)
        m.hueScratch = scratch.data();
    if (textureBlocks) {
        m.mods = sourceParams.mods;
        m.textureScratch = scratch.data() + hueBlocks * bb;
    }
    return true;
}

} // namespace

bool mergeFrom(BlkPlanes &dst, const BlkPlanes &src, BlendParams &destParams,
               BlendParams &sourceParams) {
    MergeContext m;
    AlignedArray scratch;
    if (!prepareMerge(dst, src, destParams, sourceParams, m, scratch))
        return false;
    Point at{src.box().x, src.box().y};
    Box area = src.box();
    try {
        bool ok = true;
        forEachBlockPair(dst.grid, src.grid, at, area, [&](BlockPoint d, BlockPoint s) {
            ok = ok && mergeBlockPair(m, dst, src, d, s);
            return ok;
        });
        return ok;
    } catch (...) {
        return false;
    }
}

bool mergeRectFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                   BlendParams &destParams, BlendParams &sourceParams) {
    MergeContext m;
    AlignedArray scratch;
    if (!prepareMerge(dst, src, destParams, sourceParams, m, scratch))
        return false;
    try {
        return dst.transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
            return mergePiece(m, dst, src, d, s);
        });
    } catch (...) {
        return false;
    }
}

bool mergePlaneLists(BlkPlanes &dst, const BlkPlanes &src) {
    if (!dst.isValid() || !src.isValid() || dst.planeCount != 2 || src.planeCount != 2)
        return false;
    AlignedArray scratch;
    if (!scratch.resize(std::uint64_t(dst.grid.blockBytes)))
        return false;
    Point at{src.box().x, src.box().y};
    Box area = src.box();
    try {
        bool ok = true;
        forEachBlockPair(dst.grid, src.grid, at, area, [&](BlockPoint d, BlockPoint s) {
            // The alpha first: it reads the destination value plane before the screen
            // changes it.
            ok = ok &&
                 mergeAlphaBlock(*dst.plane(1), d, s, *src.plane(0), *dst.plane(0), *src.plane(1),
                                 scratch.data()) &&
                 screenBlockFrom(*dst.plane(0), d, s, *src.plane(0));
            return ok;
        });
        return ok;
    } catch (...) {
        return false;
    }
}

} // namespace morvane
