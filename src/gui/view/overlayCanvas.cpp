/*
 * Collects the output of several drawers in one cached image and blends that image onto the
 * window. render asks the drawers whether anything changed and, if so, clears the surface and lets
 * each enabled one plot in the order added. composite only paints what the last render left, so
 * render has to come first. cachedCount_ links the two: -1 means stale, otherwise it is the number
 * of drawers that drew.
 */
#include "gui/view/overlayCanvas.h"

#include <QPainter>

#include <algorithm>

namespace morvane {

std::int32_t OverlayCanvas::addPlane(OverlayDrawer *drawer) {
    // The pointer is dereferenced in every render without a check, so it must not be null and the
    // drawer must stay alive as long as render is called.
    planes_.push_back({drawer, false});
    cachedCount_ = -1;
    return static_cast<std::int32_t>(planes_.size()) - 1;
}

bool OverlayCanvas::hasPlane(const OverlayDrawer *drawer) const {
    return std::any_of(planes_.begin(), planes_.end(),
                       [drawer](const Plane &p) { return p.drawer == drawer; });
}

void OverlayCanvas::setSize(std::int32_t width, std::int32_t height) {
    if (width == width_ && height == height_)
        return;
    // Only the numbers change here; the image itself is replaced by resize during the next render.
    width_ = width;
    height_ = height;
    cachedCount_ = -1;
}

bool OverlayCanvas::resize() {
    if (width_ <= 0 || height_ <= 0)
        return false;
    if (surface_.width() == width_ && surface_.height() == height_)
        return true;
    // A new QImage has undefined contents, so render must fill it before the drawers plot. It is
    // null if the allocation fails.
    surface_ = QImage(width_, height_, QImage::Format_ARGB32);
    return !surface_.isNull();
}

std::int32_t OverlayCanvas::render() {
    const bool anyReady = std::any_of(planes_.begin(), planes_.end(),
                                      [](const Plane &p) { return p.drawer->isReady(); });
    const bool anyEnabled = std::any_of(planes_.begin(), planes_.end(),
                                        [](const Plane &p) { return p.drawer->isEnabled(); });
    if (!anyReady || !anyEnabled) {
        cachedCount_ = -1;
        return -1;
    }
    // Only enabled drawers are asked, so switching one off goes unnoticed here; it takes
    // invalidate to drop its lines from the surface.
    const bool changed = std::any_of(planes_.begin(), planes_.end(), [](const Plane &p) {
        return p.drawer->isEnabled() && p.drawer->needsRedraw();
    });
    if (cachedCount_ >= 0 && !changed)
        return cachedCount_;
    if (!resize()) {
        cachedCount_ = -1;
        return -1;
    }
    // The drawers plot unpremultiplied pixels (a drawer's alpha is its opacity for any
    // colour); the surface is cleared anyway, so its bits are taken as that format again.
    surface_.reinterpretAsFormat(QImage::Format_ARGB32);
    surface_.fill(0);
    // The fill has erased every drawer's output. Without this reset an unchanged drawer would
    // return its cached count and plot nothing.
    for (Plane &p : planes_) {
        p.drawn = false;
        p.drawer->invalidate();
    }
    std::int32_t count = 0;
    for (Plane &p : planes_) {
        if (!p.drawer->isEnabled())
            continue;
        // Counts drawers, not lines: a grid with 12 lines and guides with 3 give 2. A result of 0
        // or -1 is not counted.
        if (p.drawer->render(surface_, OverlayDrawer::kSharedTarget) > 0) {
            ++count;
            p.drawn = true;
        }
    }
    // Blended premultiplied, every repaint costs no more than one plain image draw.
    surface_.convertTo(QImage::Format_ARGB32_Premultiplied);
    cachedCount_ = count;
    return count;
}

std::int32_t OverlayCanvas::composite(QPainter &painter, const QRect &clip, bool mirrored) {
    if (cachedCount_ <= 0 || surface_.isNull())
        return cachedCount_ < 0 ? -1 : 0;
    const QRect r = clip & surface_.rect();
    // Outside the surface nothing is painted, yet the cached count is still returned.
    if (r.isEmpty())
        return cachedCount_;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!mirrored) {
        painter.drawImage(r.topLeft(), surface_, r);
    } else {
        // The surface is in the unmirrored window's coordinates; r is a screen rectangle.
        const QRect src(width_ - r.x() - r.width(), r.y(), r.width(), r.height());
        painter.drawImage(r.topLeft(), surface_.copy(src).mirrored(true, false));
    }
    painter.setCompositionMode(mode);
    return cachedCount_;
}

} // namespace morvane
