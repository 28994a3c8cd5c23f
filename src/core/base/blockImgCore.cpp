/*
 * Keeps an image as a grid of square blocks, each holding either its own pixels or one value that
 * stands for them all. create fixes the grid, then the row offsets, then one record per block, and
 * the image is valid only after the last step. Row reads and writes walk along a grid row from
 * block to block; a read can answer from the value, while a write first gives the block pixels
 * through allocBlockData. fill, setBlockUniform and collapseIfUniform go the other way, releasing
 * pixels with freeBlockData and keeping just the value.
 */
#include "core/base/blockImgCore.h"

#include "core/base/appException.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpWriter.h"
#include "core/base/dibCore.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <stdexcept>

namespace morvane {

namespace {

// Counts the halvings down to 1, so 64 gives 6. The result is exact only for powers of two.
std::int32_t shiftOf(std::int32_t blockSize) {
    std::int32_t shift = 0;
    for (std::int32_t s = blockSize; s > 1; s >>= 1)
        ++shift;
    return shift;
}

} // namespace

bool isBlockImageRect(const Box &r) {
    if (r.w <= 0 || r.h <= 0 || r.w > kBlockImageMaxSide || r.h > kBlockImageMaxSide)
        return false;
    // Edges are summed in 64 bits because a large x plus a width could overflow 32. right and
    // bottom lie one past the last pixel, so they may equal the limit.
    const std::int64_t left = r.x, top = r.y;
    const std::int64_t right = left + r.w, bottom = top + r.h;
    return left >= -kBlockImageCoordLimit && top >= -kBlockImageCoordLimit &&
           right <= kBlockImageCoordLimit && bottom <= kBlockImageCoordLimit;
}

// canvas is untouched when the moved rectangle leaves the coordinate range, but it already holds
// the union when that union is refused. Use it only after a true result.
bool movedCanvasRect(const Box &r, Point offset, Size paperSize, Box &canvas) {
    const std::int64_t left = std::int64_t{r.x} + offset.x, top = std::int64_t{r.y} + offset.y;
    if (left < -kBlockImageCoordLimit || top < -kBlockImageCoordLimit ||
        left + r.w > kBlockImageCoordLimit || top + r.h > kBlockImageCoordLimit)
        return false;
    const Box moved{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), r.w, r.h};
    canvas = unionOfBoxes(moved, Box::fromSize(paperSize));
    return isBlockImageRect(canvas);
}

// blockSize must be a power of two for blockMask to select the position inside a block. With 64
// and four bytes per pixel the mask is 63, the shift 6 and blockBytes 16384.
BlockBase::BlockBase(std::int32_t blockSize, std::int32_t bytesPerPixel)
    : blockSize(blockSize), blockMask(blockSize - 1), blockShift(shiftOf(blockSize)),
      blockBytes(blockSize * blockSize * bytesPerPixel), bytesPerPixel(bytesPerPixel) {}

// A refused rectangle leaves the present grid as it was.
bool BlockBase::setRect(const Box &r) {
    if (!isBlockImageRect(r))
        return false;
    rect = r;
    firstCol = blockOf(r.x);
    firstRow = blockOf(r.y);
    // Counted to the last pixel inside, not to the edge after it, so a rectangle ending on a block
    // boundary gets no extra column. With blocks of 64, x 60 and width 10 end at pixel 69, giving
    // columns 0 and 1 and a gridWidth of 128.
    cols = blockOf(r.x + r.w - 1) - firstCol + 1;
    rows = blockOf(r.y + r.h - 1) - firstRow + 1;
    gridWidth = cols * blockSize;
    gridHeight = rows * blockSize;
    return true;
}

void BlockBase::clearGrid() {
    rect = Box{};
    firstCol = firstRow = cols = rows = 0;
    gridWidth = gridHeight = 0;
}

// The part of a block inside the image, in image coordinates. For blocks of 64 and an image from x
// 60, block column 0 keeps 60 to 63, a width of 4. A block that misses the image gets a width or
// height of 0 or less.
Box BlockBase::blockClip(BlockPoint p) const {
    const Box b = blockRect(p);
    const std::int32_t left = std::max(b.x, rect.x);
    const std::int32_t right = std::min(b.x + blockSize, rect.x + rect.w);
    const std::int32_t top = std::max(b.y, rect.y);
    const std::int32_t bottom = std::min(b.y + blockSize, rect.y + rect.h);
    return Box{left, top, right - left, bottom - top};
}

BlockImgCore::BlockImgCore(std::int32_t blockSize, std::int32_t bytesPerPixel)
    : BlockBase(blockSize, bytesPerPixel) {}

BlockImgCore::~BlockImgCore() {
    // The concrete classes have already dropped their pixel images; what is left are records.
    blocks.clear();
    rowOffsets.release();
}

// Makes records only; pixel memory comes later, block by block. Running out of memory for the
// records surfaces as an exception from assign, not as false.
bool BlockImgCore::allocAll() {
    freeAllBlocks();
    // Records in row-major order; every block starts uniform 0 and stale.
    blocks.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), ImgBlock{});
    blocksCreated = true;
    return true;
}

void BlockImgCore::freeAllBlocks() {
    for (auto &b : blocks)
        deleteBlock(b);
    blocks.clear();
    // clear alone keeps the vector's storage.
    blocks.shrink_to_fit();
    blocksCreated = false;
}

// Block size, pixel size and topDown survive, so the image can be created again in the same
// format.
void BlockImgCore::reset() {
    freeAllBlocks();
    rowOffsets.release();
    clearGrid();
    valid = false;
}

// Only one-byte pixels are examined. False also covers a block that has no pixels to give up.
bool BlockImgCore::collapseIfUniform(ImgBlock &block) {
    if (!block.hasData || !block.image || block.image->bytesPerPixel != 1)
        return false;
    const BlockPoint bp = pointOf(block);
    // Only pixels inside the image are compared, so leftovers in the outer part of an edge block
    // cannot prevent a collapse. They are lost with the pixels.
    const Box clip = blockClip(bp);
    const Box br = blockRect(bp);
    DibCore &img = *block.image;
    const std::uint8_t *first = img.getPixelPtr(clip.x - br.x, clip.y - br.y);
    if (!uniformBytes(first, img.stride, clip.w, clip.h))
        return false;
    // Copied out first, because first points into the pixels that freeBlockData releases.
    const std::uint8_t v = first[0];
    freeBlockData(block);
    block.value = v;
    return true;
}

namespace {

// Whether rows of w bytes all hold v, compared eight bytes at a time.
bool rowsHold(const std::uint8_t *p, std::ptrdiff_t stride, std::int32_t w, std::int32_t h,
              std::uint8_t v) {
    // The multiplication repeats v in all eight bytes: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
    const std::uint64_t word = v * std::uint64_t{0x0101010101010101};
    // A width of 13 gives 8 bytes compared as a word and 5 one by one.
    const std::int32_t whole = w / 8 * 8;
    for (std::int32_t y = 0; y < h; ++y, p += stride) {
        std::uint64_t differ = 0;
        for (std::int32_t x = 0; x < whole; x += 8) {
            std::uint64_t bytes;
            // memcpy allows any alignment, which a cast to a 64-bit pointer would not.
            std::memcpy(&bytes, p + x, 8);
            differ |= bytes ^ word;
        }
        for (std::int32_t x = whole; x < w; ++x)
            differ |= p[x] ^ v;
        if (differ != 0)
            return false;
    }
    return true;
}

// rowsHold for rows of 64 bytes (a block row), a row in four 16-byte compares.
bool rows64Hold(const std::uint8_t *p, std::ptrdiff_t stride, std::int32_t h, std::uint8_t v) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(v));
    for (std::int32_t y = 0; y < h; ++y, p += stride) {
        const auto *row = reinterpret_cast<const __m128i *>(p);
        const __m128i first = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(row), want),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(row + 1), want));
        const __m128i second = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(row + 2), want),
                                             _mm_cmpeq_epi8(_mm_loadu_si128(row + 3), want));
        // A matching byte compares as 0xFF, so the combined mask is 0xFFFF only if all 64 bytes
        // equal v.
        if (_mm_movemask_epi8(_mm_and_si128(first, second)) != 0xFFFF)
            return false;
    }
    return true;
#else
    return rowsHold(p, stride, 64, h, v);
#endif
}

} // namespace

bool BlockImgCore::uniformBytes(const std::uint8_t *p, std::ptrdiff_t stride, std::int32_t w,
                                std::int32_t h) {
    // Leaves before p[0] is read, so an empty area needs no readable pixel.
    if (w <= 0 || h <= 0)
        return true;
    // Blocks of 64 pixels a row are the common case.
    return w == 64 ? rows64Hold(p, stride, h, p[0]) : rowsHold(p, stride, w, h, p[0]);
}

void BlockImgCore::raiseError(std::int32_t code, const char *file, std::int32_t line) const {
    // Code 3 is what writeRow raises when a block gets no pixels; it becomes the standard
    // exception, and file and line are dropped.
    if (code == 3)
        throw std::bad_alloc();
    throwAppException(code, file, line);
}

ImgBlock &BlockImgCore::blockAt(BlockPoint p) {
    // The range test alone is not enough: the grid is set before the records exist and outlives
    // them in freeAllBlocks, so the index is also held against the vector.
    if (!inRange(p) || indexOf(p) >= static_cast<std::int64_t>(blocks.size()))
        throw std::out_of_range("BlockImgCore::blockAt");
    return blocks[static_cast<std::size_t>(indexOf(p))];
}

bool BlockImgCore::isValid() const {
    // The flag is not trusted alone, since freeAllBlocks drops the records without clearing it.
    return valid && blocksCreated && rowOffsets.data() && gridWidth > 0 && gridHeight > 0 &&
           cols > 0 && rows > 0;
}

bool BlockImgCore::validRect(Box &out) const {
    if (!isValid())
        return false;
    out = rect;
    return true;
}

// Counts pixel images only; records and uniform blocks add nothing.
std::uint64_t BlockImgCore::usedBytes() const {
    std::uint64_t sum = 0;
    for (const auto &b : blocks)
        if (b.hasData && b.image)
            sum += b.image->imageBytes();
    return sum;
}

// This changes the image as it counts: blocks found uniform lose their pixels. Blocks that already
// had none are not included.
std::uint32_t BlockImgCore::countUniformBlocks() {
    std::uint32_t count = 0;
    for (auto &b : blocks)
        if (collapseIfUniform(b))
            ++count;
    return count;
}

bool BlockImgCore::findContentBounds(Rect &) {
    return false;
}

// Saves the whole block, including any part outside the image. A uniform block has no pixel image
// to save and gives false.
bool BlockImgCore::saveBlockAsBmp(const std::string &path, BlockPoint p) {
    const ImgBlock *b = findBlock(p);
    if (!b || !b->hasData || !b->image)
        return false;
    return b->image->saveAsBmp(path, 0);
}

bool BlockImgCore::saveAsBmp(const std::string &path) {
    BlkImgBMPIF adapter(this);
    return saveBmpFile(path, adapter);
}

std::uint32_t BlockImgCore::readUniformRow(const ImgBlock &block, std::int32_t n, std::uint8_t *dst,
                                           std::uint32_t dstBytes) const {
    // Whole four-byte pixels only: 10 bytes of room take 2 pixels and 8 bytes, and fewer than 4
    // give 0, which ends readRow.
    const std::uint32_t count = std::min<std::uint32_t>(std::max(n, 0), dstBytes / 4);
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + 4 * i, &block.value, 4);
    return count * 4;
}

std::uint32_t BlockImgCore::readRowInBlock(const ImgBlock &block, Point pt, std::int32_t n,
                                           std::uint8_t *dst, std::uint32_t dstBytes) const {
    // Pixels left up to the block's right edge. With blocks of 64, x 70 lies in column 1 and has
    // 128 - 70 = 58 left, so a request for 100 is cut to 58. The caller must pass the block that
    // contains pt.
    const std::int64_t toEdge = static_cast<std::int64_t>(blockOf(pt.x) + 1) * blockSize - pt.x;
    const std::int32_t m = static_cast<std::int32_t>(std::min<std::int64_t>(n, toEdge));
    if (m <= 0)
        return 0;
    if (!block.hasData || !block.image)
        return readUniformRow(block, m, dst, dstBytes);
    const DibCore &img = *block.image;
    const std::uint32_t k = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(m) * static_cast<std::uint32_t>(img.bytesPerPixel), dstBytes);
    std::memcpy(dst, img.getPixelPtr(offsetInBlock(pt).x, offsetInBlock(pt).y), k);
    return k;
}

// Returns bytes, not pixels. The walk ends at the grid's edge rather than the image's, so a long n
// can also return pixels from the outer part of the last block. A start outside the grid gives 0.
std::uint32_t BlockImgCore::readRow(Point pt, std::int32_t n, std::uint8_t *dst,
                                    std::uint32_t dstBytes) const {
    BlockPoint bp = blockOfPixel(pt.x, pt.y);
    const ImgBlock *block = findBlock(bp);
    std::uint32_t total = 0;
    while (block && n > 0 && dstBytes > 0) {
        const std::uint32_t r = readRowInBlock(*block, pt, n, dst, dstBytes);
        if (r == 0)
            break;
        // Reading 100 four-byte pixels from x 70 with blocks of 64 takes 58 pixels (232 bytes),
        // moves to x 128 and takes the other 42 (168 bytes), 400 in total.
        const std::int32_t pixels = static_cast<std::int32_t>(r / bytesPerPixel);
        pt.x += pixels;
        n -= pixels;
        dst += r;
        dstBytes -= r;
        total += r;
        ++bp.col;
        block = findBlock(bp);
    }
    return total;
}

std::uint32_t BlockImgCore::writeRowInBlock(ImgBlock &block, Point pt, std::int32_t n,
                                            const std::uint8_t *src, std::uint32_t srcBytes) {
    // A uniform block takes no bytes here; the caller must have given it pixels first.
    if (!block.hasData || !block.image)
        return 0;
    const std::int64_t toEdge = static_cast<std::int64_t>(blockOf(pt.x) + 1) * blockSize - pt.x;
    const std::int32_t m = static_cast<std::int32_t>(std::min<std::int64_t>(n, toEdge));
    if (m <= 0)
        return 0;
    DibCore &img = *block.image;
    const std::uint32_t k = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(m) * static_cast<std::uint32_t>(img.bytesPerPixel), srcBytes);
    std::memcpy(img.getPixelPtr(offsetInBlock(pt).x, offsetInBlock(pt).y), src, k);
    return k;
}

std::uint32_t BlockImgCore::writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                     std::uint32_t srcBytes) {
    BlockPoint bp = blockOfPixel(pt.x, pt.y);
    ImgBlock *block = findBlock(bp);
    std::uint32_t total = 0;
    while (block && n > 0 && srcBytes > 0) {
        // Blocks that already have pixels pass through here too, so allocBlockData must keep those
        // and answer true. A failure throws with the earlier blocks of the row already written.
        if (!allocBlockData(*block))
            raiseError(3, "blkImg", 440);
        const std::uint32_t r = writeRowInBlock(*block, pt, n, src, srcBytes);
        if (r == 0)
            break;
        const std::int32_t pixels = static_cast<std::int32_t>(r / bytesPerPixel);
        pt.x += pixels;
        n -= pixels;
        src += r;
        srcBytes -= r;
        total += r;
        ++bp.col;
        block = findBlock(bp);
    }
    return total;
}

// Null means that pt is outside the grid or that the block could not get pixels. The address holds
// only until the block's pixels are freed.
std::uint8_t *BlockImgCore::pixelAddress(Point pt) {
    ImgBlock *block = findBlock(blockOfPixel(pt.x, pt.y));
    if (!block)
        return nullptr;
    if (!block->hasData && !allocBlockData(*block))
        return nullptr;
    if (!block->image)
        return nullptr;
    return block->image->getPixelPtr(offsetInBlock(pt).x, offsetInBlock(pt).y);
}

const std::uint8_t *BlockImgCore::pixelAddress(Point pt) const {
    const ImgBlock *block = findBlock(blockOfPixel(pt.x, pt.y));
    if (!block)
        return nullptr;
    // Nothing is allocated for a const image: the address is that of the block's single value, so
    // it serves this one pixel and must not be stepped to its neighbours.
    if (!block->hasData || !block->image)
        return reinterpret_cast<const std::uint8_t *>(&block->value);
    return block->image->getPixelPtr(offsetInBlock(pt).x, offsetInBlock(pt).y);
}

bool BlockImgCore::create(const Box &r, bool rowsTopDown) {
    // Tested before reset, so a refused rectangle leaves the existing image intact. A failure
    // further down leaves it emptied and invalid.
    if (r.w <= 0 || r.h <= 0 || !isBlockImageRect(r))
        return false;
    reset();
    setRect(r);
    // Must be set before buildRowOffsets, which lays out the rows by it.
    topDown = rowsTopDown;
    if (!buildRowOffsets())
        return false;
    valid = allocAll();
    return valid;
}

bool BlockImgCore::buildRowOffsets() {
    rowOffsets.release();
    if (!rowOffsets.alloc(blockSize))
        return false;
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(blockSize * bytesPerPixel);
    auto *offsets = rowOffsets.as<std::uint32_t>();
    // Rows are packed without padding. For blocks of 64 at four bytes a row takes 256, so row 0
    // starts at 0 top-down and at 63 * 256 = 16128 bottom-up.
    for (std::int32_t i = 0; i < blockSize; ++i)
        offsets[i] = topDown ? i * rowBytes : (blockSize - 1 - i) * rowBytes;
    return true;
}

// Answers 4 when done, -4 for a block outside the grid and -2 when allocation fails.
std::int32_t BlockImgCore::setBlockUniform(BlockPoint p, std::uint32_t value) {
    ImgBlock *block = findBlock(p);
    if (!block)
        return -4;
    // Going through allocation keeps the concrete class's bookkeeping (a dummy channel
    // re-reads its own value) the same as for any other uniform block.
    if (!block->hasData && !allocBlockData(*block))
        return -2;
    if (block->hasData)
        freeBlockData(*block);
    // Written last, so it replaces whatever value allocation or freeing left behind.
    block->value = value;
    block->stale = false;
    return 4;
}

std::int32_t BlockImgCore::writeBlockRect(const Box &area, const std::uint8_t *src) {
    const BlockPoint bp = blockOfPixel(area.x, area.y);
    ImgBlock *block = findBlock(bp);
    if (!block)
        return -4;
    // The rows are written into one block only: an area that leaves it is refused rather
    // than written past the block's pixels.
    const Box br = blockRect(bp);
    // An area may end exactly on the block's edge: with blocks of 64, x 70 takes a width of 58 but
    // not 59. The sums are 64-bit so a huge width cannot wrap past the test.
    if (area.w <= 0 || area.h <= 0 || std::int64_t{area.x} + area.w > br.x + blockSize ||
        std::int64_t{area.y} + area.h > br.y + blockSize)
        return -4;
    if (!block->hasData && !allocBlockData(*block))
        return -2;
    if (!block->image)
        return -2;
    // Rows in src follow one another without padding, so row i starts at rowBytes * i.
    const std::size_t rowBytes = static_cast<std::size_t>(area.w) * bytesPerPixel;
    for (std::int32_t i = 0; i < area.h; ++i)
        std::memcpy(block->image->getPixelPtr(area.x - br.x, area.y + i - br.y), src + rowBytes * i,
                    rowBytes);
    // Only a write over the full block clears the mark; after a smaller one the rest may still be
    // out of date.
    if (area.w == blockSize && area.h == blockSize)
        block->stale = false;
    return 4;
}

bool BlockImgCore::fill(std::uint32_t value) {
    if (!isValid())
        return false;
    for (auto &b : blocks) {
        // A block that cannot be freed stops the fill, and the blocks before it already hold the
        // new value.
        if (b.hasData && !freeBlockData(b))
            return false;
        b.value = value;
        b.stale = false;
    }
    return true;
}

} // namespace morvane
