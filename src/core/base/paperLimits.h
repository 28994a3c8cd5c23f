#pragma once

#include <cstdint>

namespace morvane {

// The command manager's paper limits: the range a paper size may take and the largest brush
// size of the environment, in pixels (the mask row cache keeps twice as many rows, and the pen
// texture and the tips' size ranges grow with it). The command manager owns the one record of a
// document; the paper and its layer list keep a pointer to it for their whole life and only read
// it.
struct PaperLimits {
    static constexpr std::int32_t kMinSide = 8;
    static constexpr std::int32_t kDefaultMaxSide = 12000;
    static constexpr std::int32_t kDefaultMaxBrushSize = 500;

    std::int32_t minWidth = kMinSide;
    std::int32_t maxWidth = kDefaultMaxSide;
    std::int32_t minHeight = kMinSide;
    std::int32_t maxHeight = kDefaultMaxSide;
    std::int32_t maxBrushSize = kDefaultMaxBrushSize;

    bool widthFits(std::int32_t w) const { return w >= minWidth && w <= maxWidth; }
    bool heightFits(std::int32_t h) const { return h >= minHeight && h <= maxHeight; }
};

} // namespace morvane
