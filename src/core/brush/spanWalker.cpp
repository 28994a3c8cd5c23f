/*
 * Turns a disc or an ellipse into rows of antialiased coverage values for a subclass's writers.
 * Apart from tiny radii, a walk sets the box, goes down its rows, finds where a sample line meets
 * the outline and passes that span to flatSpan or slopedSpan. These clip it on the left and work
 * out its end values; fillAndEmit clips it on the right and fills the values, and emit sends them
 * out. Centre, radius and weight have to be set before a walk.
 */
#include "core/brush/spanWalker_p.h"

#include "core/brush/ellipseParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

constexpr std::int64_t kOne = 65536;

// Rounds a 16.16 value up to a whole pixel: 0x18000 (1.5) gives 2, 0x10000 gives 1 and -0x8000
// gives 0.
std::int64_t ceil16(std::int64_t v) {
    return (v + 0xFFFF) >> 16;
}

// w × f >> 16 for a fraction f of a pixel in 16.16.
std::int32_t part(std::int64_t w, std::int64_t f) {
    return static_cast<std::int32_t>((w * f) >> 16);
}

// The weight of a partly covered top or bottom row: the covered height, a little reduced.
std::int32_t edgeRowWeight(std::int64_t covered, std::int64_t w) {
    // 0xF800 is 31/32 of 65536: at weight 65536 a half covered row (32768) gets 31744, a fully
    // covered one 63488.
    return static_cast<std::int32_t>((((covered * 0xF800) >> 16) * w) >> 16);
}

} // namespace

SpanWalker::~SpanWalker() = default;

bool SpanWalker::reserveValues(std::int64_t count) {
    if (count <= 0)
        return true;
    // The array only grows, so repeated walks stop allocating once it holds their longest row.
    if (static_cast<std::uint64_t>(count) <= values_.count())
        return true;
    return values_.resize(static_cast<std::uint64_t>(count));
}

bool SpanWalker::prepare() {
    std::int32_t w = 0, h = 0;
    targetSize(w, h);
    return reserveValues(std::int64_t{std::max(w, h)} + 16);
}

bool SpanWalker::canRun(std::int32_t count, bool alongRows) const {
    return alongRows && count >= 0 && values_.data() &&
           static_cast<std::uint64_t>(count) <= values_.count();
}

std::int32_t *SpanWalker::runValues(std::int32_t, std::int32_t, std::int64_t count) {
    return reserveValues(count) ? values_.as<std::int32_t>() : nullptr;
}

void SpanWalker::emit(std::int32_t x, std::int32_t y, std::int32_t count, const std::int32_t *v) {
    // Pixels right of the target's last column are not emitted.
    count = std::min(count, width_ - x);
    if (count <= 0)
        return;
    if (canRun(count, true)) {
        writeRun(x, y, count, v);
        return;
    }
    seek(x, y);
    for (std::int32_t i = 0; i < count; ++i) {
        writePixel(x + i, y, v[i]);
        nextInRow();
    }
}

template <typename Middle>
bool SpanWalker::fillAndEmit(std::int32_t start, std::int32_t row, std::int64_t total,
                             std::int32_t first, std::int32_t last, Middle middle) {
    // total is zero or negative when the span lies wholly left of column 0. With width 10, start 8
    // and total 5, only columns 8 and 9 are filled.
    const std::int64_t count = std::min<std::int64_t>(total, std::int64_t{width_} - start);
    if (count <= 0)
        return true;
    std::int32_t *v = runValues(start, row, count);
    if (!v)
        return false;
    // The first value, the inner ones, then the last value over whichever it lands on (the
    // only one of a span of one pixel).
    v[0] = first;
    for (std::int64_t i = 1; i < count; ++i)
        v[i] = middle(start + i);
    // A span cut at the right edge ends outside the target, so its last visible pixel keeps the
    // value it already has.
    if (count == total)
        v[count - 1] = last;
    emit(start, row, static_cast<std::int32_t>(count), v);
    return true;
}

bool SpanWalker::spanRow(const CoverageSpan &span, std::int32_t &row, std::int32_t &width) const {
    width = width_;
    row = span.y >> 16;
    return span.w > 0 && row >= 0 && row <= height_ - 1;
}

bool SpanWalker::flatSpan(const CoverageSpan &span, std::int32_t a, std::int32_t b) {
    std::int32_t row = 0, width = 0;
    if (!spanRow(span, row, width))
        return false;
    const std::int64_t w = span.w;
    const std::int64_t L = std::int64_t{span.cx} - a, R = std::int64_t{span.cx} + b;
    const std::int64_t first = L >> 16;
    // From L = -2.5 to R = 4.25, first is -3 and n is 8; the three columns left of the target come
    // off, so count is 5 and start 0. A span of no width on a pixel edge has n = 0 and still takes
    // one pixel.
    const std::int64_t n = ceil16(R) - first;
    std::int64_t count = std::max<std::int64_t>(n, 1);
    if (L < 0)
        count += first;
    const std::int64_t start = std::max<std::int64_t>(0, first);
    std::int64_t fL, fR;
    if (n > 1) {
        // The covered part of each end pixel: L = 2.25 gives fL = 0.75, and a right edge on a
        // whole pixel gives fR = 1, not 0.
        fL = (first + 1) * kOne - L;
        fR = R - ceil16(R) * kOne + kOne;
    } else {
        fL = fR = std::int64_t{a} + b;
    }
    // The end pixels of a span never reach full weight: three quarters of their covered width.
    const std::int32_t leftValue = L < 0 ? span.w : part(w, (fL * 0xC000) >> 16);
    const std::int32_t rightValue = part(w, (fR * 0xC000) >> 16);
    return fillAndEmit(static_cast<std::int32_t>(start), row, count, leftValue, rightValue,
                       [&](std::int64_t) { return span.w; });
}

// Like flatSpan, but qa and qb (16.16) set how much of the weight each column adds, counted
// inwards from the left and right ends.
bool SpanWalker::slopedSpan(const CoverageSpan &span, std::int32_t a, std::int32_t qa,
                            std::int32_t b, std::int32_t qb) {
    std::int32_t row = 0, width = 0;
    if (!spanRow(span, row, width))
        return false;
    const std::int64_t w = span.w;
    const std::int64_t mA = std::min<std::int64_t>(qa, kOne), mB = std::min<std::int64_t>(qb, kOne);
    const std::int64_t L = std::int64_t{span.cx} - a, R = std::int64_t{span.cx} + b;
    const std::int64_t F = L >> 16;
    const std::int64_t E = ceil16(R) - 1;
    const std::int64_t C = span.cx >> 16;
    std::int64_t fL, fR, n;
    if (E > F) {
        fL = (F + 1) * kOne - L;
        fR = R - ceil16(R) * kOne + kOne;
        n = E - F + 1;
    } else {
        fL = fR = std::int64_t{a} + b;
        n = 1;
    }
    std::int64_t count, start;
    std::int32_t firstValue;
    if (L < 0) {
        count = n + F;
        firstValue = span.w;
        start = 0;
    } else {
        count = n;
        firstValue = part(w, (fL * mA) >> 16);
        start = F;
    }
    const std::int32_t lastValue = part(w, E < width ? (fR * mB) >> 16 : fR);
    if (width - 1 < F)
        return false;
    // Inner pixels ramp up by the slope from each end: steep outlines cover their end pixels
    // almost fully, flat ones only in part.
    return fillAndEmit(static_cast<std::int32_t>(start), row, count, firstValue, lastValue,
                       [&](std::int64_t i) {
                           // Counted from F and E, the uncut ends, so clipping does not shift the
                           // ramp. With mA a quarter and F = 10, column 11 gets half the weight
                           // and column 13 all of it. The centre column belongs to the right ramp.
                           const std::int64_t ramp = i < C ? (i - F + 1) * mA : (E - i + 1) * mB;
                           return part(w, std::min(kOne, ramp));
                       });
}

void SpanWalker::setBox(std::int64_t hx, std::int64_t hy) {
    boxLeft = static_cast<std::int32_t>(centreX - hx);
    boxRight = static_cast<std::int32_t>(centreX + hx);
    boxTop = static_cast<std::int32_t>(centreY - hy);
    boxBottom = static_cast<std::int32_t>(centreY + hy);
    firstColumn = boxLeft >> 16;
    firstRow = boxTop >> 16;
    // An edge exactly on a pixel boundary does not touch the next pixel: a right edge of 5.0 gives
    // column 4, one of 5.25 gives 5.
    lastColumn = static_cast<std::int32_t>(ceil16(boxRight) - 1);
    lastRow = static_cast<std::int32_t>(ceil16(boxBottom) - 1);
}

bool SpanWalker::walkDisc() {
    if (weight < 1)
        return false;
    targetSize(width_, height_);
    const std::int32_t height = height_;
    const std::int64_t w = weight;
    const std::int64_t r = radius;
    if (r < 4096)
        return flatSpan({centreX, centreY, weight / 2}, radius, radius);
    setBox(r, r);
    std::int64_t rows = std::int64_t{lastRow} - firstRow + 1;
    // Covered heights of the end rows: a top edge at 3.25 gives 0.75; a bottom edge at 9.0 makes
    // row 8 the last and gives 1.
    const std::int64_t fTop = (std::int64_t{firstRow} + 1) * kOne - boxTop;
    const std::int64_t fBot = std::int64_t{boxBottom} - std::int64_t{lastRow} * kOne;
    // Where the partly covered top and bottom rows are sampled: the middle of their covered
    // part for small discs, nearer the full rows for larger ones.
    std::int64_t oTop = fTop / 2, oBot = fBot / 2;
    if (rows > 10) {
        // d goes from 3 at 11 rows to 7 at 15 and then stays at 8, so the sample line moves
        // gradually as discs grow.
        const std::int64_t d = rows < 16 ? rows - 8 : 8;
        oTop = fTop / d;
        oBot = fBot / d;
    }
    // The circle itself in 8.8 fixed point.
    const std::int64_t r8 = r >> 8;
    const std::int64_t R2 = (r8 * r8) >> 8;
    const std::int64_t cy8 = std::int64_t{centreY} >> 8;
    // Half the chord at distance dy from the centre, from x² = r² - dy². For r = 5 pixels and dy =
    // 3 (768), R2 is 6400 and u is 6400 - 2304 = 4096, so x is 1024, or 4 pixels. False when the
    // line misses or only touches the circle; the row is then skipped.
    const auto halfWidth = [&](std::int64_t dy, std::int64_t &x) {
        const std::int64_t u = R2 - ((dy * dy) >> 8);
        if (u <= 0)
            return false;
        x = static_cast<std::int64_t>(std::sqrt(static_cast<double>(u) / 256.0) * 256.0);
        return true;
    };
    // Half the outline's steepness at that point: x = 1024 and dy = 768 give 43690, about two
    // thirds. At dy = 0 the outline is vertical, so a large fixed value avoids the division; the
    // cap keeps the result within 32 bits.
    const auto slope = [](std::int64_t x, std::int64_t dy) {
        if (dy == 0)
            return std::int64_t{0x20000000};
        return std::min<std::int64_t>(std::llabs(x * kOne / dy) / 2, 0x7FFFFFFF);
    };
    std::int64_t row = firstRow;
    std::int64_t x = 0;
    // A disc of one row is painted here only: rows drops to 0, so the bottom step below is passed
    // over.
    if (firstRow >= 0) {
        const std::int64_t dy = row * 256 + ((kOne - oTop) >> 8) - cy8;
        if (halfWidth(dy, x)) {
            const auto q = static_cast<std::int32_t>(slope(x, dy));
            slopedSpan({centreX, static_cast<std::int32_t>(row * kOne), edgeRowWeight(fTop, w)},
                       static_cast<std::int32_t>(x * 256), q, static_cast<std::int32_t>(x * 256),
                       q);
        }
        ++row;
        --rows;
    }
    for (; rows > 1; ++row, --rows) {
        if (row >= height)
            return true;
        const std::int64_t dy = row * 256 + 128 - cy8;
        if (row >= 0 && halfWidth(dy, x))
            flatSpan({centreX, static_cast<std::int32_t>(row * kOne), weight},
                     static_cast<std::int32_t>(x * 256), static_cast<std::int32_t>(x * 256));
    }
    // The row can still be negative here when the disc lies above the target; spanRow then turns
    // the span away.
    if (rows >= 1 && row < height) {
        const std::int64_t dy = row * 256 + (oBot >> 8) - cy8;
        if (halfWidth(dy, x)) {
            const auto q = static_cast<std::int32_t>(slope(x, dy));
            slopedSpan({centreX, static_cast<std::int32_t>(row * kOne), edgeRowWeight(fBot, w)},
                       static_cast<std::int32_t>(x * 256), q, static_cast<std::int32_t>(x * 256),
                       q);
        }
    }
    return true;
}

bool SpanWalker::walkEllipse(const EllipseParams &e) {
    if (weight < 1)
        return false;
    targetSize(width_, height_);
    const std::int32_t height = height_;
    if (radius < 4096)
        return flatSpan({centreX, centreY, weight / 2}, radius, radius);
    const std::int64_t w = weight;
    setBox(static_cast<std::int64_t>(e.X * 65536.0f), static_cast<std::int64_t>(e.Y * 65536.0f));
    const std::int64_t rows = std::int64_t{lastRow} - firstRow + 1;
    const std::int64_t fTop = (std::int64_t{firstRow} + 1) * kOne - boxTop;
    const std::int64_t fBot = std::int64_t{boxBottom} - std::int64_t{lastRow} * kOne;
    const float cy = static_cast<float>(centreY) / 65536.0f;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        if (row >= height)
            break;
        if (row < 0)
            continue;
        const bool top = row == firstRow, bottom = row == lastRow && !top;
        // Partly covered rows of a tall ellipse are sampled at their inner edge; those of a
        // flat one at the middle of their covered part.
        float line;
        if (top)
            line = rows > 2 ? static_cast<float>(row + 1)
                            : static_cast<float>(row + 1) - static_cast<float>(fTop / 2) / 65536.0f;
        else if (bottom)
            line = rows > 2 ? static_cast<float>(row)
                            : static_cast<float>(row) + static_cast<float>(fBot / 2) / 65536.0f;
        else
            line = static_cast<float>(row) + 0.5f;
        const float t = line - cy;
        // A negative u means that the row's line misses the ellipse. h is tested too because it
        // becomes a divisor below.
        const float u = 4.0f * e.h * e.f - t * t * e.D;
        if (u < 0.0f || e.h <= 0.0f)
            continue;
        const float root = std::sqrt(u);
        // Where the row's line crosses the outline, relative to the centre. The midpoint is -k * t
        // / 2h, so unless k is zero the span's middle shifts from row to row.
        const float x1 = (-e.k * t - root) / (2.0f * e.h);
        const float x2 = (-e.k * t + root) / (2.0f * e.h);
        const auto fx1 = static_cast<std::int64_t>(x1 * 65536.0f);
        const auto fx2 = static_cast<std::int64_t>(x2 * 65536.0f);
        const std::int64_t C = centreX + (fx1 + fx2) / 2;
        // Measured from C, so that C - leftHalf is exactly centreX + fx1 and C + rightHalf exactly
        // centreX + fx2: rounding in the halving does not move the ends.
        const std::int64_t leftHalf = C - centreX - fx1;
        const std::int64_t rightHalf = centreX + fx2 - C;
        auto sL = static_cast<std::int64_t>(std::fabs(e.slope(x1, t)) * 65536.0f);
        auto sR = static_cast<std::int64_t>(std::fabs(e.slope(x2, t)) * 65536.0f);
        std::int32_t rowWeight = weight;
        // End rows ramp at half the slope, as the disc's do. Inner rows go through slopedSpan as
        // well, at the full slope, where the disc uses flat spans.
        if (top || bottom) {
            sL /= 2;
            sR /= 2;
            rowWeight = edgeRowWeight(top ? fTop : fBot, w);
        }
        slopedSpan({static_cast<std::int32_t>(C), static_cast<std::int32_t>(row * kOne), rowWeight},
                   static_cast<std::int32_t>(leftHalf), static_cast<std::int32_t>(sL),
                   static_cast<std::int32_t>(rightHalf), static_cast<std::int32_t>(sR));
    }
    return true;
}

} // namespace morvane
