/*
 * Stores an image as separate one-byte block planes and converts between them and interleaved
 * pixel rows. A row call turns a pixel position into a block index of the shared grid and uses
 * that index in every plane it touches, so planes must keep the grid's block size and rectangle.
 * Blocks without pixels of their own are read through their uniform value, and a write allocates
 * them first. The scratch made by create has to exist before createPlane runs, since each entry
 * keeps a pointer into it. Whole-plane work goes through eachPlane, which may run the planes on
 * several threads.
 */
#include "core/base/blkPlanes.h"

#include "core/base/blockAdapters.h"
#include "core/base/bmpWriter.h"
#include "core/base/planarRows.h"
#include "core/base/planeKinds.h"
#include "platform/cpuLevel.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace morvane {

namespace {

// Walks a row block by block with step(pixel, pixels wanted, bytes of room) -> bytes done; 0
// for the whole row when it starts or runs outside the block range.
template <typename Step>
std::int32_t walkRow(const BlockBase &grid, Point pt, std::int32_t n, std::int32_t max,
                     std::int32_t pixelBytes, Step &&step) {
    // With 64-pixel blocks, a one-byte row of 10 pixels from x = 60 takes 4 pixels in the first
    // step and 6 in the second when step handles one block at a time.
    std::int64_t total = 0;
    const std::int32_t row = grid.blockOf(pt.y);
    while (n > 0 && max > 0) {
        // Only the column is checked anew, as the row stays the same. Pixels that earlier steps
        // transferred stay transferred even though the result is 0.
        if (!grid.inRange(BlockPoint{grid.blockOf(pt.x), row}))
            return 0;
        const std::uint32_t r = step(pt, n, static_cast<std::uint32_t>(max));
        // A step that does nothing must end the loop, or it would repeat forever. The bytes done
        // so far are still returned, unlike in the range check above.
        if (r == 0)
            break;
        // step has to return whole pixels: a remainder would be lost here and pt.x would fall
        // behind the bytes counted.
        const auto pixels = static_cast<std::int32_t>(r / static_cast<std::uint32_t>(pixelBytes));
        pt.x += pixels;
        n -= pixels;
        max -= static_cast<std::int32_t>(r);
        total += r;
    }
    return static_cast<std::int32_t>(total);
}

// The row conversions run 32 pixels a step where the processor has AVX2.
bool rowsUseAvx2() {
    // The processor is asked once, on the first call, and the answer is kept for later rows.
    static const bool avx2 = cpuHasAvx2();
    return avx2;
}

// Byte i counted from the low end: for 0x11223344, i = 0 gives 0x44 and i = 3 gives 0x11. i must
// stay below 4, because a shift by 32 bits is undefined; the fill methods refuse sets of more than
// four planes before they get here.
std::uint8_t byteOf(std::uint32_t value, std::int32_t i) {
    return static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

// The entry slots are sized once here and start empty, so plane() returns null for an index until
// createPlane fills its slot.
BlkPlanes::BlkPlanes(std::int32_t planeCount, std::int32_t blockSize)
    : PlaneArray(planeCount), grid(blockSize, 1), entries_(static_cast<std::size_t>(planeCount)) {}

BlkPlanes::~BlkPlanes() = default;

// An index out of range and a plane not yet made both give null, so callers need a single test.
BlkPlaneEntry *BlkPlanes::entry(std::int32_t i) const {
    if (i < 0 || i >= planeCount)
        return nullptr;
    return entries_[static_cast<std::size_t>(i)].get();
}

BlkImgChannel *BlkPlanes::plane(std::int32_t i) const {
    const BlkPlaneEntry *e = entry(i);
    return e ? e->image.get() : nullptr;
}

bool BlkPlanes::isConstantPlane(std::int32_t i) const {
    const BlkImgChannel *p = plane(i);
    return p && p->getKind() == kBlkImgDummyChannelKind;
}

// Counts the planes only; the scratch is not included.
std::uint64_t BlkPlanes::usedBytes() const {
    std::uint64_t sum = 0;
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (const BlkImgChannel *p = plane(i))
            sum += p->usedBytes();
    return sum;
}

bool BlkPlanes::create(const Box &b, bool rowsTopDown) {
    // One block of scratch per plane, 32-byte aligned, the bytes before it 0xFF.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(grid.blockBytes) * static_cast<std::uint64_t>(planeCount);
    // The scratch is kept when a later create needs the same size. The 16 spare bytes cover the
    // alignment when the buffer starts on a 16-byte boundary, as the pad is then either 0 or 16.
    if (!scratchData_ || scratch_.count() != bytes + 16) {
        // Cleared before the resize, so that after a failure the pointer does not refer to the old
        // buffer and the next create tries again.
        scratchData_ = nullptr;
        if (!scratch_.resize(bytes + 16))
            return false;
        std::uint8_t *data = scratch_.data();
        // Bytes up to the next multiple of 32: an address ending in 0x10 gives 16, and one already
        // aligned gives 0 through the outer mask.
        const std::size_t pad = (32 - (reinterpret_cast<std::uintptr_t>(data) & 31)) & 31;
        std::memset(data, 0xFF, pad);
        scratchData_ = data + pad;
    }
    return PlaneArray::create(b, rowsTopDown);
}

namespace {

// Records of one plane from which its planes are made and filled side by side: 16384 records
// are 256 KiB of fresh pages per plane.
constexpr std::int64_t kSideBySideRecords = 16384;

} // namespace

// Runs fn for every plane, even after one has failed, and returns whether all succeeded. fn may be
// called from several threads at once, so it may change only its own plane or atomics.
bool BlkPlanes::eachPlane(const std::function<bool(std::int32_t)> &fn) {
    // A grid of 128 x 128 blocks reaches the limit and goes parallel, one of 127 x 128 does not.
    // The product is taken in 64 bits so that it cannot overflow.
    if (std::int64_t{grid.cols} * grid.rows < kSideBySideRecords || planeCount < 2) {
        bool all = true;
        for (std::int32_t i = 0; i < planeCount; ++i)
            all = fn(i) && all;
        return all;
    }
    // Nothing is allocated here: compacting is done where a failed allocation must not be.
    std::atomic<bool> all{true};
    // The flag only ever goes from true to false, so the order in which the planes finish does not
    // matter.
    parallelFor(static_cast<std::size_t>(planeCount), 1, [&](std::size_t i) {
        if (!fn(static_cast<std::int32_t>(i)))
            all = false;
    });
    return all;
}

// Each call stores into its own slot of entries_, whose size is fixed by the constructor, so the
// threads never share a slot. After a failure the planes that could be made remain.
bool BlkPlanes::createPlanes() {
    return eachPlane([this](std::int32_t i) { return createPlane(i); });
}

// out is written only on success; it keeps its old content when the plane is missing or reports no
// bounds.
bool BlkPlanes::planeNonZeroBounds(std::int32_t index, Box &out) {
    BlkImgChannel *p = plane(index);
    Rect r;
    if (!p || !p->findContentBounds(r))
        return false;
    out = Box::fromRect(r);
    return true;
}

bool BlkPlanes::savePlaneAsBmp(const std::string &path, std::int32_t index) {
    BlkImgChannel *p = plane(index);
    return p && p->saveAsBmp(path);
}

bool BlkPlanes::saveAsBmp(const std::string &path) {
    BlkPlaneBMPIF adapter(this);
    return saveBmpFile(path, adapter);
}

// Comes before createPlane, which makes each plane over grid.rect and refuses an empty one.
bool BlkPlanes::setBox(const Box &b) {
    return grid.setRect(b);
}

// Derived sets override this to choose the type of each plane. The image must get the grid's block
// size, because block indices computed by the grid are used directly in the plane's block list.
std::unique_ptr<BlkImgChannel> BlkPlanes::newPlaneImage(std::int32_t) {
    return std::make_unique<BlkImgChannel>(grid.blockSize);
}

bool BlkPlanes::createPlane(std::int32_t index) {
    // A bad index throws, while an empty rectangle or a failed create returns false.
    if (index < 0 || index >= planeCount)
        throw std::out_of_range("BlkPlanes::createPlane");
    std::unique_ptr<BlkImgChannel> image = newPlaneImage(index);
    if (grid.rect.w <= 0 || grid.rect.h <= 0 || !image->create(grid.rect, topDown))
        return false;
    // A constant plane's value is set by newPlaneImage, but its blocks take it only through fill,
    // which has to follow create.
    if (auto *dummy = dynamic_cast<BlkImgDummyChannel *>(image.get()))
        dummy->fill(dummy->value);
    auto e = std::make_unique<BlkPlaneEntry>();
    e->image = std::move(image);
    // Each plane has its own piece of the scratch: with 4096 bytes per block, plane 2 starts at
    // byte 8192. Planes handled in turn or side by side therefore do not overwrite each other's
    // rows.
    e->scratchBlock = scratchData_ + static_cast<std::size_t>(index) * grid.blockBytes;
    // Stored last, so a failure above leaves the slot as it was. A plane already in the slot is
    // destroyed here.
    entries_[static_cast<std::size_t>(index)] = std::move(e);
    return true;
}

// The empty slot makes planeRecords return 0 and planeRow fail, so four-plane row runs then
// transfer nothing.
bool BlkPlanes::releasePlane(std::int32_t index) {
    if (!entry(index))
        return false;
    entries_[static_cast<std::size_t>(index)].reset();
    return true;
}

std::uint64_t BlkPlanes::compact() {
    if (!isValid())
        return 0;
    // Atomic because eachPlane may add the counts from several threads.
    std::atomic<std::uint64_t> blocks{0};
    eachPlane([&](std::int32_t i) {
        if (BlkImgChannel *p = plane(i))
            blocks += p->countUniformBlocks();
        return true;
    });
    return blocks * static_cast<std::uint64_t>(grid.blockBytes);
}

bool BlkPlanes::replacePlane(std::int32_t index, std::unique_ptr<BlkImgChannel> &image,
                             std::unique_ptr<BlkImgChannel> *old) {
    BlkPlaneEntry *e = entry(index);
    // The class must match, so a constant plane cannot take the place of one with pixels or the
    // reverse. On any refusal the caller keeps its image.
    if (!e || !image || std::strcmp(image->className(), e->image->className()) != 0)
        return false;
    // Equal rectangles keep the grid's block indices valid for the new plane.
    if (!e->image->isValid() || !image->isValid() || !(image->rect == e->image->rect))
        return false;
    // After the swap, image holds the plane that was replaced. It goes to old when that is given
    // and is otherwise destroyed by the reset below; either way the caller's image ends up null.
    // The entry and its scratch stay.
    std::swap(e->image, image);
    if (old)
        *old = std::move(image);
    image.reset();
    return true;
}

// ---- rows ------------------------------------------------------------------------------

bool BlkPlanes::rowStep(Point pos, std::int32_t n, std::uint32_t max, RowStep &out) const {
    // Finds the first block of a row transfer and how much of it is wanted. The result is false
    // outside the block range or when not even one whole pixel fits.
    const BlockPoint bp = grid.blockOfPixel(pos.x, pos.y);
    if (!grid.inRange(bp))
        return false;
    const Point at = grid.offsetInBlock(pos);
    out.index = grid.indexOf(bp);
    out.ox = at.x;
    out.oy = at.y;
    // The smallest of pixels wanted, pixels left in the block and whole four-byte pixels of room:
    // with 64-pixel blocks, at.x = 60, n = 100 and max = 1000 this is min(100, 4, 250) = 4.
    out.count = static_cast<std::int32_t>(
        std::min<std::int64_t>({n, grid.blockSize - at.x, static_cast<std::int64_t>(max / 4)}));
    return out.count > 0;
}

std::int64_t BlkPlanes::rowRunEnd(Point pos, std::int64_t index, std::int64_t records) const {
    // One past the last block of this block row: with firstCol 0 and 10 columns, index 23 in
    // column 3 ends at 23 + 10 - 3 = 30. Going further would continue in the next block row.
    const std::int64_t rowEnd = index + (grid.firstCol + grid.cols - grid.blockOf(pos.x));
    return std::min(rowEnd, records);
}

std::int64_t BlkPlanes::planeRecords() const {
    // The shortest block list bounds the run for all planes. One missing plane gives 0, and the
    // minimum then stays 0 whatever planes follow.
    std::int64_t records = INT64_MAX;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        const BlkImgChannel *p = plane(i);
        records = p ? std::min(records, static_cast<std::int64_t>(p->blocks.size())) : 0;
    }
    return records;
}

// Where one row of every block of a plane lies: all blocks of a plane share one row table, so
// a block's row is its pixels plus one offset.
struct BlkPlanes::PlaneRow {
    const BlkImgChannel *channel = nullptr;
    ImgBlock *blocks = nullptr;
    std::int64_t offset = 0; // of the row from the block's first pixel, ox added
    std::int64_t next = 0;   // from a row's last pixel to the next row's last pixel
    std::uint8_t *scratch = nullptr;

    // The row in an allocated block, found without reading the block's image object where
    // the channel's blocks live in pool slots (every block image is top-down, so its first
    // pixel is its first row).
    std::uint8_t *pixels(const ImgBlock &block) const {
        // The step is not needed, since offset already includes the row's place from the shared
        // table.
        std::ptrdiff_t step = 0;
        return const_cast<std::uint8_t *>(channel->blockPixels(block, step)) + offset;
    }
};

bool BlkPlanes::planeRow(std::int32_t i, std::int32_t ox, std::int32_t oy, PlaneRow &out) const {
    BlkPlaneEntry *e = entry(i);
    const std::uint32_t *offsets = e ? e->image->rowOffsets.as<std::uint32_t>() : nullptr;
    if (!offsets)
        return false;
    out.channel = e->image.get();
    out.blocks = e->image->blocks.data();
    // For a table with 64 bytes per row, ox = 5 and oy = 2 give 128 + 5 = 133.
    out.offset = std::int64_t{offsets[oy]} + ox;
    // Widened before the subtraction, so that the difference is taken in signed 64-bit arithmetic.
    out.next = std::int64_t{offsets[1]} - offsets[0];
    out.scratch = e->scratchBlock;
    return true;
}

namespace {

// The blocks of a run from block index (column ox) on: block(index, ox, count) per block, where
// count pixels of it are wanted; ends early when block answers false. Returns the bytes done.
template <typename Planes, typename Block>
std::uint32_t walkRun(std::int64_t index, std::int64_t end, std::int32_t ox, std::int64_t left,
                      std::int32_t size, Planes &planes, Block &&block) {
    std::uint32_t done = 0;
    for (; index < end && left > 0; ++index) {
        // With size 64, ox = 60 and left = 100 the blocks give 4, 64 and 32 pixels, 400 bytes in
        // all.
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(left, size - ox));
        // Leaves before the block is counted, so the result covers finished blocks only.
        if (!block(index, ox, count))
            break;
        left -= count;
        done += static_cast<std::uint32_t>(count) * 4;
        if (ox != 0) { // the run goes on at the left edge of the next blocks
            // The offsets were built with the first block's ox. Taking it off once moves them to
            // column 0 of the same row, from 133 to 128 for ox = 5; setting ox to 0 keeps it from
            // being taken off again.
            for (auto &p : planes)
                p.offset -= ox;
            ox = 0;
        }
    }
    return done;
}

} // namespace

// The planes are looked up once per run; each block then costs its four records, the
// interleave and a prefetch of its next row (rows are read top to bottom across many blocks at
// once, more streams than the hardware prefetcher follows; a block's row may straddle two
// cache lines, the first of them shared with the row before).
std::uint32_t BlkPlanes::readRowRun(Point pos, std::int32_t n, std::uint8_t *dst,
                                    std::uint32_t max) {
    RowStep step;
    // rowStep serves here to check the start and find the first block; the length of the whole run
    // comes from end and left below.
    if (planeCount != 4 || !rowStep(pos, n, max, step))
        return 0;
    const std::int64_t end = rowRunEnd(pos, step.index, planeRecords());
    const std::int32_t size = grid.blockSize;
    PlaneRow planes[4];
    for (std::int32_t i = 0; i < 4; ++i)
        if (!planeRow(i, step.ox, step.oy, planes[i]))
            return 0;
    // The last row of a block has no next row inside the block's pixels.
    const bool prefetch = step.oy + 1 < size;
    const bool avx2 = rowsUseAvx2();
    const std::int64_t left = std::min<std::int64_t>(n, max / 4);
    return walkRun(step.index, end, step.ox, left, size, planes,
                   [&](std::int64_t index, std::int32_t ox, std::int32_t count) {
                       const std::uint8_t *rows[4];
                       for (std::int32_t i = 0; i < 4; ++i) {
                           const ImgBlock &block = planes[i].blocks[index];
                           if (block.hasData) {
                               rows[i] = planes[i].pixels(block);
                               // size - 1 - ox leads to the last pixel of this row, and next moves
                               // one row down from there.
                               if (prefetch)
                                   __builtin_prefetch(rows[i] + (size - 1 - ox) + planes[i].next);
                           } else {
                               // A uniform block has no pixels to read, so the part of the row
                               // that is wanted is made up in the plane's scratch. That scratch
                               // belongs to the plane and not to the call: a read changes it, and
                               // its content lasts only until the next use.
                               std::memset(planes[i].scratch, byteOf(block.value, 0),
                                           static_cast<std::size_t>(count));
                               rows[i] = planes[i].scratch;
                           }
                       }
                       if (avx2)
                           interleave4Avx2(rows, dst, count);
                       else
                           interleave4(rows, dst, count);
                       dst += 4 * count;
                       return true;
                   });
}

std::uint32_t BlkPlanes::writeRowRun(Point pos, std::int32_t n, const std::uint8_t *src,
                                     std::uint32_t max) {
    RowStep step;
    if (planeCount != 4 || !rowStep(pos, n, max, step))
        return 0;
    const std::int64_t end = rowRunEnd(pos, step.index, planeRecords());
    const std::int32_t size = grid.blockSize;
    PlaneRow planes[4];
    BlkImgChannel *images[4];
    bool constant[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        if (!planeRow(i, step.ox, step.oy, planes[i]))
            return 0;
        images[i] = plane(i);
        constant[i] = isConstantPlane(i); // the constant takes no pixels
    }
    const bool prefetch = step.oy + 1 < size;
    const bool avx2 = rowsUseAvx2();
    const std::int64_t left = std::min<std::int64_t>(n, max / 4);
    return walkRun(step.index, end, step.ox, left, size, planes,
                   [&](std::int64_t index, std::int32_t ox, std::int32_t count) {
                       std::uint8_t *rows[4];
                       for (std::int32_t i = 0; i < 4; ++i) {
                           if (constant[i]) {
                               // The interleaved pixel still has to be split four ways, so the
                               // bytes for a constant plane go to its scratch and are dropped.
                               rows[i] = planes[i].scratch;
                               continue;
                           }
                           ImgBlock &block = planes[i].blocks[index];
                           // Allocation fills the block with its uniform value, so pixels outside
                           // this row keep what they read as before. When it fails the run stops,
                           // and the bytes of the blocks before this one are still reported.
                           if (!block.hasData && !images[i]->allocBlockData(block))
                               return false;
                           rows[i] = planes[i].pixels(block);
                           // The second argument 1 announces a write to the next row.
                           if (prefetch)
                               __builtin_prefetch(rows[i] + (size - 1 - ox) + planes[i].next, 1);
                       }
                       if (avx2)
                           deinterleave4Avx2(src, rows, count);
                       else
                           deinterleave4(src, rows, count);
                       src += 4 * count;
                       return true;
                   });
}

std::int32_t BlkPlaneBGRA8::readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) {
    // A run reaches to the end of the block row, so one step is usually enough. A row going past
    // the last column fills dst up to there, and then walkRow's range check makes the result 0.
    // With max = 10, two pixels are read and 8 is returned.
    return walkRow(grid, pt, n, max, 4, [&](Point p, std::int32_t left, std::uint32_t room) {
        const std::uint32_t r = readRowRun(p, left, dst, room);
        dst += r;
        return r;
    });
}

std::int32_t BlkPlaneBGRA8::writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                     std::int32_t max) {
    return walkRow(grid, pt, n, max, 4, [&](Point p, std::int32_t left, std::uint32_t room) {
        const std::uint32_t r = writeRowRun(p, left, src, room);
        src += r;
        return r;
    });
}

bool BlkPlaneBGRA8::getPixel(Point pt, std::uint32_t &value) const {
    const Box &r = grid.rect;
    // The block range consists of whole blocks and can reach past the rectangle, so the rectangle
    // is tested separately.
    if (pt.x < r.x || pt.y < r.y || pt.x >= r.x + r.w || pt.y >= r.y + r.h)
        return false;
    std::uint8_t px[4];
    if (const_cast<BlkPlaneBGRA8 *>(this)->readRow(pt, 1, px, 4) != 4)
        return false;
    std::memcpy(&value, px, 4);
    return true;
}

std::int32_t BlkPlaneA8::readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) {
    BlkImgChannel *p = plane(0);
    if (!p)
        return 0;
    // Goes one block per step, unlike the four-plane runs, since only a single plane has to be
    // looked up.
    return walkRow(grid, pt, n, max, 1, [&](Point pos, std::int32_t left, std::uint32_t room) {
        const ImgBlock *block = p->findBlock(grid.blockOfPixel(pos.x, pos.y));
        if (!block)
            return 0u;
        const std::uint32_t r = p->readRowInBlock(*block, pos, left, dst, room);
        dst += r;
        return r;
    });
}

std::int32_t BlkPlaneA8::writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                  std::int32_t max) {
    BlkImgChannel *p = plane(0);
    if (!p)
        return 0;
    return walkRow(grid, pt, n, max, 1, [&](Point pos, std::int32_t left, std::uint32_t room) {
        ImgBlock *block = p->findBlock(grid.blockOfPixel(pos.x, pos.y));
        if (!block)
            return 0u;
        // Must come before the row write: a uniform block has no pixels to receive it.
        p->allocBlockData(*block);
        const std::uint32_t r = p->writeRowInBlock(*block, pos, left, src, room);
        src += r;
        return r;
    });
}

bool BlkPlaneA8::getPixel(Point pt, std::uint32_t &value) const {
    const Box &r = grid.rect;
    if (pt.x < r.x || pt.y < r.y || pt.x >= r.x + r.w || pt.y >= r.y + r.h)
        return false;
    std::uint8_t a = 0;
    if (const_cast<BlkPlaneA8 *>(this)->readRow(pt, 1, &a, 4) != 1)
        return false;
    value = a;
    return true;
}

// ---- single-colour and folder sets -----------------------------------------------------

std::unique_ptr<BlkImgChannel> BlkPlaneXXXA8::newPlaneImage(std::int32_t index) {
    // Only plane 3 holds real pixels. The other three are constants taken from the bytes of
    // color_, so a colour set before the planes exist is picked up here.
    if (index == 3)
        return std::make_unique<BlkImgChannel>(grid.blockSize);
    auto dummy = std::make_unique<BlkImgDummyChannel>(grid.blockSize);
    dummy->value = byteOf(color_, index);
    return dummy;
}

void BlkPlaneXXXA8::setColor(std::uint32_t color) {
    // Kept apart from the planes because readRowRun takes the colour from color_, while direct
    // users of a plane read its constant. Both must change together. Before the planes are made,
    // the casts below give null and only color_ is set.
    color_ = color;
    for (std::int32_t i = 0; i < 3; ++i)
        if (auto *dummy = dynamic_cast<BlkImgDummyChannel *>(plane(i))) {
            dummy->value = byteOf(color, i);
            dummy->fill(dummy->value);
        }
}

// Handles one block per call; walkRow calls again for the next one.
std::uint32_t BlkPlaneXXXA8::readRowRun(Point pos, std::int32_t n, std::uint8_t *dst,
                                        std::uint32_t max) {
    RowStep step;
    if (planeCount < 4 || !rowStep(pos, n, max, step))
        return 0;
    const auto [index, ox, oy, count] = step;
    const ImgBlock *block = planeBlock(3, index);
    if (!block)
        return 0;
    const std::uint8_t *a = block->hasData ? block->image->getPixelPtr(ox, oy) : nullptr;
    // Writes all four bytes of each pixel, so it has to come before the loop that puts plane 3
    // into byte 3. The top byte of color_ therefore never shows in a row.
    fill32(dst, color_, count);
    for (std::int32_t i = 0; i < count; ++i)
        dst[4 * i + 3] = a ? a[i] : byteOf(block->value, 0);
    return static_cast<std::uint32_t>(count) * 4;
}

std::uint32_t BlkPlaneXXXA8::writeRowRun(Point pos, std::int32_t n, const std::uint8_t *src,
                                         std::uint32_t max) {
    RowStep step;
    if (planeCount < 4 || !rowStep(pos, n, max, step))
        return 0;
    const auto [index, ox, oy, count] = step;
    ImgBlock *block = planeBlock(3, index);
    if (!block)
        return 0;
    // getPixelPtr needs a block with pixels, so the allocation comes first.
    plane(3)->allocBlockData(*block);
    std::uint8_t *a = block->image->getPixelPtr(ox, oy);
    // Only the fourth byte of each source pixel is stored. The three colour bytes are dropped, and
    // the full four bytes per pixel are still reported as done.
    for (std::int32_t i = 0; i < count; ++i)
        a[i] = src[4 * i + 3];
    return static_cast<std::uint32_t>(count) * 4;
}

std::unique_ptr<BlkImgChannel> BlkPlaneDummyBGRA8::newPlaneImage(std::int32_t) {
    return std::make_unique<BlkImgDummyChannel>(grid.blockSize);
}

std::int32_t BlkPlaneDummyBGRA8::readRow(Point, std::int32_t n, std::uint8_t *dst,
                                         std::int32_t max) {
    // Whole pixels only, and never negative: n = 10 with max = 30 gives 7 pixels or 28 bytes, and
    // n = -3 gives 0. The position is not looked at, so rows outside the rectangle read the same.
    const auto count =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(n, max / 4)));
    // The planes are not consulted: each pixel has its three low bytes at 0xFF and its top byte at
    // 0.
    fill32(dst, 0xFFFFFFu, count);
    return count * 4;
}

std::int32_t BlkPlaneDummyBGRA8::writeRow(Point, std::int32_t n, const std::uint8_t *,
                                          std::int32_t max) {
    // Stores nothing but reports the bytes as taken, so a caller that checks the count sees a
    // complete write.
    return static_cast<std::int32_t>(
               std::max<std::int64_t>(0, std::min<std::int64_t>(n, max / 4))) *
           4;
}

bool BlkPlaneDummyBGRA8::getPixel(Point, std::uint32_t &value) const {
    value = 0xFFFFFF;
    return true;
}

// ---- fill interface --------------------------------------------------------------------

bool BlkPlanes::fill(std::uint32_t value) {
    // value has one byte per plane, so more than four planes cannot be served.
    if (!isValid() || planeCount > 4)
        return false;
    return eachPlane([&](std::int32_t i) {
        BlkImgChannel *p = plane(i);
        // For 0x80FF0000, planes 0 and 1 get 0, plane 2 gets 0xFF and plane 3 gets 0x80. A missing
        // plane makes the result false, but the others are filled.
        return p && p->fill(byteOf(value, i));
    });
}

bool BlkPlanes::fillBox(const Box &b, std::uint32_t value, std::uint32_t planeMask) {
    if (!isValid() || planeCount > 4)
        return false;
    bool all = true;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        // Bit i selects plane i, so a mask of 8 changes plane 3 alone. Planes left out do not
        // affect the result, and a mask of 0 returns true without a change.
        if (!(planeMask & (1u << i)))
            continue;
        BlkImgChannel *p = plane(i);
        // The fill stands before all in the condition, so a failure in one plane does not keep the
        // later ones from being filled.
        all = p && p->fillBox(b, byteOf(value, i), 1) && all;
    }
    return all;
}

bool BlkPlanes::applyBox(const Box &b, std::uint32_t value, FillPixelFn op) {
    if (!isValid() || planeCount > 4)
        return false;
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (BlkImgChannel *p = plane(i))
            p->applyBox(b, byteOf(value, i), op);
    // Says only that the set was valid and had at most four planes; missing planes are skipped and
    // the planes' own results are not passed on.
    return true;
}

bool BlkPlanes::xorBox(const Box &b, std::uint32_t value) {
    if (!isValid() || planeCount > 4)
        return false;
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (BlkImgChannel *p = plane(i); p && byteOf(value, i) != 0)
            p->applyBox(b, byteOf(value, i), xorValue);
    return true;
}

} // namespace morvane
