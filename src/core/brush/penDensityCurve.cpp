#include "core/brush/penDensityCurve.h"

#include <cmath>

namespace morvane {

namespace {

// The curve functions: 1 at the centre (x = 0), 0 at the edge (x = 1). Single precision on
// purpose: the tables are compared entry by entry with the stored brushes' look.
float curveValue(std::int32_t type, float x) {
    switch (type) {
    case 0:
        return std::sqrt(1.0f - x * x);
    case 1:
        return 1.0f - x * x;
    case 2:
        return 2.0f * x * x * x - 3.0f * x * x + 1.0f;
    case 3:
        return 1.0f - x;
    case 4: {
        // The exponent that makes the half radius 0.3 dense, rounded to single precision.
        static const float e = static_cast<float>(std::log(0.3) / std::log(0.5));
        return static_cast<float>(std::pow(static_cast<double>(1.0f - x), static_cast<double>(e)));
    }
    default: {
        const float u = 1.0f - x;
        return 1.0f - std::sqrt(1.0f - u * u);
    }
    }
}

} // namespace

bool PenDensityCurve::fillTable(std::int32_t *t1, std::int32_t *t2, std::int32_t n) const {
    if (!inRange() || !t1 || n <= 0)
        return false;
    const float flatPart = static_cast<float>(flat) / 1000.0f;
    const float level = static_cast<float>(add) / 1000.0f;
    const float fn = static_cast<float>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        float f = static_cast<float>(i) / fn - flatPart;
        float h = 1.0f, g = 1.0f;
        if (f > 0.0f) {
            f = f / (1.0f - flatPart);
            h = curveValue(type, f);
            g = curveValue(type, std::sqrt(f));
        }
        t1[i] = static_cast<std::int32_t>((h * (1.0f - level) + level) * 16711680.0f);
        if (t2)
            t2[i] = static_cast<std::int32_t>((g * (1.0f - level) + level) * 16711680.0f);
    }
    return true;
}

} // namespace morvane
