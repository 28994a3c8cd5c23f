/*
 * Reads and shifts the stroke's newest-first point window and rounds rectangles outwards to even
 * coordinates.
 */
#include "core/brush/strokeWalkState.h"

#include "core/base/strokeInterpType.h"
#include <cstring>

namespace morvane {

bool StrokeWalkState::at(std::int32_t i, StrokePoint &out) const {
    if (settings.type > kStrokeSmoothBezier || !window.data() || i < 0 || i >= window.count())
        return false;
    out = points()[i];
    return true;
}

void StrokeWalkState::shiftIn(const StrokePoint &p) {
    const std::int32_t n = window.count();
    if (n <= 0)
        return;
    StrokePoint *w = points();
    // The ranges overlap, hence memmove; the oldest entry falls off.
    std::memmove(w + 1, w, sizeof(StrokePoint) * static_cast<std::size_t>(n - 1));
    w[0] = p;
}

Rect roundOutEven(const Rect &r) {
    // The cap keeps v + 1 from overflowing; 5 becomes 6, 6 stays.
    auto up = [](std::int32_t v) { return v >= 0x7FFFFFFE ? 0x7FFFFFFE : (v + 1) & ~1; };
    return {r.left & ~1, r.top & ~1, up(r.right), up(r.bottom)};
}

} // namespace morvane
