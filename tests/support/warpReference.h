#pragma once

// Brute-force warps in double precision, straight from the definitions of the interpolations
// (nearest, linear, Catmull-Rom cubic, three-lobe Lanczos normalised, supersampling as the
// mean of linear samples), for comparing the warps against.
#include "platform/imageResize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace morvane::test {

struct RefPlane {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    RefPlane(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_)) {}
    int at(int x, int y) const {
        return px[static_cast<std::size_t>(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))];
    }
    std::uint8_t *row(int y) { return px.data() + static_cast<std::size_t>(y) * w; }
};

inline double refLinear(const RefPlane &p, double sx, double sy) {
    sx = std::clamp(sx, 0.0, p.w - 1.0);
    sy = std::clamp(sy, 0.0, p.h - 1.0);
    const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    const double ax = sx - x0, ay = sy - y0;
    const double top = p.at(x0, y0) * (1 - ax) + p.at(x0 + 1, y0) * ax;
    const double bottom = p.at(x0, y0 + 1) * (1 - ax) + p.at(x0 + 1, y0 + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

inline double refSeparable(const RefPlane &p, double sx, double sy, int interpolation) {
    const int radius = interpolation == interCubic ? 2 : 3;
    const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    double acc = 0, wsumX = 0, wsumY = 0;
    for (int i = 1 - radius; i <= radius; ++i)
        wsumX += interpolationWeight(interpolation, x0 + i - sx);
    for (int j = 1 - radius; j <= radius; ++j)
        wsumY += interpolationWeight(interpolation, y0 + j - sy);
    for (int j = 1 - radius; j <= radius; ++j)
        for (int i = 1 - radius; i <= radius; ++i)
            acc += interpolationWeight(interpolation, x0 + i - sx) / wsumX *
                   interpolationWeight(interpolation, y0 + j - sy) / wsumY * p.at(x0 + i, y0 + j);
    return acc;
}

// The value of destination pixel (i, j) under the inverse map inv (source x = inv[0] i +
// inv[1] j + inv[2], y likewise with inv[3..5]); false when the warp leaves it alone. near
// receives how close the source point lies to the edge of the sampled domain.
inline bool refWarpPixel(const RefPlane &p, const double inv[6], int i, int j, int interpolation,
                         double &value, double &near) {
    const double sx = inv[0] * i + inv[1] * j + inv[2], sy = inv[3] * i + inv[4] * j + inv[5];
    const double lo = interpolation == interNearest ? -0.5 : 0.0;
    const double hiX = interpolation == interNearest ? p.w - 0.5 : p.w - 1.0;
    const double hiY = interpolation == interNearest ? p.h - 0.5 : p.h - 1.0;
    near = std::min(
        {std::fabs(sx - lo), std::fabs(sy - lo), std::fabs(sx - hiX), std::fabs(sy - hiY)});
    if (sx < lo || sy < lo || sx > hiX || sy > hiY)
        return false;
    switch (interpolation) {
    case interNearest:
        value =
            p.at(static_cast<int>(std::floor(sx + 0.5)), static_cast<int>(std::floor(sy + 0.5)));
        // A position halfway between pixels may round either way.
        near = std::min({near, std::fabs(sx + 0.5 - std::round(sx + 0.5)),
                         std::fabs(sy + 0.5 - std::round(sy + 0.5))});
        return true;
    case interCubic:
    case interLanczos:
        value = std::clamp(refSeparable(p, sx, sy, interpolation), 0.0, 255.0);
        return true;
    case interSuper: {
        const int S =
            std::clamp(static_cast<int>(std::ceil(std::hypot(inv[0], inv[3]) - 1e-9)), 1, 16);
        const int T =
            std::clamp(static_cast<int>(std::ceil(std::hypot(inv[1], inv[4]) - 1e-9)), 1, 16);
        double sum = 0;
        for (int q = 0; q < T; ++q)
            for (int s = 0; s < S; ++s) {
                const double ox = (s + 0.5) / S - 0.5, oy = (q + 0.5) / T - 0.5;
                sum += refLinear(p, sx + inv[0] * ox + inv[1] * oy, sy + inv[3] * ox + inv[4] * oy);
            }
        value = sum / (S * T);
        return true;
    }
    default:
        value = refLinear(p, sx, sy);
        return true;
    }
}

} // namespace morvane::test
