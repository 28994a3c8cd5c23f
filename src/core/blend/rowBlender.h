#pragma once

#include "core/base/alignedArray.h"

#include <cstdint>

namespace morvane {

// What a fill's blender needs of the stroke context's span processor (tone, material and the
// selection's row source). The brush engine implements it; the blender only calls it.
class SpanProcessor {
public:
    virtual ~SpanProcessor() = default;
    // True when processRow may change the rows (a tone, or a material that is enabled and
    // ready): constant colour and alpha rows must then be refilled for every row.
    virtual bool mayChangeRows() const = 0;
    // Modulates the n alpha and colour entries of the row span starting at (x, y).
    virtual void processRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *alpha,
                            std::uint32_t *colour) = 0;
    // When the processor carries a pattern that is enabled and ready: writes its n pixels at
    // layer position (x, y) into the rows B, G, R, A and returns true.
    virtual bool readPatternRow(std::int32_t, std::int32_t, std::uint8_t *const[4], std::int32_t) {
        return false;
    }
};

// The colour weight of the normal operation: w x 255 / a, rounded to nearest with an exact
// half going to the even integer, saturated to 255; 0 when a is 0.
std::uint8_t normalColourWeight(std::uint32_t w, std::uint32_t a);

// Paints one colour with a per-pixel alpha into rows of packed B, G, R, A pixels, for the fill
// and erase operations: colour only, normal (colour and alpha), alpha only, erase, and the
// single-colour layer's operation. Each also exists in a form that takes float coverage instead
// of the constant alpha. Rows are split into planes and mixed with the blend dispatch routines.
//
// Prepare for the widest row first; every operation takes n <= capacity.
class RowBlender {
public:
    // processor may be null (plain fills).
    RowBlender(std::uint32_t colour, std::uint32_t alpha, SpanProcessor *processor);
    RowBlender(const RowBlender &) = delete;
    RowBlender &operator=(const RowBlender &) = delete;

    // Room for rows of `width` pixels (rounded up to 32); false when memory is short or the width
    // is not positive.
    bool prepare(std::int32_t width);

    using RowOp = std::uint8_t *(RowBlender::*)(std::uint8_t *, std::int32_t, std::int32_t,
                                                std::int32_t, std::uint32_t, std::uint32_t);

    // (destination row, x, y, n, colour, alpha) -> the destination row.
    std::uint8_t *blendColor(std::uint8_t *dst, std::int32_t x, std::int32_t y, std::int32_t n,
                             std::uint32_t colour, std::uint32_t alpha);
    std::uint8_t *blendNormal(std::uint8_t *dst, std::int32_t x, std::int32_t y, std::int32_t n,
                              std::uint32_t colour, std::uint32_t alpha);
    std::uint8_t *addAlpha(std::uint8_t *dst, std::int32_t x, std::int32_t y, std::int32_t n,
                           std::uint32_t colour, std::uint32_t alpha);
    std::uint8_t *eraseAlpha(std::uint8_t *dst, std::int32_t x, std::int32_t y, std::int32_t n,
                             std::uint32_t colour, std::uint32_t alpha);
    std::uint8_t *blendSingleColor(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                   std::int32_t n, std::uint32_t colour, std::uint32_t alpha);

    // Coverage forms: (destination row, x, y, n, colour, flag, n coverage values 0..1). Flag 0
    // leaves the row alone; otherwise the alpha row becomes coverage x the blender's alpha,
    // rounded to nearest and saturated.
    std::uint8_t *blendColorCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                     std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                     const float *coverage);
    std::uint8_t *blendNormalCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                      std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                      const float *coverage);
    std::uint8_t *addAlphaCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                   std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                   const float *coverage);
    std::uint8_t *eraseAlphaCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                     std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                     const float *coverage);
    std::uint8_t *blendSingleColorCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                           std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                           const float *coverage);

    void applySpanProcessor(SpanProcessor *processor, std::int32_t x, std::int32_t y,
                            std::int32_t n, std::uint8_t *alphaRow, std::uint32_t *colourRow);

    // The fill routines write these rows themselves (a pattern's colours, a work mask's alpha)
    // and then set the matching source flag so that the blender does not refill them.
    std::uint32_t *colourRow() { return colourRow_.as<std::uint32_t>(); }
    std::uint8_t *alphaRow() { return alphaRow_.data(); }
    void setColourSource(bool on) { colourSource_ = on; }
    void setAlphaSource(bool on) { alphaSource_ = on; }
    // The weights the last operation mixed with (the normal operation's colour weights), for
    // the caller's watercolour border update.
    const std::uint8_t *weightRow() const { return weights_; }
    std::int32_t capacity() const { return capacity_; }

private:
    // Fills the constant rows as needed and runs the span processor.
    void startRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint32_t colour,
                  std::uint32_t alpha, bool needColour);
    void splitDestination(const std::uint8_t *dst, std::int32_t n);
    void packDestination(std::uint8_t *dst, std::int32_t n, bool withAlpha) const;
    void mixColourPlanes(const std::uint8_t *weights, std::int32_t n);
    // The destination's alpha bytes as the destination alpha plane, and back.
    std::uint8_t *loadAlpha(const std::uint8_t *dst, std::int32_t n);
    void storeAlpha(std::uint8_t *dst, std::int32_t n);
    std::uint8_t *coverageForm(RowOp op, std::uint8_t *dst, std::int32_t x, std::int32_t y,
                               std::int32_t n, std::uint32_t colour, std::int32_t flag,
                               const float *coverage);
    std::uint8_t *plane(AlignedArray &buffer, int k) { return buffer.data() + k * capacity_; }

    std::uint32_t colour_;
    std::uint32_t alpha_;
    SpanProcessor *processor_;
    bool colourSource_ = false;
    bool alphaSource_ = false;
    const float *coverage_ = nullptr;
    bool colourReusable_;
    bool alphaReusable_;
    std::int32_t capacity_ = 0;
    // Valid entries of the colour row and of the alpha row.
    std::int32_t colourFilled_ = 0;
    std::int32_t alphaFilled_ = 0;
    const std::uint8_t *weights_ = nullptr;
    AlignedArray colourRow_{4};
    AlignedArray alphaRow_{1};
    AlignedArray sourcePlanes_{4};
    AlignedArray destinationPlanes_{4};
    AlignedArray workRows_{4};
};

} // namespace morvane
