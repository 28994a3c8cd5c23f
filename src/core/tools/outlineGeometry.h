#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// The shapes an area tool outlines.
enum class OutlineKind : std::int32_t {
    kLine = -1,
    kBox = 0,
    kPolygon = 1,
    kEllipse = 2,
    kFree = 3,
};

// The whole zoom factor of a 16.16 display scale, at least 1: window points snap to multiples
// of it, so that an outline follows whole paper pixels when zoomed in.
std::int32_t outlineZoomFactor(std::int32_t scale);
// A window coordinate on the zoomed pixel grid: m * floor(v / m).
std::int32_t snapToZoomGrid(std::int32_t v, std::int32_t m);
// A box corner: the middle of its zoomed pixel, m * floor(v / m) + floor(m / 2).
std::int32_t snapBoxCorner(std::int32_t v, std::int32_t m);
inline Point snapToZoomGrid(Point p, std::int32_t m) {
    return {snapToZoomGrid(p.x, m), snapToZoomGrid(p.y, m)};
}
inline Point snapBoxCorner(Point p, std::int32_t m) {
    return {snapBoxCorner(p.x, m), snapBoxCorner(p.y, m)};
}

// The square constraint: the shorter side of the box from `fixed` to `moving` grows to the
// longer one, `moving` keeping its direction from `fixed`. Works on any coordinates.
Point squareCorner(Point fixed, Point moving);
// From centre: the fixed corner becomes the centre of the box, 2 F - S.
inline Point centreCorner(Point fixed, Point moving) {
    return {2 * fixed.x - moving.x, 2 * fixed.y - moving.y};
}

// The end of a segment turned to the nearest multiple of 15 degrees around its start, the
// length kept (both in one plane, double precision). Ties 7.5 degrees past a step go to the
// higher multiple. False (end unchanged) when the points coincide.
struct PointF {
    double x = 0.0;
    double y = 0.0;
};
bool snapTo15Degrees(PointF start, PointF &end);

// A box outline's corners in paper pixels from two paper points in 16.16: on each axis the
// smaller coordinate becomes the pixel under it, the larger is rounded up to a whole pixel; then
// the square constraint and the from-centre rule, and the corners ordered. `far` is the moving
// corner after the constraint (before ordering).
struct PaperBox {
    Point first;  // the corner of the anchor (centre with from-centre)
    Point second; // the corner of the moving point
    Rect ordered; // left, top, right, bottom
};
PaperBox boxOutlineCorners(Point anchorFixed, Point pointFixed, bool constrain, bool fromCentre);

// The two corners a box or ellipse command sends, in 16.16 paper coordinates: the square
// constraint, then the from-centre rule; boxes also ordered smaller corner first.
void commandCorners(Point &first, Point &second, bool constrain, bool fromCentre, bool order);

// The five points of a stroked rectangle from the corners F and S (16.16): F, two corners, S,
// the fourth corner and F again, running clockwise on the screen.
void shapeRectPath(Point first, Point second, Point out[5]);

// The free zoom's new 16.16 scale: the distance from the anchor at the press d0 and now d, the
// scale at the press. Below 0.75 the zoom moves slower. A press on the anchor (d0 = 0) keeps
// the scale at the press. Limited to 655..0x100000.
std::int32_t freeZoomScale(std::int32_t scaleAtPress, double distanceAtPress, double distance);

} // namespace morvane
