#pragma once

#include <cstdint>

namespace morvane {

// Aligned image allocation: rows start on 64-byte boundaries, and the row step the allocator
// chose is returned through rowStep. Returns null (rowStep 0) when the size is not positive,
// too large, or memory runs out.
std::uint8_t *allocImage(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                         std::int32_t &rowStep);
void freeImage(std::uint8_t *data);

} // namespace morvane
