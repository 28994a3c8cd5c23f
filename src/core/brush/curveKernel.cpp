/*
 * Computes points on a stroke's curve as weighted means of a window of stroke points, and measures
 * the curve by summing chords between evenly spaced parameters. One kernel takes its weights from
 * a ramp table chosen with select, the other from Bernstein rows made by build, and evaluate fails
 * until that has been done. Sampling leaves its rows in samples_, which
 * BernsteinKernel::paramAtDistance later reads to turn a distance back into a parameter, so
 * measure has to run before it.
 */
#include "core/brush/curveKernel_p.h"

#include "core/base/pixelMath.h"
#include "core/brush/rampTableList_p.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace morvane {

namespace {

// The distance between two 16.16 points in 16.16, in single precision as the walk measures.
std::int32_t chordLength(std::int32_t dx, std::int32_t dy) {
    // Going to pixels first keeps the squares small, where squared 16.16 integers would overflow
    // 32 bits. Offsets of 3 and 4 pixels give 5 x 65536.
    const float fx = static_cast<float>(dx) / 65536.0f;
    const float fy = static_cast<float>(dy) / 65536.0f;
    return truncToInt32(std::sqrt(fx * fx + fy * fy) * 65536.0f);
}

// Weighted means of the window's coordinates and pressure; weights[i] belongs to window[i].
struct WeightedSums {
    // The means divide by w, so the weights need not add up to 1, but callers must reject a sum
    // that is not positive first.
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float p = 0.0f;

    void add(float weight, const StrokePoint &q) {
        w += weight;
        x += weight * (static_cast<float>(q.x) / 65536.0f);
        y += weight * (static_cast<float>(q.y) / 65536.0f);
        p += weight * (static_cast<float>(q.pressure) / 65536.0f);
    }
    std::int32_t meanX() const { return truncToInt32(x / w * 65536.0f); }
    std::int32_t meanY() const { return truncToInt32(y / w * 65536.0f); }
    std::int32_t meanPressure() const {
        // The added 8 makes up for small losses in the float sums: 65530 becomes 65538 and is
        // clamped to full pressure, 65536.
        return std::clamp(clamp32(std::int64_t{truncToInt32(p / w * 65536.0f)} + 8), 0, 0x10000);
    }
};

} // namespace

// Writes s + 1 rows, both ends included, with each row holding its chord from the previous point
// and the running total. The buffer is reallocated only when it is too small, so rows beyond s may
// be left from an earlier call.
bool CurveKernel::sampleCurve(const StrokePoint *window, std::int32_t len, std::int32_t samples) {
    const std::int32_t s = std::max(samples, 1);
    if (samples_.count() < s + 1 && !samples_.alloc(s + 1))
        return false;
    auto *rows = samples_.as<Sample>();
    std::int64_t cumulative = 0;
    for (std::int32_t k = 0; k <= s; ++k) {
        // The last step lands exactly on 65536; with 4 samples the parameters are 0, 16384, 32768,
        // 49152 and 65536.
        const auto t = static_cast<std::int32_t>(std::int64_t{k} * 65536 / s);
        StrokePoint p;
        if (!evaluate(p, window, len, t))
            return false;
        Sample &row = rows[k];
        row = {t, p.x, p.y, 0, 0};
        if (k > 0) {
            row.length = chordLength(p.x - rows[k - 1].x, p.y - rows[k - 1].y);
            cumulative += row.length;
            row.cumulative = clamp32(cumulative);
        }
    }
    return true;
}

bool CurveKernel::measure(const StrokePoint *window, std::int32_t len, std::int32_t samples,
                          std::int32_t &length) {
    if (!sampleCurve(window, len, samples))
        return false;
    length = samples_.as<Sample>()[std::max(samples, 1)].cumulative;
    return true;
}

BSplineKernel::BSplineKernel(const RampTableList *tables) : tables_(tables) {}

std::int32_t BSplineKernel::width() const {
    return isReady() ? 2 * table_->halfWidth : 0;
}

std::int32_t BSplineKernel::centre() const {
    return isReady() ? table_->halfWidth + 1 : 0;
}

std::int32_t BSplineKernel::innerWidth() const {
    return isReady() ? table_->halfWidth - 1 : 0;
}

// n counts from 1 while the tables count from 0. A refused n leaves the earlier table and order in
// place.
bool BSplineKernel::select(std::int32_t n) {
    if (!tables_ || n < 1 || tables_->count() < n)
        return false;
    table_ = tables_->table(n - 1);
    order_ = n;
    return true;
}

bool BSplineKernel::evaluate(StrokePoint &out, const StrokePoint *window, std::int32_t len,
                             std::int32_t t) {
    if (!isReady())
        return false;
    const std::int32_t h = table_->halfWidth;
    if (2 * h < 1 || len < 2 * h || t > 0x10000)
        return false;
    WeightedSums sums;
    for (std::int32_t i = 0; i < 2 * h; ++i) {
        // Neighbouring window points sit one unit apart on the ramp: with h = 2 and t at one half,
        // the table is read at -1.5, -0.5, 0.5 and 1.5.
        const float w = static_cast<float>(table_->at(t + (i - h) * 65536)) / 65536.0f;
        sums.add(w, window[i]);
    }
    if (sums.w <= 0.0f)
        return false;
    out = {sums.meanX(), sums.meanY(), sums.meanPressure()};
    return true;
}

void BernsteinKernel::buildRow(std::vector<float> &row, std::int32_t n, std::int32_t i) {
    // C(n, i) by the multiplicative formula: every intermediate is itself a binomial
    // coefficient times a small factor, so it stays exact in 64 bits for every n up to 32
    // (the factorials themselves would not fit).
    std::int64_t binomial = 1;
    for (std::int32_t k = 1; k <= i; ++k)
        binomial = binomial * (n - i + k) / k;
    const auto c = static_cast<float>(binomial);
    row.resize(kSteps + 1);
    for (std::int32_t k = 0; k <= kSteps; ++k) {
        const float s = static_cast<float>(k) / static_cast<float>(kSteps);
        // Repeated products; one that falls below 1e-20 stays 0.
        auto power = [](float base, std::int32_t e) {
            float v = 1.0f;
            for (std::int32_t j = 0; j < e; ++j) {
                v *= base;
                if (v < 1e-20f)
                    return 0.0f;
            }
            return v;
        };
        // An exponent of 0 gives 1 even for base 0, so the ends of the row come out as exactly 0
        // or 1 times c.
        row[static_cast<std::size_t>(k)] = power(1.0f - s, n - i) * power(s, i) * c;
    }
}

// Stores rows for i up to n / 2 and leaves the rest to symmetry; n = 5 needs rows 0 to 2. They are
// built aside, so running out of memory leaves the previous rows and degree untouched.
bool BernsteinKernel::build(std::int32_t n) {
    if (n < 1 || n > 32)
        return false;
    try {
        std::vector<std::vector<float>> rows(static_cast<std::size_t>(n / 2 + 1));
        for (std::int32_t i = 0; i <= n / 2; ++i)
            buildRow(rows[static_cast<std::size_t>(i)], n, i);
        rows_ = std::move(rows);
    } catch (const std::bad_alloc &) {
        return false;
    }
    degree_ = n;
    return true;
}

bool BernsteinKernel::isReady() const {
    return degree_ >= 1 && static_cast<std::int32_t>(rows_.size()) >= degree_ / 2;
}

bool BernsteinKernel::evaluate(StrokePoint &out, const StrokePoint *window, std::int32_t len,
                               std::int32_t t) {
    const std::int32_t n = degree_;
    if (!isReady() || n + 1 <= 0 || len < n + 1 || t < 0 || t > 0x10000)
        return false;
    const std::int32_t c = t >> (16 - kShift);
    WeightedSums sums;
    for (std::int32_t i = 0; i <= n; ++i) {
        // Weight i at t equals weight n - i at 1 - t, so for n = 3 the weight i = 2 is read from
        // row 1, counted from the far end.
        const float raw = i <= n / 2 ? basis(i, c) : basis(n - i, kSteps - c);
        const float w = static_cast<float>(truncToInt32(raw * 65536.0f)) / 65536.0f;
        if (w != 0.0f)
            sums.add(w, window[n - i]);
    }
    if (sums.w <= 0.0f)
        return false;
    out.x = sums.meanX();
    out.y = sums.meanY();
    // At the ends the stored pressure is taken as it is, without the small lift that meanPressure
    // adds.
    if (t == 0)
        out.pressure = window[n].pressure;
    else if (t == 0x10000)
        out.pressure = window[0].pressure;
    else
        out.pressure = sums.meanPressure();
    return true;
}

bool BernsteinKernel::measure(const StrokePoint *window, std::int32_t len, std::int32_t samples,
                              std::int32_t &length) {
    // Cleared first, so that after a failed measurement paramAtDistance returns 0 instead of
    // reading half-written rows.
    measured_ = 0;
    if (!sampleCurve(window, len, samples))
        return false;
    measured_ = std::max(samples, 1) + 1;
    length = samples_.as<Sample>()[measured_ - 1].cumulative;
    return true;
}

// Finds the first chord that reaches d and interpolates linearly within it. Distances at or below
// 0 give 0, and those at or past the measured length give 0x10000.
std::int32_t BernsteinKernel::paramAtDistance(std::int32_t d) const {
    if (d <= 0 || measured_ < 2)
        return 0;
    const Sample *rows = samples_.as<Sample>();
    if (d >= rows[measured_ - 1].cumulative)
        return 0x10000;
    for (std::int32_t i = 0; i + 1 < measured_; ++i) {
        const Sample &a = rows[i];
        const Sample &b = rows[i + 1];
        // Chords of length 0, from points that coincide, are passed over because the length is the
        // divisor. With a.t = 16384, b.t = 32768, a.cumulative = 100 and b.length = 50, d = 125
        // gives 24576.
        if (b.cumulative >= d && b.length > 0)
            return a.t + static_cast<std::int32_t>(std::int64_t{d - a.cumulative} * (b.t - a.t) /
                                                   b.length);
    }
    return 0x10000;
}

} // namespace morvane
