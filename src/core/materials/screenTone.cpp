/*
 * Generates a halftone tile and paints it at any paper position. An update fits the requested
 * period and angle to whole-pixel lattice vectors, computes a spot value per cell pixel, ranks
 * these into percentile thresholds and turns them into ink bytes around the chosen density.
 * Reading reduces a paper position by the lattice to a place in the stored cell and copies bytes
 * from there. Both halves must agree on s_, c_ and rowOffset_, or the pattern would not join at
 * the cell edges.
 */
#include "core/materials/screenTone.h"
#include "core/base/appException.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace morvane {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Higher results take ink first. Inside |x| + |y| <= 1 the result lies in 0..1, outside in -1..0,
// so the round dot at the centre fills before ink closes in on a round hole at the corners.
float spotRound(float x, float y) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax + ay > 1.0f)
        return (ax - 1.0f) * (ax - 1.0f) + (ay - 1.0f) * (ay - 1.0f) - 1.0f;
    return 1.0f - ax * ax - ay * ay;
}
float spotSimpleDot(float x, float y) {
    return 1.0f - x * x - y * y;
}
float spotCosineDot(float x, float y) {
    return static_cast<float>((std::cos(kPi * x) + std::cos(kPi * y)) / 2.0);
}
float spotLine(float, float y) {
    return -std::fabs(y);
}
float spotLineX(float x, float) {
    return x;
}
float spotLineY(float, float y) {
    return y;
}
float spotSquare(float x, float y) {
    return -std::max(std::fabs(x), std::fabs(y));
}
float spotCross(float x, float y) {
    return -std::min(std::fabs(x), std::fabs(y));
}
float spotDiamond(float x, float y) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float sum = ax + ay;
    if (sum <= 0.75f)
        return 1.0f - ax * ax - ay * ay;
    if (static_cast<double>(sum) <= 1.23)
        return 1.0f - (0.85f * ax + ay);
    return (ax - 1.0f) * (ax - 1.0f) + (ay - 1.0f) * (ay - 1.0f) - 1.0f;
}
float spotRhomboid(float x, float y) {
    return (0.9f * std::fabs(x) + std::fabs(y)) / 2.0f;
}

const ToneSpotFn kSpotFunctions[ToneParams::kShapeCount] = {
    spotRound, spotSimpleDot, spotCosineDot, spotLine,    spotLineX,
    spotLineY, spotSquare,    spotCross,     spotDiamond, spotRhomboid};

// Distance of v to the nearest whole number.
float roundingError(float v) {
    float e = v - std::floor(v);
    if (e > 0.5f)
        e = 1.0f - e;
    return e;
}

// Rounds towards negative infinity, where / truncates towards zero: -7 by 50 gives -1, not 0.
// Paper positions left of or above the origin need this to land in the right lattice cell.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

ToneSpotFn toneSpotFunction(std::int32_t shape) {
    return kSpotFunctions[std::clamp(shape, 0, ToneParams::kShapeCount - 1)];
}

void toneRowCopy(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n) {
    std::memcpy(dstRow, tone, static_cast<std::size_t>(n));
}

void toneRowInvert(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        dstRow[i] = static_cast<std::uint8_t>(255 - tone[i]);
}

void toneRowToBGRA(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(255 - tone[i]);
        dstRow[4 * i] = v;
        dstRow[4 * i + 1] = v;
        dstRow[4 * i + 2] = v;
        dstRow[4 * i + 3] = 255;
    }
}

std::int32_t TonePattern::findRepeat(float fx, float fy) {
    const float big = std::max(fx, fy);
    if (!(big > 0.0f))
        return 1;
    // Tries only as many repeats as keep the longer projection within 256 pixels: 50 gives q =
    // 5.12 and n = 4. The cap of 6 also keeps a huge q out of the integer conversion.
    const float q = 256.0f / big;
    const std::int32_t n = q >= 7.0f ? 6 : static_cast<std::int32_t>(q) - 1;
    if (n < 1)
        return 1;
    std::int32_t best = 0;
    float bestErr = 10.0f;
    for (std::int32_t i = 1; i <= n; ++i) {
        // Both projections have to come near whole pixels at once: with 3.5 and 3.5, one period
        // errs by 1.0 and two by 0, so 2 is returned.
        const float err = roundingError(std::fabs(static_cast<float>(i) * fx)) +
                          roundingError(std::fabs(static_cast<float>(i) * fy));
        if (err < 0.05f)
            return i;
        if (err < bestErr) {
            best = i;
            bestErr = err;
        }
    }
    return best;
}

bool TonePattern::update(const ToneParams &params) {
    if (!params.inRange())
        return false;
    const float period = params.dpi / static_cast<float>(params.lines);
    // Compared with the requested period, since fitLattice overwrites period_ with the fitted one,
    // which could differ even for unchanged parameters.
    const bool geometryChanged = period != requestedPeriod_ || params.angle != params_.angle;
    if (!valid_ || geometryChanged) {
        if (!setupGeometry(period, params.angle)) {
            valid_ = false;
            return false;
        }
    }
    // A spot image lost to an earlier failure is made again even for unchanged geometry.
    const bool rebuild = geometryChanged || params.shape != params_.shape || !spots_.isValid();
    params_.assignClamped(params);
    valid_ = build(rebuild);
    if (!valid_)
        return false;
    adjust.build(cell_);
    return true;
}

bool TonePattern::setupGeometry(float period, float angleDegrees) {
    requestedPeriod_ = period;
    period_ = period;
    angleRad_ = static_cast<float>(static_cast<double>(angleDegrees) * 0.017453292519943295);
    const float sa = static_cast<float>(std::sin(static_cast<double>(angleRad_)));
    const float ca = static_cast<float>(std::cos(static_cast<double>(angleRad_)));
    projS_ = std::fabs(sa) * period;
    projC_ = std::fabs(ca) * period;
    m_ = findRepeat(projS_, projC_);
    // Truncates after adding 0.15 instead of rounding: 6.9 becomes 7 but 6.8 becomes 6.
    s_ = static_cast<std::int32_t>(static_cast<float>(m_) * projS_ + 0.15f);
    c_ = static_cast<std::int32_t>(static_cast<float>(m_) * projC_ + 0.15f);
    rowOffset_ = (c_ - s_) / 2;
    fitLattice();
    if (m_ < 1 || !(period_ >= 3.0f && period_ <= 128.0f))
        return false;
    // The two squares lie side by side: s_ = 3 and c_ = 4 need 7 x 4 pixels, of which 9 + 16 = 25
    // make up one lattice cell.
    const std::int32_t w = s_ + c_;
    const std::int32_t h = std::max(s_, c_);
    if (cell_.isValid() && cell_.width == w && cell_.height == h)
        return true;
    return cell_.create(w, h, true);
}

// Derives sine, cosine and period from the whole-pixel sides, so that sampling repeats over the
// lattice vectors: 3 and 4 give side 5, sine 0.6 and cosine 0.8.
void TonePattern::fitLattice() {
    side_ = std::sqrt(static_cast<float>(s_ * s_ + c_ * c_));
    sine_ = side_ > 0.0f ? static_cast<float>(s_) / side_ : 0.0f;
    cosine_ = side_ > 0.0f ? static_cast<float>(c_) / side_ : 0.0f;
    period_ = m_ > 0 ? side_ / static_cast<float>(m_) : 0.0f;
    projS_ = m_ > 0 ? static_cast<float>(s_ / m_) : 0.0f;
    projC_ = m_ > 0 ? static_cast<float>(c_ / m_) : 0.0f;
    actualAngle_ = static_cast<float>(std::atan2(static_cast<double>(s_), static_cast<double>(c_)) *
                                      180.0 / kPi);
}

// Without rebuild the spot values and levels are kept, and only the window and the cell bytes are
// made anew.
bool TonePattern::build(bool rebuild) {
    if (rebuild) {
        if (!cell_.isValid())
            return false;
        if (!spots_.create(cell_.width, cell_.height))
            return false;
        spots_.set(0.0f);
        computeSpots();
        float lo = 0.0f, hi = 0.0f;
        if (spots_.minMax(lo, hi))
            spots_.normalise(lo, hi);
        buildLevels();
    } else if (!spots_.isValid()) {
        return false;
    }
    setWindow(static_cast<std::int32_t>(params_.density), params_.border);
    for (std::int32_t y = 0; y < cell_.height; ++y) {
        const float *sp = spots_.row(y);
        std::uint8_t *out = cell_.getPixelPtr(0, y);
        for (std::int32_t x = 0; x < cell_.width; ++x) {
            const float v = sp[x];
            std::int32_t t;
            // Low values get full ink. With low_ = 0.4 and high_ = 0.6 the value 0.5 gives t = 127
            // and ink 128. When both limits are equal, these two tests catch every value and leave
            // a hard edge.
            if (v <= low_)
                t = 0;
            else if (v >= high_)
                t = 255;
            else
                t = static_cast<std::int32_t>(static_cast<double>(v - low_) * scale_);
            out[x] = static_cast<std::uint8_t>(255 - t);
        }
    }
    return true;
}

// Rotates each pixel centre into period units and maps the fraction to -1..1: u = -0.25 leaves
// 0.75 and px = 0.5. The whole rectangle is filled, also the part outside the two squares, because
// copySpan runs through it when s_ > c_. Results are negated because build inks the lowest values
// first.
void TonePattern::computeSpots() {
    const ToneSpotFn f = toneSpotFunction(params_.shape);
    const float k = 1.0f / period_;
    for (std::int32_t i = 0; i < spots_.height(); ++i) {
        float *out = spots_.row(i);
        const float y = static_cast<float>(i + rowOffset_) + 0.5f;
        for (std::int32_t j = 0; j < spots_.width(); ++j) {
            const float x = static_cast<float>(j) + 0.5f;
            const float u = (x * cosine_ - y * sine_) * k;
            const float v = (x * sine_ + y * cosine_) * k;
            const float px = 2.0f * (u - std::floor(u)) - 1.0f;
            const float py = 2.0f * (v - std::floor(v)) - 1.0f;
            out[j] = -f(px, py);
        }
    }
}

bool TonePattern::buildLevels() {
    const std::int64_t n = static_cast<std::int64_t>(spots_.width()) * spots_.height();
    if (n <= 0)
        return false;
    std::vector<float> sorted;
    try {
        // Reserving here keeps the later inserts from allocating outside the try block.
        sorted.reserve(static_cast<std::size_t>(n));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    for (std::int32_t y = 0; y < spots_.height(); ++y) {
        const float *r = spots_.row(y);
        sorted.insert(sorted.end(), r, r + spots_.width());
    }
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t i = 0; i <= 100; ++i) {
        // For 28 pixels level 50 takes index 14, while level 100 would take 28 and is held at 27.
        // So few pixels make levels 0 to 3 share index 0, which the equal counts below record.
        const std::int64_t idx = std::min<std::int64_t>(i * n / 100, n - 1);
        levels_[i] = ToneLevel{i, sorted[static_cast<std::size_t>(idx)], 0, 0};
    }
    for (std::int32_t d = 0; d <= 100; ++d) {
        std::int32_t below = 0;
        for (std::int32_t k = d - 1; k >= 0 && levels_[k].threshold == levels_[d].threshold; --k)
            ++below;
        std::int32_t above = 0;
        for (std::int32_t k = d + 1; k <= 100 && levels_[k].threshold == levels_[d].threshold; ++k)
            ++above;
        levels_[d].equalBelow = below;
        levels_[d].equalAbove = above;
    }
    return true;
}

void TonePattern::setWindow(std::int32_t density, std::int32_t border) {
    const std::int32_t d = std::clamp(density, 0, 100);
    // The window spans border levels to each side, cut off at 0 and 100: density 30 with border 5
    // runs from level 25 to 35. A longer run of equal levels takes the place of the border.
    const std::int32_t wLo = std::min(std::max(border, levels_[d].equalBelow), d);
    const std::int32_t wHi = std::min(std::max(border, levels_[d].equalAbove), 100 - d);
    low_ = levels_[d - wLo].threshold;
    high_ = levels_[d + wHi].threshold;
    range_ = high_ - low_;
    // Avoids a division by zero; build does not apply the scale when the limits are equal.
    scale_ = range_ > 0.0f ? static_cast<double>(255.0f / range_) : 255.0;
}

// Each branch moves the position by (c, -s), (s, c), a combination of them or nothing, so the tone
// stays the same. With s = 3, c = 4 and offset 0, position (3, -2) gains (3, 4) and lands at (6,
// 2).
void TonePattern::fold(std::int32_t x, std::int32_t y, std::int32_t &cx, std::int32_t &cy) const {
    const std::int32_t y0 = y - rowOffset_;
    const std::int32_t s = s_, c = c_;
    if (y0 >= 0) {
        if (x < s) {
            if (y0 < s) {
                cx = x;
                cy = y0;
            } else {
                cx = x + c;
                cy = y0 - s;
            }
        } else if (y0 < c) {
            cx = x;
            cy = y0;
        } else {
            cx = x - s;
            cy = y0 - c;
        }
    } else if (x < c) {
        if (-y0 <= c) {
            cx = x + s;
            cy = c + y0;
        } else {
            cx = x + s - c;
            cy = s + c + y0;
        }
    } else if (-y0 <= s) {
        cx = x - c;
        cy = s + y0;
    } else {
        cx = x + s - c;
        cy = s + c + y0;
    }
}

bool TonePattern::inCell(std::int32_t cx, std::int32_t cy) const {
    if (cx < 0 || cy < 0 || cx >= s_ + c_)
        return false;
    return cx < s_ ? cy < s_ : cy < c_;
}

// Past the right edge the span continues at a lattice-equivalent position. With s = 3 and c = 4,
// row 0 leaves at (7, 0) and goes on at (3, 3), which is less (4, -3), while row 2 goes on at (0,
// 1).
void TonePattern::copySpan(const DibCore &source, std::int32_t x, std::int32_t y, std::uint8_t *out,
                           std::int32_t n) const {
    const std::int32_t s = s_, c = c_;
    while (n > 0) {
        const std::int32_t k = std::min(n, s + c - x);
        if (k < 1)
            break;
        std::memcpy(out, source.getPixelPtr(x, y), static_cast<std::size_t>(k));
        out += k;
        n -= k;
        if (s == c) {
            x = 0;
        } else if (s < c) {
            if (y < c - s) {
                x = s;
                y += s;
            } else {
                x = 0;
                y -= c - s;
            }
        } else if (y < c) {
            x = 0;
            y += s - c;
        } else {
            x = c;
            y -= c;
        }
    }
}

bool TonePattern::readRow(const DibCore &source, std::int32_t x, std::int32_t y, std::uint8_t *out,
                          std::int32_t n) const {
    if (!valid_ || n <= 0)
        return n <= 0;
    if (!source.isValid() || source.width != s_ + c_ || source.height != std::max(s_, c_))
        return false;
    // Lattice coordinates of the pixel centre, computed exactly: u and v are the centre's
    // components along (C, -S) and (S, C) in units of the lattice vectors.
    const std::int64_t l2x2 =
        2 * (static_cast<std::int64_t>(s_) * s_ + static_cast<std::int64_t>(c_) * c_);
    // Doubling keeps the half-pixel centre whole: column 3 has its centre at 3.5, so x2 = 7.
    const std::int64_t x2 = 2 * static_cast<std::int64_t>(x) + 1;
    const std::int64_t y2 = 2 * static_cast<std::int64_t>(y) + 1;
    const std::int64_t fu = floorDiv(x2 * c_ - y2 * s_, l2x2);
    const std::int64_t fv = floorDiv(x2 * s_ + y2 * c_, l2x2);
    // Takes away fu times (c, -s) and fv times (s, c). With s = 3 and c = 4, paper (10, 0) gives
    // fu = fv = 1 and the position (3, -1), which fold then moves to (6, 3).
    const auto rx = static_cast<std::int32_t>(x - (s_ * fv + c_ * fu));
    const auto ry = static_cast<std::int32_t>(y - (c_ * fv - s_ * fu));
    std::int32_t cx = 0, cy = 0;
    fold(rx, ry, cx, cy);
    if (!inCell(cx, cy))
        return false;
    copySpan(source, cx, cy, out, n);
    return true;
}

const DibCore &TonePattern::readSource() const {
    if ((adjust.brightness != 0 || adjust.contrast != 0) && adjust.tile.isValid())
        return adjust.tile;
    return cell_;
}

// The writer has to match the pixel depth of dst, since toneRowToBGRA writes four bytes per pixel.
// Rows already written stay when a later one fails.
bool TonePattern::render(DibCore &dst, std::int32_t x0, std::int32_t y0,
                         ToneRowWriter writer) const {
    if (!valid_ || !dst.isValid())
        return false;
    std::vector<std::uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(dst.width) + 16);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    const DibCore &src = readSource();
    for (std::int32_t i = 0; i < dst.height; ++i) {
        // Added in 64 bits so that y0 + i cannot overflow as a signed sum.
        if (!readRow(src, x0, static_cast<std::int32_t>(std::int64_t{y0} + i), row.data(),
                     dst.width))
            return false;
        writer(dst.getPixelPtr(0, i), row.data(), dst.width);
    }
    return true;
}

} // namespace morvane
