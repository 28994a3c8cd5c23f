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

} // namespace morvane
