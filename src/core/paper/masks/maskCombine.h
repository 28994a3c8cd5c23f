#pragma once

#include <cstdint>

namespace morvane {

// The row functions of mask combination; each changes the destination row in place.
// d = max(d, s)
void maxRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n);
// d = d - s, 0 when s >= d
void subtractRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n);
// d = s - d, 0 when d >= s
void subtractRowReversed(std::uint8_t *d, const std::uint8_t *s, std::int32_t n);
// d = d * s / 255, floor division
void productRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n);

} // namespace morvane
