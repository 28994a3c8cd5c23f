#pragma once

#include "core/base/box.h"

#include <QImage>
#include <QTimer>

#include <cstdint>

class QPainter;
class QRegion;

namespace morvane {

class CZarelView;

// The view's overlays over the painted paper: the grid and the guides kept in step with the
// display, the tool's frame (rubber band) and the selection outline, whose ants march on the
// view's outline timer.
class ViewOverlayPainter {
public:
    explicit ViewOverlayPainter(CZarelView &view) : view_(view) {}

    // After a display change: the grid projection follows (notify repaints when the grid is
    // shown, rebuild makes its frame anew); false without a valid grid.
    bool updateTransform(bool notify, bool rebuild);
    // The guide step after a display change.
    void guideStep(bool resetClip);
    // The guides follow; invalidate repaints the view.
    bool refreshOverlay(bool invalidate, bool resetClip);
    // The tail of the zoom and rotate tools: 0x20 the window size changed, 1 scale, 2 rotation.
    bool applyViewChange(std::uint32_t flags);

    // The grid, the guides and the tool's overlay over the painted paper, inside region.
    void paintOverlays(QPainter &painter, const QRegion &region, bool mirrored);
    // The back buffer with the current tool's overlay (rubber band) drawn over a copy of it.
    const QImage &composeOverlay();
    // The tool's overlay (and the grid and guides) painted again over the unchanged paper.
    void repaintOverlay();

    // The outline timer: its id (unique among the views made since start), period and ticks
    // since it last started.
    void startOutlineTimer();
    // Starts the outline timer again under its id, from the display's current rate, with the
    // pending ticks dropped.
    void restartTimer();
    void stopOutlineTimer();
    std::uint64_t timerId() const { return outlineTimer_.id; }
    std::int32_t timerPeriodMs() const { return timer_.interval(); }
    std::int32_t timerTicks() const { return outlineTimer_.ticks; }
    // The smallest outline-timer id among the document's views: that view's timer marches the
    // ants for all of them.
    std::uint64_t lowestTimerId() const;
    // One tick of the outline timer.
    void onSelectionTimer();
    // A paper point on the window for the selection outline: rounded down unless rotated
    // and the flag's low bit is clear.
    Point outlinePointToWindow(Point paper, std::uint32_t roundFlag);

private:
    CZarelView &view_;
    struct {
        std::uint64_t id = 0;
        std::int32_t ticks = 0;
    } outlineTimer_;
    QTimer timer_;
    // The last frame shown with a tool overlay.
    QImage overlayFrame_;
};

} // namespace morvane
