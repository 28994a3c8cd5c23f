#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/filters/filterWork.h"

#include <cstdint>

namespace morvane {

// A 3 x 3 (or larger) integer kernel: weights in row order and the divisor of their sum.
struct ConvKernel {
    std::int32_t width = 3;
    std::int32_t height = 3;
    std::int32_t anchorX = 1;
    std::int32_t anchorY = 1;
    const std::int32_t *weights = nullptr;
    std::int32_t divisor = 1;
};

// The fixed kernels of the edge (code 6), sharpen (8) and strong sharpen (9) filters.
const ConvKernel &edgeKernel();
const ConvKernel &sharpenKernel();
const ConvKernel &strongSharpenKernel();

// The largest radii the blur and the median take, and the mosaic's largest cell side.
inline constexpr std::int32_t kMaxBlurRadius = 100;
inline constexpr std::int32_t kMaxMedianRadius = 50;
inline constexpr std::int32_t kMaxMosaicCell = 200;

// All filters work like the colour filters: dst's blocks that rect touches are filtered from
// src under the mask; rect is clipped and written back. A clip box, when given, confines the
// change (the layer's rectangle, without the margin of the source copy). Neighbours are read
// from src, never beyond it: a pixel whose neighbourhood leaves src keeps its value.

// Convolution of the flagged planes; with invert the results are inverted (the edge filter on
// a colour layer draws dark edges on white).
bool filterConvolve(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                    const ConvKernel &kernel, bool invert, std::uint32_t channels, FilterWork &work,
                    const Box *clip);
// Edge, sharpen and strong sharpen by filter code (6, 8, 9); false for other codes. The edge
// filter inverts on layers without the single-colour flag.
bool filterKernelCode(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                      std::int32_t code, std::uint32_t channels, FilterWork &work, const Box *clip);

// Sharpen by strength 0..100 (clamped): 0 -d 0 / -d 999 -d / 0 -d 0 over 999 - 4d.
std::int32_t sharpenWeight(std::int32_t strength);
bool filterSharpen(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                   std::int32_t strength, std::uint32_t channels, FilterWork &work,
                   const Box *clip);

// Box mean and median over the (2r + 1) square. True at once when no channel is flagged; false
// for a radius outside 0..kMaxBlurRadius (kMaxMedianRadius for the median) and when src does
// not reach r beyond rect on every side.
bool filterBlur(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                std::int32_t radius, std::uint32_t channels, FilterWork &work, const Box *clip);
bool filterMedian(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  std::int32_t radius, std::uint32_t channels, FilterWork &work, const Box *clip);

// The extra data of the mosaic command.
struct MosaicSetting {
    std::uint32_t channels = 0;
    std::int32_t cellWidth = 1;
    std::int32_t cellHeight = 1;
    std::int32_t gridX = 0;
    std::int32_t gridY = 0;
};
// Every cell of the grid takes the mean of its pixels inside src. False for a cell side
// outside 1..kMaxMosaicCell.
bool filterMosaic(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  const MosaicSetting &setting, FilterWork &work, const Box *clip);

// Mirror left to right (horizontal) or top to bottom of the area rect (cut to both images and
// the mask's rectangle), about its centre; only the planes in channels are written. Works on
// one to four planes, so also on masks.
struct FlipSetting {
    std::uint32_t channels = 0;
    bool horizontal = false;
};
bool filterFlip(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                const FlipSetting &setting, FilterWork &work);

} // namespace morvane
