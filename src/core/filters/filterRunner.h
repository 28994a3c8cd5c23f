#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/filters/filterWork.h"

#include <cstdint>

namespace morvane {

// Channel flags of a filter run: bit 0 blue, 1 green, 2 red, 3 alpha; single-colour layers
// add kFilterSingleColour and filter their alpha.
inline constexpr std::uint32_t kFilterBlue = 1, kFilterGreen = 2, kFilterRed = 4, kFilterAlpha = 8;
inline constexpr std::uint32_t kFilterColour = 7;
inline constexpr std::uint32_t kFilterSingleColour = 0x8000;

// The text of the warning shown when the work planes cannot be had.
extern const char *const kFilterStartFailedText;

// A filter's routine for one region: four source planes (blue, green, red, alpha) at the
// region's first pixel with their row steps, four output planes with one step, the work, the
// region's size and the filter's parameter. Writes all four outputs (unfiltered planes copied).
using FilterPixelFn = void (*)(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                               std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &work,
                               std::int32_t w, std::int32_t h, const void *param);
// The same for filters that look at whole cells of the source: part is the region in source
// coordinates; outputs start at its first pixel.
using FilterRegionFn = void (*)(const PlaneArrayN &src, const Box &part, std::uint8_t *const dst[4],
                                std::int32_t dstStep, FilterWork &work, const void *param);

struct FilterJob {
    FilterWork *work = nullptr;
    // Every block is processed only inside clip when given.
    const Box *clip = nullptr;
    const void *param = nullptr;
    FilterPixelFn pixel = nullptr;
    FilterRegionFn region = nullptr;
    // How far the pixel routine reads around a pixel: the processed part stays that far inside
    // the source, so no read leaves it.
    std::int32_t reach = 0;
    // The area a flip mirrors about.
    Box area{};
};

using FilterBlockFn = int (*)(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                              BlockPoint block, FilterJob &job);

// Clips rect to the destination and the source (written back) and calls fn for every block
// the rectangle touches, rows first. True also when nothing was visited.
bool runBlockFilter(Box &rect, BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                    FilterBlockFn fn, FilterJob &job);

// Block callbacks: the pixel routine over the block's part of the source, merged under the
// mask with all four planes (filterBlock) or with blue, green and red only (filterBlockRGB).
int filterBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, BlockPoint block,
                FilterJob &job);
int filterBlockRGB(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                   BlockPoint block, FilterJob &job);
int filterRegionBlock(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                      BlockPoint block, FilterJob &job);

// The destination must be a block plane set and source and mask flat plane arrays.
bool checkFilterImages(const BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask);
// Prepares the work for one block of dst; on failure shows the filter-start warning.
bool prepareFilterWork(FilterWork &work, const BlkPlanes &dst);

// Offset of pixel p inside the work planes of the block whose origin is origin.
inline std::int64_t workOffset(const FilterWork &work, Point origin, Point p) {
    return static_cast<std::int64_t>(p.x - origin.x) +
           static_cast<std::int64_t>(work.planeStep) * (p.y - origin.y);
}

// Writes work planes from..from+n-1 (one block each) into the block, for the planes in
// planeMask. Planes beyond the set's count are ignored.
bool writeWorkPlanes(BlkPlanes &dst, BlockPoint block, FilterWork &work, std::int32_t from,
                     std::uint32_t planeMask);

} // namespace morvane
