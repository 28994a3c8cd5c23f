#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// A point of two floats, the element of a PointList.
struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A list of float points in an ElemBuffer. As a crossing list it holds, for consecutive rows
// from top to bottom, either two points of one y (left crossing, then right crossing) or one
// point (the row touches the shape at a single x).
class PointList {
public:
    PointList() : buffer_(sizeof(FloatPoint)) {}

    // Replaces the block by one of n points (contents not kept).
    bool alloc(std::int32_t n) { return buffer_.alloc(n); }
    std::int32_t capacity() const { return buffer_.count(); }
    FloatPoint *data() { return buffer_.as<FloatPoint>(); }
    const FloatPoint *data() const { return buffer_.as<FloatPoint>(); }
    FloatPoint &operator[](std::int32_t i) { return data()[i]; }
    const FloatPoint &operator[](std::int32_t i) const { return data()[i]; }

    // Turns a crossing list of `count` points into a closed outline: the left crossings top to
    // bottom, the right crossings bottom to top, and the first point again when the first row
    // is a pair. A count under 3 is returned unchanged; 0 when the new block cannot be had.
    std::int32_t compact(std::int32_t count);

private:
    ElemBuffer buffer_;
};

// The smallest and largest x (or y) of count points; count must be at least 1.
void pointListXRange(float &minOut, float &maxOut, const FloatPoint *points, std::int32_t count);
void pointListYRange(float &minOut, float &maxOut, const FloatPoint *points, std::int32_t count);

// An ellipse given by three points: P1 and P2 opposite ends of one diameter, P3 a further point
// on the outline. The longer of P1 - C and P3 - C becomes a principal semi-axis.
class ThreePointArc {
public:
    // Rows further apart than this are refused (a list of crossings would not fit in memory).
    static constexpr std::int32_t kMaxRows = 1 << 20;

    // The caller stores p1, p2 and p3 first. False for coincident P1 and P2, collinear points,
    // non-finite values or an ellipse taller than kMaxRows.
    bool setup();
    // The points where the horizontal line at y meets the ellipse, left one first: 0, 1 or 2.
    std::int32_t rowCrossings(float y, FloatPoint out[2]) const;
    // The crossings of every row centre from firstRow to lastRow; returns the point count.
    std::int32_t sampleRows(PointList &list) const;
    // Denser sampling near the top and the bottom, for outlines drawn by the shape tools.
    std::int32_t appendPolyline(PointList &list) const;

    bool valid = false;
    float turn = 0.0f;
    FloatPoint p1, p2, p3;
    FloatPoint u, v, w;
    FloatPoint center;
    float axisSq1 = 0.0f;
    float axisSq2 = 0.0f;
    float qa = 0.0f;
    float qb = 0.0f;
    float qc = 0.0f;
    float qk = 0.0f;
    float det = 0.0f;
    float halfHeight = 0.0f;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
    float yMin = 0.0f;
    float yMax = 0.0f;
};

// The row crossings of the ellipse through three float points; 0 when they define no ellipse,
// the list cannot be allocated or the ellipse covers no row.
std::int32_t arcRowCrossings(FloatPoint p1, FloatPoint p2, FloatPoint p3, PointList &list);
// The same for three 16.16 fixed-point points.
std::int32_t buildArcPolyline(Point p1, Point p2, Point p3, PointList &list);

} // namespace morvane
