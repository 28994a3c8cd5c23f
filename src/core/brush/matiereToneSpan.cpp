/*
 * Alters rows of dab coverage, and their colours, before they are painted. Callers run roughness
 * first, then the row or pixel steps, which apply gradient, pattern and mask in that order. The
 * gradient and pattern stages are cached function pointers and the roughness settings are cached
 * numbers, so selectRowOps has to run again after the gradient switch, the pattern or the brush
 * changes. SpanFillGuard does this around a fill.
 */
#include "core/brush/matiereToneSpan.h"

#include "core/base/percentTables.h"
#include "core/brush/penMethodParams.h"
#include "core/materials/gradMapper.h"
#include "core/materials/patternWork.h"
#include "core/paper/maskRowSource.h"

#include <algorithm>

namespace morvane {

namespace {

// Byte threshold of a percentage setting; 0 stays off.
std::int32_t percentThreshold(std::int32_t percent) {
    return percent <= 0 ? 0 : kByteOfPercent[static_cast<std::size_t>(std::min(percent, 100))];
}

// a / b rounded to nearest, ties to even (b > 0).
std::uint32_t divideRoundEven(std::uint32_t a, std::uint32_t b) {
    // Comparing twice the remainder with b avoids fractions: 5 / 2 is a tie with an even quotient
    // and stays 2, while 7 / 2 goes from 3 up to 4.
    const std::uint32_t q = a / b;
    const std::uint32_t r2 = 2 * (a % b);
    if (r2 > b || (r2 == b && (q & 1u)))
        return q + 1;
    return q;
}

// c x t / 255 with the shift form of the division.
std::uint8_t scaleByte(std::uint32_t c, std::uint32_t t) {
    // Gives the exact floor for byte inputs: 255 x 255 yields 255, where a plain shift by 8 would
    // yield 254.
    const std::uint32_t x = c * t;
    return static_cast<std::uint8_t>((x + (x >> 8) + 1) >> 8);
}

} // namespace

MatiereToneSpan::MatiereToneSpan(const PenMethodParams *brush, const GradMapper *mapper,
                                 MaskRowSource *mask)
    : brush_(brush), mapper_(mapper), mask_(mask) {}

void MatiereToneSpan::selectRowOps() {
    // gradientPixel uses the mapper without a null check, so it may be selected only when this
    // whole chain holds.
    const bool gradientUsable = gradientOn_ && mapper_ && mapper_->valid() && mapper_->entry() &&
                                mapper_->entry()->gradient().isValid();
    gradientFn_ = gradientUsable ? gradientPixel : identityPixel;
    patternFn_ = patternActive() ? patternPixel : identityPixel;
    // Without a brush the roughness values of the previous selection stay in force.
    if (brush_) {
        roughMode_ = brush_->roughnessJitter ? 1 : 0;
        roughThreshold_ = percentThreshold(brush_->roughness);
        roughStrength_ = percentThreshold(brush_->roughnessDensity);
    }
}

bool MatiereToneSpan::patternActive() const {
    return pattern_ && pattern_->isEnabled() && pattern_->isReady();
}

// Roughness, gradient and pattern are judged by the cached selection, but the mask is asked afresh
// on each call.
bool MatiereToneSpan::changesRows() const {
    return roughThreshold_ != 0 || !keepsColours() || (mask_ && mask_->ready());
}

std::uint32_t MatiereToneSpan::identityPixel(MatiereToneSpan &, std::int32_t, std::int32_t,
                                             std::uint32_t coverage, std::uint32_t &) {
    return coverage;
}

std::uint32_t MatiereToneSpan::gradientPixel(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                             std::uint32_t coverage, std::uint32_t &colour) {
    // The incoming colour is replaced, and its top byte serves as alpha: alpha 128 with coverage
    // 200 gives 25600 / 255, cut to 100.
    colour = span.mapper_->colorAt(x, y);
    return (colour >> 24) * coverage / 255u;
}

std::uint32_t MatiereToneSpan::patternPixel(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                            std::uint32_t coverage, std::uint32_t &colour) {
    if (span.patternFn_ == identityPixel || !span.pattern_)
        return coverage;
    // The pattern works on byte rows, so the pixel is passed as a run of one, with its coverage
    // limited to 255 first.
    auto c = static_cast<std::uint8_t>(std::min(coverage, 255u));
    span.pattern_->readPenRow(x, y, 1, &c, reinterpret_cast<std::uint8_t *>(&colour));
    return c;
}

void MatiereToneSpan::applyGradientRow(std::int32_t x, std::int32_t y, std::int32_t n,
                                       std::uint8_t *coverage, std::uint32_t *colours) {
    if (gradientFn_ == identityPixel || n <= 0)
        return;
    for (std::int32_t i = 0; i < n; ++i)
        coverage[i] =
            static_cast<std::uint8_t>(gradientFn_(*this, x + i, y, coverage[i], colours[i]));
}

void MatiereToneSpan::applyPatternRow(std::int32_t x, std::int32_t y, std::int32_t n,
                                      std::uint8_t *coverage, std::uint32_t *colours) {
    if (patternFn_ == identityPixel || n <= 0 || !pattern_)
        return;
    pattern_->readPenRow(x, y, n, coverage, reinterpret_cast<std::uint8_t *>(colours));
}

std::uint8_t *MatiereToneSpan::applyRoughness(std::uint8_t *c, std::int32_t n) {
    const auto d = static_cast<std::uint32_t>(roughThreshold_);
    if (d == 0 || !c)
        return c;
    const auto e = static_cast<std::uint32_t>(roughStrength_);
    for (std::int32_t i = 0; i < n; ++i) {
        // The generator steps once per pixel, even where coverage is 0 or the pixel is spared, so
        // the grain depends on how many pixels came before and not on their position. A zero
        // threshold returns earlier and leaves the state alone.
        random_ = random_ * 0x8088405u + 1u;
        const std::uint32_t r = random_ >> 24;
        if (r >= d)
            continue;
        // Mode 0 scales every chosen pixel by the same strength, and a strength of 0 clears it.
        if (roughMode_ == 0) {
            c[i] = e > 0 ? scaleByte(c[i], e) : 0;
        } else if (e > 0) {
            // The factor climbs from e at r = 0 towards 255 as r nears d. With d 128, e 55 and r
            // 64 it is 12800 / 128 + 55 = 155, which turns coverage 200 into 121.
            std::uint32_t t = std::min(65535u, r * (255u - e));
            t = std::min(255u, divideRoundEven(t, d));
            t = std::min(255u, t + e);
            c[i] = scaleByte(c[i], t);
        } else {
            c[i] = static_cast<std::uint8_t>(std::min(255u, divideRoundEven(r * c[i], d)));
        }
    }
    return c;
}

void MatiereToneSpan::applyRoughness(std::int32_t, std::int32_t, std::int32_t count,
                                     std::uint8_t *coverage) {
    applyRoughness(coverage, count);
}

void MatiereToneSpan::applyRowSteps(std::int32_t x, std::int32_t y, std::int32_t count,
                                    std::uint32_t *colours, std::uint8_t *coverage) {
    applyGradientRow(x, y, count, coverage, colours);
    applyPatternRow(x, y, count, coverage, colours);
    // The mask comes last so that it limits what the other stages produced. When multiplyRow
    // returns false the row's coverage is cleared, so nothing is painted there.
    if (mask_ && mask_->ready() && count > 0 && !mask_->multiplyRow({x, y}, count, coverage))
        std::fill_n(coverage, count, std::uint8_t{0});
}

std::uint32_t MatiereToneSpan::applyPixelSteps(std::int32_t x, std::int32_t y,
                                               std::uint32_t coverage, std::uint32_t &colour) {
    // Same order as applyRowSteps, for one pixel. Both pointers start as identityPixel, so they
    // can be called even before selectRowOps.
    std::uint32_t c = gradientFn_(*this, x, y, coverage, colour);
    c = patternFn_(*this, x, y, c, colour);
    if (mask_ && mask_->ready())
        c = mask_->value({x, y}, c);
    return c;
}

bool MatiereToneSpan::keepsColours() const {
    return gradientFn_ == identityPixel && patternFn_ == identityPixel;
}

SpanFillGuard::SpanFillGuard(MatiereToneSpan &span)
    : span_(span), pattern_(span.patternSource()), gradientWasOn_(span.gradientOn()) {
    span_.setGradientOn(true);
    span_.selectRowOps();
    // The switch is thrown on the pattern object itself, which is why its earlier state is saved.
    // The second selectRowOps is needed because the first may have cached patternPixel while the
    // pattern was still enabled.
    if (pattern_) {
        patternWasEnabled_ = pattern_->isEnabled();
        pattern_->setEnabled(false);
        span_.selectRowOps();
    }
}

// Uses the pattern pointer saved at construction, so the same object is restored even if the
// span's source has changed since. The last selectRowOps brings the cached stages back in line
// with both restored switches.
SpanFillGuard::~SpanFillGuard() {
    if (pattern_)
        pattern_->setEnabled(patternWasEnabled_);
    span_.selectRowOps();
    span_.setGradientOn(gradientWasOn_);
    span_.selectRowOps();
}

} // namespace morvane
