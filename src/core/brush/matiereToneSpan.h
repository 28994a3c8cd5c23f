#pragma once

#include "core/brush/penCoverageFilter.h"

#include <cstdint>

namespace morvane {

class ActivePattern;
class GradMapper;
class MaskRowSource;
struct PenMethodParams;

// The stroke's per-row modulator of dab coverage: the brush's roughness thins the coverage at
// random pixels, a gradient (only inside the gradient fill) recolours it and scales it by the
// gradient's alpha, the current pattern may rewrite coverage and colours, and the selection
// mask limits what is left. Owns no pixels.
class MatiereToneSpan : public PenCoverageFilter {
public:
    // Per-pixel stage: (span, x, y, coverage, colour in and out) -> coverage.
    using PixelFn = std::uint32_t (*)(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                      std::uint32_t coverage, std::uint32_t &colour);

    MatiereToneSpan(const PenMethodParams *brush, const GradMapper *mapper, MaskRowSource *mask);

    // Chooses the gradient and pattern stages and takes the brush's roughness settings.
    void selectRowOps();
    void applyGradientRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *coverage,
                          std::uint32_t *colours);
    void applyPatternRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *coverage,
                         std::uint32_t *colours);
    bool patternActive() const;
    // Some stage may change a row's coverage or colours: roughness, gradient, pattern or a
    // selection row source that is ready.
    bool changesRows() const override;
    std::uint8_t *applyRoughness(std::uint8_t *coverage, std::int32_t n);

    static std::uint32_t identityPixel(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                       std::uint32_t coverage, std::uint32_t &colour);
    static std::uint32_t gradientPixel(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                       std::uint32_t coverage, std::uint32_t &colour);
    static std::uint32_t patternPixel(MatiereToneSpan &span, std::int32_t x, std::int32_t y,
                                      std::uint32_t coverage, std::uint32_t &colour);

    // PenCoverageFilter.
    void applyRoughness(std::int32_t x, std::int32_t y, std::int32_t count,
                        std::uint8_t *coverage) override;
    void applyRowSteps(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t *colours,
                       std::uint8_t *coverage) override;
    std::uint32_t applyPixelSteps(std::int32_t x, std::int32_t y, std::uint32_t coverage,
                                  std::uint32_t &colour) override;
    bool keepsColours() const override;

    void setBrushSource(const PenMethodParams *brush) { brush_ = brush; }
    void setPatternSource(ActivePattern *pattern) { pattern_ = pattern; }
    ActivePattern *patternSource() const { return pattern_; }
    void setMaskSource(MaskRowSource *mask) { mask_ = mask; }
    void setGradientOn(bool on) { gradientOn_ = on ? 1 : 0; }
    bool gradientOn() const { return gradientOn_ != 0; }
    PixelFn gradientRoutine() const { return gradientFn_; }
    PixelFn patternRoutine() const { return patternFn_; }
    std::int32_t roughnessMode() const { return roughMode_; }
    std::int32_t roughnessThreshold() const { return roughThreshold_; }
    std::int32_t roughnessStrength() const { return roughStrength_; }
    std::uint32_t randomState() const { return random_; }
    // A recorded stroke restores the state it began with, so its replay draws the same grain.
    void setRandomState(std::uint32_t state) { random_ = state; }

private:
    const PenMethodParams *brush_;
    std::uint8_t gradientOn_ = 0;
    const GradMapper *mapper_;
    PixelFn gradientFn_ = identityPixel;
    ActivePattern *pattern_ = nullptr;
    PixelFn patternFn_ = identityPixel;
    MaskRowSource *mask_;
    std::int32_t roughMode_ = 0;
    std::int32_t roughThreshold_ = 0; // d
    std::int32_t roughStrength_ = 0;  // e
    std::uint32_t random_ = 0;        // carried across rows and strokes
};

// The wrapper of the rectangle fill that paints through the span: the gradient on, the pattern
// off while it lives; both restored, whatever happens to the fill, when it goes.
class SpanFillGuard {
public:
    explicit SpanFillGuard(MatiereToneSpan &span);
    ~SpanFillGuard();
    SpanFillGuard(const SpanFillGuard &) = delete;
    SpanFillGuard &operator=(const SpanFillGuard &) = delete;

private:
    MatiereToneSpan &span_;
    ActivePattern *pattern_;
    bool gradientWasOn_;
    bool patternWasEnabled_ = false;
};

} // namespace morvane
