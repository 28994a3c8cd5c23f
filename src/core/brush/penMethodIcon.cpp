/*
 * Draws a brush mode's built-in icon into its cell of a horizontal strip, scaled to the cell, with
 * a transparent pixel standing in for a missing icon.
 */
#include "core/brush/penMethodIcon.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/scaleImageHQ.h"
#include "core/brush/penMethodParams.h"

namespace morvane {

std::int32_t penMethodIconNumber(std::int32_t mode) {
    const PenMethodMode *row = brushModeRow(mode);
    return row ? row->icon : brushModeRow(0)->icon;
}

bool drawPenMethodIcon(Dib32 &dest, Size cell, std::int32_t mode, const BuiltInIconSource &icons) {
    // Calling an empty std::function would throw, so it counts as a missing icon.
    const Dib32 *icon = icons ? icons(penMethodIconNumber(mode)) : nullptr;
    Dib32 empty;
    if (!icon || !icon->isValid()) {
        // An empty (transparent) picture keeps the strip's other cells where they belong.
        if (!empty.create(1, 1, true))
            return false;
        empty.fillAll(0);
        icon = &empty;
    }
    DibBMPIF from(const_cast<Dib32 *>(icon), icon->stride > 0);
    DibBMPIF to(&dest, dest.stride > 0);
    ScaleImageHQ32 scaler(&from, &to);
    // With cells 24 pixels wide, mode 3 covers x 72 to 95.
    return scaler.scale(Box{0, 0, icon->width, icon->height},
                        Box{mode * cell.w, 0, cell.w, cell.h});
}

} // namespace morvane
