#pragma once

#include "core/brush/dabWeightRows_p.h"
#include "core/brush/penTarget.h"

#include <cstdint>

namespace morvane {

class StrokePenTarget;

// The blend hooks a stroke target can install, and their selection. v is the plane byte, s
// the source byte, c the coverage 0..255. Every division by 255 rounds down unless a routine
// says otherwise.

// Byte hooks (the row hooks are the blend engine's dispatch rows of the same name).
void dabLerpByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);        // rowMix
void dabExactLerpByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);   // rowMixTowardSource
void dabStepTowardByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);  // rowStepToward
void dabAlphaUnionByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);  // v + c - v c / 255
void dabEraseByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);       // rowReduce
void dabStrongEraseByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c); // rowReduceAtLeastOne
void dabKeepByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c);
// Row forms that the dispatch has no slot for.
void dabAlphaUnionRow(std::uint8_t *v, const std::uint8_t *s, const std::uint8_t *c,
                      std::int32_t n);
void dabKeepRow(std::uint8_t *v, const std::uint8_t *s, const std::uint8_t *c, std::int32_t n);

// 16-bit compositions: the integer and floating-point forms of the blend engine, and keep.
std::uint32_t dabComposeKeep16(std::uint32_t d, std::uint32_t s, std::uint32_t p, std::uint32_t a,
                               std::uint32_t w, Blend16Fn fn);
std::uint32_t dabKeep16(std::uint32_t a, std::uint32_t b);

// Pixel operations.
std::uint8_t **dabNoPixel(PenTarget &, std::uint8_t **, std::int32_t, std::int32_t, std::uint32_t,
                          std::uint32_t);
std::uint8_t **dabPlaneBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                             std::uint32_t color, std::uint32_t c);
std::uint8_t **dabPaintOverPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x,
                                 std::int32_t y, std::uint32_t color, std::uint32_t c);
std::uint8_t **dabWordBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::uint32_t color, std::uint32_t c);
std::uint8_t **dabNeutralPaint(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::uint32_t color, std::uint32_t c);
std::uint8_t **dabModePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::uint32_t color, std::uint32_t c);
std::uint8_t **dabModeWordPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                std::uint32_t color, std::uint32_t c);
std::uint8_t **dabCurvePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                             std::uint32_t color, std::uint32_t c);
std::uint8_t **dabGreyPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::uint32_t color, std::uint32_t c);
std::uint8_t **dabGreyModePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                std::uint32_t color, std::uint32_t c);
std::uint8_t **dabGreyCurvePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x,
                                 std::int32_t y, std::uint32_t color, std::uint32_t c);

// Row operations (installed on stroke targets only).
std::uint8_t **dabSplitRowBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                std::int32_t n, const std::uint32_t *channels,
                                const std::uint8_t *coverage);
std::uint8_t **dabPaintOverRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::int32_t n, const std::uint32_t *channels,
                               const std::uint8_t *coverage);
std::uint8_t **dabOpaqueRowBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t x,
                                 std::int32_t y, std::int32_t n, const std::uint32_t *channels,
                                 const std::uint8_t *coverage);
std::uint8_t **dabNeutralRowPaint(PenTarget &t, std::uint8_t **cursor, std::int32_t x,
                                  std::int32_t y, std::int32_t n, const std::uint32_t *channels,
                                  const std::uint8_t *coverage);
std::uint8_t **dabGreyRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                          std::int32_t n, const std::uint32_t *channels,
                          const std::uint8_t *coverage);
std::uint8_t **dabCurveRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                           std::int32_t n, const std::uint32_t *channels,
                           const std::uint8_t *coverage);
std::uint8_t **dabGreyCurveRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::int32_t n, const std::uint32_t *channels,
                               const std::uint8_t *coverage);

// The one-pass paint-over kernel that dabPaintOverRow would run on each row of n pixels of a
// dab in colour channels, with the colour rows it reads set up once for the whole dab; null
// when the target's rows take another path. colours: out, the B, G and R rows.
PaintOverMixRowFn dabPaintOverRows(PenTarget &t, std::int32_t n, const std::uint32_t *channels,
                                   const std::uint8_t *colours[3]);

// Installs the six hooks, the 16-bit hooks and rowBuffersValid for the target's settings,
// grey flag and engine (the stroke's selection). Always true.
bool selectDabCallbacks(StrokePenTarget &target);

} // namespace morvane
