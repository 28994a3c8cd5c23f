#pragma once

#include <cstdint>

namespace morvane {

// The colour weights of the rows that blend the alpha first: once a pixel's alpha has become
// a, its colour is blended with a weight made of the coverage c it received.

// Paint over: 0 where the pixel stayed transparent, the coverage itself on an opaque pixel,
// else the coverage scaled up by the alpha, c·255/a rounded down (at most 255).
std::uint32_t paintOverWeight(std::uint32_t c, std::uint32_t a);

// w[i] = paintOverWeight(c[i], a[i]) for a row of n pixels; w may not overlap c or a.
void paintOverWeightRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                        std::int32_t n);

// w[i] = c[i] where a[i] is not 0, else 0 (the coverage as it is, on inked pixels only); w
// may not overlap c or a.
void inkedCoverageRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                      std::int32_t n);

// A paint-over row in one pass: planes[3] (alpha) takes the union with the coverage c,
// a + c - a·c/255, then planes[0..2] move toward colours[0..2] by the paint-over weight of c at
// the new alpha, rounded toward the colour (the blend engine's alpha union and mix-toward-source
// rows). No row may overlap another.
using PaintOverMixRowFn = void (*)(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                                   const std::uint8_t *c, std::int32_t n);
// The routine for rows of n pixels: the AVX2 build where it can, a pixel at a time for rows
// under four pixels; callers with many rows of one width ask once.
PaintOverMixRowFn paintOverMixRowFor(std::int32_t n);
// The row as one build of the row kernels makes it, for rows of at least four pixels: the
// baseline's, and the AVX2 build's (to be asked for only where cpuHasAvx2() holds).
PaintOverMixRowFn paintOverMixRowBaseline();
PaintOverMixRowFn paintOverMixRowAvx2();

} // namespace morvane
