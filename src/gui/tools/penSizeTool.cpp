// The pen-size tool: dragging sideways sets the pen tip's radius (or an image tip's zoom),
// shown as a circle around the press point.
#include "gui/tools/viewTools.h"
#include "gui/view/zarelView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Turns a horizontal drag into a tip size by adding the offset from the press to the size recorded
// there, so rounding does not build up over the moves. The press puts that size in penStart and
// the press point in outline as its sole entry. The drag and the circle both take an empty outline
// to mean that no gesture is running. The new size goes out through setShapeParam, and the circle
// reads the current tip again at each paint.
PenSizeTarget *gTarget = nullptr;

} // namespace

namespace ViewTools {

void setPenSizeTarget(PenSizeTarget *target) {
    gTarget = target;
}

bool penSizePress(CZarelView &view, Point point) {
    ViewToolState &s = ViewToolState::of(view);
    // Cleared before the tip is checked, so a press without a usable tip leaves outline empty and
    // the drag does nothing.
    s.outline.clear();
    PenTipSize tip;
    if (gTarget == nullptr || !gTarget->currentTip(tip))
        return true;
    s.penStart = tip.imageTip ? tip.zoom : tip.radius;
    s.outline.push_back(point);
    view.pressPoint = point;
    return true;
}

bool dragPenSize(CZarelView &view, Point point) {
    ViewToolState &s = ViewToolState::of(view);
    PenTipSize tip;
    if (s.outline.empty() || point == s.outline[0] || gTarget == nullptr ||
        !gTarget->currentTip(tip))
        return true;
    const Point press = s.outline[0];
    // In a flipped view the sign reverses: there a drag to the left enlarges the tip.
    const double d = view.isFlipped() ? press.x - point.x : point.x - press.x;
    const double scale = view.renderer.scaleF > 0 ? view.renderer.scaleF : 1.0;
    std::int32_t v = 0;
    if (tip.imageTip) {
        v = static_cast<std::int32_t>(s.penStart + d / scale * 0.5);
        // std::clamp needs its upper bound at or above the lower one, which the inner max ensures.
        v = std::clamp(v, tip.minZoom, std::max(tip.minZoom, tip.maxZoom));
    } else {
        // Half a paper pixel of radius per window pixel at 100 %.
        v = static_cast<std::int32_t>(s.penStart + d * 100.0 / scale * 0.5);
        // The radius counts hundredths of a paper pixel: at scale 1, 20 window pixels add 1000,
        // which is 10 paper pixels. The floor of 10 is a tenth of a pixel.
        v = std::clamp(v, 10, std::max(10, tip.maxRadius));
    }
    gTarget->setShapeParam(2, v);
    view.repaintOverlay();
    return true;
}

void drawPenSizeCircle(CZarelView &view, QPainter &painter) {
    ViewToolState &s = ViewToolState::of(view);
    PenTipSize tip;
    if (s.outline.empty() || gTarget == nullptr || !gTarget->currentTip(tip))
        return;
    double rx = 0, ry = 0;
    if (tip.imageTip) {
        rx = std::ceil(tip.imageWidth * tip.zoom / 100.0);
        ry = std::ceil(tip.imageHeight * tip.zoom / 100.0);
    } else {
        rx = ry = tip.radius * 0.01;
    }
    const double scale = view.renderer.scaleF;
    const int wx = static_cast<int>(std::ceil(rx * scale));
    const int wy = static_cast<int>(std::ceil(ry * scale));
    const Point c = s.outline[0];
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(c.x - wx, c.y - wy, 2 * wx, 2 * wy));
}

} // namespace ViewTools

} // namespace morvane
