#include "core/brush/penDensityCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

void computeTables(const PenDensityCurve &c, std::int32_t *t1, std::int32_t *t2, std::int32_t n) {
    const float flatPart = static_cast<float>(c.flat) / 1000.0f;
    const float level = static_cast<float>(c.add) / 1000.0f;
    const float fn = static_cast<float>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        float f = static_cast<float>(i) / fn - flatPart;
        float h = 1.0f, g = 1.0f;
        if (f > 0.0f) {
            f = f / (1.0f - flatPart);
            h = curveValue(c.type, f);
            g = curveValue(c.type, std::sqrt(f));
        }
        t1[i] = static_cast<std::int32_t>((h * (1.0f - level) + level) * 16711680.0f);
        if (t2)
            t2[i] = static_cast<std::int32_t>((g * (1.0f - level) + level) * 16711680.0f);
    }
}

// The tables of the last few curves filled, most recently used first. An engine refills its
// tables whenever the tip's curve changes, thousands of curve values each time; the brushes of
// a set, drawn in turn as icons or used one after another, come back to a few curves. Kept per
// thread, so engines on worker threads share nothing.
struct KeptTables {
    PenDensityCurve curve;
    std::int32_t n = 0;
    std::vector<std::int32_t> t1, t2;
};
constexpr std::size_t kKeptCurves = 8;
// Longer tables than an engine's are computed each time rather than kept.
constexpr std::int32_t kLongestKept = 4096;

thread_local std::vector<KeptTables> kept;

const KeptTables &keptTables(const PenDensityCurve &c, std::int32_t n) {
    auto at = std::find_if(kept.begin(), kept.end(),
                           [&](const KeptTables &k) { return k.n == n && k.curve == c; });
    if (at == kept.end()) {
        if (kept.size() < kKeptCurves)
            kept.emplace_back();
        at = kept.end() - 1; // the least recently used, refilled
        at->curve = c;
        at->n = n;
        at->t1.resize(static_cast<std::size_t>(n));
        at->t2.resize(static_cast<std::size_t>(n));
        computeTables(c, at->t1.data(), at->t2.data(), n);
    }
    std::rotate(kept.begin(), at, at + 1);
    return kept.front();
}

} // namespace

bool PenDensityCurve::fillTable(std::int32_t *t1, std::int32_t *t2, std::int32_t n) const {
    if (!inRange() || !t1 || n <= 0)
        return false;
    if (n > kLongestKept) {
        computeTables(*this, t1, t2, n);
        return true;
    }
    const KeptTables &k = keptTables(*this, n);
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(std::int32_t);
    std::memcpy(t1, k.t1.data(), bytes);
    if (t2)
        std::memcpy(t2, k.t2.data(), bytes);
    return true;
}

} // namespace morvane
