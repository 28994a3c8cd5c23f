#pragma once

#include "core/base/bmp.h"

#include <cstdint>

namespace morvane {

// The transparent or background colour of a PNG or GIF image. A palette or grey image names
// an index (with that entry's colour); an RGB image names a key colour.
struct PngColorKey {
    std::uint8_t indexValid = 0;
    std::uint8_t colourValid = 0;
    // Set for a palette PNG whose transparency gives every entry its own alpha: the bitmap's
    // colour table then carries those alphas in its spare bytes, and index is the entry with
    // the least alpha.
    std::uint8_t paletteAlpha = 0;
    std::int32_t index = 0;
    // 0x00BBGGRR.
    std::uint32_t colour = 0;
    std::uint32_t keyColour = 0;
};

// What a file-type probe reports. flag1 is the grey flag of a grey JPEG or PNG, flag2 the
// alpha flag of a PNG with an alpha channel. The key records are the caller's, filled when
// given.
struct ImageFileInfo : BitmapImageInfo {
    PngColorKey *transparencyKey = nullptr;
    PngColorKey *backgroundKey = nullptr;
};

} // namespace morvane
