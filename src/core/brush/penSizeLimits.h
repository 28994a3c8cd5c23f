#pragma once

#include <algorithm>
#include <cstdint>

namespace morvane {

// The largest brush size of a context (a document's limits or the application's settings) and
// the zoom and size limits of image tips that follow from it.
struct PenSizeLimits {
    // Before the settings are applied the application allows image tips up to 500 % and 512
    // pixels, which is what a largest brush size of 200 gives.
    std::int32_t largestBrushSize = 200;

    // The largest zoom of an image tip in percent.
    std::int32_t largestZoom() const {
        return std::min(1000, (std::max(0, (largestBrushSize - 200) / 200) + 5) * 100);
    }
    // The largest side of a drawn image tip in pixels.
    std::int32_t largestSize() const { return std::max(2 * largestBrushSize, 512) / 32 * 32; }
};

// The application-wide limits; the settings store the largest brush size here at start-up.
PenSizeLimits &appPenLimits();

} // namespace morvane
