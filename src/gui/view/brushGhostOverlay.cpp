/*
 * Blends a picture of the brush tip into a view's back buffer and takes it out again by redrawing
 * the content beneath. The ghost and its brush source are shared by all views, while each overlay
 * remembers where its view last showed it. Placing, erasing and repairing all end in compose,
 * which restores the old area before it blends anew; the placing calls first decide whether the
 * view may show a ghost at all.
 */
#include "gui/view/brushGhostOverlay.h"

#include "core/app/brushGhost.h"
#include "core/brush/penKind.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/viewTemporaryTool.h"
#include "gui/view/zarelView.h"

#include <QCursor>

#include <algorithm>
#include <chrono>

namespace morvane {

namespace {

// Set by install and not owned here; null turns the ghost off in every view.
BrushGhost *gGhost = nullptr;
BrushGhostOverlay::BrushSource gSource;

// While hovering, a large ghost follows the cursor at most this often.
constexpr std::int64_t kHoverPeriodMs = 15;

QRect qRectOf(const Rect &r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

std::uint32_t ghostColourOf(std::int32_t penKind, std::uint32_t foreground) {
    switch (penKind) {
    case kPenKindBlur:
    case kPenKindPull:
    case kPenKindFinger:
    case kPenKindBurn:
        return 0x7F7F7F;
    case kPenKindEraser:
        return 0xFFFFFF;
    default:
        return foreground & 0xFFFFFF;
    }
}

void BrushGhostOverlay::install(BrushGhost *ghost, BrushSource source) {
    gGhost = ghost;
    gSource = std::move(source);
}

BrushGhost *BrushGhostOverlay::sharedGhost() {
    return gGhost;
}

GhostOverlaySettings &BrushGhostOverlay::settings() {
    static GhostOverlaySettings s;
    return s;
}

std::int64_t BrushGhostOverlay::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool BrushGhostOverlay::drawGhostAt(Point at) {
    if (gGhost == nullptr)
        return false;
    const CZarelDoc *doc = view_.document();
    const bool playing = doc != nullptr && doc->isPlaying();
    if (gGhost->mode() == BrushGhost::kNone || playing || !view_.hasFocus()) {
        eraseOverlayRect();
        return false;
    }
    ToolPair hooked{};
    if (view_.temporaryTool().query(hooked, false)) {
        // The modifiers would start a temporary tool: its cursor, not the brush, is shown.
        eraseOverlayRect();
        return false;
    }
    GhostBrush brush;
    if (!gSource || !gSource(brush) || brush.tip == nullptr)
        return false;
    gGhost->colour = brush.colour & 0xFFFFFF;
    gGhost->strength = std::clamp(brush.strength, 0, 255);
    // The scale is 16.16 fixed point and becomes a percentage: 0x18000 gives 150. The 64-bit
    // product keeps large scales from overflowing.
    const std::int32_t zoom =
        static_cast<std::int32_t>((std::int64_t{view_.renderer.scale} * 100) >> 16);
    // The ghost turns against the display so that it matches the tip on the paper.
    const std::int32_t rotation = -(view_.renderer.rotationDeg >> 16);
    const std::int32_t rebuilt = gGhost->update(*brush.tip, zoom, rotation, rebuild_);
    // The request for a new rendering holds for one update only.
    rebuild_ = false;
    if (rebuilt == -1)
        return false;
    point_ = at;
    const bool drawn = compose(at, false, true);
    if (rebuilt == 1)
        view_.updateCursor(false);
    return drawn;
}

bool BrushGhostOverlay::updateBrushGhost(const Point *at, bool byPainting, bool tabletStroke) {
    const GhostOverlaySettings &s = settings();
    if (s.hidePainting) {
        eraseOverlayRect();
        return false;
    }
    const std::int64_t period = byPainting ? s.ignorePeriod : kHoverPeriodMs;
    const std::int32_t limit = tabletStroke ? s.ignoreSizeTablet : s.ignoreSizeMouse;
    const std::int32_t side = gGhost != nullptr ? std::max(gGhost->size().w, gGhost->size().h) : 0;
    // Both conditions must hold. With hidePainting off and the default limits, a 100-pixel ghost
    // 25 ms after the last drawing in a mouse stroke is skipped (25 < 40, 100 > 80), while a
    // 60-pixel one goes on.
    if (now() - time_ < period && side > limit)
        return false;
    if (!byPainting)
        return false;
    Point p{};
    if (at != nullptr) {
        p = *at;
    } else {
        const QPoint c = view_.viewport()->mapFromGlobal(QCursor::pos());
        p = view_.mirrored(Point{c.x(), c.y()});
    }
    // drawGhostAt can also fail without erasing, for example when no brush is supplied, so the old
    // ghost is removed here.
    if (!drawGhostAt(p))
        eraseOverlayRect();
    return true;
}

bool BrushGhostOverlay::eraseOverlayRect() {
    if (!shown_)
        return false;
    compose(point_, true, true);
    return true;
}

bool BrushGhostOverlay::redrawGhostAtCursor() {
    const QPoint c = view_.viewport()->mapFromGlobal(QCursor::pos());
    // The test uses window coordinates; only the point handed on is mirrored.
    if (view_.viewport()->rect().contains(c))
        return drawGhostAt(view_.mirrored(Point{c.x(), c.y()}));
    eraseOverlayRect();
    return false;
}

void BrushGhostOverlay::resetGhost() {
    // Stays set until a later drawGhostAt gets as far as the update.
    rebuild_ = true;
    eraseOverlayRect();
    view_.updateCursor(false);
}

void BrushGhostOverlay::afterRepaint(const QRegion &screen) {
    if (!shown_)
        return;
    const Rect onScreen = view_.toBuffer(rect_.toRect());
    if (onScreen.isEmpty() || !screen.intersects(qRectOf(onScreen)))
        return;
    // The repaint wrote the picture over part of the ghost: restore its whole area and blend
    // it in again, or an outline would be flipped twice where the old one was left.
    compose(point_, false, false);
}

bool BrushGhostOverlay::compose(Point at, bool eraseOnly, bool toScreen) {
    if (!view_.renderer.isReady() || !view_.ensureBackBuffer())
        return false;
    const Rect client{0, 0, view_.backBuffer_.width, view_.backBuffer_.height};
    Rect area{};
    if (shown_) {
        area = rect_.toRect();
        Rect restore = area;
        // Only the restored part is clipped to the buffer; area keeps the full old rectangle for
        // the union below.
        if (clipRect(restore, client))
            view_.drawContent(restore);
        shown_ = false;
    }
    bool drawn = false;
    Box box;
    if (!eraseOnly && gGhost != nullptr && gGhost->draw(view_.backBuffer_, at, box)) {
        // An old ghost at x 0 to 20 and a new one at 10 to 30 give one update from 0 to 30, so the
        // old place is refreshed too.
        area = area.isEmpty() ? box.toRect() : unionOfRects(area, box.toRect());
        shown_ = true;
        rect_ = box;
        drawn = true;
    }
    if (area.isEmpty())
        return drawn;
    if (toScreen) {
        const Rect onScreen = view_.toBuffer(area);
        if (!onScreen.isEmpty())
            view_.viewport()->update(qRectOf(onScreen));
    }
    // Erasing counts as a drawing as well, so it also restarts the throttle period of
    // updateBrushGhost.
    time_ = now();
    return drawn;
}

} // namespace morvane
