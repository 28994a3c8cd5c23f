/*
 * Builds and draws the dotted outline that follows the pointer during a drag or while a polygon is
 * clicked together. The outline is held in window pixels, while paper coordinates are 16.16 fixed
 * point. A drag runs through begin(), update() and release(), which passes its ends to the view's
 * commit handler; an open polygon gains vertices at releases instead and ends by a double click or
 * a key. For a polygon, count is the number of fixed vertices, and the slot after them holds the
 * moving end.
 */
#include "gui/tools/areaOutline.h"

#include "core/paper/shapes/threePointArc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/view/zarelView.h"
#include "platform/virtualKeys.h"

#include <QCursor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace morvane {

namespace {

// Holds one outline per view, made on first use by of(). The view pointer serves only as a key
// here.
std::map<const CZarelView *, std::unique_ptr<AreaOutline>> gOutlines;

ViewInputHost *inputHost() {
    return CZarelView::services().host;
}

void clearDragInfo() {
    if (ViewInputHost *h = inputHost())
        h->clearDragInfo();
}

Point cursorPoint(CZarelView &view) {
    const QPoint at = view.viewport()->mapFromGlobal(QCursor::pos());
    return view.mirrored(Point{at.x(), at.y()});
}

// A view without a commit handler counts as a failed commit, on which Return in keyDown() beeps.
bool callCommit(CZarelView &view, Point anchor, Point end) {
    const ViewModeHandlers *h = view.modeHandlers;
    return h != nullptr && h->commit != nullptr && h->commit(view, anchor, end);
}

void callEndReset(CZarelView &view) {
    if (view.modeHandlers != nullptr)
        view.callAtCursor(view.modeHandlers->endReset);
}

} // namespace

AreaOutline &AreaOutline::of(CZarelView &view) {
    auto it = gOutlines.find(&view);
    if (it != gOutlines.end())
        return *it->second;
    std::unique_ptr<AreaOutline> outline(new AreaOutline(view));
    const CZarelView *key = &view;
    // The lambda captures the address alone: when destroyed is sent, the view's own part is
    // already gone.
    QObject::connect(&view, &QObject::destroyed, [key] { gOutlines.erase(key); });
    return *gOutlines.emplace(key, std::move(outline)).first->second;
}

// Either mark is enough. The flag can be lost when the view lets the capture go, and polygonOpen_
// then still tells release() that the polygon goes on.
bool AreaOutline::polygonOpen() const {
    return (view_.inputFlags & CZarelView::kKeepCapture) != 0 || polygonOpen_;
}

std::int32_t AreaOutline::zoomFactor() const {
    return outlineZoomFactor(view_.renderer.scale);
}

// Takes whole window pixels and gives 16.16 paper coordinates; window pixel 3 goes in as 196608.
Point AreaOutline::windowToPaper(Point window) const {
    return view_.renderer.viewToPaper(Point{window.x * 65536, window.y * 65536});
}

Point AreaOutline::paperToWindowFixed(Point paperFixed) const {
    // The renderer maps four corners at a time, so the one point is sent four times and the first
    // result taken. The result is still 16.16.
    const Point in[4] = {paperFixed, paperFixed, paperFixed, paperFixed};
    Point out[4];
    view_.renderer.paperQuadToView(in, true, out);
    return out[0];
}

// The angle is measured on the paper, not in the window, so on a rotated paper the segment snaps
// to the paper's directions. An end that needs no snapping is returned as it came.
Point AreaOutline::snapSegmentEnd(Point from, Point to) const {
    const Point a = windowToPaper(from), b = windowToPaper(to);
    PointF end{b.x / 65536.0, b.y / 65536.0};
    if (!snapTo15Degrees({a.x / 65536.0, a.y / 65536.0}, end))
        return to;
    const Point w =
        paperToWindowFixed(Point{static_cast<std::int32_t>(std::lround(end.x * 65536.0)),
                                 static_cast<std::int32_t>(std::lround(end.y * 65536.0))});
    // Adding half a pixel rounds to the nearest one: 10.5 is 0xA8000, becomes 0xB0000 and gives
    // 11. The sum is 64-bit so that it cannot overflow near the end of the range.
    return {static_cast<std::int32_t>((std::int64_t{w.x} + 0x8000) >> 16),
            static_cast<std::int32_t>((std::int64_t{w.y} + 0x8000) >> 16)};
}

// Maps the paper's corners, in order round the sheet, to the window for draw() to pass on with
// each line. The result holds only for the present view position, so restorePolyPoints() makes it
// again.
bool AreaOutline::makePaperClip() {
    const Size s = view_.renderer.paperSize;
    const Point in[4] = {{0, 0}, {s.w * 65536, 0}, {s.w * 65536, s.h * 65536}, {0, s.h * 65536}};
    Point out[4];
    view_.renderer.paperQuadToView(in, true, out);
    std::copy(out, out + 4, paperQuad.begin());
    return true;
}

// Guarantees that the slots count, count + 1 and count + 2 can be written. The 12 extra entries
// save a resize at every point.
bool AreaOutline::growOutline() {
    if (points.size() < static_cast<std::size_t>(count) + 3)
        points.resize(static_cast<std::size_t>(count) + 3 + 12);
    return true;
}

void AreaOutline::showDrag(Point from, Point to) {
    view_.showDragInfo(from, to);
}

bool AreaOutline::resetOutline(Point point, bool openPolygon) {
    current = anchor = point;
    count = 0;
    points.assign(10, point);
    polygonOpen_ = false;
    makePaperClip();
    // The press itself fixes the first vertex, so the next move already writes to slot 1.
    if (openPolygon) {
        view_.inputFlags |= CZarelView::kKeepCapture;
        polygonOpen_ = true;
        count = 1;
        points[0] = point;
    }
    return true;
}

bool AreaOutline::begin(Point point, OutlineKind kind) {
    // A further press on an open polygon changes nothing here; its release adds the vertex.
    if (polygonOpen())
        return true;
    const Point p = snapToZoomGrid(point, zoomFactor());
    resetOutline(p, kind == OutlineKind::kPolygon);
    view_.inputFlags &= ~CZarelView::kPressing;
    // Lines and freehand strokes start from a fixed first point. Boxes and ellipses stay at count
    // 0 until update() has worked out their outline.
    if (kind == OutlineKind::kLine || kind == OutlineKind::kFree) {
        count = 1;
        points[0] = anchor;
    }
    showDrag(anchor, anchor);
    return true;
}

bool AreaOutline::movePolygonPoint(Point point, bool constrain) {
    Point p = snapToZoomGrid(point, zoomFactor());
    if (p == current)
        return false;
    view_.defaultHover(&point);
    // current keeps the point from before the angle snap, so the test above compares pointer
    // positions with each other.
    current = p;
    if (count > 0 && constrain)
        p = snapSegmentEnd(points[static_cast<std::size_t>(count - 1)], p);
    growOutline();
    // count does not rise, so the next move overwrites this end.
    points[static_cast<std::size_t>(count)] = p;
    showDrag(points[static_cast<std::size_t>(std::max(count - 1, 0))], p);
    repaintOverlay();
    view_.autoScroll(point);
    return true;
}

bool AreaOutline::update(Point point, OutlineKind kind, bool constrain, bool fromCentre) {
    if (polygonOpen() && kind == OutlineKind::kPolygon)
        return movePolygonPoint(point, constrain);
    const Point p = snapToZoomGrid(point, zoomFactor());
    if (p == current)
        return false;
    view_.defaultHover(&point);
    switch (kind) {
    case OutlineKind::kBox:
        boxOutline(p, constrain, fromCentre);
        break;
    case OutlineKind::kEllipse:
        ellipseOutline(p, constrain, fromCentre);
        break;
    case OutlineKind::kFree:
        growOutline();
        // The point fills two slots so that after the increment slot count holds it again, where
        // draw() reads its last point. From count 1, slots 1 and 2 are written and count becomes
        // 2.
        points[static_cast<std::size_t>(count)] = p;
        points[static_cast<std::size_t>(count) + 1] = p;
        ++count;
        showDrag(anchor, p);
        break;
    case OutlineKind::kLine:
        // count stays 1 for a line, so each move replaces the end in slot 1.
        if (count > 0) {
            const Point end = constrain ? snapSegmentEnd(points[0], p) : p;
            growOutline();
            points[static_cast<std::size_t>(count)] = end;
            showDrag(anchor, end);
        }
        break;
    // Reached only when no polygon is open, as an open one returned at the top.
    case OutlineKind::kPolygon:
        break;
    }
    current = p;
    repaintOverlay();
    view_.autoScroll(point);
    return true;
}

bool AreaOutline::boxOutline(Point point, bool constrain, bool fromCentre) {
    const std::int32_t m = zoomFactor();
    // The corners are ordered in paper space, so on a rotated paper the box turns with it.
    const PaperBox box =
        boxOutlineCorners(windowToPaper(snapBoxCorner(anchor, m)),
                          windowToPaper(snapBoxCorner(point, m)), constrain, fromCentre);
    const Rect &r = box.ordered;
    const Point corners[4] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // A corner far past a zoomed-out paper stops where a paper coordinate in 16.16 ends.
    const auto fixed = [](std::int32_t pixels) {
        // 32767 * 65536 is 2147418112 and still fits in 32 bits, while 32768 * 65536 does not.
        return std::clamp(pixels, -32768, 32767) * 65536;
    };
    growOutline();
    for (int i = 0; i < 4; ++i) {
        const Point w = paperToWindowFixed({fixed(corners[i].x), fixed(corners[i].y)});
        points[static_cast<std::size_t>(i)] = {w.x >> 16, w.y >> 16};
    }
    count = 4;
    showDrag(points[0], points[2]);
    return true;
}

// Gives three 16.16 window points of the ellipse inside the dragged box. Returns false, with out
// untouched, when the box has no width or no height.
bool ellipseDefiningPoints(CZarelView &view, Point start, Point end, bool constrain,
                           bool fromCentre, Point out[3]) {
    // Paper axes at the display scale: the ellipse follows a rotated paper.
    AreaOutline &outline = AreaOutline::of(view);
    // aligned() gives points along the paper's axes but at display size. With s = 2, paper x 10
    // becomes 20, and the division by s below turns it back.
    const double s = view.renderer.scale / 65536.0;
    auto aligned = [&](Point window) {
        const Point p = outline.windowToPaper(window);
        return Point{static_cast<std::int32_t>(std::lround(p.x / 65536.0 * s * 65536.0)),
                     static_cast<std::int32_t>(std::lround(p.y / 65536.0 * s * 65536.0))};
    };
    Point a = aligned(start), b = aligned(end);
    commandCorners(a, b, constrain, fromCentre, true);
    if (a.x == b.x || a.y == b.y)
        return false;
    const std::int32_t midX = static_cast<std::int32_t>((std::int64_t{a.x} + b.x) / 2);
    const std::int32_t midY = static_cast<std::int32_t>((std::int64_t{a.y} + b.y) / 2);
    // These are the two ends of the horizontal axis and one end of the vertical one: corners (0,
    // 0) and (100, 60) give (0, 30), (100, 30) and (50, 0).
    const Point box[3] = {{a.x, midY}, {b.x, midY}, {midX, a.y}};
    for (int i = 0; i < 3; ++i) {
        const Point paper{static_cast<std::int32_t>(std::lround(box[i].x / s)),
                          static_cast<std::int32_t>(std::lround(box[i].y / s))};
        out[i] = outline.paperToWindowFixed(paper);
    }
    return true;
}

bool AreaOutline::ellipseOutline(Point point, bool constrain, bool fromCentre) {
    // Cleared first, so that each failure below leaves no ellipse to draw.
    count = 0;
    const std::int64_t dx = point.x - anchor.x, dy = point.y - anchor.y;
    // A drag shorter than 4 pixels makes no ellipse: 3 across and 2 down gives 13 and stops, 4
    // across gives 16 and goes on.
    if (dx * dx + dy * dy < 16)
        return false;
    Point three[3];
    if (!ellipseDefiningPoints(view_, anchor, point, constrain, fromCentre, three))
        return false;
    constexpr float k = 1.0f / 65536.0f;
    ThreePointArc arc;
    arc.p1 = {float(three[0].x) * k, float(three[0].y) * k};
    arc.p2 = {float(three[1].x) * k, float(three[1].y) * k};
    arc.p3 = {float(three[2].x) * k, float(three[2].y) * k};
    if (!arc.setup())
        return false;
    PointList list;
    std::int32_t n = arc.sampleRows(list);
    n = list.compact(n);
    if (n <= 0)
        return false;
    // Keeps the same three spare slots that growOutline() provides.
    points.resize(static_cast<std::size_t>(n) + 3);
    for (std::int32_t i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(list[i].x),
                                               static_cast<std::int32_t>(list[i].y)};
    count = n;
    showDrag(anchor, point);
    return true;
}

bool AreaOutline::release(const Point *point, OutlineKind kind, bool constrain) {
    if (!polygonOpen())
        return commitDrag(point);
    // The view lets the capture go at every release; the open polygon keeps it.
    view_.inputFlags |= CZarelView::kKeepCapture;
    if (point == nullptr)
        return true;
    Point p = snapToZoomGrid(*point, zoomFactor());
    // A release on the anchor adds no vertex. This covers the release of the first press, whose
    // point begin() has fixed already, and a second click on the same spot.
    if (p == anchor)
        return true;
    if (count > 0 && kind == OutlineKind::kPolygon && constrain)
        p = snapSegmentEnd(points[static_cast<std::size_t>(count - 1)], p);
    growOutline();
    anchor = current = p;
    // With two vertices fixed, the third goes to slot 2, count becomes 3 and slot 3 takes a copy
    // of the first.
    points[static_cast<std::size_t>(count)] = p;
    ++count;
    points[static_cast<std::size_t>(count)] = points[0];
    view_.inputFlags |= CZarelView::kRepaintAtEnd;
    savePolyPoints();
    return true;
}

bool AreaOutline::commitDrag(const Point *point) {
    bool result = false;
    // No commit is made for a release without a point or for a press already used up, but the
    // outline is still taken down below.
    if (point != nullptr && (view_.inputFlags & CZarelView::kPressUsedUp) == 0)
        result = callCommit(view_, anchor, *point);
    view_.inputFlags &= ~(CZarelView::kOverlayDrawn | CZarelView::kRepaintAtEnd);
    // Must come after the commit, since toPaper() returns nothing once count is 0.
    count = 0;
    view_.viewport()->update();
    return result;
}

void AreaOutline::removeLastVertex(Point point) {
    // With no vertex to step back to, the whole outline ends.
    if (count <= 1) {
        callEndReset(view_);
        clearDragInfo();
        return;
    }
    --count;
    // The freed slot becomes the moving end. From count 3, count drops to 2, slot 2 takes the
    // pointer's place and slot 3 the first vertex.
    points[static_cast<std::size_t>(count)] = point;
    if (count > 1)
        points[static_cast<std::size_t>(count) + 1] = points[0];
    showDrag(points[static_cast<std::size_t>(count - 1)], point);
    savePolyPoints();
    view_.viewport()->update();
}

void AreaOutline::endOutline() {
    clearDragInfo();
    if (!polygonOpen())
        return;
    // Both marks have to go, or polygonOpen() would stay true. A second call stops at the test
    // above.
    polygonOpen_ = false;
    view_.inputFlags &= ~(CZarelView::kKeepCapture | CZarelView::kCaptured);
    // The grab is released only when this viewport holds it, so another widget's grab is left
    // alone.
    if (view_.viewport() == QWidget::mouseGrabber())
        view_.viewport()->releaseMouse();
}

bool AreaOutline::keyDown(std::uint32_t vk) {
    const bool buttonDown =
        (view_.inputFlags & (CZarelView::kLeftDown | CZarelView::kRightDown)) != 0;
    // Without an open polygon or a held button no key is taken.
    if (!polygonOpen() && !buttonDown)
        return false;
    switch (vk) {
    case vk::kBack:
        removeLastVertex(cursorPoint(view_));
        return true;
    case vk::kReturn: {
        // A polygon ends at its last fixed vertex; a drag where the pointer last was (the
        // points of a box or an ellipse are its outline, not the pointer's).
        bool done = false;
        // With no points there is nothing to commit, which ends in the beep.
        if (count > 0)
            done =
                callCommit(view_, anchor,
                           polygonOpen() ? points[static_cast<std::size_t>(count - 1)] : current);
        if (!done)
            AreaTools::host().beep();
        endOutline();
        callEndReset(view_);
        return true;
    }
    // Space ends at the pointer's last place for a polygon too, where Return stops at the last
    // fixed vertex, and it does not beep when the commit fails.
    case vk::kSpace:
        callCommit(view_, anchor, current);
        endOutline();
        callEndReset(view_);
        return true;
    case vk::kEscape: {
        // Closing the polygon first means that a release() after this takes the drag path and,
        // given no point, commits nothing.
        endOutline();
        if ((view_.inputFlags & CZarelView::kRepaintAtEnd) != 0 || buttonDown) {
            // The right button is tested first. The middle one counts only when it is both down
            // and hooked, and the left one stands for the rest.
            const std::int32_t button =
                (view_.inputFlags & CZarelView::kRightDown) != 0 ? CZarelView::kRight
                : (view_.inputFlags & (CZarelView::kMiddleDown | CZarelView::kHooked)) ==
                        (CZarelView::kMiddleDown | CZarelView::kHooked)
                    ? CZarelView::kMiddle
                    : CZarelView::kLeft;
            view_.endButton(button, nullptr);
        }
        view_.inputFlags &= ~(CZarelView::kOverlayDrawn | CZarelView::kRepaintAtEnd);
        count = 0;
        view_.viewport()->update();
        return true;
    }
    default:
        return false;
    }
}

bool AreaOutline::doubleClick(Point point) {
    if (!polygonOpen())
        return false;
    Point end = point;
    // The last vertex is taken off and passed as the end, because toPaper() adds the end again.
    // With count 4, count becomes 3, slot 3 is the end and toPaper() is back at four points.
    if (count > 2) {
        --count;
        end = points[static_cast<std::size_t>(count)];
    }
    callCommit(view_, anchor, end);
    endOutline();
    callEndReset(view_);
    return true;
}

std::vector<Point> AreaOutline::toPaper(Point end, std::int32_t minimum) {
    std::vector<Point> out;
    // One point fewer than the minimum may do, because end can supply the last. The test for count
    // 0 also protects the read of slot count - 1 below.
    if (count < minimum - 1 || count <= 0)
        return out;
    growOutline();
    points[static_cast<std::size_t>(count)] = end;
    // An end equal to the last point is not counted twice: two points and a different end make 3,
    // with the same end 2.
    const std::int32_t n = count + (end != points[static_cast<std::size_t>(count - 1)] ? 1 : 0);
    if (n < minimum)
        return out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i < n; ++i) {
        const Point p = windowToPaper(points[static_cast<std::size_t>(i)]);
        // Neighbouring points in the same whole paper pixel are merged: x 10.2 and 10.9 both count
        // as 10. The kept point retains its fraction.
        if (!out.empty() && (p.x >> 16) == (out.back().x >> 16) &&
            (p.y >> 16) == (out.back().y >> 16))
            continue;
        out.push_back(p);
    }
    // Points that all fell into fewer pixels than asked for make no outline.
    if (static_cast<std::int32_t>(out.size()) < minimum)
        out.clear();
    return out;
}

std::int32_t AreaOutline::savePolyPoints() {
    if (!polygonOpen() || count <= 1)
        return 0;
    // One entry more than the vertices, for the slot after the last. Paper coordinates stay valid
    // when the view moves or changes scale.
    saved_.resize(static_cast<std::size_t>(count) + 1);
    for (std::int32_t i = 0; i <= count; ++i)
        saved_[static_cast<std::size_t>(i)] = windowToPaper(points[static_cast<std::size_t>(i)]);
    return count;
}

std::int32_t AreaOutline::restorePolyPoints() {
    if (!polygonOpen() || count <= 1)
        return 0;
    // A saved set made for another number of vertices is refused and points is left alone; count 4
    // needs 5 entries.
    if (saved_.size() != static_cast<std::size_t>(count) + 1)
        return -1;
    for (std::int32_t i = 0; i <= count; ++i) {
        const Point w = paperToWindowFixed(saved_[static_cast<std::size_t>(i)]);
        points[static_cast<std::size_t>(i)] = {w.x >> 16, w.y >> 16};
    }
    points[static_cast<std::size_t>(count) + 1] = points[0];
    // The anchor must move with the vertices, because release() compares the next click with it in
    // window pixels.
    anchor = points[static_cast<std::size_t>(count - 1)];
    makePaperClip();
    return count;
}

void AreaOutline::repaintOverlay() {
    view_.inputFlags |= CZarelView::kOverlayDrawn;
    // The first call after the flag was cleared only sets it; later calls update the viewport.
    if ((view_.inputFlags & CZarelView::kRepaintAtEnd) == 0) {
        view_.inputFlags |= CZarelView::kRepaintAtEnd;
        return;
    }
    view_.viewport()->update();
}

void AreaOutline::draw(QImage &target, OutlineKind kind) const {
    std::int32_t phase = 0;
    auto polyline = [&](std::int32_t n, bool closed) {
        for (std::int32_t i = 0; i + 1 < n; ++i)
            plotDottedLine(target, points[static_cast<std::size_t>(i)],
                           points[static_cast<std::size_t>(i) + 1], paperQuad, phase);
        // Two points are not closed, as that would draw the same segment again.
        if (closed && n > 2)
            plotDottedLine(target, points[static_cast<std::size_t>(n - 1)], points[0], paperQuad,
                           phase);
    };
    if (points.size() < static_cast<std::size_t>(count) + 2)
        return;
    switch (kind) {
    case OutlineKind::kBox:
        if (count >= 4)
            polyline(4, true);
        break;
    case OutlineKind::kPolygon:
        // One vertex and the moving end make a single open line. From two vertices on the shape is
        // closed, so count 3 draws four points and the way back to the first.
        if (count == 1)
            polyline(2, false);
        else if (count > 1)
            polyline(count + 1, true);
        break;
    case OutlineKind::kEllipse:
        if (count >= 2)
            polyline(count, true);
        break;
    case OutlineKind::kFree:
    case OutlineKind::kLine:
        // With count 0 this is one point, for which polyline() draws nothing.
        polyline(count + 1, false);
        break;
    }
}

} // namespace morvane
