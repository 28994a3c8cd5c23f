#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class PenShapeObj;

// What the pen-tip engine asks of one dab; the pen-shape cache quantises it in place while it
// works out the key.
struct PenDabShape {
    PenDabShape() = default;
    // position: the dab's 16.16 position ((0, 0) when null; only the fraction counts).
    PenDabShape(std::int32_t radius, std::int32_t angle, const Point *position,
                std::uint8_t rotation, std::uint8_t dir, const PenShapeObj *imageTip)
        : radius(radius), angle(angle), x(position ? position->x : 0),
          y(position ? position->y : 0), dir(dir), rotation(rotation), imageTip(imageTip) {}

    std::int32_t radius = 0; // 16.16 pixels; for an image tip its zoom in percent as 16.16
    std::int32_t angle = 0;  // degrees, 16.16
    std::int32_t x = 0;      // 16.16
    std::int32_t y = 0;
    std::uint8_t dir = 0;
    std::uint8_t rotation = 0; // non-zero: the tip turns with the dab
    const PenShapeObj *imageTip = nullptr;
};

} // namespace morvane
