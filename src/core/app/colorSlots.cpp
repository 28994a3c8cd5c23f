/*
 * Keeps the two drawing colours and passes changes on to the observer. init, setColorPair and swap
 * write the colours first, then recompute the HSV and HLS values, then call refreshAll, so the
 * observer finds them in step. refreshAll ends in notifyChanged, which sends the gradient before
 * the colour notice. With no observer set, the state still changes and the calls are skipped.
 */
#include "core/app/colorSlots.h"

#include "core/base/percentTables.h"

#include <algorithm>

namespace morvane {

// The second and fourth bytes stay put: 0x00112233 becomes 0x00332211, and a second call restores
// it.
std::uint32_t swapRedBlue(std::uint32_t color) {
    return (color & 0xFF00FF00u) | (color & 0xFFu) << 16 | (color >> 16 & 0xFFu);
}

ColorSlots::ColorSlots() {
    palette.fillDefault();
    recomputeColorSpaces();
}

// foreground is public, so code that assigns it directly must call this or hsv and hls go stale.
void ColorSlots::recomputeColorSpaces() {
    const Rgb8 rgb{static_cast<std::uint8_t>(foreground >> 16),
                   static_cast<std::uint8_t>(foreground >> 8),
                   static_cast<std::uint8_t>(foreground)};
    rgbToHsv(rgb, hsv);
    rgbToHls(rgb, hls);
}

void ColorSlots::refreshAll() {
    if (observer_ != nullptr) {
        observer_->refreshColorWindows();
        observer_->followForeground(palette.find(foreground));
    }
    notifyChanged();
}

void ColorSlots::init(const ColorSlotSettings &settings) {
    foreground = settings.colFg;
    background = settings.colBg;
    // A stored filter outside 0 to 4 is pulled to the nearest end, so 7 becomes 4.
    palette.openFilter = std::clamp(settings.palOpenFilter, 0, 4);
    palette.saveFilter = std::clamp(settings.palSaveFilter, 0, 4);
    palette.folder = settings.palPath;
    recomputeColorSpaces();
    refreshAll();
}

void ColorSlots::storeSettings(ColorSlotSettings &settings) const {
    settings.colFg = foreground;
    settings.colBg = background;
    settings.palPath = palette.folder;
    settings.palOpenFilter = palette.openFilter;
    settings.palSaveFilter = palette.saveFilter;
}

bool ColorSlots::setColorPair(std::uint32_t foregroundRef, std::uint32_t backgroundRef) {
    foreground = swapRedBlue(foregroundRef);
    background = swapRedBlue(backgroundRef);
    recomputeColorSpaces();
    refreshAll();
    return true;
}

bool ColorSlots::swap() {
    std::swap(foreground, background);
    recomputeColorSpaces();
    refreshAll();
    return true;
}

bool ColorSlots::notifyChanged() {
    updateGradient();
    if (observer_ != nullptr)
        observer_->colorsChanged(foreground, background);
    return true;
}

bool ColorSlots::updateGradient() {
    std::uint32_t start = background;
    std::uint32_t end = foreground;
    // With opacity off, a single colour would give two identical ends, so the setting is then
    // ignored.
    if (gradient_.gradColSingle && gradient_.gradEnbOpaque)
        start = foreground;
    const auto opacity = [](std::int32_t percent) {
        // The clamp keeps the table index within 0 to 100.
        return std::uint32_t{kByteOfPercent[static_cast<std::size_t>(std::clamp(percent, 0, 100))]}
               << 24;
    };
    start = (start & 0xFFFFFFu) | opacity(gradient_.gradColOpaque0);
    end = (end & 0xFFFFFFu) | opacity(gradient_.gradColOpaque1);
    if (gradient_.gradateFg2Bg) {
        // The colours change ends; each end keeps its own opacity.
        const std::uint32_t s = start;
        // For example, 0x40FFFFFF and 0xFF000000 become 0x40000000 and 0xFFFFFFFF; s holds the old
        // start, which this line overwrites.
        start = (start & 0xFF000000u) | (end & 0xFFFFFFu);
        end = (end & 0xFF000000u) | (s & 0xFFFFFFu);
    }
    if (observer_ != nullptr)
        observer_->updateGradient(start, end, gradient_.gradEnbOpaque, foreground, background);
    return true;
}

} // namespace morvane
