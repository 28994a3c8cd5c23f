#pragma once

#include "core/base/channel.h"

#include <cstdint>

namespace morvane {

// A grey image mapped through a brightness and contrast table: the corrected copy of a
// texture's image or of a tone cell.
struct GrayTile {
    std::int32_t brightness = 0; // -100..100
    std::int32_t contrast = 0;   // -100..100
    Channel tile;

    // Makes the tile from a grey image; false (nothing built) when both corrections are 0
    // or the image is not valid.
    bool build(const Channel &source);
    bool isPlain() const { return brightness == 0 && contrast == 0; }
};

} // namespace morvane
