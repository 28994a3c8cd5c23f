#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/paper/masks/mask.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace morvane {

namespace {

// Data runs hold at most this many bytes of pixels, so a large plane is compressed in
// pieces with bounded buffers.
constexpr std::int64_t kRunRawLimit = 131072;
constexpr std::int64_t kRunCountLimit = std::numeric_limits<std::uint16_t>::max();
// Runs (of up to 128 KiB each) compressed by one thread before another one is worth starting.
constexpr std::size_t kRunsPerThread = 4;

// What a block of a plane is in the file: allocated (its pixels) or uniform (one value). The
// constant planes of single-colour layers and folders are uniform throughout.
struct BlockState {
    bool allocated = false;
    std::uint32_t value = 0;
};

// The states of a plane's blocks, its kind looked up once.
class PlaneStates {
public:
    explicit PlaneStates(const BlkImgChannel &plane)
        : blocks_(plane.blocks.data()), constant_(plane.getKind() == kBlkImgDummyChannelKind),
          value_(constant_ ? static_cast<const BlkImgDummyChannel &>(plane).value : 0) {}

    BlockState operator[](std::int64_t index) const {
        if (constant_)
            return {false, value_};
        const ImgBlock &block = blocks_[index];
        return {block.hasData, block.hasData ? 0u : block.value};
    }

private:
    const ImgBlock *blocks_;
    bool constant_;
    std::uint32_t value_;
};

BlockPoint pointAt(const BlkImgChannel &plane, std::int64_t index) {
    return BlockPoint{plane.firstCol + static_cast<std::int32_t>(index % plane.cols),
                      plane.firstRow + static_cast<std::int32_t>(index / plane.cols)};
}

void putRunStart(std::uint8_t *head, const BlkImgChannel &plane, std::uint8_t kind,
                 std::uint8_t bits, std::int64_t first, std::int64_t count) {
    const BlockPoint at = pointAt(plane, first);
    putU16(head, static_cast<std::uint16_t>(plane.blockSize));
    putU16(head + 2, static_cast<std::uint16_t>(plane.blockSize));
    head[4] = kind;
    head[5] = bits;
    putU16(head + 6, static_cast<std::uint16_t>(static_cast<std::int16_t>(at.col)));
    putU16(head + 8, static_cast<std::uint16_t>(static_cast<std::int16_t>(at.row)));
    putU16(head + 10, static_cast<std::uint16_t>(count));
}

constexpr std::size_t kUniformHeadSize = 16;
constexpr std::size_t kDataHeadSize = 28;

// One run of blocks in grid order.
struct Run {
    std::int64_t first = 0;
    std::int64_t count = 0;
    bool allocated = false;
    // The run as the file stores it, made before anything is written: a uniform run's head
    // and values, a data run's head, compressed pixels and padding.
    MallocBuffer bytes;
    std::size_t size = 0;
    std::int32_t code = BlockCode::kOk;
};

// Makes a uniform run's bytes: its head and one 32-bit value per block.
void recordUniformRun(const BlkImgChannel &plane, const PlaneStates &states, Run &run) {
    const std::size_t size = kUniformHeadSize + 4 * static_cast<std::size_t>(run.count);
    run.bytes.reset(static_cast<std::uint8_t *>(std::malloc(size)));
    if (run.bytes == nullptr) {
        run.code = BlockCode::kNoMemory;
        return;
    }
    std::uint8_t *out = run.bytes.get();
    putRunStart(out, plane, 1, 32, run.first, run.count);
    putU32(out + 12, static_cast<std::uint32_t>(4 * run.count));
    for (std::int64_t i = 0; i < run.count; ++i)
        putU32(out + kUniformHeadSize + 4 * i, states[run.first + i].value);
    run.size = size;
}

// Gathers the pixels of a data run's blocks, block after block, compresses them and makes the
// run's bytes.
std::int32_t compressRun(const BlkImgChannel &plane, Run &run) {
    const auto blockBytes = static_cast<std::size_t>(plane.blockBytes);
    const std::size_t rawSize = blockBytes * static_cast<std::size_t>(run.count);
    std::unique_ptr<std::uint8_t[]> raw;
    try {
        raw = std::make_unique_for_overwrite<std::uint8_t[]>(rawSize);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return BlockCode::kNoMemory;
    }
    for (std::int64_t i = 0; i < run.count; ++i) {
        const ImgBlock &block = plane.blocks[static_cast<std::size_t>(run.first + i)];
        if (!block.hasData || block.image == nullptr || !block.image->isValid())
            return BlockCode::kBadDataFormat;
        const DibCore &image = *block.image;
        if (image.imageBytes() != blockBytes)
            return BlockCode::kBadDataLength;
        std::uint8_t *to = raw.get() + blockBytes * static_cast<std::size_t>(i);
        const auto rowBytes = static_cast<std::size_t>(image.width) * image.bytesPerPixel;
        for (std::int32_t y = 0; y < image.height; ++y)
            std::memcpy(to + rowBytes * static_cast<std::size_t>(y), image.getPixelPtr(0, y),
                        rowBytes);
    }
    MallocBuffer packed;
    std::size_t packedSize = 0;
    if (const std::int32_t code = lzhCompress(raw.get(), rawSize, packed, packedSize))
        return code;
    raw.reset();
    // The head goes in front of the compressed bytes and the padding after them, so that the
    // run is written at once.
    const std::size_t stored = (packedSize + 3) & ~std::size_t{3};
    const std::size_t size = kDataHeadSize + stored;
    auto *bytes = static_cast<std::uint8_t *>(std::realloc(packed.get(), size));
    if (bytes == nullptr)
        return BlockCode::kNoMemory;
    packed.release();
    run.bytes.reset(bytes);
    std::memmove(bytes + kDataHeadSize, bytes, packedSize);
    std::memset(bytes + kDataHeadSize + packedSize, 0, stored - packedSize);
    putRunStart(bytes, plane, 2, 8, run.first, run.count);
    putU32(bytes + 12, static_cast<std::uint32_t>(stored));
    putU16(bytes + 16, 1);
    putU16(bytes + 18, 0);
    putU32(bytes + 20, static_cast<std::uint32_t>(rawSize));
    putU32(bytes + 24, static_cast<std::uint32_t>(packedSize));
    run.size = size;
    return BlockCode::kOk;
}

// The plane's blocks grouped into runs: blocks of one state in a row, data runs cut at the
// raw limit and uniform runs at the 16-bit count. The uniform runs' bytes are made here.
std::vector<Run> runsOf(const BlkImgChannel &plane) {
    const PlaneStates states(plane);
    const std::int64_t total = std::int64_t{plane.cols} * plane.rows;
    const std::int64_t dataLimit = std::max<std::int64_t>(1, kRunRawLimit / plane.blockBytes);
    std::vector<Run> runs;
    Run run;
    run.allocated = states[0].allocated;
    for (std::int64_t i = 1; i <= total; ++i) {
        const bool allocated = i < total && states[i].allocated;
        const std::int64_t limit = run.allocated ? dataLimit : kRunCountLimit;
        if (i == total || allocated != run.allocated || i - run.first >= limit) {
            run.count = i - run.first;
            if (!run.allocated)
                recordUniformRun(plane, states, run);
            runs.push_back(std::move(run));
            run = Run{};
            run.first = i;
            run.allocated = allocated;
        }
    }
    return runs;
}

// The runs of a plane with its data runs compressed, side by side on the worker pool.
std::vector<Run> packedRunsOf(const BlkImgChannel &plane) {
    std::vector<Run> runs = runsOf(plane);
    parallelFor(runs.size(), kRunsPerThread, [&](std::size_t i) {
        if (runs[i].allocated)
            runs[i].code = compressRun(plane, runs[i]);
    });
    return runs;
}

} // namespace

struct PackedPlanes::Plane {
    const BlkImgChannel *plane = nullptr;
    std::vector<Run> runs;
};

PackedPlanes::PackedPlanes() = default;
PackedPlanes::~PackedPlanes() = default;

void PackedPlanes::clear() noexcept {
    planes_.clear();
}

void PackedPlanes::pack(const std::vector<const BlkImgChannel *> &planes) noexcept {
    clear();
    try {
        for (const BlkImgChannel *p : planes) {
            const std::int64_t total = std::int64_t{p->cols} * p->rows;
            if (!p->isValid() || total <= 0 || p->bytesPerPixel != 1 ||
                static_cast<std::int64_t>(p->blocks.size()) != total)
                continue; // writePlane refuses it
            planes_.push_back(std::make_unique<Plane>());
            planes_.back()->plane = p;
        }
        // The planes are cut into runs side by side (the records of their uniform runs made
        // on the way), then every data run of every plane is one item, so that no plane waits
        // for another's tail.
        parallelFor(planes_.size(), 1,
                    [&](std::size_t i) { planes_[i]->runs = runsOf(*planes_[i]->plane); });
        struct Item {
            Plane *plane;
            std::size_t run;
        };
        std::vector<Item> items;
        for (const auto &packed : planes_)
            for (std::size_t i = 0; i < packed->runs.size(); ++i)
                if (packed->runs[i].allocated)
                    items.push_back({packed.get(), i});
        parallelFor(items.size(), kRunsPerThread, [&](std::size_t i) {
            Run &run = items[i].plane->runs[items[i].run];
            run.code = compressRun(*items[i].plane->plane, run);
        });
    } catch (...) {
        clear();
    }
}

const PackedPlanes::Plane *PackedPlanes::find(const BlkImgChannel &plane) const {
    const auto at = std::find_if(planes_.begin(), planes_.end(),
                                 [&](const auto &p) { return p->plane == &plane; });
    return at != planes_.end() ? at->get() : nullptr;
}

std::int32_t BlockFileWriter::writePlane(File &file, BlkImgChannel &plane, std::int32_t channel,
                                         PlanePacker *packer) {
    const std::int64_t total = std::int64_t{plane.cols} * plane.rows;
    if (!plane.isValid() || total <= 0 || plane.bytesPerPixel != 1 ||
        static_cast<std::int64_t>(plane.blocks.size()) != total)
        return BlockCode::kBadDataFormat;
    const std::uint64_t headPos = file.position();
    std::uint8_t head[kBlockHeadSize + kPlaneHeaderSize] = {};
    putU32(head, blockTag("BIMG"));
    putU32(head + 4, kPlaneHeaderSize);
    std::uint8_t *h = head + kBlockHeadSize;
    h[0] = static_cast<std::uint8_t>(channel);
    h[1] = 8;
    putI32(h + 4, plane.rect.x);
    putI32(h + 8, plane.rect.y);
    putI32(h + 12, plane.rect.w);
    putI32(h + 16, plane.rect.h);
    putI32(h + 20, plane.blockSize);
    putI32(h + 24, plane.blockSize);
    putI32(h + 28, plane.firstCol);
    putI32(h + 32, plane.firstRow);
    putI32(h + 36, plane.cols);
    putI32(h + 40, plane.rows);
    file.write(head, sizeof head);

    // The data runs are compressed side by side, then everything is written in grid order.
    const PackedPlanes::Plane *held = packer != nullptr ? packer->runsOf(plane) : nullptr;
    std::vector<Run> own;
    if (held == nullptr)
        own = packedRunsOf(plane);
    for (const Run &run : held != nullptr ? held->runs : own) {
        if (run.code != BlockCode::kOk)
            return run.code;
        file.write(run.bytes.get(), run.size);
    }
    patchSize(file, headPos);
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeBlkImgBGRA8(File &file, BlkPlanes &planes, PlanePacker *packer) {
    const std::int32_t kind = planes.kind();
    if (!isBlkPlaneBGRA8Kind(kind) || planes.planeCount != 4)
        return BlockCode::kNotSupported;
    for (std::int32_t i = 0; i < 4; ++i) {
        BlkImgChannel *plane = planes.plane(i);
        const std::int32_t code =
            plane != nullptr ? writePlane(file, *plane, i, packer) : BlockCode::kBadDataFormat;
        if (code != BlockCode::kOk) {
            logError("writeBlkImgBGRA8: failed to write a plane" + std::to_string(i) + ".\n");
            return code;
        }
    }
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeBlkImgExt8(File &file, BlkPlanes &planes, PlanePacker *packer) {
    if (planes.kind() != kBlkPlaneGA8Kind && planes.kind() != kBlkPlaneA8Kind)
        return BlockCode::kNotSupported;
    for (std::int32_t i = 0; i < planes.planeCount; ++i) {
        BlkImgChannel *plane = planes.plane(i);
        const std::int32_t code = plane != nullptr
                                      ? writePlane(file, *plane, kExtraChannelBase + i, packer)
                                      : BlockCode::kBadDataFormat;
        if (code != BlockCode::kOk) {
            logError("writeBlkImgExt8: failed to write a extentional plane" + std::to_string(i) +
                     ".\n");
            return code;
        }
    }
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeBlkImgA8(File &file, Mask &mask) {
    if (!mask.hasImage())
        return BlockCode::kNoData;
    if (mask.kind() != kMaskKind || mask.image()->kind() != kBlkPlaneA8Kind ||
        mask.plane() == nullptr)
        return BlockCode::kNotSupported;
    const std::int32_t code = writePlane(file, *mask.plane(), 0);
    if (code != BlockCode::kOk)
        logError("writeBlkImgA8: failed to write a plane.\n");
    return code;
}

} // namespace morvane
