#pragma once

#include <cstdint>

namespace morvane {

// What new single-colour layers start with, for the whole run and every document: blend mode
// (new layers use its low byte), the opacity word (opacity, border value, a spare byte and
// the clipping flag, as a layer's attributes hold them; new layers use its low byte) and the
// display colour 0xRRGGBB. A layer's own settings replace them through the Layer menu.
struct SingleColorDefaults {
    std::int32_t blendMode = 0;
    // Full opacity: a new layer must show what is drawn on it before anyone sets it.
    std::uint32_t opacityWord = 0xFF;
    std::uint32_t color = 0;

    static SingleColorDefaults &instance() {
        static SingleColorDefaults defaults;
        return defaults;
    }
};

} // namespace morvane
