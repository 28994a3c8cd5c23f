#include "gui/view/zarelView.h"

namespace morvane {

void CZarelView::notifyViewChange(std::uint32_t bits) {
    // A temporary tool reports the change it made when it ends.
    if ((inputFlags & kHooked) != 0)
        return;
    callNotify(ModeNotify::kViewChanged, bits, nullptr);
}

void CZarelView::scrollContentsBy(int dx, int dy) {
    if (settingScroll())
        return;
    if (renderer.scrollBy(Point{-dx, -dy}))
        scrollZoom_.afterScroll();
}

} // namespace morvane
