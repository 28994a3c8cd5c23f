#pragma once

#include "core/base/box.h"

#include <optional>
#include <span>

namespace morvane {

class DockBaseList;
class ToolWndMngr;

// Where a floating window (its frame rectangle) can start so that it lies on none of the taken
// rectangles and inside the screen's free area. It stays on its own side of the screen: a
// window right of the screen's middle keeps its left edge at or beyond innerEdge, one left of it
// its right edge at or before innerEdge, so that it never moves over the paper area between the
// two sides. The candidates line up with the taken rectangles' edges (a window under a base
// goes below or beside it, aligned with a column); the nearest row wins, then the nearest
// column. Nothing when the window lies on nothing already, or when no candidate is free.
std::optional<Point> visibleFloatPlace(const Box &window, std::span<const Box> taken,
                                       const Box &screen, std::int32_t innerEdge);

// Moves each shown floating tool window that starts under a docking base, the tool box or a
// floating window before it in the manager's order to a visible place on its side of the
// screen (visibleFloatPlace); a window with no such place keeps its own.
void placeFloatingWindowsInView(DockBaseList &bases, ToolWndMngr &mngr);

} // namespace morvane
