#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Planar images of the blend engine: one 8-bit plane per channel (blue, green, red, alpha),
// each given by its first row and a signed row step in bytes (negative for bottom-up images).
struct PlaneRows {
    std::uint8_t *row[4] = {};
    std::ptrdiff_t step[4] = {};
};

// The loops carry the dispatch slots over rows and planes; opacity, masks and protections are
// folded into the weights by the callers. Each returns true when it ran, width or rows 0
// included, and visits rows top to bottom in the order of the plane pointers.

// One plane: rowMix(base, blend, weight) for every row, all three pointers advancing.
bool blendPlaneRows(std::uint8_t *base, std::ptrdiff_t baseStep, const std::uint8_t *blend,
                    std::ptrdiff_t blendStep, const std::uint8_t *weight, std::ptrdiff_t weightStep,
                    std::int32_t width, std::int32_t rows);
// Blue, green and red: rowMixConst with one weight value.
bool blendPlanarRows(const PlaneRows &base, const PlaneRows &blend, std::uint32_t weight,
                     std::int32_t width, std::int32_t rows);
// Blue, green and red (and alpha for the four-plane form), each plane from the first weight
// row again: rowMix with the weight rows.
bool blendThreePlanesMasked(const PlaneRows &base, const PlaneRows &blend,
                            const std::uint8_t *weight, std::ptrdiff_t weightStep,
                            std::int32_t width, std::int32_t rows);
bool blendFourPlanesMasked(const PlaneRows &base, const PlaneRows &blend,
                           const std::uint8_t *weight, std::ptrdiff_t weightStep,
                           std::int32_t width, std::int32_t rows);
// Blue, green and red mixed by blend alpha × opacity / 255 (the blend has four planes). False,
// with nothing changed, when the work row cannot be allocated.
bool blendThreePlanesByAlpha(const PlaneRows &base, const PlaneRows &blend, std::uint32_t opacity,
                             std::int32_t width, std::int32_t rows);
// Blue, green and red mixed by 255 − base alpha, so the blend shows only where the base is
// transparent; the base alpha stays. False, with nothing changed, without a work row.
bool fillBehindThreePlanes(const PlaneRows &base, const PlaneRows &blend, std::int32_t width,
                           std::int32_t rows);

} // namespace morvane
