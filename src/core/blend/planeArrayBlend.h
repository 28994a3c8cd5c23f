#pragma once

#include <cstdint>

#include "core/base/box.h"
#include "core/base/planeArray.h"

// The entry points through which the pen buffers and the layer code hand four-plane
// rectangles of a PlaneArray4 to the blend engine. Each clips first; false when nothing is
// left, when a plane is missing or when the engine's work row cannot be had.
namespace morvane {

// Blue, green and red of the source box mixed into dst at point with one weight.
bool blendFrom(PlaneArray4 &dst, Point point, const PlaneArrayN &source, Box box,
               std::uint32_t weight);
// The same, weighted by source alpha x opacity / 255.
bool blendFromByAlpha(PlaneArray4 &dst, Point point, const PlaneArrayN &source, Box box,
                      std::uint32_t opacity);
// box (in dst's space) blended from four raw source planes whose first addresses belong to the
// box's top-left pixel; clipping the box moves the source addresses with it.
bool blendFromRaw(PlaneArray4 &dst, Box box, std::uint8_t *const srcAddresses[4],
                  const std::int32_t srcSteps[4], std::uint32_t weight);
// The raw source shows only where dst is transparent; dst's alpha stays.
bool compositeFromRaw(PlaneArray4 &dst, Box box, std::uint8_t *const srcAddresses[4],
                      const std::int32_t srcSteps[4]);
// The alpha plane over box becomes value + a - a x value / 255.
bool unionAlpha(PlaneArray4 &dst, Box box, std::uint32_t value);

} // namespace morvane
