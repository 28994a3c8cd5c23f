#include "gui/view/zarelView.h"

namespace morvane {

bool CZarelView::updateTransform(bool notify, bool rebuild) {
    if (overlays_ == nullptr)
        return false;
    return overlays_->updateGrid(*this, notify, rebuild);
}

void CZarelView::guideStep(bool resetClip) {
    if (overlays_ != nullptr)
        overlays_->reprojectGuides(*this, resetClip);
}

bool CZarelView::refreshOverlay(bool invalidate, bool resetClip) {
    const bool projected = overlays_ != nullptr && overlays_->reprojectGuides(*this, resetClip);
    if (invalidate)
        invalidateView();
    return projected;
}

bool CZarelView::applyViewChange(std::uint32_t flags) {
    if ((flags & 0x20) != 0) {
        updateTransform(false, true);
        guideStep(true);
        return true;
    }
    if ((flags & (ModeNotify::kScaleBit | ModeNotify::kRotationBit)) != 0) {
        updateTransform(true, false);
        refreshOverlay(true, false);
        return true;
    }
    updateTransform(false, false);
    guideStep(false);
    return true;
}

void CZarelView::notifyViewChange(std::uint32_t bits) {
    // A temporary tool reports the change it made when it ends.
    if ((inputFlags & kHooked) != 0)
        return;
    callNotify(ModeNotify::kViewChanged, bits, nullptr);
}

void CZarelView::afterScroll() {
    updateTransform(false, false);
    guideStep(false);
    redrawNow(true, false, true);
    outlineStale_ = true;
}

bool CZarelView::scrollByDelta(Point delta, bool updateScrollBars) {
    if (!renderer.scrollBy(delta))
        return false;
    afterScroll();
    if (updateScrollBars && renderer.needsScrollUpdate())
        scrollToDevicePoint(renderer.scrollPos);
    return true;
}

void CZarelView::scrollContentsBy(int dx, int dy) {
    if (settingScroll())
        return;
    if (renderer.scrollBy(Point{-dx, -dy}))
        afterScroll();
}

bool CZarelView::onMouseWheel(std::uint32_t keys, std::int32_t delta, Point point) {
    // Forward (away from the user) gives negative steps; a partial notch gives none.
    std::int32_t steps = delta / -120;
    switch (settings().toolWheelFunc) {
    case 0: {
        if ((keys & KeyFlag::kShift) != 0)
            steps *= 3;
        const Point move = (keys & KeyFlag::kControl) != 0
                               ? Point{steps * renderer.lineStep.w * 20, 0}
                               : Point{0, steps * renderer.lineStep.h * 20};
        return scrollByDelta(move, true);
    }
    case 1: {
        const bool inside =
            point.x >= 0 && point.y >= 0 && point.x < clientSize_.w && point.y < clientSize_.h;
        scaleBeforeZoom = renderer.scale;
        // Rolling towards the user zooms in.
        const Point anchor = mirrored(point);
        if (steps == 0 || !renderer.stepZoom(steps, inside ? &anchor : nullptr))
            return true;
        afterViewChange(true, ModeNotify::kScaleBit);
        return true;
    }
    default:
        // The pen size: the main frame's.
        return false;
    }
}

} // namespace morvane
