#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// The navigator's arithmetic, free of windows so that it can be checked by tables.
namespace nav {

// The zoom slider (1..200) from a scale in per cent: linear to 100 %, then 4 % and 26 % a step.
std::int32_t zoomSliderValue(std::int32_t percent);
// The 16.16 scale of a zoom slider value (655 = 1 % .. 1048576 = 1600 %).
std::int32_t zoomSliderScale(std::int32_t value);
// The rotation slider's value from the renderer's angle in whole degrees (counter-clockwise
// on screen), centred on 0 (-180..180) or 0..359; flipped views with mirroring read back.
std::int32_t rotationSliderValue(std::int32_t rendererDegrees, bool centred, bool flippedMirror);
// The renderer's angle in degrees for a slider value.
std::int32_t rotationFromSlider(std::int32_t value, bool flippedMirror);
// A paper point mapped into the preview (integer arithmetic in 64 bits).
Point toPreview(const Box &place, Size paper, Point p);
// The scroll of a move drag: the preview movement (dx, dy) scaled by a (view scale times paper
// pixels per preview pixel, at least 2) and turned by the view's angle (16.16 sine and
// cosine). 64-bit throughout, so long drags at high zoom never wrap.
Point moveDelta(std::int64_t dx, std::int64_t dy, double factor, std::int32_t sin16,
                std::int32_t cos16, bool rotated);
// The 16.16 scale of a zoom drag: distance d against the press distance d0 from scale s0;
// clamped to 1 % .. 1600 %; the press distance 0 keeps s0.
std::int32_t dragZoomScale(double d, double d0, double s0);

} // namespace nav
} // namespace morvane
