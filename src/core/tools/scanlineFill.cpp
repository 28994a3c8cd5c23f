/*
 * Grows a region of similar colour from a seed pixel and writes its strength into a one-byte mask.
 * fill calls prepare, run and finish in that order; prepare sets the threshold and lets the
 * subclass's init read the reference colour, on which the later distances depend. run takes points
 * from a stack, widens each to a span, writes it and seeds the rows above and below. The mask
 * doubles as the record of visited pixels: a nonzero byte blocks a pixel, so fill values must not
 * be 0. Each subclass adds one thing to this loop: image access, colour distance, alpha handling
 * or a limit mask.
 */
#include "core/tools/scanlineFill.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "core/tools/fillSoftEdge.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace morvane {
namespace {

// Above the largest squared colour distance, 3 * 255 * 255 = 195075, so a transparent pixel is
// further from the reference than any colour.
constexpr std::uint32_t kTransparentDistance = 0x30000;

std::uint32_t loadPixel(const std::uint8_t *p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint32_t squaredColorDistance(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = 0;
    // Stops before the top byte, so alpha takes no part in the distance.
    for (int shift = 0; shift < 24; shift += 8) {
        const std::int32_t d =
            std::int32_t((a >> shift) & 0xFF) - std::int32_t((b >> shift) & 0xFF);
        sum += std::uint32_t(d * d);
    }
    return sum;
}

bool contains(const Rect &r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

std::uint32_t pixelDistance(std::uint32_t pixel, std::uint32_t reference,
                            std::uint32_t background) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0)
        return kTransparentDistance;
    if (alpha == 255)
        return squaredColorDistance(pixel, reference);
    std::uint32_t over = background;
    mixPixelColor(over, pixel, alpha);
    return squaredColorDistance(over, reference);
}

// A seed outside the rectangle returns before any state is changed. The threshold is on the scale
// of squared distances: tolerance 10 gives 200, and a negative tolerance counts as 0.
std::int32_t SeedFillBase::prepare(Point seed, std::int32_t tolerance) {
    if (!contains(rect_, seed))
        return 0;
    stack_.clear();
    overflow_ = false;
    tolerance_ = std::max(tolerance, 0);
    // 2 t² passes 32 bits from t = 46341; any t from 314 on already takes every pixel.
    threshold_ = std::uint32_t(
        std::min<std::uint64_t>(2 * std::uint64_t(tolerance_) * std::uint64_t(tolerance_),
                                std::numeric_limits<std::uint32_t>::max()));
    box_ = {seed.x, seed.y, 1, 1};
    return init(seed, tolerance) ? 1 : -1;
}

std::int32_t SeedFillBase::fill(Point seed, std::int32_t tolerance) {
    const std::int32_t prepared = prepare(seed, tolerance);
    if (prepared != 1)
        return prepared;
    const std::int32_t r = run(seed);
    if (r != 1)
        return r;
    // run reports 1 even when it stopped at the queue limit, so the flag turns a partial region
    // into a failure before finish sees it.
    if (overflow_)
        return -1;
    return finish() ? 1 : -1;
}

bool SeedFillBase::init(Point, std::int32_t) {
    return true;
}

std::uint8_t SeedFillBase::fillValue(std::uint32_t d) const {
    if (d == 0)
        return 255;
    // Also keeps a threshold of 0 away from the division below.
    if (d >= threshold_)
        return 1;
    const float f = float(255.0 / double(threshold_));
    // Falls linearly with the distance: at threshold 200, d = 50 gives 150 * 1.275 = 191.25 and so
    // 191. The small addend keeps a product just under a whole number from being cut to the one
    // below.
    const float v = float(threshold_ - d) * f + 0.01f;
    const auto iv = std::uint32_t(v);
    return iv > 1 ? std::uint8_t(iv & 0xFF) : 1;
}

bool ScanFill::init(Point seed, std::int32_t tolerance) {
    if (!SeedFillBase::init(seed, tolerance))
        return false;
    // One distance for each column of the rectangle, indexed from rect_.left; the row buffer is
    // reused for every span.
    return distances_.resize(std::uint64_t(std::int64_t{rect_.right} - rect_.left));
}

bool ScanFill::matches(const std::uint8_t *pixel, Point, std::uint32_t &d) {
    d = distance(pixel);
    return d <= threshold_;
}

bool ScanFill::isBlocked(const std::uint8_t *mask, Point) {
    return *mask != 0;
}

// Grows right, then left, from p; l and r are both inclusive and are set on success alone. Each
// accepted pixel leaves its distance in the buffer for writeSpan, so the buffer must be used
// before the next scan.
std::int32_t ScanFill::scanSpan(Point p, std::int32_t &l, std::int32_t &r,
                                std::uint32_t *distances) {
    if (!contains(rect_, p))
        return 0;
    std::int32_t step = 0;
    const std::uint8_t *src = srcPixel({rect_.left, p.y}, step);
    const std::uint8_t *mask = maskPixel({rect_.left, p.y});
    if (!src || !mask)
        return -1;
    const auto joins = [&](std::int32_t x) {
        const std::int32_t i = x - rect_.left;
        std::uint32_t d;
        if (isBlocked(mask + i, {x, p.y}) || !matches(src + std::int64_t{i} * step, {x, p.y}, d))
            return false;
        distances[i] = d;
        return true;
    };
    if (!joins(p.x))
        return 0;
    r = p.x;
    while (r + 1 < rect_.right && joins(r + 1))
        ++r;
    l = p.x;
    while (l - 1 >= rect_.left && joins(l - 1))
        --l;
    return 1;
}

// Pushes one point for each run, because scanSpan finds the rest of it. If columns 4, 5 and 8 of
// the range 3 to 9 can join, the points at 4 and 8 are pushed. A row outside the rectangle is no
// failure, just nothing to do.
bool ScanFill::pushSeeds(std::int32_t y, std::int32_t l, std::int32_t r, std::int32_t) {
    if (l < rect_.left || l >= rect_.right || y < rect_.top || y >= rect_.bottom)
        return true;
    r = std::min(r, rect_.right - 1);
    std::int32_t step = 0;
    const std::uint8_t *src = srcPixel({rect_.left, y}, step);
    const std::uint8_t *mask = maskPixel({rect_.left, y});
    if (!src || !mask)
        return false;
    bool inRun = false;
    for (std::int32_t x = l; x <= r; ++x) {
        const std::int32_t i = x - rect_.left;
        std::uint32_t d;
        const bool joins =
            !isBlocked(mask + i, {x, y}) && matches(src + std::int64_t{i} * step, {x, y}, d);
        if (joins && !inRun)
            pushPoint({x, y});
        inRun = joins;
    }
    return true;
}

std::int32_t ScanFill::run(Point seed) {
    auto *distances = distances_.as<std::uint32_t>();
    pushPoint(seed);
    for (;;) {
        // Checked before each pop. Spans written up to here stay in the mask.
        if (stack_.size() > queueLimit_) {
            overflow_ = true;
            return 1;
        }
        if (stack_.empty())
            return 1;
        const Point p = stack_.back();
        stack_.pop_back();
        std::int32_t l = 0, r = 0;
        const std::int32_t found = scanSpan(p, l, r, distances);
        if (found < 0)
            return -1;
        // A normal case: another span may have filled the point between its push and its pop.
        if (found == 0)
            continue;
        // The span has to be in the mask before the neighbour rows are seeded, or the scans of
        // those rows would send points back into it.
        if (writeSpan({l, p.y}, r - l + 1, distances) < 0)
            return -1;
        Rect grown = box_.toRect();
        unionRectBox(grown, {l, p.y, r - l + 1, 1});
        box_ = Box::fromRect(grown);
        if (!pushSeeds(p.y - 1, l, r, -1) || !pushSeeds(p.y + 1, l, r, +1))
            return -1;
    }
}

ImgScanFill::ImgScanFill(BMPIF &source, BMPIF &mask) : source_(source), mask_(mask) {
    // The region can only reach pixels that both images hold.
    if (!intersectRect(rect_, source.getRect().toRect(), mask.getRect().toRect()))
        rect_ = {};
}

std::int32_t ImgScanFill::writeSpan(Point start, std::int32_t length,
                                    const std::uint32_t *distances) {
    std::uint8_t *row = maskPixelWritable(start);
    if (!row)
        return -1;
    // Distances are indexed from the rectangle's left edge, the mask row from the span's start.
    const std::uint32_t *d = distances + (start.x - rect_.left);
    for (std::int32_t i = 0; i < length; ++i)
        if (row[i] == 0)
            row[i] = fillValue(d[i]);
    mask_.commitRow(start.x, start.y, length);
    return length;
}

bool ColorScanFill::init(Point seed, std::int32_t tolerance) {
    if (!ImgScanFill::init(seed, tolerance))
        return false;
    if (!mask_.hasDirectRows() || mask_.getBytesPerPixel() != 1 || !source_.hasDirectRows() ||
        source_.getBytesPerPixel() != 4)
        return false;
    // Both images begin their row access before srcPixel reads the seed.
    if (!source_.beginRows(10) || !mask_.beginRows(10))
        return false;
    std::int32_t step = 0;
    const std::uint8_t *p = srcPixel(seed, step);
    if (!p)
        return false;
    reference_ = loadPixel(p);
    return true;
}

bool ColorScanFill::finish() {
    if (!softEdge_)
        return true;
    return softenFillEdge(mask_, source_, reference_, box_, rect_);
}

const std::uint8_t *ColorScanFill::srcPixel(Point p, std::int32_t &step) {
    step = 4;
    return source_.rowAt(p.x, p.y);
}

bool AlphaScanFill::init(Point seed, std::int32_t tolerance) {
    if (!ColorScanFill::init(seed, tolerance))
        return false;
    const std::uint32_t seedPixel = reference_;
    const std::uint32_t alpha = seedPixel >> 24;
    alphaMode_ = alpha == 0;
    if (!alphaMode_) {
        // A light seed is set against black and a dark one against white, so partly transparent
        // pixels move away from the seed colour as they fade.
        background_ = greyOfPixel(seedPixel) > 128 ? 0u : 0xFFFFFFu;
        std::uint32_t over = background_;
        mixPixelColor(over, seedPixel, alpha);
        // From here on the reference is the seed as composited, the same form in which
        // pixelDistance compares other pixels; finish passes it on too.
        reference_ = over;
    }
    return true;
}

std::uint32_t AlphaScanFill::distance(const std::uint8_t *pixel) {
    const std::uint32_t p = loadPixel(pixel);
    if (alphaMode_) {
        const std::uint32_t a = p >> 24;
        // Uses the same factor 2 as the threshold, so a pixel matches when its alpha is at most
        // the tolerance: with tolerance 20 the threshold is 800, alpha 20 gives 800 and joins,
        // alpha 21 gives 882 and does not.
        return 2 * a * a;
    }
    return pixelDistance(p, reference_, background_);
}

bool LimitScanFill::init(Point seed, std::int32_t tolerance) {
    if (!AlphaScanFill::init(seed, tolerance))
        return false;
    if (!limit_.hasDirectRows() || limit_.getBytesPerPixel() != 1 || !limit_.beginRows(10))
        return false;
    limitRect_ = limit_.getRect();
    // Drops the row cached by an earlier fill.
    limitRow_ = nullptr;
    return true;
}

bool LimitScanFill::isBlocked(const std::uint8_t *mask, Point p) {
    if (ScanFill::isBlocked(mask, p))
        return true;
    if (p.x < limitRect_.x || p.x - limitRect_.x >= limitRect_.w || p.y < limitRect_.y ||
        p.y - limitRect_.y >= limitRect_.h)
        return true;
    // Spans and seeds are tested along one row at a time, so the limit row is fetched again when y
    // changes. Without a row the pixel counts as blocked.
    if (!limitRow_ || limitRowY_ != p.y) {
        limitRow_ = limit_.rowAt(limitRect_.x, p.y);
        limitRowY_ = p.y;
        if (!limitRow_)
            return true;
    }
    return limitRow_[p.x - limitRect_.x] == 0;
}

} // namespace morvane
