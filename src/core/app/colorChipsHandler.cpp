/*
 * Maps a point on the two overlapping colour chips to a zone number and turns a press in that zone
 * into a change of the shared ColorSlots. The flag frontIsA there decides which chip wins the
 * overlap and which tooltip text each chip gets.
 */
#include "core/app/colorChipsHandler.h"

#include "core/app/colorSlots.h"

namespace morvane {

std::int32_t ColorChipsHandler::zoneAt(std::int32_t x, std::int32_t y) const {
    const bool aInFront = slots_.frontIsA != 0;
    const ChipRect &front = aInFront ? kChipA : kChipB;
    const ChipRect &back = aInFront ? kChipB : kChipA;
    if (front.contains(x, y))
        return aInFront ? 0 : 1;
    if (back.contains(x, y))
        return aInFront ? 1 : 0;
    // Reached for points on neither chip, without a bounds check: x from 21 up is swap, anything
    // less is defaults.
    return x >= kWidth / 2 ? 3 : 2;
}

bool ColorChipsHandler::onLeftDown(std::int32_t zone, bool ctrl, bool shift,
                                   const std::array<std::uint32_t, 3> &fgDefaults,
                                   const std::array<std::uint32_t, 3> &bgDefaults) {
    switch (zone) {
    case 0:
        if (slots_.frontIsA != 0) {
            slots_.notifyChanged();
            return false;
        }
        slots_.frontIsA = 1;
        slots_.swap();
        return true;
    case 1:
        if (slots_.frontIsA == 0)
            return false;
        slots_.frontIsA = 0;
        slots_.swap();
        return true;
    case 2: {
        // Ctrl wins when both keys are down; the index picks the same place in both default
        // arrays.
        const std::size_t n = ctrl ? 1 : shift ? 2 : 0;
        slots_.setColorPair(fgDefaults[n], bgDefaults[n]);
        return true;
    }
    case 3:
        slots_.swap();
        return true;
    default:
        return false;
    }
}

const char *colorChipsTooltip(std::int32_t zone, std::uint8_t frontIsA) {
    // With chip B in front the two chip texts trade places: zone 1 becomes 0 and gets the
    // foreground text.
    if (frontIsA == 0 && (zone == 0 || zone == 1))
        zone = 1 - zone;
    switch (zone) {
    case 0:
        return "色(前景色) ： 現在選択されている色です";
    case 1:
        return "背景色 ： 背景色はグラデーションツールなど一部のツールで使用されます";
    case 2:
        return "色の初期化 ： 既定値1で初期化します ： [Ctrl+クリック]既定値2、[Shift+クリック]既定"
               "値3 ： 既定値は環境設定「素材」で設定";
    case 3:
        return "色の入れ替え ： 前景色と背景色を入れ替えます";
    default:
        return "";
    }
}

} // namespace morvane
