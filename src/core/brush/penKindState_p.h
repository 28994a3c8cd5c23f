#pragma once

#include "core/base/box.h"
#include "core/base/brightContrastCurves.h"
#include "core/filters/colourFilters.h"
#include "core/filters/filterWork.h"
#include "core/filters/toneCurves.h"

#include <cstdint>
#include <memory>

namespace morvane {

class PenTarget;

// What the watercolour, filter and colour-component kinds keep between the dabs of a stroke
// (and their tables between strokes). The pen-tip engine owns it and creates it on first use.
struct PenKindState {
    PenKindState();
    ~PenKindState();
    PenKindState(const PenKindState &) = delete;
    PenKindState &operator=(const PenKindState &) = delete;

    // Watercolour: how much of the brush colour comes back per dab, how much the canvas tints
    // the carried paint, how much of the canvas shows through (all 0..255), and the half
    // extents (16.16) of the canvas samples.
    std::int32_t replenish = 0;
    std::int32_t mix = 0;
    std::int32_t fix = 0;
    Point sampleHalf;
    Point lastDab; // whole pixels
    // Clear watercolour paints into a copy of the canvas through a target of its own.
    std::unique_ptr<PenTarget> child;

    // Filter kind.
    std::int32_t sharpenKernel[9] = {};
    std::int32_t sharpenDivisor = 1;
    std::int32_t sharpenStrength = 0; // the strength the kernel was built for (0 = none)
    std::int32_t sharpenMode = -1;    // the kind and choice it was built for
    std::unique_ptr<BrightContrastCurves> contrast;
    std::unique_ptr<GammaTables> gamma;
    std::unique_ptr<CurvePair10> hls;
    std::unique_ptr<FilterWork> work;

    // Colour-component kind: the brush colour in 16-bit HLS and which parts replace the
    // canvas's.
    Hls16 brushHls{};
    bool replaceHue = false;
    bool replaceSaturation = false;
    bool replaceLightness = false;
};

} // namespace morvane
