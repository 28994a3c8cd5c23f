#include "core/base/blkPlanes.h"
#include "core/base/blockWalk.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/planeBlocks.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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

std::int32_t readUniformRun(File &file, BlkImgChannel &plane, const StoredGrid &grid,
                            const RunHead &run, std::uint64_t left) {
    if (run.bits != 32 || std::uint64_t{run.size} != 4ull * run.count)
        return BlockCode::kBadDataFormat;
    if (run.size > left)
        return BlockCode::kBadBlockLength;
    std::vector<std::uint8_t> values(run.size);
    if (!BlockFileReader::readExact(file, values.data(), values.size()))
        return BlockCode::kShortRead;
    std::int32_t col = run.col;
    std::int32_t row = run.row;
    for (std::uint32_t i = 0; i < run.count; ++i, grid.advance(col, row)) {
        const std::uint32_t value = getU32(values.data() + 4 * i);
        if (!grid.contains(col, row))
            return BlockCode::kBadDataFormat;
        if (grid.sameAsPlane) {
            ImgBlock &block = plane.blockAt(BlockPoint{col, row});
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

// Copies one stored block of the plane's own size into its block.
std::int32_t putBlock(BlkImgChannel &plane, std::int32_t col, std::int32_t row,
                      const std::uint8_t *pixels) {
    const BlockPoint at{col, row};
    if (!plane.inRange(at))
        return BlockCode::kObjectCreate;
    ImgBlock &block = plane.blockAt(at);
    if (!plane.allocBlockData(block) || block.image == nullptr || !block.image->isValid())
        return BlockCode::kObjectCreate;
    DibCore &image = *block.image;
    if (image.imageBytes() != static_cast<std::uint64_t>(plane.blockBytes))
        return BlockCode::kBadDataLength;
    const auto rowBytes = static_cast<std::size_t>(image.width) * image.bytesPerPixel;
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

// Data runs wait in batches of this many for their expansion, and each thread expands at
// least kRunsPerThread of them.
constexpr std::size_t kRunBatch = 64;
constexpr std::size_t kRunsPerThread = 4;

// A data run read from the file and not yet expanded.
struct PendingRun {
    RunHead run;
    std::vector<std::uint8_t> stored;
    std::uint32_t packed = 0;
    std::vector<std::uint8_t> pixels;
    std::int32_t code = BlockCode::kOk;
};

// Checks a data run's header against what the block still holds and reads its stored bytes.
std::int32_t readDataRun(File &file, const BlkImgChannel &plane, const StoredGrid &grid,
                         PendingRun &pending, std::uint64_t left) {
    const RunHead &run = pending.run;
    if (run.bits != 8)
        return BlockCode::kBadDataFormat;
    std::uint8_t more[12];
    if (left < sizeof more)
        return BlockCode::kBadBlockLength;
    if (!BlockFileReader::readExact(file, more, sizeof more))
        return BlockCode::kShortRead;
    left -= sizeof more;
    const std::uint16_t compression = getU16(more);
    const std::uint32_t raw = getU32(more + 4);
    const std::uint32_t packed = getU32(more + 8);
    const std::uint64_t blockBytes = std::uint64_t(grid.blockW) * std::uint64_t(grid.blockH);
    if (compression != 1 || std::uint64_t{raw} != blockBytes * run.count || run.count == 0 ||
        raw > std::max(kRunRawLimit, blockBytes) || packed > run.size)
        return BlockCode::kBadDataFormat;
    if (grid.sameAsPlane && blockBytes != static_cast<std::uint64_t>(plane.blockBytes))
        return BlockCode::kBadDataFormat;
    if (run.size > left)
        return BlockCode::kBadBlockLength;
    pending.stored.resize(run.size);
    pending.pixels.resize(raw);
    pending.packed = packed;
    if (!BlockFileReader::readExact(file, pending.stored.data(), pending.stored.size()))
        return BlockCode::kShortRead;
    return BlockCode::kOk;
}

// Puts an expanded data run's blocks into the plane.
std::int32_t placeDataRun(BlkImgChannel &plane, const StoredGrid &grid, const PendingRun &pending) {
    const std::uint64_t blockBytes = std::uint64_t(grid.blockW) * std::uint64_t(grid.blockH);
    std::int32_t col = pending.run.col;
    std::int32_t row = pending.run.row;
    for (std::uint32_t i = 0; i < pending.run.count; ++i, grid.advance(col, row)) {
        if (!grid.contains(col, row))
            return BlockCode::kObjectCreate;
        const std::uint8_t *from = pending.pixels.data() + blockBytes * i;
        const std::int32_t code = grid.sameAsPlane ? putBlock(plane, col, row, from)
                                                   : paintBlock(plane, grid, col, row, from);
        if (code != BlockCode::kOk)
            return code;
    }
    return BlockCode::kOk;
}

// Expands the pending data runs side by side, then places them in file order.
std::int32_t flushDataRuns(BlkImgChannel &plane, const StoredGrid &grid,
                           std::vector<PendingRun> &pending) {
    parallelFor(pending.size(), kRunsPerThread, [&](std::size_t i) {
        PendingRun &p = pending[i];
        p.code = lzhExpand(p.stored.data(), p.packed, p.pixels.data(), p.pixels.size());
    });
    for (const PendingRun &p : pending) {
        if (p.code != BlockCode::kOk)
            return p.code;
        if (const std::int32_t code = placeDataRun(plane, grid, p))
            return code;
    }
    pending.clear();
    return BlockCode::kOk;
}

std::int32_t readRuns(File &file, BlkImgChannel &plane, const StoredGrid &grid,
                      std::uint64_t left) {
    std::vector<PendingRun> pending;
    while (left > 0) {
        std::uint8_t h[16];
        if (left < sizeof h)
            return BlockCode::kBadBlockLength;
        if (!BlockFileReader::readExact(file, h, sizeof h))
            return BlockCode::kShortRead;
        left -= sizeof h;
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
            // Runs name blocks of their own; a uniform run need not wait for the data runs.
            code = readUniformRun(file, plane, grid, run, left);
            left -= std::min<std::uint64_t>(left, run.size);
        } else if (run.kind == 2) {
            pending.emplace_back();
            pending.back().run = run;
            code = readDataRun(file, plane, grid, pending.back(), left);
            left -= std::min<std::uint64_t>(left, std::uint64_t{run.size} + 12);
            if (code == BlockCode::kOk && pending.size() >= kRunBatch)
                code = flushDataRuns(plane, grid, pending);
        }
        if (code != BlockCode::kOk)
            return code;
    }
    return flushDataRuns(plane, grid, pending);
}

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
    // A plane that fails halfway is put back as it was from a copy taken first; the planes
    // read here are new, so the copy is mostly uniform blocks and costs little.
    BlkImgChannel before(plane->blockSize);
    if (!before.create(plane->rect, true) || before.blocks.size() != plane->blocks.size())
        return BlockCode::kObjectCreate;
    auto copyAll = [](BlkImgChannel &to, const BlkImgChannel &from) {
        for (const ImgBlock &block : from.blocks) {
            const BlockPoint at = from.pointOf(block);
            if (!copyBlock(to, from, at, at))
                return false;
        }
        return true;
    };
    if (!copyAll(before, *plane))
        return BlockCode::kCopyFailed;
    const std::int32_t code =
        runGuarded([&] { return readRuns(file, *plane, grid, body - kPlaneHeaderSize); });
    if (code != BlockCode::kOk && !copyAll(*plane, before))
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
