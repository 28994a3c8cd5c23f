#pragma once

#include "core/base/box.h"
#include "core/tools/outlineGeometry.h"

#include <array>
#include <cstdint>
#include <vector>

class QImage;

namespace morvane {

class CZarelView;

// The outline an area tool builds on one canvas view: the window points of a box, an ellipse,
// a line, a polygon clicked vertex by vertex or a free outline dragged by hand, the snapping to
// whole zoomed pixels, the square and 15-degree constraints, the keys that close or cancel it,
// the dotted rubber band clipped to the paper, and the conversion of the finished outline to
// paper coordinates for the mode's commit handler. Entry [count] of the points is the live end;
// a closed polygon keeps a copy of entry 0 at [count + 1].
class AreaOutline {
public:
    // The outline of a view, made on first use and dropped with the view.
    static AreaOutline &of(CZarelView &view);

    // The press, move and release steps.
    bool begin(Point point, OutlineKind kind);
    bool update(Point point, OutlineKind kind, bool constrain, bool fromCentre);
    bool release(const Point *point, OutlineKind kind, bool constrain);
    // Ends a drag without an open polygon: the mode's commit with the anchor and the point.
    bool commitDrag(const Point *point);
    // The polygon's live point while it is open (the move and hover step of polygon tools).
    bool movePolygonPoint(Point point, bool constrain);
    void removeLastVertex(Point point);
    void endOutline();
    bool keyDown(std::uint32_t virtualKey);
    bool doubleClick(Point point);
    // Current point := anchor := point, count 0, the paper clip made anew; a polygon opens
    // with its first vertex.
    bool resetOutline(Point point, bool openPolygon);

    // The outline with `end` as its last point, in 16.16 paper coordinates, points that fall
    // into the paper pixel of the point before dropped; empty when fewer than `minimum`.
    std::vector<Point> toPaper(Point end, std::int32_t minimum);
    // Window point to 16.16 paper point and back (the view's mapping, rotation included).
    Point windowToPaper(Point window) const;
    Point paperToWindowFixed(Point paperFixed) const;
    // The end of a segment from the last fixed vertex, turned to 15 degrees in paper space and
    // rounded to whole window pixels (half up).
    Point snapSegmentEnd(Point from, Point to) const;

    // Around a change of zoom or rotation: an open polygon keeps its paper positions.
    std::int32_t savePolyPoints();
    std::int32_t restorePolyPoints();

    // Marks the rubber band active and repaints the view.
    void repaintOverlay();
    // The dotted rubber band of a kind into the window image (window coordinates), clipped to
    // the paper's quadrilateral.
    void draw(QImage &target, OutlineKind kind) const;

    bool polygonOpen() const;
    std::int32_t count = 0;
    std::vector<Point> points;
    Point anchor{};
    Point current{};
    // The paper's corners in window pixels (16.16), made at every press.
    std::array<Point, 4> paperQuad{};

private:
    explicit AreaOutline(CZarelView &view) : view_(view) {}
    bool growOutline();
    bool boxOutline(Point point, bool constrain, bool fromCentre);
    bool ellipseOutline(Point point, bool constrain, bool fromCentre);
    void showDrag(Point from, Point to);
    std::int32_t zoomFactor() const;
    bool makePaperClip();

    CZarelView &view_;
    // Open between clicks; the view's keep-capture bit goes at every release.
    bool polygonOpen_ = false;
    std::vector<Point> saved_;
};

// The three points of an ellipse's box in window 16.16 coordinates (left and right ends of the
// horizontal diameter, top of the vertical one), laid out along the paper's axes so the ellipse
// follows a rotated paper. constrain squares it, fromCentre makes start the centre.
bool ellipseDefiningPoints(CZarelView &view, Point start, Point end, bool constrain,
                           bool fromCentre, Point out[3]);

// Plots a 1-on 1-off dotted line, black dots on white, into a 32-bit image; pixels outside the
// convex quadrilateral (window 16.16 corners, in order) are left alone. Dots are counted from
// the first point, so consecutive segments continue the pattern.
void plotDottedLine(QImage &target, Point from, Point to, const std::array<Point, 4> &clip,
                    std::int32_t &phase);

} // namespace morvane
