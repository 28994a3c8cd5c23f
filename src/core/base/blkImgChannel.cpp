/*
 * Stores a one-byte-per-pixel plane as a grid of blocks, where a block without pixels stands for
 * one uniform value. Operations walk the blocks a box touches: a block whose visible part is
 * wholly covered can often stay or become uniform, while a partly covered one is first given
 * pixels filled with its value. Block images share the plane's row offset table, and those of the
 * pooled size live in pool slots, so they must be freed by the matching path and before the table
 * goes. The dummy plane reads as one constant and lets its blocks share a single image.
 */
#include "core/base/blkImgChannel.h"

#include "core/base/alignedArray.h"
#include "core/base/blockAdapters.h"
#include "core/base/blockPool.h"
#include "core/base/bmpWriter.h"
#include "core/base/bmpif.h"
#include "core/base/pixelMath.h"
#include "core/base/planeKinds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace morvane {

// ---- BlockChannel ----------------------------------------------------------------------

static_assert(sizeof(BlockChannel) <= BlockPool::kHeaderBytes);

// Pixels already held are addressed through the current table, so a new one is taken only while
// there are none.
void BlockChannel::bind(std::uint32_t *sharedOffsets) {
    if (!bits)
        rowOffsets = sharedOffsets;
}

// Drops the old pixels, then reads the shape from the shared table. After a failure the image is
// empty but still bound, so another attempt can follow.
bool BlockChannel::takeShape(std::int32_t w, std::int32_t h, bool wantTopDown) {
    std::uint32_t *shared = rowOffsets;
    release();
    rowOffsets = shared;
    if (!shared || w <= 0 || h < 2 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    // The first two offsets give the signed stride, hence the demand for two rows. Widening first
    // keeps the sign: offsets 0 and 64 give 64, a top-down image, and 4032 and 3968 give -64, a
    // bottom-up one.
    const std::int64_t d = static_cast<std::int64_t>(shared[1]) - shared[0];
    if ((d < 0 ? -d : d) < w || (d > 0) != wantTopDown)
        return false;
    width = w;
    height = h;
    stride = static_cast<std::int32_t>(d);
    return true;
}

bool BlockChannel::create(std::int32_t w, std::int32_t h, bool wantTopDown) {
    if (!takeShape(w, h, wantTopDown))
        return false;
    // Owned pixels are made as for any flat image; the row table it builds gives way to the
    // shared one.
    std::uint32_t *shared = rowOffsets;
    const std::int32_t sharedStride = stride;
    if (!createOwned(w, h, wantTopDown))
        return false;
    rowTable.release();
    rowOffsets = shared;
    stride = sharedStride;
    return true;
}

// The pixels are used in place, not copied, so they must stay alive as long as the image holds
// them.
bool BlockChannel::attach(std::int32_t w, std::int32_t h, bool wantTopDown, std::uint8_t *pixels) {
    if (!pixels || !takeShape(w, h, wantTopDown))
        return false;
    bits = pixels;
    return true;
}

// The table belongs to the plane and not to the block, so it is kept across the base release and
// the image can be shaped again.
void BlockChannel::release() {
    std::uint32_t *shared = rowOffsets;
    Channel::release(); // frees owned pixels; attached ones belong to the pool
    rowOffsets = shared;
}

namespace {

// Block images of 64 x 64 one-byte pixels live in pool slots, object and pixels together;
// other block sizes get their own allocations.
bool pooledSize(std::int32_t blockSize) {
    return static_cast<std::size_t>(blockSize) * blockSize == BlockPool::kPixelBytes;
}

// Gives an image without meaningful pixel content, or null when its pixels can't be had. The
// caller owns it and must return it through deleteBlockImage with the same block size, which
// decides between pool and heap.
BlockChannel *newBlockImage(std::uint32_t *shared, std::int32_t blockSize) {
    if (!pooledSize(blockSize)) {
        auto image = std::make_unique<BlockChannel>(shared);
        return image->create(blockSize, blockSize, true) ? image.release() : nullptr;
    }
    void *slot = BlockPool::instance().allocate();
    if (!slot)
        return nullptr;
    // The object sits at the start of the slot and the pixels follow at kHeaderBytes; the
    // static_assert above keeps the object from reaching into them.
    auto *image = new (slot) BlockChannel(shared);
    if (!image->attach(blockSize, blockSize, true,
                       static_cast<std::uint8_t *>(slot) + BlockPool::kHeaderBytes)) {
        image->~BlockChannel();
        BlockPool::instance().release(slot);
        return nullptr;
    }
    return image;
}

void deleteBlockImage(DibCore *image, std::int32_t blockSize) {
    if (!image)
        return;
    if (!pooledSize(blockSize)) {
        delete image;
        return;
    }
    // Placement new made the object, so the destructor is called by hand and the slot then goes
    // back by the image's address. This relies on the DibCore part lying at the very start of the
    // slot.
    image->~DibCore();
    BlockPool::instance().release(image);
}

} // namespace

// ---- row functions ---------------------------------------------------------------------

void copyRowIn(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *) {
    std::memcpy(blockRow, imageRow, static_cast<std::size_t>(n));
}

void copyRowOut(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *) {
    std::memcpy(imageRow, blockRow, static_cast<std::size_t>(n));
}

// user must point to at least n bytes of scratch that overlap neither row.
void swapRow(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *user) {
    auto *scratch = static_cast<std::uint8_t *>(user);
    const auto bytes = static_cast<std::size_t>(n);
    std::memcpy(scratch, blockRow, bytes);
    std::memcpy(blockRow, imageRow, bytes);
    std::memcpy(imageRow, scratch, bytes);
}

void mulRow(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Two bytes multiply to at most 65025, so the product is formed in 32 bits before div255
        // brings it back to the byte scale. The image row is only read.
        const std::uint32_t x = std::uint32_t{blockRow[i]} * imageRow[i];
        blockRow[i] = static_cast<std::uint8_t>(div255(x));
    }
}

void copyBytes(std::uint8_t *blockRow, const std::uint8_t *srcRow, std::int32_t n) {
    std::memcpy(blockRow, srcRow, static_cast<std::size_t>(n));
}

// ---- BlkImgChannel ---------------------------------------------------------------------

namespace {

// Whether a piece covers the whole part of its block that belongs to the image.
bool coversClip(const Box &piece, const Box &clip) {
    // Both boxes are in image coordinates. With blocks of 64 and an image 100 wide, the second
    // block column shows only 36 columns, so a piece 36 wide from x = 64 covers its width.
    return piece.x <= clip.x && piece.x + piece.w >= clip.x + clip.w && piece.y <= clip.y &&
           piece.y + piece.h >= clip.y + clip.h;
}

// First offset in [0, n) whose byte is not zero, or n.
std::int32_t firstNonZero(const std::uint8_t *p, std::int32_t n) {
    std::int32_t i = 0;
    // Skips eight zero bytes at a time and leaves i at the first word with content, which the byte
    // loop then searches. With n = 20 and only byte 13 set, it stops at 8 and the byte loop
    // returns 13. The copy through memcpy allows any alignment.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word)
            break;
    }
    for (; i < n; ++i)
        if (p[i])
            return i;
    return n;
}

// Last offset in [0, n) whose byte is not zero, or -1.
std::int32_t lastNonZero(const std::uint8_t *p, std::int32_t n) {
    std::int32_t i = n;
    // Here i is one past the bytes still to be searched, so words are taken from the end and the
    // last few bytes at the front fall to the byte loop.
    for (; i >= 8; i -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (word)
            break;
    }
    for (; i > 0; --i)
        if (p[i - 1])
            return i - 1;
    return -1;
}

} // namespace

BlkImgChannel::BlkImgChannel(std::int32_t blockSize)
    : BlockImgCore(blockSize, 1), pooledPixels_(pooledSize(blockSize)) {}

BlkImgChannel::~BlkImgChannel() {
    // The block images point into the row table, so they go first.
    freeAllBlocks();
    rowOffsets.release();
}

void BlkImgChannel::deleteBlock(ImgBlock &block) {
    deleteBlockImage(block.image, blockSize);
    block.image = nullptr;
    block.hasData = false;
}

// Gives a uniform block real pixels that read the same as before. A block that already has data is
// left as it is. Lack of memory doesn't come back as false, since giveBlockImage raises an error;
// false means a block marked as having data without a valid image.
bool BlkImgChannel::allocBlockData(ImgBlock &block) {
    if (block.hasData)
        return block.image && block.image->isValid();
    giveBlockImage(block);
    block.image->fillAll(block.value);
    return true;
}

// Skips the fill, so the new pixels hold anything and the caller must write the whole block.
// Planes of another kind go through their own allocBlockData, because their blocks may not own
// their pixels.
bool BlkImgChannel::allocBlockForOverwrite(ImgBlock &block) {
    if (getKind() != kBlkImgChannelKind)
        return allocBlockData(block);
    if (block.hasData)
        return block.image && block.image->isValid();
    giveBlockImage(block);
    return true;
}

// The block must have no image yet, as the old pointer would be lost. The record changes only
// after the allocation succeeded, so a raised error leaves it uniform with its value intact.
void BlkImgChannel::giveBlockImage(ImgBlock &block) {
    BlockChannel *image = newBlockImage(rowOffsets.as<std::uint32_t>(), blockSize);
    if (!image)
        raiseError(40, "vch", 96);
    block.stale = false;
    block.image = image;
    block.hasData = true;
}

// The pixels are dropped without a look at them and the block falls back to its stored value. A
// caller that wants another content must set the value as well, as fillBox does.
bool BlkImgChannel::freeBlockData(ImgBlock &block) {
    if (block.hasData) {
        deleteBlockImage(block.image, blockSize);
        block.image = nullptr;
        block.hasData = false;
    }
    return true;
}

std::uint32_t BlkImgChannel::readUniformRow(const ImgBlock &block, std::int32_t n,
                                            std::uint8_t *dst, std::uint32_t dstBytes) const {
    // A negative n counts as 0, and the destination size caps the rest.
    const std::uint32_t count = std::min<std::uint32_t>(std::max(n, 0), dstBytes);
    std::memset(dst, static_cast<std::uint8_t>(block.value), count);
    return count;
}

// Narrows from the outside: left edge, right edge, then top and bottom between those two. The
// result is half open, right and bottom being one past the last set pixel. out is written only on
// success; an empty plane gives false.
bool BlkImgChannel::findContentBounds(Rect &out) {
    if (!isValid())
        return false;
    // Only the part of each block inside the image counts: pixels of an edge block beyond
    // the rectangle may hold anything (an allocation copies the uniform value there too).
    auto clipOf = [&](const ImgBlock &b) { return blockClip(pointOf(b)); };
    auto rowPtr = [&](const ImgBlock &b, std::int32_t x, std::int32_t y) {
        return b.image->getPixelPtr(x - pointOf(b).col * blockSize, y - pointOf(b).row * blockSize);
    };
    // Only the low byte counts as the pixel, so a value of 256 is as empty as 0.
    auto uniformSet = [](const ImgBlock &b) {
        return !b.hasData && static_cast<std::uint8_t>(b.value) != 0;
    };

    // Left: the first block column holding anything; within it the leftmost column.
    std::optional<std::int32_t> left;
    for (std::int32_t c = firstCol; c < firstCol + cols && !left; ++c) {
        for (std::int32_t r = firstRow; r < firstRow + rows; ++r) {
            const ImgBlock &b = blocks[static_cast<std::size_t>(indexOf({c, r}))];
            const Box clip = clipOf(b);
            // best is the number of columns that could still improve the edge. With left at 70 and
            // a block starting at 64 only 6 columns are searched, and a set byte at offset 3 moves
            // left to 67. The other blocks of the column are still visited, because any of them
            // may reach further left.
            std::int32_t best = left ? *left - clip.x : clip.w;
            if (uniformSet(b)) {
                best = 0;
            } else if (b.hasData) {
                for (std::int32_t y = clip.y; y < clip.y + clip.h && best > 0; ++y)
                    best = std::min(best, firstNonZero(rowPtr(b, clip.x, y), best));
            }
            if (best < clip.w && (!left || clip.x + best < *left))
                left = clip.x + best;
        }
    }
    if (!left)
        return false;

    // Right: the last block column holding anything; within it the rightmost column.
    std::optional<std::int32_t> right;
    for (std::int32_t c = firstCol + cols - 1; c >= firstCol && !right; --c) {
        for (std::int32_t r = firstRow; r < firstRow + rows; ++r) {
            const ImgBlock &b = blocks[static_cast<std::size_t>(indexOf({c, r}))];
            const Box clip = clipOf(b);
            const std::int32_t from = right ? *right - clip.x : 0; // columns already known
            std::int32_t last = -1;
            if (uniformSet(b)) {
                last = clip.w - 1;
            } else if (b.hasData) {
                for (std::int32_t y = clip.y; y < clip.y + clip.h && last < clip.w - 1; ++y) {
                    // Columns up to the known edge are skipped. With right at 70 and a block
                    // starting at 64 the search begins at offset 6; a hit 3 bytes further on gives
                    // last = 9 and moves right to 74.
                    const std::int32_t skip = std::max({from, last + 1, 0});
                    const std::int32_t i = lastNonZero(rowPtr(b, clip.x + skip, y), clip.w - skip);
                    if (i >= 0)
                        last = skip + i;
                }
            }
            if (last >= 0 && (!right || clip.x + last + 1 > *right))
                right = clip.x + last + 1;
        }
    }

    // Top and bottom: only the block columns between the left and right bounds.
    const std::int32_t c0 = blockOf(*left), c1 = blockOf(*right - 1);
    // Tests one image row of a block between the left and right bounds. Nothing is set outside
    // them, so the narrower search misses nothing.
    auto rowHasContent = [&](const ImgBlock &b, std::int32_t y) {
        const Box clip = clipOf(b);
        const std::int32_t x0 = std::max(clip.x, *left);
        const std::int32_t x1 = std::min(clip.x + clip.w, *right);
        if (x0 >= x1)
            return false;
        if (!b.hasData)
            return static_cast<std::uint8_t>(b.value) != 0;
        return firstNonZero(rowPtr(b, x0, y), x1 - x0) < x1 - x0;
    };
    std::optional<std::int32_t> top;
    for (std::int32_t r = firstRow; r < firstRow + rows && !top; ++r)
        for (std::int32_t c = c0; c <= c1; ++c) {
            const ImgBlock &b = blocks[static_cast<std::size_t>(indexOf({c, r}))];
            const Box clip = clipOf(b);
            // Once a top is known, the remaining blocks of this block row are searched only above
            // it.
            const std::int32_t stop = top ? *top : clip.y + clip.h;
            for (std::int32_t y = clip.y; y < stop; ++y)
                if (rowHasContent(b, y)) {
                    top = y;
                    break;
                }
        }
    std::optional<std::int32_t> bottom;
    for (std::int32_t r = firstRow + rows - 1; r >= firstRow && !bottom; --r)
        for (std::int32_t c = c0; c <= c1; ++c) {
            const ImgBlock &b = blocks[static_cast<std::size_t>(indexOf({c, r}))];
            const Box clip = clipOf(b);
            // bottom is one past the last set row, so the search covers only rows below that one:
            // with bottom at 41 rows from 41 down are tested, and a hit in row 50 makes it 51.
            const std::int32_t stop = bottom ? *bottom : clip.y;
            for (std::int32_t y = clip.y + clip.h - 1; y >= stop; --y)
                if (rowHasContent(b, y)) {
                    bottom = y + 1;
                    break;
                }
        }
    if (!right || !top || !bottom)
        return false;
    out = Rect{*left, *top, *right, *bottom};
    return true;
}

bool BlkImgChannel::saveAsBmp(const std::string &path) {
    BlkImgBMPIF adapter(this, true);
    return saveBmpFile(path, adapter);
}

namespace {

// Runs rowFn(block row, other row) over the rows of area, which lies in one block of image;
// the block is allocated first.
template <typename Row, typename RowFn>
bool forAreaRows(BlkImgChannel &image, const Box &area, Row *other, std::int32_t otherStride,
                 RowFn rowFn) {
    // Only the block of the first pixel is looked up, so the area must not cross a block edge; the
    // pointer would otherwise run on past that block's pixels. A first pixel without a block gives
    // false.
    ImgBlock *block = image.findBlock(image.blockOfPixel(area.x, area.y));
    if (!block || !image.allocBlockData(*block))
        return false;
    const DibCore &img = *block->image;
    const Point at = image.offsetInBlock(Point{area.x, area.y});
    std::uint8_t *p = img.getPixelPtr(at.x, at.y);
    for (std::int32_t i = 0; i < area.h; ++i, p += img.stride, other += otherStride)
        rowFn(p, other);
    return true;
}

} // namespace

// src is writable because a row function may change it, as swapRow and copyRowOut do; applyRows is
// the form for a source that is only read.
bool BlkImgChannel::applyRowsWithArg(const Box &area, std::uint8_t *src, std::int32_t srcStride,
                                     ChannelRowFn fn, void *arg, void *user) {
    return forAreaRows(*this, area, src, srcStride,
                       [&](std::uint8_t *p, std::uint8_t *o) { fn(p, o, area.w, arg, user); });
}

bool BlkImgChannel::applyRows(const Box &area, const std::uint8_t *src, std::int32_t srcStride,
                              ChannelCopyFn fn) {
    return forAreaRows(*this, area, src, srcStride,
                       [&](std::uint8_t *p, const std::uint8_t *o) { fn(p, o, area.w); });
}

bool BlkImgChannel::swapRows(const Box &area, std::uint8_t *other, std::int32_t otherStride,
                             std::uint8_t *scratch) {
    return applyRowsWithArg(area, other, otherStride, swapRow, nullptr, scratch);
}

namespace {

// The piece of a box inside a block, in block coordinates.
Box pieceInBlock(const BlockImgCore &image, BlockPoint at, const Box &piece) {
    // With blocks of 64, a piece at x = 130 in block column 2 starts at 2.
    return Box{piece.x - at.col * image.blockSize, piece.y - at.row * image.blockSize, piece.w,
               piece.h};
}

} // namespace

bool BlkImgChannel::fillBox(const Box &box, std::uint32_t value, std::uint32_t channels) {
    // Bit 0 selects this plane, the only one here; a fill meant for other channels succeeds
    // without touching it.
    if (!(channels & 1))
        return true;
    const auto v = static_cast<std::uint8_t>(value);
    forEachBlockInRect(*this, box, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
        if (coversClip(piece, blockClip(at))) {
            // The whole visible block takes the value: it needs no pixel memory.
            freeBlockData(block);
            block.value = value;
            return true;
        }
        // A partly covered block needs pixels first, filled with its old value, so that what lies
        // outside the piece stays as it was.
        allocBlockData(block);
        const Box b = pieceInBlock(*this, at, piece);
        for (std::int32_t y = 0; y < b.h; ++y)
            std::memset(block.image->getPixelPtr(b.x, b.y + y), v, static_cast<size_t>(b.w));
        return true;
    });
    return true;
}

bool BlkImgChannel::forEachRowInBox(const Box &box, FillRowFn fn, void *arg) {
    forEachBlockInRect(*this, box, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
        if (!block.hasData && coversClip(piece, blockClip(at))) {
            // One call on one byte stands for the whole uniform block. On a little-endian machine
            // that byte is the low one of value, the one that is read as the pixel. fn must
            // therefore not depend on the length or number of rows it is given.
            fn(reinterpret_cast<std::uint8_t *>(&block.value), 1, arg);
            return true;
        }
        allocBlockData(block);
        const Box b = pieceInBlock(*this, at, piece);
        for (std::int32_t y = 0; y < b.h; ++y)
            fn(block.image->getPixelPtr(b.x, b.y + y), b.w, arg);
        return true;
    });
    return true;
}

bool BlkImgChannel::applyBox(const Box &box, std::uint32_t arg, FillPixelFn fn) {
    forEachBlockInRect(*this, box, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
        if (!block.hasData && coversClip(piece, blockClip(at))) {
            // fn sees just a value and arg, not a position, so one call serves the whole block and
            // no pixels are needed. It receives the full 32-bit value here, but single bytes in
            // the loop below.
            block.value = fn(block.value, arg);
            return true;
        }
        allocBlockData(block);
        const Box b = pieceInBlock(*this, at, piece);
        for (std::int32_t y = 0; y < b.h; ++y) {
            std::uint8_t *p = block.image->getPixelPtr(b.x, b.y + y);
            for (std::int32_t x = 0; x < b.w; ++x)
                p[x] = static_cast<std::uint8_t>(fn(p[x], arg));
        }
        return true;
    });
    return true;
}

bool BlkImgChannel::xorBox(const Box &box, std::uint32_t value) {
    return applyBox(box, value, xorValue);
}

bool BlkImgChannel::transferRows(Point &dstPoint, BMPIF &image, Box &srcBox, ChannelRowFn fn,
                                 void *user) {
    // Rows are reached by pointer and stepped by one stride, one byte per pixel; an image that
    // can't offer this is refused before anything changes.
    if (!image.hasDirectRows() || !image.hasFixedStride() || image.getBytesPerPixel() != 1)
        return false;
    const Box r = image.getRect();
    const Rect srcBounds{r.x, r.y, r.x + r.w, r.y + r.h};
    return transferBlocks(*this, srcBounds, dstPoint, srcBox, [&](BlockTransferCtx &ctx) {
        std::uint8_t *row = image.rowAt(ctx.pieceBox.x, ctx.pieceBox.y);
        // The area takes its place from the destination and its size from the source piece.
        const Box area{ctx.piecePoint.x, ctx.piecePoint.y, ctx.pieceBox.w, ctx.pieceBox.h};
        return row && applyRowsWithArg(area, row, image.getStride(), fn, nullptr, user);
    });
}

bool BlkImgChannel::importFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) {
    return transferRows(dstPoint, src, srcBox, copyRowIn, nullptr);
}

bool BlkImgChannel::swapWithImage(Point &dstPoint, BMPIF &src, Box &srcBox) {
    AlignedArray scratch;
    // The scratch must hold the widest row that can be swapped, so it is sized from the whole box.
    // The width is tested first because a negative one would become a huge unsigned size.
    if (srcBox.w <= 0 || !scratch.resize(static_cast<std::uint64_t>(srcBox.w) + 32))
        return false;
    return transferRows(dstPoint, src, srcBox, swapRow, scratch.data());
}

bool BlkImgChannel::copyRectFrom(Point dstPoint, const Box &srcBox, const BlkImgChannel &src) {
    const BlockPoint sp = src.blockOfPixel(srcBox.x, srcBox.y);
    const BlockPoint dp = blockOfPixel(dstPoint.x, dstPoint.y);
    const ImgBlock *sb = src.findBlock(sp);
    ImgBlock *db = findBlock(dp);
    if (!sb || !db)
        return false;
    if (getKind() == kBlkImgDummyChannelKind) // a constant plane takes no pixels
        return true;
    // The piece must lie in one block on both sides: rows are copied inside those blocks.
    const Point so = src.offsetInBlock(Point{srcBox.x, srcBox.y});
    const Point dO = offsetInBlock(dstPoint);
    // The sums are formed in 64 bits so that a huge width can't wrap past the test. With blocks of
    // 64, an offset of 60 and a width of 8 reach 68, and the copy is refused.
    if (srcBox.w <= 0 || srcBox.h <= 0 || so.x + std::int64_t{srcBox.w} > src.blockSize ||
        so.y + std::int64_t{srcBox.h} > src.blockSize ||
        dO.x + std::int64_t{srcBox.w} > blockSize || dO.y + std::int64_t{srcBox.h} > blockSize)
        return false;
    // A piece of full block size that passed the test above must start at offset 0 on both sides,
    // so whole blocks can be copied.
    if (srcBox.w == blockSize && srcBox.h == blockSize && src.blockSize == blockSize)
        return copyBlock(*this, src, dp, sp);
    // The fill with the old value matters here, because the piece may leave part of the block
    // unwritten.
    allocBlockData(*db);
    std::uint8_t *d =
        db->image->getPixelPtr(dstPoint.x - dp.col * blockSize, dstPoint.y - dp.row * blockSize);
    const auto w = static_cast<std::size_t>(srcBox.w);
    if (sb->hasData) {
        const DibCore &s = *sb->image;
        const std::uint8_t *p =
            s.getPixelPtr(srcBox.x - sp.col * src.blockSize, srcBox.y - sp.row * src.blockSize);
        for (std::int32_t y = 0; y < srcBox.h; ++y, d += db->image->stride, p += s.stride)
            std::memcpy(d, p, w);
    } else {
        // A uniform source block has no pixels to read, so its value is written out and the source
        // stays without pixel memory.
        for (std::int32_t y = 0; y < srcBox.h; ++y, d += db->image->stride)
            std::memset(d, static_cast<std::uint8_t>(sb->value), w);
    }
    return true;
}

// ---- BlkImgDummyChannel ----------------------------------------------------------------

BlkImgDummyChannel::BlkImgDummyChannel(std::int32_t blockSize) : BlkImgChannel(blockSize) {
    pooledPixels_ = false; // its blocks share one image of its own
}

BlkImgDummyChannel::~BlkImgDummyChannel() {
    // Must happen here: once the base destructor runs, virtual calls reach the BlkImgChannel
    // versions, which would try to delete the shared member image as if the block owned it.
    freeAllBlocks();
    sharedImage_.release();
}

// Dropping the shared image as well makes the next allocBlockData build it anew from the block
// size, row table and value of that moment.
void BlkImgDummyChannel::reset() {
    BlkImgChannel::reset();
    sharedImage_.release();
}

// Only detaches the record; the image is a member of the plane and other blocks may still point to
// it.
void BlkImgDummyChannel::deleteBlock(ImgBlock &block) {
    block.image = nullptr;
    block.hasData = false;
}

// Attaches the block to the one shared image, which is created and filled on first use. If that
// creation fails, the block stays without data and the result is false.
bool BlkImgDummyChannel::allocBlockData(ImgBlock &block) {
    block.value = value;
    if (block.hasData)
        return sharedImage_.isValid();
    // Has an effect only while the shared image holds no pixels, so it can be repeated on each
    // call.
    sharedImage_.bind(rowOffsets.as<std::uint32_t>());
    if (!sharedImage_.isValid()) {
        if (!sharedImage_.create(blockSize, blockSize, true))
            return false;
        sharedImage_.fillAll(value);
    }
    // Every record that attaches reads the shared constant block: none is stale.
    block.stale = false;
    block.image = &sharedImage_;
    block.hasData = true;
    return true;
}

bool BlkImgDummyChannel::freeBlockData(ImgBlock &block) {
    block.value = value;
    if (block.hasData) {
        block.image = nullptr;
        block.hasData = false;
    }
    return true;
}

// No pixels need comparing, as the plane is constant by definition. The result tells whether the
// block was attached.
bool BlkImgDummyChannel::collapseIfUniform(ImgBlock &block) {
    const bool had = block.hasData;
    freeBlockData(block);
    return had;
}

ImgBlock &BlkImgDummyChannel::blockAt(BlockPoint p) {
    ImgBlock &block = BlkImgChannel::blockAt(p);
    // Brings the record up to the plane's constant, which may have changed since the block was
    // last used.
    block.value = value;
    return block;
}

// The shared image counts once, however many blocks point to it.
std::uint64_t BlkImgDummyChannel::usedBytes() const {
    return sharedImage_.isValid() ? sharedImage_.imageBytes() : 0;
}

std::uint32_t BlkImgDummyChannel::countUniformBlocks() {
    const std::uint32_t count = BlkImgChannel::countUniformBlocks();
    // Restores the constant in case something was written into the shared pixels through one of
    // the blocks.
    if (sharedImage_.isValid())
        sharedImage_.fillAll(value);
    return count;
}

// Gives the box of one block together with false, so callers must go by the result and not by out.
bool BlkImgDummyChannel::findContentBounds(Rect &out) {
    out = Rect{0, 0, blockSize, blockSize};
    return false;
}

std::uint32_t BlkImgDummyChannel::readRow(Point, std::int32_t n, std::uint8_t *dst,
                                          std::uint32_t dstBytes) const {
    const std::uint32_t count = std::min<std::uint32_t>(std::max(n, 0), dstBytes);
    std::memset(dst, static_cast<std::uint8_t>(value), count);
    return count;
}

// Reports the bytes as taken but stores none, so the plane keeps its constant.
std::uint32_t BlkImgDummyChannel::writeRow(Point, std::int32_t n, const std::uint8_t *,
                                           std::uint32_t srcBytes) {
    return std::min<std::uint32_t>(std::max(n, 0), srcBytes);
}

std::uint32_t BlkImgDummyChannel::readUniformRow(const ImgBlock &, std::int32_t n, std::uint8_t *,
                                                 std::uint32_t dstBytes) const {
    return std::min<std::uint32_t>(std::max(n, 0), dstBytes);
}

// One-sided: the other rows receive the constant and their old content is not kept. The scratch is
// not used.
bool BlkImgDummyChannel::swapRows(const Box &area, std::uint8_t *other, std::int32_t otherStride,
                                  std::uint8_t *) {
    for (std::int32_t y = 0; y < area.h; ++y, other += otherStride)
        std::memset(other, static_cast<std::uint8_t>(value), static_cast<std::size_t>(area.w));
    return true;
}

} // namespace morvane
