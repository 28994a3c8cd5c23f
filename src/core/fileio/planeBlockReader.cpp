#include "core/base/blkPlanes.h"
#include "core/base/blockWalk.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/fileio/readAhead_p.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

namespace {

// Writers cut data runs at 128 KiB of pixels (one block at least), so a run that claims more
// is not one of ours; the bound also keeps what a few file bytes can make us allocate small.
constexpr std::uint64_t kRunRawLimit = 131072;
// Block sides accepted from planes stored with a block size other than the plane's.
constexpr std::int32_t kMinForeignBlock = 4;
constexpr std::int32_t kMaxForeignBlock = 256;

constexpr std::uint32_t kBimgTag = blockTag("BIMG");

// The stored grid of a plane header.
struct StoredGrid {
    std::int32_t blockW = 0;
    std::int32_t blockH = 0;
    std::int32_t firstCol = 0;
    std::int32_t firstRow = 0;
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    bool sameAsPlane = false;

    bool contains(std::int32_t col, std::int32_t row) const {
        return col >= firstCol && col - firstCol < cols && row >= firstRow && row - firstRow < rows;
    }
    // The next block in grid order: the next column, at the end of a row the first column
    // of the next row.
    void advance(std::int32_t &col, std::int32_t &row) const {
        if (++col - firstCol >= cols) {
            col = firstCol;
            ++row;
        }
    }
};

// A grid of another block size must stay within the reach of block images, so that every
// pixel position computed from it fits.
bool foreignGridFits(const StoredGrid &g) {
    auto axisFits = [](std::int32_t block, std::int32_t first, std::int32_t count) {
        if (block < kMinForeignBlock || block > kMaxForeignBlock || count <= 0)
            return false;
        const std::int64_t from = std::int64_t{first} * block;
        const std::int64_t to = (std::int64_t{first} + count) * block;
        return from >= -kBlockImageCoordLimit && to <= kBlockImageCoordLimit;
    };
    return axisFits(g.blockW, g.firstCol, g.cols) && axisFits(g.blockH, g.firstRow, g.rows);
}

struct RunHead {
    std::int32_t blockW = 0;
    std::int32_t blockH = 0;
    std::uint8_t kind = 0;
    std::uint8_t bits = 0;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::uint32_t count = 0;
    std::uint32_t size = 0;
};

// Copies one stored block of the plane's own size into its block. The block's old pixels are
// not kept: every one of them is written here.
std::int32_t putBlock(BlkImgChannel &plane, std::int32_t col, std::int32_t row,
                      const std::uint8_t *pixels) {
    const BlockPoint at{col, row};
    if (!plane.inRange(at))
        return BlockCode::kObjectCreate;
    ImgBlock &block = plane.blockAt(at);
    if (!plane.allocBlockForOverwrite(block) || block.image == nullptr || !block.image->isValid())
        return BlockCode::kObjectCreate;
    DibCore &image = *block.image;
    if (image.imageBytes() != static_cast<std::uint64_t>(plane.blockBytes))
        return BlockCode::kBadDataLength;
    const auto rowBytes = static_cast<std::size_t>(image.width) * image.bytesPerPixel;
    std::uint8_t *first = image.getPixelPtr(0, 0);
    if (image.getPixelPtr(0, image.height - 1) ==
        first + rowBytes * static_cast<std::size_t>(image.height - 1)) {
        std::memcpy(first, pixels, rowBytes * static_cast<std::size_t>(image.height));
        return BlockCode::kOk;
    }
    for (std::int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.getPixelPtr(0, y), pixels + rowBytes * static_cast<std::size_t>(y),
                    rowBytes);
    return BlockCode::kOk;
}

// Paints the rows of a stored block of another size into the plane's rectangle.
std::int32_t paintBlock(BlkImgChannel &plane, const StoredGrid &grid, std::int32_t col,
                        std::int32_t row, const std::uint8_t *pixels) {
    const Box area{col * grid.blockW, row * grid.blockH, grid.blockW, grid.blockH};
    const Box &r = plane.rect;
    const std::int32_t x0 = std::max(area.x, r.x);
    const std::int32_t x1 = std::min(area.x + area.w, r.x + r.w);
    const std::int32_t y0 = std::max(area.y, r.y);
    const std::int32_t y1 = std::min(area.y + area.h, r.y + r.h);
    for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
        const std::uint8_t *src =
            pixels + static_cast<std::size_t>(y - area.y) * grid.blockW + (x0 - area.x);
        const auto n = static_cast<std::uint32_t>(x1 - x0);
        if (plane.writeRow(Point{x0, y}, static_cast<std::int32_t>(n), src, n) != n)
            return BlockCode::kObjectCreate;
    }
    return BlockCode::kOk;
}

// Data runs of another grid wait in batches of this many for their expansion, since each
// holds its expanded pixels (up to 128 KiB) until it is painted in. Runs of the plane's own
// grid expand into a per-thread scratch and wait in one batch for the window of the plane's
// bytes they were read in, unless a later run names one of their blocks. A run is work enough
// for a thread of its own.
constexpr std::size_t kForeignRunBatch = 64;

// Bytes that are written before they are read, so never set on allocation; the buffer only
// grows, and is kept from one run to the next.
struct UnsetBytes {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::uint8_t *reserve(std::size_t n) {
        if (n > capacity) {
            bytes.reset(new std::uint8_t[n]);
            capacity = n;
        }
        return bytes.get();
    }
};

// A data run read from the file and not yet expanded.
struct PendingRun {
    RunHead run;
    std::uint32_t packed = 0;
    std::uint32_t raw = 0;
    // The run's stored bytes, inside the window of the plane's bytes (RunBytes).
    const std::uint8_t *stored = nullptr;
    // The expanded pixels of a run stored in another grid, painted in after the batch.
    UnsetBytes pixels;
    std::int32_t code = BlockCode::kOk;
};

// The data runs of a plane read so far and not yet in place. In the plane's own grid no two
// of them name one block, so they go into their blocks side by side.
struct RunBatch {
    std::vector<PendingRun> runs; // the first `count` are pending; the rest keep their buffers
    std::size_t count = 0;
    // For a plane read in its own grid: per block, the batch whose run names it.
    std::vector<std::uint32_t> claimedBy;
    std::uint32_t number = 1;

    PendingRun &add() {
        if (count == runs.size())
            runs.emplace_back();
        PendingRun &p = runs[count++];
        p.code = BlockCode::kOk;
        return p;
    }
    // Whether a block of the plane's own grid is named by a pending run (false outside it).
    bool claimed(const BlkImgChannel &plane, BlockPoint at) const {
        return plane.inRange(at) &&
               claimedBy[static_cast<std::size_t>(plane.indexOf(at))] == number;
    }
};

// The expansion scratch of the calling thread: a run's pixels stay in its cache from the
// expansion to the copy into the blocks.
std::uint8_t *expansionScratch(std::size_t n) {
    thread_local UnsetBytes scratch;
    return scratch.reserve(n);
}

// The bytes of a plane's runs, read from the file a window at a time (a plane that fits, in
// one read), so that runs are taken from memory and their expansions wait for no file access.
// Pending runs point into the window: they are put in place before it moves on, so what a
// damaged plane header makes us hold stays within one window and one run.
class RunBytes {
public:
    RunBytes(File &file, std::uint64_t left, BlkImgChannel &plane, const StoredGrid &grid,
             RunBatch &batch)
        : file_(file), plane_(plane), grid_(grid), batch_(batch), ahead_(ReadAhead::of(file)),
          left_(left) {
        const std::uint64_t length = file.length();
        unread_ = std::min(left, length - std::min(length, file.position()));
        if (ahead_ != nullptr)
            window_ = ahead_->lendWindow(capacity_);
    }
    ~RunBytes() {
        if (ahead_ != nullptr)
            ahead_->giveBackWindow(std::move(window_), capacity_);
    }
    RunBytes(const RunBytes &) = delete;
    RunBytes &operator=(const RunBytes &) = delete;
    // The bytes the plane's header still counts.
    std::uint64_t left() const { return left_; }
    // Takes n bytes: kOk with `out` at them; 33 for more than the header counts, 13 for more
    // than the file holds (as reading them directly would have been), or the code of a pending
    // run that failed as the window moved on.
    std::int32_t take(std::uint64_t n, const std::uint8_t *&out) {
        if (n > left_)
            return BlockCode::kBadBlockLength;
        if (n > static_cast<std::uint64_t>(end_ - at_))
            if (const std::int32_t code = refill(n))
                return code;
        out = at_;
        at_ += n;
        left_ -= n;
        return BlockCode::kOk;
    }

private:
    std::int32_t refill(std::uint64_t n);

    File &file_;
    BlkImgChannel &plane_;
    const StoredGrid &grid_;
    RunBatch &batch_;
    // The file's read-ahead, which also lends the window, or null.
    ReadAhead *const ahead_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t capacity_ = 0;
    const std::uint8_t *at_ = nullptr;
    const std::uint8_t *end_ = nullptr;
    std::uint64_t left_ = 0;
    // The plane's bytes in the file not read yet.
    std::uint64_t unread_ = 0;
};

// What a window holds at least, when the plane has that much: few reads, and few waits for
// the pending runs as the window moves on.
constexpr std::uint64_t kRunWindow = std::uint64_t{4} << 20;

// Checks a data run's header against what the block still holds and takes its stored bytes;
// the run waits in the batch once it is whole.
std::int32_t readDataRun(RunBytes &bytes, const BlkImgChannel &plane, const StoredGrid &grid,
                         const RunHead &run, RunBatch &batch) {
    if (run.bits != 8)
        return BlockCode::kBadDataFormat;
    const std::uint8_t *more = nullptr;
    if (const std::int32_t code = bytes.take(12, more))
        return code;
    const std::uint16_t compression = getU16(more);
    const std::uint32_t raw = getU32(more + 4);
    const std::uint32_t packed = getU32(more + 8);
    const std::uint64_t blockBytes = std::uint64_t(grid.blockW) * std::uint64_t(grid.blockH);
    if (compression != 1 || std::uint64_t{raw} != blockBytes * run.count || run.count == 0 ||
        raw > std::max(kRunRawLimit, blockBytes) || packed > run.size)
        return BlockCode::kBadDataFormat;
    if (grid.sameAsPlane && blockBytes != static_cast<std::uint64_t>(plane.blockBytes))
        return BlockCode::kBadDataFormat;
    const std::uint8_t *stored = nullptr;
    if (const std::int32_t code = bytes.take(run.size, stored))
        return code;
    PendingRun &pending = batch.add();
    pending.run = run;
    pending.raw = raw;
    pending.packed = packed;
    pending.stored = stored;
    return BlockCode::kOk;
}

// Expands a run of the plane's own grid and copies its blocks into the plane.
std::int32_t expandIntoBlocks(BlkImgChannel &plane, const StoredGrid &grid, const PendingRun &p) {
    std::uint8_t *pixels = expansionScratch(p.raw);
    if (const std::int32_t code = lzhExpand(p.stored, p.packed, pixels, p.raw))
        return code;
    const auto blockBytes = static_cast<std::size_t>(plane.blockBytes);
    std::int32_t col = p.run.col;
    std::int32_t row = p.run.row;
    for (std::uint32_t i = 0; i < p.run.count; ++i, grid.advance(col, row)) {
        if (!grid.contains(col, row))
            return BlockCode::kObjectCreate;
        if (const std::int32_t code = putBlock(plane, col, row, pixels + blockBytes * i))
            return code;
    }
    return BlockCode::kOk;
}

// Paints an expanded run of another grid into the plane.
std::int32_t paintDataRun(BlkImgChannel &plane, const StoredGrid &grid, const PendingRun &p) {
    const std::uint64_t blockBytes = std::uint64_t(grid.blockW) * std::uint64_t(grid.blockH);
    std::int32_t col = p.run.col;
    std::int32_t row = p.run.row;
    for (std::uint32_t i = 0; i < p.run.count; ++i, grid.advance(col, row)) {
        if (!grid.contains(col, row))
            return BlockCode::kObjectCreate;
        const std::uint8_t *from = p.pixels.bytes.get() + blockBytes * i;
        if (const std::int32_t code = paintBlock(plane, grid, col, row, from))
            return code;
    }
    return BlockCode::kOk;
}

// Expands the pending runs side by side. In the plane's own grid each run also goes into its
// blocks on its thread; runs of another grid overlap the plane's blocks and are painted in
// afterwards, in file order. The code is the first failing run's in file order, as a plain
// loop would stop at; runs after it may have been placed too, which the caller's putting the
// whole plane back undoes.
std::int32_t flushDataRuns(BlkImgChannel &plane, const StoredGrid &grid, RunBatch &batch) {
    const std::size_t count = batch.count;
    batch.count = 0;
    ++batch.number;
    parallelFor(count, 1, [&](std::size_t i) {
        PendingRun &p = batch.runs[i];
        if (grid.sameAsPlane) {
            p.code = expandIntoBlocks(plane, grid, p);
            return;
        }
        p.code = lzhExpand(p.stored, p.packed, p.pixels.reserve(p.raw), p.raw);
    });
    for (std::size_t i = 0; i < count; ++i) {
        const PendingRun &p = batch.runs[i];
        if (p.code != BlockCode::kOk)
            return p.code;
        if (!grid.sameAsPlane)
            if (const std::int32_t code = paintDataRun(plane, grid, p))
                return code;
    }
    return BlockCode::kOk;
}

std::int32_t RunBytes::refill(std::uint64_t n) {
    const auto kept = static_cast<std::uint64_t>(end_ - at_);
    if (n > kept + unread_)
        return BlockCode::kShortRead;
    // The next window's bytes are read while the pending runs expand.
    if (ahead_ != nullptr && batch_.count > 0 && unread_ > 0)
        ahead_->start(file_.position());
    if (const std::int32_t code = flushDataRuns(plane_, grid_, batch_))
        return code;
    const std::uint64_t size = std::max(n, std::min(kRunWindow, kept + unread_));
    if (size > capacity_) {
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[size]);
        if (kept > 0)
            std::memcpy(larger.get(), at_, kept);
        window_ = std::move(larger);
        capacity_ = size;
    } else if (kept > 0) {
        std::memmove(window_.get(), at_, kept);
    }
    const std::uint64_t wanted = std::min(unread_, capacity_ - kept);
    const std::uint64_t held =
        ahead_ != nullptr ? ahead_->take(window_.get() + kept, wanted) : std::uint64_t{0};
    if (!BlockFileReader::readExact(file_, window_.get() + kept + held, wanted - held))
        return BlockCode::kShortRead;
    unread_ -= wanted;
    at_ = window_.get();
    end_ = at_ + kept + wanted;
    return BlockCode::kOk;
}

// Marks the blocks of a new pending run of the plane's own grid as claimed. A run naming a
// block that a pending run names already waits for that one to be in place first, so the
// later run's pixels win as the file orders them.
std::int32_t claimRunBlocks(BlkImgChannel &plane, const StoredGrid &grid, RunBatch &batch,
                            const RunHead &run) {
    auto forEachBlock = [&](auto fn) {
        std::int32_t col = run.col;
        std::int32_t row = run.row;
        for (std::uint32_t i = 0; i < run.count && grid.contains(col, row);
             ++i, grid.advance(col, row))
            if (fn(BlockPoint{col, row}))
                return true;
        return false;
    };
    if (forEachBlock([&](BlockPoint at) { return batch.claimed(plane, at); })) {
        // The new run is the batch's last entry: it waits while the others are placed and
        // then starts the next batch.
        const std::size_t held = --batch.count;
        if (const std::int32_t code = flushDataRuns(plane, grid, batch))
            return code;
        std::swap(batch.runs[0], batch.runs[held]);
        batch.count = 1;
    }
    forEachBlock([&](BlockPoint at) {
        batch.claimedBy[static_cast<std::size_t>(plane.indexOf(at))] = batch.number;
        return false;
    });
    return BlockCode::kOk;
}

// A uniform run: one 32-bit value per block. A block that a pending data run names gets its
// value only after that run is in place, so the file's order decides which one stays.
std::int32_t readUniformRun(RunBytes &bytes, BlkImgChannel &plane, const StoredGrid &grid,
                            const RunHead &run, RunBatch &batch) {
    if (run.bits != 32 || std::uint64_t{run.size} != 4ull * run.count)
        return BlockCode::kBadDataFormat;
    const std::uint8_t *values = nullptr;
    if (const std::int32_t code = bytes.take(run.size, values))
        return code;
    std::int32_t col = run.col;
    std::int32_t row = run.row;
    for (std::uint32_t i = 0; i < run.count; ++i, grid.advance(col, row)) {
        const std::uint32_t value = getU32(values + 4 * i);
        if (!grid.contains(col, row))
            return BlockCode::kBadDataFormat;
        const BlockPoint at{col, row};
        // Blocks of another grid overlap the plane's blocks in ways not tracked: every
        // pending run goes first.
        if (grid.sameAsPlane ? batch.claimed(plane, at) : batch.count > 0)
            if (const std::int32_t code = flushDataRuns(plane, grid, batch))
                return code;
        if (grid.sameAsPlane) {
            // The stored grid is the plane's (and the plane is no constant one): the record
            // is there, and only an allocated block has anything to give back.
            ImgBlock &block = plane.blocks[static_cast<std::size_t>(plane.indexOf(at))];
            if (block.hasData)
                plane.freeBlockData(block);
            block.value = value;
            continue;
        }
        const Box area{col * grid.blockW, row * grid.blockH, grid.blockW, grid.blockH};
        if (!plane.fillBox(area, value, 1))
            return BlockCode::kFillFailed;
    }
    return BlockCode::kOk;
}

// Reads the runs of a plane, `left` bytes by its header.
std::int32_t readRuns(File &file, BlkImgChannel &plane, const StoredGrid &grid,
                      std::uint64_t left) {
    RunBatch batch;
    if (grid.sameAsPlane)
        batch.claimedBy.assign(plane.blocks.size(), 0);
    RunBytes bytes(file, left, plane, grid, batch);
    while (bytes.left() > 0) {
        const std::uint8_t *h = nullptr;
        if (const std::int32_t code = bytes.take(16, h))
            return code;
        RunHead run;
        run.blockW = getU16(h);
        run.blockH = getU16(h + 2);
        run.kind = h[4];
        run.bits = h[5];
        run.col = static_cast<std::int16_t>(getU16(h + 6));
        run.row = static_cast<std::int16_t>(getU16(h + 8));
        run.count = getU16(h + 10);
        run.size = getU32(h + 12);
        if (run.blockW != grid.blockW || run.blockH != grid.blockH)
            return BlockCode::kBadDataFormat;
        std::int32_t code = BlockCode::kBadDataFormat;
        if (run.kind == 1) {
            code = readUniformRun(bytes, plane, grid, run, batch);
        } else if (run.kind == 2) {
            code = readDataRun(bytes, plane, grid, run, batch);
            if (code == BlockCode::kOk && grid.sameAsPlane)
                code = claimRunBlocks(plane, grid, batch, run);
            if (code == BlockCode::kOk && !grid.sameAsPlane && batch.count >= kForeignRunBatch)
                code = flushDataRuns(plane, grid, batch);
        }
        // A run before this one that cannot be expanded is the first failure in file order.
        // (A batch that failed to expand has nothing pending any more.)
        if (code != BlockCode::kOk) {
            const std::int32_t earlier = flushDataRuns(plane, grid, batch);
            return earlier != BlockCode::kOk ? earlier : code;
        }
    }
    // What follows the plane (mostly the next planes) is read while its last runs expand.
    if (ReadAhead *ahead = ReadAhead::of(file); ahead != nullptr && batch.count > 0)
        ahead->start(file.position());
    return flushDataRuns(plane, grid, batch);
}

// What a plane held before its runs were read, to put it back should they fail. The planes
// read are mostly new ones, one value throughout: that value is all that is kept of them, so
// that a large paper's planes are not copied block by block (nor a second grid of records
// made for each) only to be thrown away. Any other plane is copied whole. The stale flags are
// not part of it.
class PlaneSnapshot {
public:
    // kOk, or kObjectCreate / kCopyFailed when the copy cannot be made.
    std::int32_t take(const BlkImgChannel &plane) {
        if (const std::optional<std::uint32_t> value = oneValue(plane)) {
            value_ = *value;
            return BlockCode::kOk;
        }
        copy_ = std::make_unique<BlkImgChannel>(plane.blockSize);
        if (!copy_->create(plane.rect, true) || copy_->blocks.size() != plane.blocks.size())
            return BlockCode::kObjectCreate;
        return copyAll(*copy_, plane) ? BlockCode::kOk : BlockCode::kCopyFailed;
    }
    bool restore(BlkImgChannel &plane) const {
        if (copy_ != nullptr)
            return copyAll(plane, *copy_);
        for (ImgBlock &block : plane.blocks) {
            if (block.hasData && !plane.freeBlockData(block))
                return false;
            block.value = value_;
        }
        return true;
    }

private:
    // The value of a plane whose blocks are all uniform with one value.
    static std::optional<std::uint32_t> oneValue(const BlkImgChannel &plane) {
        if (plane.blocks.empty())
            return std::nullopt;
        const std::uint32_t value = plane.blocks.front().value;
        for (const ImgBlock &block : plane.blocks)
            if (block.hasData || block.value != value)
                return std::nullopt;
        return value;
    }
    static bool copyAll(BlkImgChannel &to, const BlkImgChannel &from) {
        for (const ImgBlock &block : from.blocks) {
            const BlockPoint at = from.pointOf(block);
            if (!copyBlock(to, from, at, at))
                return false;
        }
        return true;
    }

    std::uint32_t value_ = 0;
    std::unique_ptr<BlkImgChannel> copy_;
};

std::int32_t readPlaneHead(File &file, std::uint8_t (&b)[kBlockHeadSize + kPlaneHeaderSize]) {
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != kBimgTag)
        return BlockCode::kBadTag;
    if (getU32(b + 4) <= kPlaneHeaderSize)
        return BlockCode::kBadBlockLength;
    return BlockCode::kOk;
}

} // namespace

std::int32_t BlockFileReader::readBlkImg(File &file, BlkPlanes &planes) {
    std::uint8_t b[kBlockHeadSize + kPlaneHeaderSize];
    if (const std::int32_t code = readPlaneHead(file, b))
        return code;
    const std::uint64_t body = getU32(b + 4);
    const std::uint8_t *h = b + kBlockHeadSize;
    std::int32_t channel = h[0];
    if (channel >= kExtraChannelBase && channel < kExtraChannelBase + 16)
        channel -= kExtraChannelBase;
    BlkImgChannel *plane = channel < planes.planeCount ? planes.plane(channel) : nullptr;
    if (plane == nullptr || h[1] != 8 || !plane->isValid() ||
        plane->blocks.size() != static_cast<std::size_t>(std::int64_t{plane->cols} * plane->rows)) {
        logError("readBlkImg: plane type mismatch. (ch=" + std::to_string(h[0]) +
                 ", bpp=" + std::to_string(h[1]) + ")\n");
        return BlockCode::kBadDataFormat;
    }
    StoredGrid grid;
    grid.blockW = getI32(h + 20);
    grid.blockH = getI32(h + 24);
    grid.firstCol = getI32(h + 28);
    grid.firstRow = getI32(h + 32);
    grid.cols = getI32(h + 36);
    grid.rows = getI32(h + 40);
    grid.sameAsPlane = grid.blockW == plane->blockSize && grid.blockH == plane->blockSize;
    if (grid.sameAsPlane) {
        if (grid.firstCol != plane->firstCol || grid.firstRow != plane->firstRow ||
            grid.cols != plane->cols || grid.rows != plane->rows) {
            logError("readBlkImg: plane block count mismatch.\n");
            return BlockCode::kBadDataFormat;
        }
    } else if (!foreignGridFits(grid)) {
        return BlockCode::kBadDataFormat;
    }
    if (plane->getKind() == kBlkImgDummyChannelKind) {
        // A constant plane takes no stored pixels.
        file.seek(static_cast<std::int64_t>(body - kPlaneHeaderSize), File::SeekFrom::Current);
        return BlockCode::kOk;
    }
    // A plane that fails halfway is put back as it was.
    PlaneSnapshot before;
    if (const std::int32_t code = before.take(*plane))
        return code;
    const std::int32_t code =
        runGuarded([&] { return readRuns(file, *plane, grid, body - kPlaneHeaderSize); });
    if (code != BlockCode::kOk && !before.restore(*plane))
        return BlockCode::kCopyFailed;
    return code;
}

std::int32_t BlockFileReader::skipImageBlock(File &file) {
    const auto start = static_cast<std::int64_t>(file.position());
    BlockHead head;
    if (!readHead(file, head))
        return BlockCode::kShortRead;
    if (head.tag != kBimgTag)
        return BlockCode::kBadTag;
    if (head.size <= kPlaneHeaderSize)
        return BlockCode::kBadBlockLength;
    const std::uint64_t end = static_cast<std::uint64_t>(start) + kBlockHeadSize + head.size;
    if (end > file.length())
        return BlockCode::kSeekError;
    file.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    return BlockCode::kOk;
}

std::int32_t BlockFileReader::readPlanes(File &file, BlkPlanes &planes, std::int32_t count) {
    std::int32_t failure = BlockCode::kOk;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto start = static_cast<std::int64_t>(file.position());
        const std::int32_t code = runGuarded([&] { return readBlkImg(file, planes); });
        if (code == BlockCode::kOk)
            continue;
        // The plane stays as it was and the next one is read, so the file stays in step;
        // the owner learns that one of its planes is missing.
        if (failure == BlockCode::kOk)
            failure = code;
        file.seek(start, File::SeekFrom::Begin);
        if (const std::int32_t skip = skipImageBlock(file))
            return skip;
    }
    return failure;
}

std::int32_t BlockFileReader::readExtraPlanes(File &file, BlkPlanes &planes) {
    if (planes.kind() != kBlkPlaneGA8Kind)
        return BlockCode::kWrongType;
    return readPlanes(file, planes, 2);
}

} // namespace morvane
