#pragma once

#include "core/base/box.h"

#include <array>
#include <cstdint>
#include <string>

namespace morvane {

// The built-in record of a tool window: its index, default screen position and client size,
// whether it shows at start, has a sizing frame and may dock, its settings key and title.
struct DockWndDefault {
    std::int32_t index = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool shown = true;
    bool resizable = false;
    bool dockable = false;
    std::string profileKey;
    std::string title;
};

// The number of tool windows of the main frame; a window's index (0..21) is its identity.
inline constexpr int kToolWndCount = 22;

// The 22 records in index order. The start-up fits them to the screen and takes the tool box's
// dockable flag from the settings before the windows are made.
std::array<DockWndDefault, kToolWndCount> &dockWndDefaults();
// The screen the default positions are laid out for (1280 x 1024 until fitted).
Size &referenceScreenSize();

// Moves a rectangle {x, y, width, height} laid out for the reference screen onto a screen of
// the given size: one reaching the right half moves right by the width difference, one in the
// lower half moves down by the height difference. True when it moved.
bool fitRectToScreen(Box &rect, Size screen, Size reference);
// Fits the 22 records to the primary screen once; the reference becomes that screen when any
// record moved. Calling it again finds nothing to do.
void fitDockDefaultsToScreen(Size screen);

} // namespace morvane
