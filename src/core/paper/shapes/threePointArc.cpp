/*
 * Finds where the centres of pixel rows cut an ellipse given by three points. setup turns the
 * points into the coefficients of a quadratic in x and y around the centre, rowCrossings solves it
 * for one y, and sampleRows stores the answers from top to bottom in a PointList, whose compact
 * can reorder them into an outline. The sampling methods return 0 until setup has succeeded.
 */
#include "core/paper/shapes/threePointArc.h"

#include <algorithm>
#include <cmath>

namespace morvane {

std::int32_t PointList::compact(std::int32_t count) {
    count = std::min(count, capacity());
    if (count < 3)
        return count;
    // Room for every point twice: a list of single-point rows writes most points in both
    // passes, which a block of capacity + 2 could not hold.
    ElemBuffer out(sizeof(FloatPoint));
    if (!out.alloc(std::max(capacity(), 2 * count) + 2))
        return 0;
    const FloatPoint *p = data();
    FloatPoint *o = out.as<FloatPoint>();
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count;) {
        o[n++] = p[i];
        i += (i + 1 < count && p[i + 1].y == p[i].y) ? 2 : 1;
    }
    // The second pass starts at the last row's right point, or one point earlier when that row is
    // a single point, which the first pass already wrote. For A alone, then pairs B C and D E, the
    // passes write A B D and E C.
    std::int32_t i = p[count - 1].y == p[count - 2].y ? count - 1 : count - 2;
    while (i > 0) {
        o[n++] = p[i];
        i -= p[i - 1].y == p[i].y ? 2 : 1;
    }
    if (p[0].y == p[1].y)
        o[n++] = p[0];
    buffer_ = std::move(out);
    return n;
}

namespace {

// Starts with the first point's coordinate for both ends; a smaller value replaces the
// minimum, otherwise a larger one the maximum.
void coordinateRange(float &minOut, float &maxOut, const FloatPoint *points, std::int32_t count,
                     float FloatPoint::*coordinate) {
    minOut = maxOut = points[0].*coordinate;
    for (std::int32_t i = 1; i < count; ++i) {
        const float v = points[i].*coordinate;
        if (v < minOut)
            minOut = v;
        else if (v > maxOut)
            maxOut = v;
    }
}

} // namespace

void pointListXRange(float &minOut, float &maxOut, const FloatPoint *points, std::int32_t count) {
    coordinateRange(minOut, maxOut, points, count, &FloatPoint::x);
}

void pointListYRange(float &minOut, float &maxOut, const FloatPoint *points, std::int32_t count) {
    coordinateRange(minOut, maxOut, points, count, &FloatPoint::y);
}

namespace {

bool finitePoint(FloatPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

FloatPoint minus(FloatPoint a, FloatPoint b) {
    return {a.x - b.x, a.y - b.y};
}

// Rows this far from 0 still convert to 32-bit integers with room for the row arithmetic.
constexpr double kRowLimit = 1 << 29;

} // namespace

bool ThreePointArc::setup() {
    valid = false;
    if (!finitePoint(p1) || !finitePoint(p2) || !finitePoint(p3))
        return false;
    center = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    u = minus(p1, center);
    v = minus(p2, center);
    w = minus(p3, center);
    // Cross product of the half diameter and P3's offset; 0 means that P3 lies on the line through
    // P1 and P2.
    turn = u.x * w.y - u.y * w.x;
    if ((p1.x == p2.x && p1.y == p2.y) || turn == 0.0f || !std::isfinite(turn))
        return false;

    const double ux = u.x, uy = u.y, wx = w.x, wy = w.y;
    const double r = ux * ux + uy * uy;
    const double a = wx * wx + wy * wy;
    const double b = ux * wy - uy * wx;
    const double d = ux * wx + uy * wy;
    double e, qa2, qb2, qc2;
    // The longer vector is taken as a principal semi-axis; requiring the other vector to end on
    // the ellipse gives the second squared semi-axis e. With u = (-5, 0) and w = (0, -3) the else
    // branch yields e = 225 / 25 = 9, qa 9, qb 0 and qc 25.
    if (r <= a) {
        e = std::fabs(b * b / (a - d * d / a));
        axisSq1 = float(e);
        axisSq2 = float(a);
        qa2 = e * wx * wx / a + wy * wy;
        qb2 = (e / a - 1) * wy * wx;
        qc2 = e * wy * wy / a + wx * wx;
    } else {
        e = std::fabs(b * b / (r - d * d / r));
        axisSq1 = float(r);
        axisSq2 = float(e);
        qa2 = e * ux * ux / r + uy * uy;
        qb2 = (e / r - 1) * uy * ux;
        qc2 = e * uy * uy / r + ux * ux;
    }
    qa = float(qa2);
    qb = float(qb2);
    qc = float(qc2);
    const double detD = double(qa) * qc - double(qb) * qb;
    const double qkD = double(qa) * axisSq2 * axisSq1;
    det = float(detD);
    qk = float(qkD);
    // The distance from the centre at which the root in rowCrossings vanishes; in that example
    // sqrt(2025 / 225) = 3.
    const double hh = std::sqrt(double(qk) / double(det));
    // Nearly collinear points give an ellipse too thin or too large for float arithmetic.
    if (!(qa != 0.0f) || !(det > 0.0f) || !std::isfinite(qk) || !std::isfinite(hh))
        return false;
    halfHeight = float(hh);
    yMin = center.y - halfHeight;
    yMax = center.y + halfHeight;
    const double top = std::floor(double(yMin)), bottom = std::ceil(double(yMax));
    if (!(top > -kRowLimit) || !(bottom < kRowLimit) || bottom - top > kMaxRows)
        return false;
    firstRow = std::int32_t(top);
    lastRow = std::int32_t(bottom);
    valid = true;
    return true;
}

std::int32_t ThreePointArc::rowCrossings(float y, FloatPoint out[2]) const {
    if (y < yMin || y > yMax)
        return 0;
    const float dy = y - center.y;
    // At the very top or bottom the difference is forced to 0, because rounding could turn the
    // single touching point into a pair or into nothing.
    const float s = halfHeight == std::fabs(dy) ? 0.0f : qk - det * dy * dy;
    if (s < 0.0f)
        return 0;
    const float t = std::sqrt(s);
    if (t != 0.0f) {
        // qa cannot be negative and setup refuses 0, so subtracting the root gives the left
        // crossing.
        out[0] = {(-dy * qb - t) / qa + center.x, y};
        out[1] = {(t - dy * qb) / qa + center.x, y};
        return 2;
    }
    out[0] = {-qb * dy / qa + center.x, y};
    return 1;
}

std::int32_t ThreePointArc::sampleRows(PointList &list) const {
    if (!valid || !list.alloc(2 * (lastRow - firstRow) + 10))
        return 0;
    FloatPoint *out = list.data();
    std::int32_t n = 0;
    // Row centres outside yMin to yMax add no points, so firstRow and lastRow may be rounded
    // outward.
    for (std::int32_t i = firstRow; i <= lastRow; ++i)
        n += rowCrossings(float(i) + 0.5f, out + n);
    return n;
}

std::int32_t ThreePointArc::appendPolyline(PointList &list) const {
    if (!valid)
        return 0;
    if (lastRow - firstRow < 19)
        return sampleRows(list);
    if (!list.alloc(2 * (lastRow - firstRow) + 26))
        return 0;
    FloatPoint *out = list.data();
    std::int32_t n = 0;
    for (float dy : {0.2f, 0.6f, 1.0f})
        n += rowCrossings(yMin + dy, out + n);
    std::int32_t from = firstRow + 1;
    // Skips a row whose centre would fall above or close to the sample at yMin + 1. With yMin 10.7
    // that sample is at 11.7, so the rows start at centre 12.5 instead of 11.5.
    if (yMin + 1 > float(firstRow) + 1.4f)
        ++from;
    std::int32_t to = lastRow - 1;
    if (yMax - 1 < float(lastRow) - 1.4f)
        --to;
    for (std::int32_t i = from; i < to; ++i)
        n += rowCrossings(float(i) + 0.5f, out + n);
    // Falling distances keep the points ordered from top to bottom.
    for (float dy : {1.0f, 0.6f, 0.2f})
        n += rowCrossings(yMax - dy, out + n);
    return n;
}

std::int32_t arcRowCrossings(FloatPoint p1, FloatPoint p2, FloatPoint p3, PointList &list) {
    ThreePointArc arc;
    arc.p1 = p1;
    arc.p2 = p2;
    arc.p3 = p3;
    if (!arc.setup() || arc.lastRow < arc.firstRow)
        return 0;
    return arc.sampleRows(list);
}

std::int32_t buildArcPolyline(Point p1, Point p2, Point p3, PointList &list) {
    constexpr float k = 1.0f / 65536.0f;
    return arcRowCrossings({float(p1.x) * k, float(p1.y) * k}, {float(p2.x) * k, float(p2.y) * k},
                           {float(p3.x) * k, float(p3.y) * k}, list);
}

} // namespace morvane
