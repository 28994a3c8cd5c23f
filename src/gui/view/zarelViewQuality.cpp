// The display quality lowered while a view is dragged around and restored at the end.
#include "gui/view/zarelView.h"

namespace morvane {

bool CZarelView::dropQualityForDrag() {
    if (!settings().lowDragQuality || savedQuality != -1)
        return false;
    const std::int32_t q = renderer.quality >= 1 && renderer.quality <= 2 ? renderer.quality : 0;
    savedQuality = renderer.antialias ? 1 + q : 0;
    renderer.setSmoothMode(false, renderer.quality);
    // The release repaints at the quality put back.
    inputFlags |= kRepaintAtEnd;
    return true;
}

bool CZarelView::applyPendingQuality() {
    // Whatever was saved goes back, also when the setting was switched off meanwhile: the
    // user's display quality is never lost to a drag.
    const std::int32_t code = savedQuality;
    savedQuality = -1;
    if (code < 0 || code > 3)
        return false;
    const bool on = code != 0;
    const std::int32_t quality = on ? code - 1 : renderer.quality;
    if (!setAntialias(on, quality))
        return false;
    updateStatusText();
    return true;
}

} // namespace morvane
