#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// A point of a stroke as the pen-tip engine takes it: position and pressure in 16.16 fixed
// point (pressure 0x10000 = full).
struct PenDabPoint {
    PenDabPoint() = default;
    // From whole pixels and a pressure 0..255.
    PenDabPoint(std::int32_t px, std::int32_t py, std::int32_t p)
        : x(static_cast<std::int32_t>(static_cast<std::uint32_t>(px) << 16)),
          y(static_cast<std::int32_t>(static_cast<std::uint32_t>(py) << 16)),
          pressure(static_cast<std::int32_t>((std::int64_t{p} << 16) / 255)) {}
    static PenDabPoint fixed(std::int32_t x, std::int32_t y, std::int32_t pressure) {
        PenDabPoint p;
        p.x = x;
        p.y = y;
        p.pressure = pressure;
        return p;
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t pressure = 0;
};

// The dab being drawn: where it is, how large, the pixels it covers in layer coordinates and
// its colour before and after colour jitter.
struct PenDab {
    static constexpr std::int32_t kSmallestHalf = 0x1999; // 0.1 px

    // The unclipped rectangle from the centre and half extents; exact takes the floor of the
    // left and top and the ceiling of the right and bottom edges, otherwise every edge is cut
    // to its whole pixel. The clipped rectangle starts equal to it.
    void setRect(bool exact);
    // Intersects the clipped rectangle with r and updates the clip offsets; false when empty.
    bool clip(const Rect &r);
    std::int32_t pixelX() const { return x >> 16; }
    std::int32_t pixelY() const { return y >> 16; }

    std::int32_t x = 0; // 16.16 centre
    std::int32_t y = 0;
    std::int32_t halfWidth = kSmallestHalf; // 16.16
    std::int32_t halfHeight = kSmallestHalf;
    std::int32_t pressure = 0; // 16.16
    Rect clipped;
    Rect unclipped;
    std::int32_t clipDx = 0; // clipped minus unclipped left
    std::int32_t clipDy = 0;
    std::uint32_t baseColour = 0;
    std::uint32_t colour = 0;
    std::uint8_t noThreshold = 0;
};

} // namespace morvane
