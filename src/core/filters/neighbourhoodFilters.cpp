/*
 * Applies convolution, blur, median, mosaic and mirror filters to planar images block by block. A
 * public function checks its parameters, packs them into a small struct and hands a FilterJob to
 * runBlockFilter together with a block function. The job carries the struct as an untyped pointer,
 * and the pixel or region callback casts it back, so callback and struct have to match. Bit i of
 * channels selects plane i; the other planes keep their source values. Mirroring has its own block
 * function because its source pixels lie on the far side of the area. The work planes must be
 * prepared before a run starts.
 */
#include "core/filters/neighbourhoodFilters.h"

#include "core/base/pixelMath.h"
#include "core/filters/filterRunner.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// The weights add up to 0, so a flat area gives 0 and only differences from the neighbours remain.
const std::int32_t kEdgeWeights[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
// The weights add up to 4, the divisor sharpenKernel() uses, so flat areas keep their level: at
// level 100 the sum is 800 - 400 = 400, and 400 / 4 = 100.
const std::int32_t kSharpenWeights[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
// Here 12 - 8 = 4 again matches the divisor, but the diagonal neighbours are subtracted too, which
// makes the effect stronger.
const std::int32_t kStrongWeights[9] = {-1, -1, -1, -1, 12, -1, -1, -1, -1};

// Holds a pointer to the kernel, not a copy, so the kernel and its weights must live until the run
// has ended.
struct KernelParam {
    const ConvKernel *kernel;
    std::uint32_t channels;
    bool invert;
};

// Runs once per piece of a block, with src[i] at the source pixel of the first output pixel.
// convolve8 reads around that pixel, which is why the job's reach must cover the kernel.
void convolvePlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                    std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                    std::int32_t h, const void *param) {
    const auto &p = *static_cast<const KernelParam *>(param);
    const ConvKernel &k = *p.kernel;
    const BoxKernel mask{k.width, k.height, k.anchorX, k.anchorY};
    for (int i = 0; i < 4; ++i) {
        if (!((p.channels >> i) & 1)) {
            // The output has to be complete in all four planes, so a plane that is not flagged is
            // carried over instead of being left with old contents.
            copy8(src[i], srcStep[i], dst[i], dstStep, {w, h});
            continue;
        }
        convolve8(src[i], srcStep[i], dst[i], dstStep, {w, h}, mask, k.weights, k.divisor);
        // Inversion works on the saturated bytes and equals 255 - d: a flat area's 0 becomes 255,
        // and a response of 40 becomes 215.
        if (p.invert)
            for (std::int32_t y = 0; y < h; ++y) {
                std::uint8_t *d = rowOf(dst[i], dstStep, y);
                for (std::int32_t x = 0; x < w; ++x)
                    d[x] = static_cast<std::uint8_t>(~d[x]);
            }
    }
}

struct SquareParam {
    std::uint32_t channels;
    BoxKernel kernel;
};

// The operation is a template argument, so each instance is a plain function that fits
// FilterPixelFn, and mean and median share the channel handling.
template <void (*Op)(const std::uint8_t *, std::int32_t, std::uint8_t *, std::int32_t, Size,
                     const BoxKernel &)>
void squarePlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                  std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                  std::int32_t h, const void *param) {
    const auto &p = *static_cast<const SquareParam *>(param);
    for (int i = 0; i < 4; ++i) {
        if ((p.channels >> i) & 1)
            Op(src[i], srcStep[i], dst[i], dstStep, {w, h}, p.kernel);
        else
            copy8(src[i], srcStep[i], dst[i], dstStep, {w, h});
    }
}

void copyPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                std::int32_t h, const void *) {
    for (int i = 0; i < 4; ++i)
        copy8(src[i], srcStep[i], dst[i], dstStep, {w, h});
}

// Stores addresses only: work, clip and the struct behind param must outlive the run. reach is the
// number of pixels the callback reads beyond its output on any side.
FilterJob makeJob(FilterWork &work, const Box *clip, const void *param, std::int32_t reach) {
    FilterJob job;
    job.work = &work;
    job.clip = clip;
    job.param = param;
    job.reach = reach;
    return job;
}

// The job is taken by value so that the callback can be set on the copy. A failed preparation or
// image check ends the call before any block is filtered.
bool runNeighbourhood(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                      FilterWork &work, FilterJob job, FilterPixelFn pixel) {
    if (!prepareFilterWork(work, dst) || !checkFilterImages(dst, src, mask))
        return false;
    job.pixel = pixel;
    return runBlockFilter(rect, dst, src, mask, filterBlock, job);
}

bool runSquare(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
               std::int32_t r, std::int32_t maxRadius, std::uint32_t channels, FilterWork &work,
               const Box *clip, FilterPixelFn pixel) {
    // A radius from a recording is checked before it sizes a mask.
    if (r < 0 || r > maxRadius)
        return false;
    // Having nothing to filter is a success and leaves rect as it was. The radius is tested first,
    // so a bad radius fails even without channels.
    if ((channels & 0xF) == 0)
        return true;
    const Box s = src.box();
    // The sums are made in 64 bits so that a rect near the 32-bit limits cannot wrap round and
    // pass. With src spanning 0 to 100 and r = 3, a rect of x = 3, w = 94 just fits (0 on the
    // left, 100 on the right), while x = 2 is refused. The test uses rect as passed in, before any
    // clipping.
    if (std::int64_t{rect.x} - r < s.x || std::int64_t{rect.y} - r < s.y ||
        std::int64_t{rect.x} + rect.w + r > std::int64_t{s.x} + s.w ||
        std::int64_t{rect.y} + rect.h + r > std::int64_t{s.y} + s.h)
        return false;
    // Radius 2 gives a 5 x 5 mask anchored at its centre (2, 2), and radius 0 a single pixel. The
    // same r is passed on as the reach.
    const SquareParam param{channels, {2 * r + 1, 2 * r + 1, r, r}};
    return runNeighbourhood(dst, src, mask, rect, work, makeJob(work, clip, &param, r), pixel);
}

// Floor division for the cell index of a coordinate (cells stay aligned left of the origin).
std::int32_t floorDiv(std::int64_t v, std::int32_t d) {
    const std::int64_t q = v / d;
    // Division truncates toward zero, so a negative v that does not divide evenly needs one less:
    // v = -1, d = 10 gives q = 0, and 0 > -1 turns it into -1. For v = -10, q is -1 and stays. d
    // must be positive.
    return static_cast<std::int32_t>(q * d > v ? q - 1 : q);
}

// Fills part, whose top left pixel is at dst[i], with cell means. The mean is taken over the
// cell's whole overlap with src, not just its overlap with part, so a cell split between two
// blocks gets the same value in both.
void mosaicRegion(const PlaneArrayN &src, const Box &part, std::uint8_t *const dst[4],
                  std::int32_t dstStep, FilterWork &, const void *param) {
    const auto &s = *static_cast<const MosaicSetting *>(param);
    const Box srcBox = src.box();
    std::uint8_t *sp[4];
    std::int32_t ss[4];
    if (!src.getPixelPtrs({srcBox.x, srcBox.y}, sp, 4, ss))
        return;
    for (int i = 0; i < 4; ++i)
        if (!((s.channels >> i) & 1))
            copy8(rowOf(sp[i], ss[i], part.y - srcBox.y) + (part.x - srcBox.x), ss[i], dst[i],
                  dstStep, {part.w, part.h});
    // Indices of the first and last cell that part touches; the - 1 makes the end inclusive. With
    // gridX = 0, cells 10 wide and part covering 64 to 127, they are 6 and 12.
    const std::int32_t cx0 = floorDiv(std::int64_t{part.x} - s.gridX, s.cellWidth);
    const std::int32_t cx1 = floorDiv(std::int64_t{part.x} + part.w - 1 - s.gridX, s.cellWidth);
    const std::int32_t cy0 = floorDiv(std::int64_t{part.y} - s.gridY, s.cellHeight);
    const std::int32_t cy1 = floorDiv(std::int64_t{part.y} + part.h - 1 - s.gridY, s.cellHeight);
    for (std::int32_t cy = cy0; cy <= cy1; ++cy)
        for (std::int32_t cx = cx0; cx <= cx1; ++cx) {
            const Box cell{static_cast<std::int32_t>(s.gridX + std::int64_t{cx} * s.cellWidth),
                           static_cast<std::int32_t>(s.gridY + std::int64_t{cy} * s.cellHeight),
                           s.cellWidth, s.cellHeight};
            Box inSrc = cell, inPart = cell;
            // Skipping cells without pixels in src also keeps n above 0 for the division below.
            if (!intersectBox(inSrc, srcBox) || !intersectBox(inPart, part))
                continue;
            const std::uint64_t n = static_cast<std::uint64_t>(inSrc.w) * inSrc.h;
            for (int i = 0; i < 4; ++i) {
                if (!((s.channels >> i) & 1))
                    continue;
                std::uint64_t sum = 0;
                for (std::int32_t y = 0; y < inSrc.h; ++y) {
                    const std::uint8_t *r =
                        rowOf(sp[i], ss[i], inSrc.y - srcBox.y + y) + (inSrc.x - srcBox.x);
                    for (std::int32_t x = 0; x < inSrc.w; ++x)
                        sum += r[x];
                }
                // The mean is rounded down: four pixels of 10, 10, 11 and 12 sum to 43 and give
                // 10. The fill covers just the piece of the cell inside part.
                fill8(rowOf(dst[i], dstStep, inPart.y - part.y) + (inPart.x - part.x), dstStep,
                      {inPart.w, inPart.h}, static_cast<std::uint8_t>(sum / n));
            }
        }
}

// Mirrors the part of one block that lies in job.area. Work planes 0 to 3 receive the mirrored
// pixels; with a mask, planes 4 to 7 receive the unfiltered ones and the two sets are merged
// there. Returns 1 on success, also for a block outside the area, and 0 on failure.
int flipBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, BlockPoint block,
              FilterJob &job) {
    const auto &f = *static_cast<const FlipSetting *>(job.param);
    const Box blockBox = dst.grid.blockRect(block);
    const Point origin{blockBox.x, blockBox.y};
    const Box &a = job.area;
    Box p = blockBox;
    if (!intersectBox(p, a))
        return 1;
    // The pointer arrays have four entries and the second set of work planes starts at index 4, so
    // more than four planes would overrun both.
    const std::int32_t n = src.planeCount;
    if (n < 1 || n > 4 || n != dst.planeCount)
        return 0;
    // Position of the equally large source piece mirrored about the area's centre. With the area
    // at x = 10, w = 100 and p covering 10 to 73, it starts at 20 + 100 - 74 = 46 and ends at 109,
    // so output column 10 takes column 109.
    const Point mirrored = f.horizontal ? Point{2 * a.x + a.w - (p.x + p.w), p.y}
                                        : Point{p.x, 2 * a.y + a.h - (p.y + p.h)};
    std::uint8_t *mp[4];
    std::int32_t ms[4];
    if (!src.getPixelPtrs(mirrored, mp, n, ms))
        return 0;
    Box region = blockBox;
    intersectBox(region, src.box()); // holds p, so never empty
    std::uint8_t *rp[4];
    std::int32_t rs[4];
    if (!src.getPixelPtrs({region.x, region.y}, rp, n, rs))
        return 0;
    FilterWork &work = *job.work;
    const std::int32_t b = dst.grid.blockSize, step = work.planeStep;
    // When p fills the block, the mirrored pixels overwrite all of it and loading the surroundings
    // would be wasted.
    const bool whole = p.w == b && p.h == b;
    const std::int64_t ro = workOffset(work, origin, {region.x, region.y});
    const std::int64_t po = workOffset(work, origin, {p.x, p.y});
    // Unfiltered pixels of the block around the area stay as they are.
    const auto loadUnfiltered = [&](int from) {
        for (std::int32_t i = 0; i < n; ++i) {
            // The fill comes first and the copy goes over it, so 255 remains just where the block
            // sticks out of src.
            fill8(work.plane[from + i], step, {b, b}, 255);
            copy8(rp[i], rs[i], work.plane[from + i] + ro, step, {region.w, region.h});
        }
    };
    if (!whole)
        loadUnfiltered(0);
    // This has to follow loadUnfiltered(0), which would otherwise overwrite the mirrored pixels.
    for (std::int32_t i = 0; i < n; ++i)
        mirror8(mp[i], ms[i], work.plane[i] + po, step, {p.w, p.h}, f.horizontal);
    if (!mask)
        return writeWorkPlanes(dst, block, work, 0, f.channels) ? 1 : 0;
    // The merge changes its first operand, so the unfiltered set is the one merged into and
    // written out: mask 0 keeps the source pixel, 255 takes the mirrored one.
    loadUnfiltered(4);
    Box merge = p;
    if (!intersectBox(merge, mask->box()))
        return 0;
    std::uint8_t *m = nullptr;
    std::int32_t mStep = 0;
    if (!mask->getPixelPtrs({merge.x, merge.y}, &m, 1, &mStep))
        return 0;
    const std::int64_t mo = workOffset(work, origin, {merge.x, merge.y});
    for (std::int32_t i = 0; i < n; ++i)
        maskMerge8(work.plane[4 + i] + mo, step, work.plane[i] + mo, step, m, mStep,
                   {merge.w, merge.h});
    return writeWorkPlanes(dst, block, work, 4, f.channels) ? 1 : 0;
}

} // namespace

// The kernel is built on the first call and lasts until the program ends, so a job may keep its
// address.
const ConvKernel &edgeKernel() {
    static const ConvKernel k{3, 3, 1, 1, kEdgeWeights, 1};
    return k;
}
const ConvKernel &sharpenKernel() {
    static const ConvKernel k{3, 3, 1, 1, kSharpenWeights, 4};
    return k;
}
const ConvKernel &strongSharpenKernel() {
    static const ConvKernel k{3, 3, 1, 1, kStrongWeights, 4};
    return k;
}

bool filterConvolve(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                    const ConvKernel &kernel, bool invert, std::uint32_t channels, FilterWork &work,
                    const Box *clip) {
    // The divisor goes to an integer division for each pixel, and the sizes shape both the mask
    // and the reach, so bad values are stopped here.
    if (!kernel.weights || kernel.divisor == 0 || kernel.width <= 0 || kernel.height <= 0)
        return false;
    const KernelParam param{&kernel, channels, invert};
    // The furthest the kernel reads in any direction. A 3 x 3 kernel anchored at (1, 1) gives 1;
    // one 5 wide with anchorX = 1 reads 3 to the right and gives at least 3.
    const std::int32_t reach =
        std::max({kernel.anchorX, kernel.anchorY, kernel.width - 1 - kernel.anchorX,
                  kernel.height - 1 - kernel.anchorY});
    return runNeighbourhood(dst, src, mask, rect, work, makeJob(work, clip, &param, reach),
                            convolvePlanes);
}

bool filterKernelCode(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                      std::int32_t code, std::uint32_t channels, FilterWork &work,
                      const Box *clip) {
    switch (code) {
    case 6:
        return filterConvolve(dst, src, mask, rect, edgeKernel(), !(channels & kFilterSingleColour),
                              channels, work, clip);
    case 8:
        return filterConvolve(dst, src, mask, rect, sharpenKernel(), false, channels, work, clip);
    case 9:
        return filterConvolve(dst, src, mask, rect, strongSharpenKernel(), false, channels, work,
                              clip);
    default:
        return false;
    }
}

// The curve rises with the 2/3 power of strength, scaled so that 100 gives 240. The 0.5 is added
// before the power, and the cast then drops the fraction: 0 gives 0 and 50 gives 151.
std::int32_t sharpenWeight(std::int32_t strength) {
    const double v = std::clamp(strength, 0, 100);
    return static_cast<std::int32_t>(std::pow(v * std::pow(240.0, 1.5) * 0.01 + 0.5, 2.0 / 3.0));
}

bool filterSharpen(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                   std::int32_t strength, std::uint32_t channels, FilterWork &work,
                   const Box *clip) {
    const std::int32_t d = sharpenWeight(strength);
    const std::int32_t weights[9] = {0, -d, 0, -d, 999, -d, 0, -d, 0};
    // The divisor equals the sum of the weights, so flat areas keep their level. d is at most 240,
    // which leaves at least 999 - 960 = 39, so it stays positive. At d = 0 the kernel is 999 / 999
    // and changes nothing.
    const ConvKernel kernel{3, 3, 1, 1, weights, 999 - 4 * d};
    return filterConvolve(dst, src, mask, rect, kernel, false, channels, work, clip);
}

bool filterBlur(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                std::int32_t radius, std::uint32_t channels, FilterWork &work, const Box *clip) {
    return runSquare(dst, src, mask, rect, radius, kMaxBlurRadius, channels, work, clip,
                     squarePlanes<boxFilter8>);
}

bool filterMedian(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  std::int32_t radius, std::uint32_t channels, FilterWork &work, const Box *clip) {
    return runSquare(dst, src, mask, rect, radius, kMaxMedianRadius, channels, work, clip,
                     squarePlanes<medianFilter8>);
}

bool filterMosaic(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  const MosaicSetting &setting, FilterWork &work, const Box *clip) {
    // A cell side from a recording is checked before it divides anything.
    if (setting.cellWidth < 1 || setting.cellHeight < 1 || setting.cellWidth > kMaxMosaicCell ||
        setting.cellHeight > kMaxMosaicCell)
        return false;
    if (!prepareFilterWork(work, dst) || !checkFilterImages(dst, src, mask))
        return false;
    // The reach is 0 although cells extend past a block, because mosaicRegion finds the source
    // pixels itself and cuts its reads to src.
    FilterJob job = makeJob(work, clip, &setting, 0);
    // Both sides are at least 1 by now, so this is the 1 x 1 cell, where each pixel is its own
    // mean and a copy gives the same result.
    if (setting.cellWidth <= 1 && setting.cellHeight <= 1) {
        job.pixel = copyPlanes;
        return runBlockFilter(rect, dst, src, mask, filterBlock, job);
    }
    job.region = mosaicRegion;
    return runBlockFilter(rect, dst, src, mask, filterRegionBlock, job);
}

bool filterFlip(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                const FlipSetting &setting, FilterWork &work) {
    // rect shrinks step by step through these tests. An empty overlap means there is nothing to
    // mirror, which counts as success.
    if (!intersectBox(rect, dst.box()) || !intersectBox(rect, src.box()) ||
        (mask && !intersectBox(rect, mask->box())))
        return true;
    if (!prepareFilterWork(work, dst) || !checkFilterImages(dst, src, mask))
        return false;
    FilterJob job = makeJob(work, nullptr, &setting, 0);
    // Set after the cuts and shared by all blocks: the mirror axis is the centre of this box, so a
    // different box per block would tear the picture apart.
    job.area = rect;
    return runBlockFilter(rect, dst, src, mask, flipBlock, job);
}

} // namespace morvane
