#pragma once

#include "core/paper/paperLimits.h"

#include <cstdint>

namespace morvane {

// The program-wide paper limits of the settings: the largest paper side and the row-cache
// size. They hold the defaults until the application shell loads its settings and stores
// them here. A command environment (also one replayed from a file) never goes above them.
struct ProgramLimits {
    std::int32_t maxWidth = PaperLimits::kDefaultMaxSide;
    std::int32_t maxHeight = PaperLimits::kDefaultMaxSide;
    std::int32_t rowCacheSize = PaperLimits::kDefaultRowCacheSize;
};

ProgramLimits &programLimits();

} // namespace morvane
