/*
 * Plain conversions between slider positions, angles, preview coordinates and 16.16 fixed-point
 * scales, where 65536 stands for 100 %. The functions share no state and may be called in any
 * order. The slider functions come in pairs that undo each other apart from rounding and clamping,
 * and both functions that return a zoom scale keep it between the two constants.
 */
#include "gui/toolwnd/navigatorMath_p.h"

#include <algorithm>
#include <cmath>

namespace morvane::nav {

namespace {

constexpr std::int32_t kMinScale = 655;     // 1 %
constexpr std::int32_t kMaxScale = 1048576; // 1600 %

} // namespace

// Division drops the remainder: 250 % gives 150 / 4 + 100 = 137, which zoomSliderScale reads as
// 248 %.
std::int32_t zoomSliderValue(std::int32_t z) {
    if (z <= 100)
        return z;
    if (z <= 300)
        return (z - 100) / 4 + 100;
    if (z <= 1600)
        return (z - 300) / 26 + 150;
    return 200;
}

std::int32_t zoomSliderScale(std::int32_t v) {
    std::int64_t percent;
    if (v <= 0)
        return kMinScale;
    if (v <= 100)
        percent = v;
    else if (v <= 150)
        percent = 100 + 4 * (v - 100);
    else if (v <= 200)
        percent = 300 + 26 * (v - 150);
    else
        return kMaxScale;
    return static_cast<std::int32_t>(percent * 65536 / 100);
}

std::int32_t rotationSliderValue(std::int32_t a, bool centred, bool flippedMirror) {
    // Angle 0 is kept apart, as 360 - 0 would leave the range.
    std::int32_t v = a == 0 ? 0 : 360 - a;
    if (centred) {
        if (v > 180)
            v -= 360;
        if (flippedMirror)
            v = -v;
    } else if (flippedMirror) {
        v = v == 0 ? 0 : 360 - v;
    }
    return v;
}

std::int32_t rotationFromSlider(std::int32_t b, bool flippedMirror) {
    const std::int32_t r = flippedMirror ? b : 360 - b;
    // The second modulo lifts negative remainders: a mirrored -90 becomes 270.
    return ((r % 360) + 360) % 360;
}

Point toPreview(const Box &place, Size paper, Point p) {
    if (paper.w <= 0 || paper.h <= 0)
        return {place.x, place.y};
    return {
        static_cast<std::int32_t>(place.x + static_cast<std::int64_t>(place.w) * p.x / paper.w),
        static_cast<std::int32_t>(place.y + static_cast<std::int64_t>(place.h) * p.y / paper.h)};
}

Point moveDelta(std::int64_t dx, std::int64_t dy, double factor, std::int32_t sin16,
                std::int32_t cos16, bool rotated) {
    const double a = std::max(factor, 2.0);
    std::int64_t x = static_cast<std::int64_t>(std::trunc(static_cast<double>(dx) * a));
    std::int64_t y = static_cast<std::int64_t>(std::trunc(static_cast<double>(dy) * a));
    if (rotated) {
        // Both results need the old x and y, hence the temporaries.
        const std::int64_t rx = (cos16 * x + sin16 * y) >> 16;
        const std::int64_t ry = (cos16 * y - sin16 * x) >> 16;
        x = rx;
        y = ry;
    }
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30));
    };
    return {clamp32(x), clamp32(y)};
}

std::int32_t dragZoomScale(double d, double d0, double s0) {
    if (d0 <= 0.0)
        return static_cast<std::int32_t>(
            std::clamp(s0 * 65536.0, double(kMinScale), double(kMaxScale)));
    // Small views zoom faster: s0 = 0.25 gives k = 2, so a drag from 100 to 150 doubles the scale
    // to 0.5.
    const double k = s0 >= 0.75 ? 1.0 : 1.0 / (s0 + 0.25);
    const double scale = std::trunc(((d - d0) * k + d0) / d0 * s0 * 65536.0);
    return static_cast<std::int32_t>(std::clamp(scale, double(kMinScale), double(kMaxScale)));
}

} // namespace morvane::nav
