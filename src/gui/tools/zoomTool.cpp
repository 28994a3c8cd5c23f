// Mode 2, the zoom tool: a click zooms one level at the point (in or out by the sub-mode and
// the button), a drag with one button zooms freely by the pointer's distance from an anchor,
// with the other it draws a box that the zoom then fits into the window.
#include "core/tools/outlineGeometry.h"
#include "gui/base/toolModes.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"
#include "platform/virtualKeys.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace morvane {

namespace {

using namespace ToolCommon;

// What a free zoom drag keeps from its press.
struct FreeZoom {
    // In viewport pixels; the pointer's distance from here sets the scale.
    Point anchor{};
    // Fixed point with 16 fraction bits, as the shift in beginAreaZoom reads it, so 0x10000 is a
    // factor of 1. An area drag stores its scale here as well.
    std::int32_t scaleAtPress = 0x10000;
    double distanceAtPress = 0.0;
    // The paper pixel handed to setFreeScale on each step, within the paper's bounds.
    Point centre{};
    // The last pointer position handled, so that a repeated move does no work.
    Point current{};
};

std::map<const CZarelView *, FreeZoom> gFreeZooms;

// Creates the record on first use and connects its removal at the same time. The map's key
// outlives the view only until destroyed is emitted, so a new view at the same address starts with
// a fresh record.
FreeZoom &freeZoomOf(CZarelView &view) {
    auto it = gFreeZooms.find(&view);
    if (it == gFreeZooms.end()) {
        const CZarelView *key = &view;
        QObject::connect(&view, &QObject::destroyed, [key] { gFreeZooms.erase(key); });
        it = gFreeZooms.emplace(key, FreeZoom{}).first;
    }
    return it->second;
}

// With the setting on, the left button drags the free zoom and the right the area box.
bool freeRole(bool leftButton) {
    // With the setting off the roles swap: the right button passes false, which equals the
    // setting, and gets the free zoom.
    return leftButton == AreaTools::config().toolLBtnDragZoom;
}

// Until the pointer has left the press point by more than the drag threshold, a move is not
// a drag.
bool withinIgnoreDrag(const CZarelView &view, Point p) {
    // Once a drag has begun the threshold no longer applies, so the pointer may return to the
    // press point and still be followed.
    if ((view.inputFlags & CZarelView::kRepaintAtEnd) != 0)
        return false;
    const std::int32_t t = AreaTools::config().toolIgnoreDrag;
    // The limit counts as inside and each axis is tested alone: with 3 and a press at (100, 100),
    // (103, 97) is still a click but (104, 100) is a drag. A setting of 0 turns the threshold off.
    return t > 0 && std::abs(p.x - view.pressPoint.x) <= t &&
           std::abs(p.y - view.pressPoint.y) <= t;
}

// Zooms one level, where dir is +1 for the left button and -1 for the right. Any sub-mode but
// zoom-in turns the sign, and Ctrl outside a hook or the middle button turns it again: a left
// click with Ctrl while zooming out goes +1, -1, +1 and zooms in. Ctrl and the middle button
// together turn it just once.
bool zoomStepAt(CZarelView &view, std::int32_t dir, Point point) {
    std::int32_t d = subMode(view) == ZoomSub::kZoomIn ? dir : -dir;
    const bool hooked = (view.inputFlags & CZarelView::kHooked) != 0;
    if ((ctrlDown() && !hooked) || (view.inputFlags & CZarelView::kMiddleDown) != 0)
        d = -d;
    AreaOutline &outline = AreaOutline::of(view);
    // Has to come before stepZoom, while the old scale still holds.
    outline.savePolyPoints();
    view.stepZoom(d, &point);
    return true;
}

bool beginAreaZoom(CZarelView &view, Point) {
    FreeZoom &z = freeZoomOf(view);
    z.scaleAtPress = view.renderer.scale;
    AreaOutline &outline = AreaOutline::of(view);
    // An open polygon lives in the same outline, and resetOutline would discard it.
    if (outline.polygonOpen())
        return true;
    // The whole part of the magnification from a factor of 2 upwards, else 1: a scale of 0x38000
    // gives 3, 0x18000 gives 1. The anchor snaps to a grid of that step.
    const std::int32_t m = view.renderer.scale >= 0x20000 ? view.renderer.scale >> 16 : 1;
    const Point anchor = snapToZoomGrid(view.pressPoint, m);
    outline.resetOutline(anchor, false);
    // zoomKeyDown passes keys to the outline only while this flag is clear.
    view.inputFlags &= ~CZarelView::kPressing;
    view.showDragInfo(anchor, anchor);
    return true;
}

bool dragAreaZoom(CZarelView &view, const ViewMouse &mouse) {
    if (withinIgnoreDrag(view, mouse.point))
        return false;
    // From here on the release ends a drag instead of zooming one level, even if the snapped
    // corner below has not moved yet.
    if (mouse.point != view.pressPoint)
        view.inputFlags |= CZarelView::kRepaintAtEnd;
    AreaOutline &outline = AreaOutline::of(view);
    const Point s = snapToZoomGrid(mouse.point, outlineZoomFactor(view.renderer.scale));
    if (s == outline.current)
        return false;
    view.defaultHover(&mouse.point);
    const Point a = outline.anchor;
    // Puts the box in order for a drag in any direction, with inclusive far corners. Anchor (100,
    // 80) and pointer (40, 120) give left 40, top 80, width 60 and height 40, so the corners run
    // from (40, 80) to (99, 119).
    const std::int32_t l = std::min(a.x, s.x), t = std::min(a.y, s.y);
    const std::int32_t w = std::abs(s.x - a.x), h = std::abs(s.y - a.y);
    outline.points.assign(6, Point{});
    outline.points[0] = {l, t};
    outline.points[1] = {l + w - 1, t};
    outline.points[2] = {l + w - 1, t + h - 1};
    outline.points[3] = {l, t + h - 1};
    // zoomOverlay draws the box only at a count of exactly 4; the releases set it to 0 to hide it.
    outline.count = 4;
    outline.current = s;
    outline.repaintOverlay();
    view.autoScroll(mouse.point);
    view.showDragInfo(a, outline.points[2]);
    return true;
}

bool beginFreeZoom(CZarelView &view, Point p) {
    FreeZoom &z = freeZoomOf(view);
    const Size client{view.viewport()->width(), view.viewport()->height()};
    // The anchor decides which movement zooms. Setting 1 puts it on the bottom edge below the
    // press and 2 on the left edge beside it, so only height or only width counts; any other value
    // takes the middle of the window and the distance in all directions. In a window 600 high, a
    // press at y 400 under setting 1 starts with a distance of 200.
    switch (AreaTools::config().toolDragZoom) {
    case 1:
        z.anchor = {view.pressPoint.x, client.h};
        break;
    case 2:
        z.anchor = {0, view.pressPoint.y};
        break;
    default:
        z.anchor = {client.w / 2, client.h / 2};
        break;
    }
    z.scaleAtPress = view.renderer.scale;
    z.distanceAtPress =
        std::hypot(double(view.pressPoint.x - z.anchor.x), double(view.pressPoint.y - z.anchor.y));
    const Point centre = view.renderer.paperPointAt(nullptr, true, true);
    const Size paper = view.renderer.paperSize;
    // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when it lies
    // below the lower one, as it would for an empty paper.
    z.centre = {std::clamp(centre.x, 0, std::max(paper.w - 1, 0)),
                std::clamp(centre.y, 0, std::max(paper.h - 1, 0))};
    z.current = p;
    return true;
}

// Sets the scale from the distance now against the distance at the press, always starting from
// scaleAtPress, so the steps do not build on each other's rounding. An open polygon blocks the
// drag.
bool dragFreeZoom(CZarelView &view, Point p) {
    if (withinIgnoreDrag(view, p))
        return false;
    FreeZoom &z = freeZoomOf(view);
    if (p == z.current || AreaOutline::of(view).polygonOpen())
        return false;
    // Each step redraws the whole paper: the smooth display waits for the release.
    view.dropQualityForDrag();
    z.current = p;
    // The pointer is moved onto the anchor's axis, so sideways drift has no effect. Under setting
    // 1, anchor (300, 600) and pointer (350, 300) give (300, 300) and a distance of 300.
    Point q = p;
    if (AreaTools::config().toolDragZoom == 1)
        q.x = z.anchor.x;
    else if (AreaTools::config().toolDragZoom == 2)
        q.y = z.anchor.y;
    const double d = std::hypot(double(q.x - z.anchor.x), double(q.y - z.anchor.y));
    const std::int32_t scale = freeZoomScale(z.scaleAtPress, z.distanceAtPress, d);
    if (scale == view.renderer.scale)
        return false;
    // Must be stored before setFreeScale replaces the renderer's scale.
    view.scaleBeforeZoom = view.renderer.scale;
    if (view.renderer.setFreeScale(scale, nullptr, &z.centre)) {
        view.updateTransform(true, false);
        view.refreshOverlay(true, false);
        view.updateStatusText();
    }
    view.inputFlags |= CZarelView::kRepaintAtEnd;
    return true;
}

// Finishes either kind of drag. The free zoom has already set its scale and restores the quality;
// the area zoom does its zooming here, or none when p is null.
bool endZoomDrag(CZarelView &view, const Point *p, bool free) {
    AreaOutline &outline = AreaOutline::of(view);
    if (free) {
        view.applyPendingQuality();
        view.inputFlags &= ~CZarelView::kRepaintAtEnd;
        // The mode learns of the change once the drag is over.
        if (view.renderer.scale != freeZoomOf(view).scaleAtPress)
            view.notifyViewChange(ModeNotify::kScaleBit);
    } else {
        if (p != nullptr) {
            const Point a = outline.anchor;
            const Box r{std::min(a.x, p->x), std::min(a.y, p->y), std::abs(p->x - a.x),
                        std::abs(p->y - a.y)};
            const std::int32_t least = AreaTools::config().areaZoomDragMin;
            // One side long enough is sufficient: with a minimum of 10, a box of 12 by 3 zooms and
            // one of 9 by 9 does not.
            if (r.w >= least || r.h >= least)
                view.zoomToRect(r);
        }
        outline.commitDrag(p);
    }
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    return true;
}

bool zoomLeftPress(CZarelView &view, const ViewMouse &mouse) {
    return freeRole(true) ? beginFreeZoom(view, mouse.point) : beginAreaZoom(view, mouse.point);
}

bool zoomRightPress(CZarelView &view, const ViewMouse &mouse) {
    return freeRole(false) ? beginFreeZoom(view, mouse.point) : beginAreaZoom(view, mouse.point);
}

bool zoomLeftMove(CZarelView &view, const ViewMouse &mouse) {
    if (freeRole(true))
        return dragFreeZoom(view, mouse.point);
    // The area drag needs its button still held; on the left handler the middle button counts as
    // well.
    if (!mouse.held(Qt::LeftButton) && !mouse.held(Qt::MiddleButton))
        return false;
    return dragAreaZoom(view, mouse);
}

bool zoomRightMove(CZarelView &view, const ViewMouse &mouse) {
    if (freeRole(false))
        return dragFreeZoom(view, mouse.point);
    if (!mouse.held(Qt::RightButton))
        return false;
    return dragAreaZoom(view, mouse);
}

// A drag is ended, a plain click zooms one level at the point, and a release without a point or
// with the press used up does nothing but clear the outline.
bool zoomLeftRelease(CZarelView &view, const ViewMouse *mouse) {
    const Point *p = pointOf(mouse);
    if ((view.inputFlags & CZarelView::kRepaintAtEnd) != 0)
        endZoomDrag(view, p, freeRole(true));
    else if (p != nullptr && (view.inputFlags & CZarelView::kPressUsedUp) == 0)
        zoomStepAt(view, +1, *p);
    AreaOutline::of(view).count = 0;
    return true;
}

bool zoomRightRelease(CZarelView &view, const ViewMouse *mouse) {
    const Point *p = pointOf(mouse);
    if ((view.inputFlags & CZarelView::kRepaintAtEnd) != 0)
        endZoomDrag(view, p, freeRole(false));
    else if (p != nullptr)
        zoomStepAt(view, -1, *p);
    AreaOutline::of(view).count = 0;
    return true;
}

// Keys go to the outline only during an area drag, so the button tested is the one without the
// free zoom role. Space is left unhandled here.
bool zoomKeyDown(CZarelView &view, std::uint32_t key, std::int32_t repeat, std::uint32_t data) {
    const std::uint32_t areaButton =
        freeRole(true) ? CZarelView::kRightDown : CZarelView::kLeftDown;
    if ((view.inputFlags & CZarelView::kPressing) == 0 && (view.inputFlags & areaButton) != 0 &&
        key != vk::kSpace)
        return outlineKeyDown(view, key, repeat, data);
    return false;
}

bool zoomOverlay(CZarelView &view, QPainter &painter) {
    if (AreaOutline::of(view).count != 4)
        return false;
    return drawOutline(view, painter, OutlineKind::kBox);
}

} // namespace

void installZoomHandlers() {
    ViewModeHandlers row;
    row.leftPress = &zoomLeftPress;
    row.leftMove = &zoomLeftMove;
    row.leftRelease = &zoomLeftRelease;
    row.rightPress = &zoomRightPress;
    row.rightMove = &zoomRightMove;
    row.rightRelease = &zoomRightRelease;
    row.keyDown = &zoomKeyDown;
    row.overlay = &zoomOverlay;
    installModeHandlers(Mode::kZoom, row);
}

} // namespace morvane
