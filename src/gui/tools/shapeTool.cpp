// Mode 7, the shape tools: rectangle, polygon, ellipse, straight line and polyline outlines
// stroked with the current brush as one polyline stroke at full pressure.
#include "core/cmd/paperIF.h"
#include "core/paper/shapes/threePointArc.h"
#include "gui/base/toolModes.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"

#include <vector>

namespace morvane {

namespace {

using namespace ToolCommon;

// Builds a path in 16.16 paper coordinates from the drawn outline and has the document stroke it
// on the active layer. The mouse handlers drive the view's AreaOutline, and shapeCommit picks a
// path builder by sub-mode; a builder that accepts the outline ends in stroke. Rectangles, lines
// and polygons are moved by kHalf, half a pixel in 16.16. The ellipse is worked out in view
// coordinates and mapped to paper point by point, without that shift.
constexpr std::int32_t kHalf = 0x8000;

// Falls back to the box for a sub-mode outside the shape range, which keeps the index within the
// five-entry tables of pressKind and shapeOverlay.
std::int32_t sub(const CZarelView &view) {
    const std::int32_t s = subMode(view);
    return s >= ShapeSub::kBox && s <= ShapeSub::kPolyline ? s : ShapeSub::kBox;
}

// These kinds serve press and release only. The line begins as kFree and the polyline as kPolygon,
// while shapeOverlay draws them as kLine and kFree.
OutlineKind pressKind(std::int32_t s) {
    static constexpr OutlineKind kKinds[5] = {OutlineKind::kBox, OutlineKind::kPolygon,
                                              OutlineKind::kEllipse, OutlineKind::kFree,
                                              OutlineKind::kPolygon};
    return kKinds[s];
}

bool stroke(CZarelView &view, std::vector<Point> points) {
    CZarelDoc *doc = view.document();
    // One point makes no stroke, so a path needs at least two.
    if (doc == nullptr || doc->paper() == nullptr || points.size() < 2)
        return false;
    return doc->cmdStrokePolyline(doc->paperIF().activeLayer(), points);
}

void addHalfPixel(std::vector<Point> &points) {
    for (Point &p : points)
        p = {p.x + kHalf, p.y + kHalf};
}

bool commitShapeRect(CZarelView &view, Point a, Point p) {
    if (a == p)
        return false;
    const std::int32_t m = outlineZoomFactor(view.renderer.scale);
    // From a zoom factor of 2 on, the end is snapped and then pulled back by m + 1 window pixels:
    // with m at 4, a snapped 40 becomes 35. The start point a is not changed.
    if (m >= 2)
        p = {snapToZoomGrid(p.x, m) - m - 1, snapToZoomGrid(p.y, m) - m - 1};
    AreaOutline &outline = AreaOutline::of(view);
    Point first = outline.windowToPaper(a), second = outline.windowToPaper(p);
    commandCorners(first, second, view.constrainKeyDown(), fromCentre(), false);
    first = {first.x + kHalf, first.y + kHalf};
    second = {second.x + kHalf, second.y + kHalf};
    Point path[5];
    shapeRectPath(first, second, path);
    return stroke(view, std::vector<Point>(path, path + 5));
}

// The line's and the polygon's end, turned to 15 degrees from the last fixed vertex.
Point constrainedEnd(CZarelView &view, Point end) {
    AreaOutline &outline = AreaOutline::of(view);
    // Without a fixed vertex there is no direction to measure from, and the index count - 1 would
    // fall before the array.
    if (!view.constrainKeyDown() || outline.count < 1)
        return end;
    return outline.snapSegmentEnd(outline.points[static_cast<std::size_t>(outline.count - 1)], end);
}

// Serves the straight line and the polyline, and leaves the path open.
bool commitShapeLine(CZarelView &view, Point end) {
    AreaOutline &outline = AreaOutline::of(view);
    if (outline.count < 1)
        return false;
    std::vector<Point> points = outline.toPaper(constrainedEnd(view, end), 2);
    if (points.size() < 2)
        return false;
    addHalfPixel(points);
    return stroke(view, std::move(points));
}

bool commitShapePolygon(CZarelView &view, Point end) {
    AreaOutline &outline = AreaOutline::of(view);
    // Two fixed vertices and the end point make the smallest polygon, a triangle.
    if (outline.count < 2)
        return false;
    std::vector<Point> points = outline.toPaper(constrainedEnd(view, end), 3);
    if (points.size() <= 2)
        return false;
    // The stroke does not close a path by itself, so the first point is repeated at the end: a
    // triangle goes out as four points.
    points.push_back(points.front());
    addHalfPixel(points);
    return stroke(view, std::move(points));
}

bool commitShapeEllipse(CZarelView &view, Point a, Point p) {
    AreaOutline &outline = AreaOutline::of(view);
    // Emptied before the checks, so a refused ellipse leaves no outline points behind either.
    outline.count = 0;
    const std::int64_t dx = p.x - a.x, dy = p.y - a.y;
    // A drag shorter than 4 window pixels is refused: 3 by 2 gives 13 and stops here, 4 by 0 gives
    // 16 and passes.
    if (dx * dx + dy * dy < 16)
        return false;
    Point three[3];
    if (!ellipseDefiningPoints(view, a, p, view.constrainKeyDown(), fromCentre(), three))
        return false;
    // The arc is computed in floating-point pixels, so the 16.16 points are scaled down here and
    // its polyline is scaled up again before viewToPaper.
    constexpr float k = 1.0f / 65536.0f;
    ThreePointArc arc;
    arc.p1 = {float(three[0].x) * k, float(three[0].y) * k};
    arc.p2 = {float(three[1].x) * k, float(three[1].y) * k};
    arc.p3 = {float(three[2].x) * k, float(three[2].y) * k};
    if (!arc.setup())
        return false;
    PointList list;
    // Only the n points that compact reports are read from the list; fewer than three cannot
    // enclose an area.
    const std::int32_t n = list.compact(arc.appendPolyline(list));
    if (n < 3)
        return false;
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        points.push_back(
            view.renderer.viewToPaper(Point{static_cast<std::int32_t>(list[i].x * 65536.0f),
                                            static_cast<std::int32_t>(list[i].y * 65536.0f)}));
    return stroke(view, std::move(points));
}

bool shapePress(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).begin(mouse.point, pressKind(sub(view)));
}

bool shapeMove(CZarelView &view, const ViewMouse &mouse) {
    AreaOutline &outline = AreaOutline::of(view);
    switch (sub(view)) {
    case ShapeSub::kBox:
        return outline.update(mouse.point, OutlineKind::kBox, view.constrainKeyDown(),
                              fromCentre());
    case ShapeSub::kEllipse:
        return outline.update(mouse.point, OutlineKind::kEllipse, view.constrainKeyDown(),
                              fromCentre());
    case ShapeSub::kLine:
        // A line is not drawn from its centre, so that argument is fixed to false.
        return outline.update(mouse.point, OutlineKind::kLine, view.constrainKeyDown(), false);
    default:
        // Polygon and polyline move a pending point, which exists only while their outline is
        // open.
        return outline.polygonOpen() &&
               outline.movePolygonPoint(mouse.point, view.constrainKeyDown());
    }
}

bool shapeRelease(CZarelView &view, const ViewMouse *mouse) {
    return AreaOutline::of(view).release(pointOf(mouse), pressKind(sub(view)),
                                         view.constrainKeyDown());
}

bool shapeHover(CZarelView &view, const ViewMouse &mouse) {
    // Between clicks no button is held, so hovering does the work of a move for an open polygon or
    // polyline.
    if (AreaOutline::of(view).polygonOpen())
        return shapeMove(view, mouse);
    view.defaultHover(&mouse.point);
    return false;
}

bool shapeOverlay(CZarelView &view, QPainter &painter) {
    // The entries must keep the order of the sub-modes from kBox to kPolyline, since sub(view) is
    // the index.
    static constexpr OutlineKind kDrawn[5] = {OutlineKind::kBox, OutlineKind::kPolygon,
                                              OutlineKind::kEllipse, OutlineKind::kLine,
                                              OutlineKind::kFree};
    return drawOutline(view, painter, kDrawn[sub(view)]);
}

bool shapeCommit(CZarelView &view, Point anchor, Point end) {
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    switch (sub(view)) {
    case ShapeSub::kBox:
        return commitShapeRect(view, anchor, end);
    case ShapeSub::kPolygon:
        return commitShapePolygon(view, end);
    case ShapeSub::kEllipse:
        return commitShapeEllipse(view, anchor, end);
    // The straight line and the polyline both end up here.
    default:
        return commitShapeLine(view, end);
    }
}

} // namespace

void installShapeHandlers() {
    ViewModeHandlers row;
    row.leftPress = &shapePress;
    row.leftMove = &shapeMove;
    row.leftRelease = &shapeRelease;
    row.doubleClick = &outlineDoubleClick;
    row.rightPress = &outlineRightPress;
    row.hover = &shapeHover;
    row.keyDown = &outlineKeyDown;
    row.overlay = &shapeOverlay;
    row.commit = &shapeCommit;
    row.endReset = &outlineEndReset;
    row.notify = &outlineNotify;
    installModeHandlers(Mode::kShapes, row);
}

} // namespace morvane
