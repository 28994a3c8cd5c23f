#pragma once

#include "core/base/box.h"

#include <QRegion>

#include <cstdint>
#include <functional>

namespace morvane {

class BrushGhost;
class CZarelView;
class PenShapeObj;

// What the ghost shows of the current brush: its tip, the colour (0x00RRGGBB) and the
// density as an opacity byte.
struct GhostBrush {
    const PenShapeObj *tip = nullptr;
    std::uint32_t colour = 0;
    std::int32_t strength = 255;
};

// The settings of the ghost's placement (registry and ini file, brush section).
struct GhostOverlaySettings {
    // No ghost while a stroke paints.
    bool hidePainting = true;
    // While painting (or 15 ms while hovering) a ghost larger than the size limit is redrawn
    // at most once per this many milliseconds.
    std::int32_t ignorePeriod = 40;
    std::int32_t ignoreSizeMouse = 80;
    std::int32_t ignoreSizeTablet = 40;
};

// The ghost's colour for a pen kind: grey for the kinds that paint no colour of their own
// (2, 4, 5, 6), white for the eraser, else the foreground colour.
std::uint32_t ghostColourOf(std::int32_t penKind, std::uint32_t foreground);

// The brush ghost of one canvas view: where the application's ghost was last drawn into the
// view's back buffer, when, and at which point. Drawing restores the old ghost's area from
// the picture, blends the ghost in at the new point and puts only the union of the two areas
// on the screen; points and rectangles are in the view's tool coordinates (mirrored while
// flipped, as the tools see them).
class BrushGhostOverlay {
public:
    // Fills the brush the ghost shows; false when there is none.
    using BrushSource = std::function<bool(GhostBrush &)>;

    explicit BrushGhostOverlay(CZarelView &view) : view_(view) {}

    // The application's one ghost (null: no ghost in any view) and where its brush comes from.
    static void install(BrushGhost *ghost, BrushSource source);
    static BrushGhost *sharedGhost();
    static GhostOverlaySettings &settings();

    // Places the ghost at a point of the view when the view is in a state to show it, else
    // erases it; true when it was drawn.
    bool drawGhostAt(Point at);
    // During a stroke (byPainting) or after a paper change: hides the ghost when the settings
    // ask for it, throttles large ghosts, then places it at the point (the cursor without one).
    // tabletStroke: the stroke's points come from the tablet (the smaller size limit).
    bool updateBrushGhost(const Point *at, bool byPainting, bool tabletStroke);
    // Takes the ghost off the view; false when none was shown.
    bool eraseOverlayRect();
    // At the cursor when it is over the view, else erased.
    bool redrawGhostAtCursor();
    // The next placement renders the tip anew; the ghost is erased meanwhile.
    void resetGhost();
    // The view repainted part of its back buffer (screen coordinates): a ghost there is drawn
    // again so that it stays whole.
    void afterRepaint(const QRegion &screen);

    bool shown() const { return shown_; }
    const Box &rect() const { return rect_; }
    Point point() const { return point_; }

private:
    // Restores the old ghost's area, draws the new one unless eraseOnly and, with toScreen,
    // asks the window to show the union; true when the ghost was drawn.
    bool compose(Point at, bool eraseOnly, bool toScreen);
    std::int64_t now() const;

    CZarelView &view_;
    bool shown_ = false;
    Box rect_{};
    std::int64_t time_ = -1000000; // milliseconds of the last drawing
    Point point_{};
    bool rebuild_ = false;
};

} // namespace morvane
