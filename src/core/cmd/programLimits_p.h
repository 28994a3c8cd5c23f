#pragma once

#include "core/base/paperLimits.h"

#include <cstdint>

namespace morvane {

// The program-wide paper limits of the settings: the largest paper side and the largest
// brush size (which also sizes the mask row cache). They hold the defaults until the application
// shell loads its settings and stores them here. A command environment (also one replayed from a
// file) never goes above them.
struct ProgramLimits {
    std::int32_t maxWidth = PaperLimits::kDefaultMaxSide;
    std::int32_t maxHeight = PaperLimits::kDefaultMaxSide;
    std::int32_t maxBrushSize = PaperLimits::kDefaultMaxBrushSize;
};

ProgramLimits &programLimits();

} // namespace morvane
