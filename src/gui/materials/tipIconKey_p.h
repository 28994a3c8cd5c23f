#pragma once

#include <cstdint>

namespace morvane {

// The key of the list icon a pen tip keeps (PenShapeObj::iconFlag, 0 for none): bits 0-14
// the icon's width, 15-29 its height, bit 30 set when the tip was drawn smaller than it is.
constexpr std::int32_t kTipIconReducedBit = 1 << 30;

constexpr std::int32_t tipIconKey(std::int32_t side, bool reduced) {
    return (side & 0x7FFF) | (side & 0x7FFF) << 15 | (reduced ? kTipIconReducedBit : 0);
}
constexpr std::int32_t tipIconWidth(std::int32_t key) {
    return key & 0x7FFF;
}
constexpr std::int32_t tipIconHeight(std::int32_t key) {
    return (key >> 15) & 0x7FFF;
}
constexpr bool tipIconReduced(std::int32_t key) {
    return (key & kTipIconReducedBit) != 0;
}

} // namespace morvane
