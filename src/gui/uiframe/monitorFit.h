#pragma once

#include "core/base/box.h"

#include <optional>

class QWidget;

namespace morvane {

// Where a window rectangle goes to lie on its monitor: nothing when it lies inside already.
// A window larger than the monitor goes to the monitor's top-left corner; otherwise each axis
// on its own: a window as wide as the monitor or sticking out on the left goes to the left edge,
// one sticking out on the right to (right - width - 1); the same vertically.
std::optional<Point> keepRectOnMonitor(const Box &window, const Box &monitor);

// Moves a top-level window back onto its nearest monitor (no resize); true when it moved.
bool keepWindowOnMonitor(QWidget *window);

// The full rectangle of the monitor nearest to a point (screen pixels).
Box monitorBoxAt(Point point);

} // namespace morvane
