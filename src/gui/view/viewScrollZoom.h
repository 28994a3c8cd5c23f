#pragma once

#include "core/base/box.h"

#include <Qt>

#include <cstdint>

class QMenu;
class QRect;

namespace morvane {

class CZarelView;

// The view's scrolling and zoom: the zoom level and free scale, the rotation, the scroll by a
// distance, the wheel, the scroll at the window edge during a drag and the zoom and rotation
// menus of the status bar. Each change answers whether the display changed; a change
// repaints the view and its status.
class ViewScrollZoom {
public:
    explicit ViewScrollZoom(CZarelView &view) : view_(view) {}

    bool setZoomLevel(std::int32_t level, const Point *anchor = nullptr);
    bool stepZoom(std::int32_t direction, const Point *anchor = nullptr);
    bool setFreeScale(std::int32_t scale, const Point *anchor = nullptr);
    bool zoomToRect(const morvane::Box &windowRect);
    bool fitToWindow(bool noEnlarge, bool noShrink);
    // centre: the paper point that stays where it is (none: the anchor's or the client centre's).
    bool setViewAngle(double radians, const Point *anchor = nullptr, const Point *centre = nullptr);
    bool setQuarterTurns(std::int32_t count);
    // A quarter-turn choice of the rotation menu (k 0..3), swapped for a flipped view as the
    // settings ask.
    bool applyQuarterTurns(std::int32_t k);
    // The pop-up menus of the status bar's zoom and rotation panes, opened above the pane's
    // screen rectangle: true when a choice was made and applied.
    bool showZoomMenu(const QRect &paneOnScreen);
    bool showRotationMenu(const QRect &paneOnScreen);
    // The items of those menus, with the current zoom level or quarter turn checked; the
    // zoom items carry the level, the rotation items the commands 32776 to 32779.
    void fillZoomMenu(QMenu &menu) const;
    void fillRotationMenu(QMenu &menu) const;

    bool scrollByDelta(Point delta, bool updateScrollBars);
    // After a scroll: overlays, an immediate repaint and the status.
    void afterScroll();
    // The wheel: delta in 120ths of a notch, the point in client coordinates.
    bool onMouseWheel(Qt::KeyboardModifiers modifiers, std::int32_t delta, Point point);
    // The scroll due for a client point at or beyond the edge of the inner area.
    bool edgeScrollDelta(Point point, Point &delta) const;
    // The view scrolls towards the pointer at the edge during a drag; the pointer follows.
    bool autoScroll(Point point);
    // After a geometry change: status, outline and the whole view repainted.
    // notifyBits: the mode's view-change notification (0 none).
    bool afterViewChange(bool changed, std::uint32_t notifyBits);

private:
    CZarelView &view_;
};

} // namespace morvane
