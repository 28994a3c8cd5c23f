#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/brightContrastCurves.h"
#include "core/base/planeArray.h"
#include "core/filters/filterWork.h"
#include "core/filters/toneCurves.h"

#include <cstdint>

namespace morvane {

// The colour filters change the blocks of dst that rect touches, from the unfiltered pixels
// of src (four planes blue, green, red, alpha) and, with a mask, only as far as its weights go
// (0 keeps, 255 takes the filtered pixel). rect only chooses the blocks, each of which is
// filtered wherever src reaches; a clip box, when given, confines the change (pass rect itself
// to change exactly the rectangle). rect is clipped to both images and written back. They
// return false when nothing was done: parameters unchanged or out of range, work memory
// missing (the filter-start warning is shown), or images of the wrong kind.

struct HlsParams {
    std::int32_t hue = 0;        // -200..200
    std::int32_t lightness = 0;  // -100..100
    std::int32_t saturation = 0; // -100..100
};
bool filterHLS(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
               const HlsParams &params, CurvePair10 &curves, FilterWork &work,
               const Box *clip = nullptr);

struct BrightContrastParams {
    std::int32_t brightness = 0; // -100..100
    std::int32_t contrast = 0;   // -100..100
};
bool filterBrightContrast(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                          Box &rect, const BrightContrastParams &params,
                          BrightContrastCurves &curves, std::uint32_t channels, FilterWork &work,
                          const Box *clip = nullptr);

// Gamma in hundredths per colour channel (100 neutral).
struct GammaParams {
    std::int32_t red = 100;
    std::int32_t green = 100;
    std::int32_t blue = 100;
};
bool filterGamma(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                 const GammaParams &params, GammaTables &tables, FilterWork &work,
                 const Box *clip = nullptr);
// Single-colour layers: alpha through the red table, colour kept.
bool filterGammaAlpha(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                      const GammaParams &params, GammaTables &tables, FilterWork &work,
                      const Box *clip = nullptr);

bool filterLevels(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  const LevelSetting &setting, LevelParams &tables, FilterWork &work,
                  const Box *clip = nullptr);
// Single-colour layers: alpha through the red record's table.
bool filterLevelsAlpha(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                       const LevelSetting &setting, LevelParams &tables, FilterWork &work,
                       const Box *clip = nullptr);

// Y = (1225 R + 2404 G + 467 B) / 4096 into the three colour planes; alpha kept.
bool filterGreyscale(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                     FilterWork &work, const Box *clip = nullptr);

// Every flagged plane becomes 255 - v.
bool filterNegative(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                    std::uint32_t channels, FilterWork &work, const Box *clip = nullptr);

// Hue shift and the two curves over w x h pixels given as blue, green, red, alpha planes:
// work colour image 1 receives them interleaved red, green, blue, alpha, colour image 2 the
// result with the unfiltered alpha. Also used by the brush engine's filter pen.
void applyHLSCurves(const std::uint8_t *const planes[4], const std::int32_t steps[4],
                    FilterWork &work, std::int32_t w, std::int32_t h, const CurvePair10 &curves);

// One 16-bit colour (every channel 0..65535; hue on a circle of 65536) between RGB and HLS.
struct Hls16 {
    std::uint16_t h, l, s;
};
Hls16 rgbToHls16(std::uint16_t r, std::uint16_t g, std::uint16_t b);
void hlsToRgb16(const Hls16 &hls, std::uint16_t &r, std::uint16_t &g, std::uint16_t &b);

} // namespace morvane
