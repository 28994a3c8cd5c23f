#pragma once

#include <cstdint>

namespace morvane {

// Opacities and densities are shown and typed in whole per cent. A byte b shows as
// floor(100 b / 255); a per cent p below 100 stores the largest byte that shows as p (so 0 %
// stores 2, not 0), and 100 % stores 255.
std::int32_t byteToPercent(std::uint8_t value);
// p is clamped to 0..100.
std::uint8_t percentToByte(std::int32_t percent);

} // namespace morvane
