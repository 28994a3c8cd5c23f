/*
 * Turns brush colours to grey and shifts a colour by random amounts in HLS, working on packed
 * colour words whose high byte passes through untouched.
 */
#include "core/brush/penColourJitter_p.h"

#include "core/base/greyPixels.h"
#include "core/filters/colourFilters.h"

#include <algorithm>

namespace morvane {

void makeGreyColors(std::uint32_t pair[2], bool invert) {
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t c = pair[i];
        // Multiplying by 0x010101 copies the grey level into all three colour bytes, so 0x80 gives
        // 0x808080.
        pair[i] = (c & 0xFF000000u) | greyOfPixel(c) * 0x010101u;
        if (invert)
            pair[i] ^= 0xFFFFFFu;
    }
}

std::uint32_t jitteredColour(std::uint32_t base, std::int32_t hueAmount, std::int32_t satAmount,
                             std::int32_t lightAmount, const std::uint32_t random[3]) {
    const auto offset = [](std::int32_t amount, std::uint32_t r) {
        // The product fits 32 bits: at most 255 x 32768 x 2 = 16711680.
        return amount * (static_cast<std::int32_t>(r >> 16) - 32767) * 2;
    };
    const std::int32_t dh = offset(hueAmount, random[0]);
    const std::int32_t ds = offset(satAmount, random[1]);
    const std::int32_t dl = offset(lightAmount, random[2]);
    // Returning here avoids the trip through HLS, whose rounding could alter the colour.
    if (dh == 0 && ds == 0 && dl == 0)
        return base;
    const auto wide = [base](int shift) {
        return static_cast<std::uint16_t>(((base >> shift) & 0xFF) * 257);
    };
    Hls16 hls = rgbToHls16(wide(16), wide(8), wide(0));
    // The cast to 16 bits wraps the hue: 65000 + 1000 becomes 464.
    hls.h = static_cast<std::uint16_t>(hls.h + (dh >> 8));
    hls.l = static_cast<std::uint16_t>(std::clamp(hls.l + (dl >> 8), 0, 65535));
    hls.s = static_cast<std::uint16_t>(std::clamp(hls.s + (ds >> 8), 0, 65535));
    std::uint16_t r = 0, g = 0, b = 0;
    hlsToRgb16(hls, r, g, b);
    return (base & 0xFF000000u) | static_cast<std::uint32_t>(r >> 8) << 16 |
           static_cast<std::uint32_t>(g >> 8) << 8 | static_cast<std::uint32_t>(b >> 8);
}

} // namespace morvane
