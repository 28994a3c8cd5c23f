#pragma once

#include <cstdint>

namespace morvane {

// Both colours of a pair (0x00RRGGBB, high byte kept) become their grey
// (19595 R + 38469 G + 7472 B) >> 16; with invert both are then XORed with 0xFFFFFF, as the
// grey targets paint ink density rather than brightness.
void makeGreyColors(std::uint32_t pair[2], bool invert);

// The base colour moved in hue, saturation and lightness by three random values (drawn in
// that order) and the jitter amounts 0..255: each offset is amount x ((random >> 16) - 32767)
// x 2, of which the high part (>> 8) is added in the 16-bit HLS scale; hue wraps, saturation
// and lightness are clamped. With all three offsets 0 the base colour comes back unchanged.
std::uint32_t jitteredColour(std::uint32_t base, std::int32_t hueAmount, std::int32_t satAmount,
                             std::int32_t lightAmount, const std::uint32_t random[3]);

} // namespace morvane
