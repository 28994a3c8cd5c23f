#pragma once

#include <cstdint>

namespace morvane {

// The drawing grid of a view: nine values in this order (also the order of the profile keys).
struct GridSettings {
    std::int32_t type = 3; // 0 none, 1 horizontal lines, 2 vertical lines, 3 both
    std::int32_t orgX = 0; // origin, paper pixels 0..999
    std::int32_t orgY = 0;
    std::int32_t lenX = 100;  // distance between vertical lines, 5..1000
    std::int32_t lenY = 100;  // distance between horizontal lines, 5..1000
    std::int32_t degX = 0;    // angle of the x axis, degrees
    std::int32_t degY = 0;    // angle of the y axis, degrees
    std::uint32_t color = 0;  // 0x00BBGGRR
    std::int32_t opaque = 10; // percent 1..100
    friend bool operator==(const GridSettings &, const GridSettings &) = default;

    // Brings the values into range in place; the colour stays.
    void validate();
    // Folds an angle by its remainder of 360 (sign of the angle) and takes 360 off a remainder
    // above 180: 540 gives 180, 541 gives -179, and a negative remainder such as -200 stays.
    static std::int32_t foldAngle(std::int32_t degrees);
};

// One guide: an infinite line through (x, y) along (dx, dy), paper pixels.
struct GuideLine {
    static constexpr std::uint32_t kSize = 16;
    float x = 0;
    float y = 0;
    float dx = 0;
    float dy = 0;
    friend bool operator==(const GuideLine &, const GuideLine &) = default;

    // A line the program can draw and snap to: finite values and a direction.
    bool isUsable() const;
};

} // namespace morvane
