/*
 * Runs a filter over an image block by block, building each result in work planes before the block
 * is written. runBlockFilter clips the rectangle, spreads the rows of blocks over the threads and
 * calls a block callback. The callbacks share runPixelBlock: blockParts picks the pixels, the
 * job's routine fills planes 1 to 4, and writeFilteredBlock merges under the mask and writes. The
 * job's work must be prepared beforehand, because the callbacks use its planes without checking.
 * Threads share the source, the mask and the job's parameter, but not work planes.
 */
#include "core/filters/filterRunner.h"

#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace morvane {

const char *const kFilterStartFailedText =
    "フィルタ起動に失敗しました！ (おそらくメモリ不足です)(38)\n";

bool checkFilterImages(const BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask) {
    return isBlkPlaneKind(dst.kind()) && isFlatPlaneKind(src.kind()) &&
           (!mask || isFlatPlaneKind(mask->kind()));
}

// The row step is checked as well as the allocation, because writeWorkPlanes passes bare plane
// pointers and the block's byte count: padding between rows would shift every row after the first.
bool prepareFilterWork(FilterWork &work, const BlkPlanes &dst) {
    const std::int32_t b = dst.grid.blockSize;
    // Whole blocks are handed back as one contiguous plane each.
    if (work.prepare(b, b) && work.planeStep == b)
        return true;
    threadSink().warning(kFilterStartFailedText, nullptr, {}, BoxStyle::Warning);
    return false;
}

namespace {

// Work planes like the job's for each thread but the caller's that a run over `rows` rows of
// blocks can use; none when the run takes one thread or they cannot all be had.
std::vector<std::unique_ptr<FilterWork>> threadWorks(const FilterJob &job, std::size_t rows) {
    std::vector<std::unique_ptr<FilterWork>> works;
    const std::size_t threads = WorkerPool::instance().threadsFor(rows, 1);
    if (threads <= 1 || job.work == nullptr || !job.work->prepared)
        return works;
    try {
        // The calling thread uses job.work, so 4 threads need 3 more sets.
        while (works.size() + 1 < threads) {
            auto work = std::make_unique<FilterWork>();
            // One failure gives up the sets already made; the empty list makes runBlockFilter do
            // all rows on the calling thread with job.work.
            if (!work->prepare(job.work->width, job.work->height))
                return {};
            works.push_back(std::move(work));
        }
    } catch (const std::bad_alloc &) {
        return {};
    }
    return works;
}

} // namespace

bool runBlockFilter(Box &rect, BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                    FilterBlockFn fn, FilterJob &job) {
    // No overlap still counts as success, so only the zeroed size in rect tells the caller that
    // nothing was visited.
    if (!intersectBox(rect, dst.box()) || !intersectBox(rect, src.box())) {
        rect.w = rect.h = 0;
        return true;
    }
    const BlockBase &g = dst.grid;
    // The last pixel decides the last block: with blocks of 64 starting at 0, x = 0 and w = 64 end
    // at pixel 63 in block 0, while x + w would bring in block 1.
    const std::int32_t bx0 = g.blockOf(rect.x), bx1 = g.blockOf(rect.x + rect.w - 1);
    const std::int32_t by0 = g.blockOf(rect.y), by1 = g.blockOf(rect.y + rect.h - 1);
    const auto rows = static_cast<std::size_t>(by1 - by0 + 1);
    const auto filterRow = [&](std::size_t row, FilterJob &rowJob) {
        const std::int32_t by = by0 + static_cast<std::int32_t>(row);
        // The callback's result is dropped, so a block that returns 0 does not stop the others.
        for (std::int32_t bx = bx0; bx <= bx1; ++bx)
            fn(dst, src, mask, BlockPoint{bx, by}, rowJob);
    };
    // Every block is filtered from the source alone into its own pixels, so the rows of
    // blocks are spread over the worker threads, each thread with work planes of its own.
    const std::vector<std::unique_ptr<FilterWork>> works = threadWorks(job, rows);
    if (works.empty()) {
        for (std::size_t row = 0; row < rows; ++row)
            filterRow(row, job);
        return true;
    }
    // The row count and the 1 match those threadWorks gave to threadsFor; the two calls must stay
    // in step, or a slot could exceed the work sets made.
    parallelFor(rows, 1, [&](std::size_t row) {
        const std::size_t slot = WorkerPool::threadSlot();
        // The job is copied so that its work pointer can be changed without disturbing other
        // threads. Slot 0 keeps job.work, slot 1 takes works[0].
        FilterJob rowJob = job;
        if (slot > 0)
            rowJob.work = works[slot - 1].get();
        filterRow(row, rowJob);
    });
    return true;
}

bool writeWorkPlanes(BlkPlanes &dst, BlockPoint block, FilterWork &work, std::int32_t from,
                     std::uint32_t planeMask) {
    const std::uint8_t *buffers[8] = {};
    // With from = 4 and 4 planes, n is 4 and the write goes on; with 5 planes, n = 4 falls short
    // and nothing is written.
    const std::int32_t n = std::min<std::int32_t>(dst.planeCount, 8 - from);
    if (n < dst.planeCount)
        return false;
    for (std::int32_t i = 0; i < n; ++i)
        buffers[i] = work.plane[from + i];
    return dst.writeBlock(block, buffers, dst.planeCount, dst.grid.blockBytes, planeMask);
}

namespace {

// Region of the block inside the source and the part of it that is processed.
struct BlockParts {
    Point origin;
    Box region;
    Box processed;
};

// 1 when there is nothing to do, 0 when the block cannot be read, -1 to go on.
int blockParts(const BlkPlanes &dst, const PlaneArrayN &src, BlockPoint block, const FilterJob &job,
               BlockParts &out) {
    const Box blockBox = dst.grid.blockRect(block);
    out.origin = {blockBox.x, blockBox.y};
    out.region = blockBox;
    if (!intersectBox(out.region, src.box()))
        return 1;
    // runPixelBlock takes pointers to four planes, so a source with fewer cannot be used.
    if (src.planeCount < 4)
        return 0;
    // Clip and reach narrow only the processed part; region stays whole so that the pixels around
    // it can be copied unfiltered.
    out.processed = out.region;
    if (job.clip && !intersectBox(out.processed, *job.clip))
        return 1;
    if (job.reach > 0) {
        const Box s = src.box();
        // With reach 2, a source 100 wide from 0 leaves pixels 2..97, a width of 96, and pixel 97
        // still reads no further than 99.
        const Box inner{s.x + job.reach, s.y + job.reach, s.w - 2 * job.reach, s.h - 2 * job.reach};
        if (inner.isEmpty() || !intersectBox(out.processed, inner))
            return 1;
    }
    return -1;
}

// The step is widened before the multiplication so that a large image cannot overflow 32 bits.
std::uint8_t *at(std::uint8_t *p, std::int32_t step, std::int32_t dx, std::int32_t dy) {
    return p + dx + static_cast<std::int64_t>(step) * dy;
}

// Merges the filtered work planes 1..4 into an unfiltered copy in planes 5..8 under the mask
// and writes the block; without a mask writes planes 1..4 as they are.
int writeFilteredBlock(BlkPlanes &dst, const PlaneArrayN *mask, const BlockParts &parts,
                       BlockPoint block, std::uint8_t *const srcPlanes[4],
                       const std::int32_t srcSteps[4], FilterWork &work, std::int32_t planes) {
    if (!mask)
        return writeWorkPlanes(dst, block, work, 0, 0xF) ? 1 : 0;
    const std::int32_t b = dst.grid.blockSize;
    const std::int32_t step = work.planeStep;
    const bool whole = parts.processed.w == b && parts.processed.h == b;
    // Pixels the source does not cover get 255 instead of leftovers from the previous block; the
    // copy below then overwrites the region, so the fill must come first.
    if (!whole)
        for (int i = 4; i < 8; ++i)
            fill8(work.plane[i], step, {b, b}, 255);
    const std::int64_t off = workOffset(work, parts.origin, {parts.region.x, parts.region.y});
    for (int i = 0; i < 4; ++i)
        copy8(srcPlanes[i], srcSteps[i], work.plane[4 + i] + off, step,
              {parts.region.w, parts.region.h});
    // Outside the mask's box the unfiltered copy stands, as under weight 0. A block the mask
    // misses returns before the write and leaves dst as it was.
    Box merge = parts.processed;
    if (!intersectBox(merge, mask->box()))
        return 0;
    std::uint8_t *m = nullptr;
    std::int32_t mStep = 0;
    if (!mask->getPixelPtrs({merge.x, merge.y}, &m, 1, &mStep))
        return 0;
    const std::int64_t mo = workOffset(work, parts.origin, {merge.x, merge.y});
    // With planes = 3, plane 8 is left out and the unfiltered alpha is written back whatever the
    // mask holds.
    for (std::int32_t i = 0; i < planes; ++i)
        maskMerge8(work.plane[4 + i] + mo, step, work.plane[i] + mo, step, m, mStep,
                   {merge.w, merge.h});
    return writeWorkPlanes(dst, block, work, 4, 0xF) ? 1 : 0;
}

int runPixelBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, BlockPoint block,
                  FilterJob &job, std::int32_t mergePlanes, bool byRegion) {
    BlockParts parts;
    if (const int r = blockParts(dst, src, block, job, parts); r >= 0)
        return r;
    std::uint8_t *sp[4];
    std::int32_t ss[4];
    if (!src.getPixelPtrs({parts.region.x, parts.region.y}, sp, 4, ss))
        return 0;
    FilterWork &work = *job.work;
    const std::int32_t b = dst.grid.blockSize;
    const std::int32_t step = work.planeStep;
    // The routine fills only the processed part but the whole block is written, so the rest of the
    // region must hold source pixels first. A fully processed block needs no copy, as every pixel
    // is about to be overwritten.
    if (parts.processed.w < b || parts.processed.h < b) {
        const std::int64_t off = workOffset(work, parts.origin, {parts.region.x, parts.region.y});
        for (int i = 0; i < 4; ++i)
            copy8(sp[i], ss[i], work.plane[i] + off, step, {parts.region.w, parts.region.h});
    }
    const std::int64_t po = workOffset(work, parts.origin, {parts.processed.x, parts.processed.y});
    std::uint8_t *const out[4] = {work.plane[0] + po, work.plane[1] + po, work.plane[2] + po,
                                  work.plane[3] + po};
    if (byRegion) {
        job.region(src, parts.processed, out, step, work, job.param);
    } else {
        // The source pointers start at the region, the outputs at the processed part: a region
        // from x = 64 clipped to start at 70 gives dx = 6.
        const std::int32_t dx = parts.processed.x - parts.region.x;
        const std::int32_t dy = parts.processed.y - parts.region.y;
        const std::uint8_t *const in[4] = {at(sp[0], ss[0], dx, dy), at(sp[1], ss[1], dx, dy),
                                           at(sp[2], ss[2], dx, dy), at(sp[3], ss[3], dx, dy)};
        job.pixel(in, ss, out, step, work, parts.processed.w, parts.processed.h, job.param);
    }
    return writeFilteredBlock(dst, mask, parts, block, sp, ss, work, mergePlanes);
}

} // namespace

int filterBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, BlockPoint block,
                FilterJob &job) {
    return runPixelBlock(dst, src, mask, block, job, 4, false);
}

// Differs from filterBlock only under a mask; without one, the routine's alpha plane is written
// too.
int filterBlockRGB(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                   BlockPoint block, FilterJob &job) {
    return runPixelBlock(dst, src, mask, block, job, 3, false);
}

// Here job.region must be set instead of job.pixel; it finds its source pixels itself from the
// processed box.
int filterRegionBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                      BlockPoint block, FilterJob &job) {
    return runPixelBlock(dst, src, mask, block, job, 4, true);
}

} // namespace morvane
