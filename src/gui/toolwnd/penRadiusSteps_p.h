#pragma once

#include <cstdint>

namespace morvane {

// The pen-tip radius (hundredths of a pixel) one step up or down at speed 0 (half step),
// 1 or 2 (double step), kept within 10..maximum. The steps grow with the radius (0.2 pixel
// below 1, 0.5 up to 2, 1 up to 10, 2.5 up to 20, 5 up to 50, 10 above) and land on each
// boundary from both sides.
std::int32_t stepRadius(std::int32_t radius, bool up, std::int32_t speed, std::int32_t maximum);

// The radius value bar's scale: a position 0..track length and a radius in tenths of a
// pixel. With a radius maximum of 200 pixels the finer first pieces cover the whole track.
std::int32_t sliderPosToSize(std::int32_t position, std::int32_t maxRadiusPixels);
std::int32_t sizeToBarPos(std::int32_t tenths, std::int32_t maxRadiusPixels);

} // namespace morvane
