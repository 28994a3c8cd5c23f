/*
 * Cuts two end points down to whole pixels and writes one value along the line between them. A
 * single point and runs along one axis are settled first, the runs clipped by clamping before they
 * are stored. Other lines are walked in 16.16 steps along their longer axis, and each pixel is
 * tested against the target before it is stored.
 */
#include "core/tools/linePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

// Far beyond any window, small enough for 16.16 arithmetic in 64 bits.
constexpr float kCoordLimit = 1 << 24;

std::int64_t toPixel(float v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

bool inside(const LinePlotContext &t, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < t.width && y < t.height;
}

void store(const LinePlotContext &t, std::int64_t x, std::int64_t y) {
    t.pixels[y * t.stride + x] = t.value;
}

} // namespace

bool plotLine(const LinePlotContext &t, float fx0, float fy0, float fx1, float fy1) {
    if (t.pixels == nullptr || t.width <= 0 || t.height <= 0)
        return false;
    std::int64_t x0 = toPixel(fx0), y0 = toPixel(fy0), x1 = toPixel(fx1), y1 = toPixel(fy1);
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        if (!inside(t, x0, y0))
            return false;
        store(t, x0, y0);
        return true;
    }
    std::int64_t x = x0 * 65536 + 32768;
    std::int64_t y = y0 * 65536 + 32768;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    // The divisor is not zero here, as a single point has already returned. For dx 4 and dy 2 the
    // steps are 65536 and 32768.
    const std::int64_t stepX = dx * 65536 / steps;
    const std::int64_t stepY = dy * 65536 / steps;
    // The step also truncates to 0 for a very slight slope: dy 1 over dx 70000 gives 65536 / 70000
    // = 0, so the line stays on row y0.
    if (xMajor && stepY == 0) {
        if (y0 < 0 || y0 >= t.height || std::max(x0, x1) < 0 || std::min(x0, x1) >= t.width)
            return false;
        x0 = std::clamp<std::int64_t>(x0, 0, t.width - 1);
        x1 = std::clamp<std::int64_t>(x1, 0, t.width - 1);
        std::fill(t.pixels + y0 * t.stride + std::min(x0, x1),
                  t.pixels + y0 * t.stride + std::max(x0, x1) + 1, t.value);
        return true;
    }
    if (!xMajor && stepX == 0) {
        if (x0 < 0 || x0 >= t.width || std::max(y0, y1) < 0 || std::min(y0, y1) >= t.height)
            return false;
        y0 = std::clamp<std::int64_t>(y0, 0, t.height - 1);
        y1 = std::clamp<std::int64_t>(y1, 0, t.height - 1);
        for (std::int64_t r = std::min(y0, y1); r <= std::max(y0, y1); ++r)
            store(t, x0, r);
        return true;
    }
    bool any = false;
    for (std::int64_t i = 0; i <= steps; ++i) {
        // The shift rounds down, so positions left of or above the target stay negative and fail
        // the test.
        const std::int64_t px = x >> 16, py = y >> 16;
        if (inside(t, px, py)) {
            store(t, px, py);
            any = true;
        }
        x += stepX;
        y += stepY;
    }
    return any;
}

} // namespace morvane
