/*
 * Turns rectangles, ellipses and polygons into horizontal spans of anti-aliased pixels and passes
 * each span to a callback. A setup converts 16.16 points to floats, clips their bounds and sizes
 * the coverage buffer; run draws only after it has succeeded. Each run walks its rows downward and
 * leaves the current row, span ends, row factor and feathers in members, from which renderRow
 * clips the span, has buildCoverage refill the shared buffer and calls the callback. One
 * rasterizer therefore cannot draw two shapes at the same time.
 */
#include "core/paper/shapes/shapeRasterizer.h"

#include "core/base/messageSink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {
namespace {

void ignoreSpan(void *, std::uint8_t *, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, float *) {}

constexpr float kFixedToFloat = 1.0f / 65536.0f;

FloatPoint toFloat(Point p) {
    return {float(p.x) * kFixedToFloat, float(p.y) * kFixedToFloat};
}

// Writes a linear ramp from 0 to 1 over 1/step pixels, averaged across each pixel, starting
// at entry `first` and moving by `dir`.
void writeRamp(float *c, std::int32_t n, std::int32_t first, std::int32_t dir, float step) {
    float t = 0.0f;
    for (std::int32_t i = first; t < 1.0f && i >= 0 && i < n; i += dir) {
        const float t2 = t + step;
        float value = (t + t2) / 2;
        // When the ramp reaches 1 inside this pixel, the plain average counts a triangle above 1,
        // of height t2 - 1 and width (t2 - 1) / step; its area comes off. With step 0.4 the
        // entries are 0.2, 0.6 and 1.0 - 0.04 / 0.8 = 0.95.
        if (t2 > 1.0f)
            value -= (t2 - 1.0f) * (t2 - 1.0f) / (2 * step);
        c[i] = std::clamp(value, 0.0f, 1.0f);
        t = t2;
    }
}

// The vertex list that the polygon's vertex sort compares, one per thread.
int compareVertexY(const void *a, const void *b) {
    // qsort hands over two vertex indices and no context, so PolygonRasterizer::run must store the
    // vertices in the thread's sortContext before sorting.
    const auto *v = static_cast<const FloatPoint *>(threadContext().sortContext);
    const float ya = v[*static_cast<const std::int32_t *>(a)].y;
    const float yb = v[*static_cast<const std::int32_t *>(b)].y;
    return ya < yb ? -1 : (ya > yb ? 1 : 0);
}

} // namespace

ShapeRasterizer::ShapeRasterizer(const Rect &clip) : spanCallback(ignoreSpan) {
    clipLeft = clip.left;
    clipTop = clip.top;
    clipRight = clip.right;
    clipBottom = clip.bottom;
    clipX = clip.left;
    clipY = clip.top;
    clipWidth = int32_t(std::int64_t{clip.right} - clip.left);
    clipHeight = int32_t(std::int64_t{clip.bottom} - clip.top);
    clipLeftF = float(clipLeft);
    clipTopF = float(clipTop);
    clipRightF = float(clipRight);
    clipBottomF = float(clipBottom);
}

bool ShapeRasterizer::clipShape(float left, float top, float right, float bottom) {
    // std::clamp requires a lower limit not above the upper one, hence the std::max: an empty or
    // inverted clip rectangle collapses both bounds onto one value and the test below fails.
    shapeLeft = std::clamp(left, clipLeftF, std::max(clipLeftF, clipRightF));
    shapeRight = std::clamp(right, clipLeftF, std::max(clipLeftF, clipRightF));
    shapeTop = std::clamp(top, clipTopF, std::max(clipTopF, clipBottomF));
    shapeBottom = std::clamp(bottom, clipTopF, std::max(clipTopF, clipBottomF));
    if (!(shapeRight > shapeLeft) || !(shapeBottom > shapeTop))
        return false;
    boxX = std::int32_t(std::floor(shapeLeft));
    boxY = std::int32_t(std::floor(shapeTop));
    boxWidth = std::int32_t(std::ceil(shapeRight)) - boxX;
    boxHeight = std::int32_t(std::ceil(shapeBottom)) - boxY;
    return true;
}

bool ShapeRasterizer::setup(const Point *points, std::int32_t count) {
    valid = false;
    if (count != 2 || !points)
        return false;
    const FloatPoint a = toFloat(points[0]), b = toFloat(points[1]);
    if (!clipShape(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)))
        return false;
    valid = coverage.alloc(boxWidth + 5);
    return valid;
}

bool ShapeRasterizer::targetReady() const {
    return target && target->hasDirectRows();
}

std::int32_t ShapeRasterizer::run(BMPIF *image) {
    target = image;
    if (!valid || !targetReady())
        return 0;
    spanLeft = shapeLeft;
    spanRight = shapeRight;
    row = boxY;
    std::int32_t drawn = 0;
    // The first row counts only the part below shapeTop: a top of 2.25 gives 3 - 2.25 = 0.75. With
    // solidEdgeRows the edge rows keep full strength.
    rowFactor = solidEdgeRows ? 1.0f : float(boxY + 1) - shapeTop;
    drawn += renderRow() > 0;
    rowFactor = 1.0f;
    for (row = boxY + 1; row <= boxY + boxHeight - 2; ++row)
        drawn += renderRow() > 0;
    if (boxHeight >= 2) {
        row = boxY + boxHeight - 1;
        rowFactor = solidEdgeRows ? 1.0f : 1.0f - (std::ceil(shapeBottom) - shapeBottom);
        drawn += renderRow() > 0;
    }
    return drawn;
}

bool ShapeRasterizer::buildCoverage() {
    if (coverage.count() == 0)
        return false;
    // One entry per touched pixel plus one extra: 2.25 to 5.5 touches pixels 2 to 5 and asks for 6
    // - 2 + 1 = 5 entries.
    const double span = std::ceil(double(spanRight)) - std::floor(double(spanLeft)) + 1;
    // Accumulated float error on long polygon edges must not run past the buffer.
    const std::int32_t n = std::int32_t(std::clamp(span, 0.0, double(coverage.count())));
    float *c = coverage.as<float>();
    std::fill(c, c + n, 1.0f);
    if (featherLeft != 0.0f) {
        const float step = 1.0f / std::fabs(featherLeft);
        // Only a feather longer than one pixel makes a ramp. The default 0.01 gives step 100, so a
        // rectangle's soft sides come from renderRow's left and right factors alone.
        if (step < 1.0f)
            writeRamp(c, n, 0, 1, step);
    }
    // The last entry lies one past the span's last pixel, which renderRow never hands on; the
    // right ramp starts at that pixel so that both ends of a symmetric shape match.
    if (featherRight != 0.0f && n >= 2) {
        const float step = 1.0f / std::fabs(featherRight);
        if (step < 1.0f)
            writeRamp(c, n, n - 2, -1, step);
    }
    return true;
}

std::int32_t ShapeRasterizer::renderRow() {
    if (!(rowFactor > 0.0f))
        return 0;
    // A row that cannot be had leaves the shape incomplete: the caller must fail, not draw
    // the rest.
    if (!target->beginRows(1)) {
        rowsFailed = true;
        return 0;
    }
    // Ellipse rows are not limited to the clip rectangle and the polygon loop can reach clipBottom
    // itself, so rows outside are dropped here, before rowAt is asked.
    if (row < clipTop || row >= clipBottom)
        return 0;
    if (!std::isfinite(spanLeft) || !std::isfinite(spanRight))
        return 0;
    const float fl = std::floor(spanLeft), fr = std::ceil(spanRight);
    if (fr < float(clipLeft) || fl >= float(clipRight))
        return 0;
    if (!buildCoverage())
        return 0;
    std::int64_t xs = std::int64_t(fl), xe = std::int64_t(fr);
    float leftFactor = float(xs + 1) - spanLeft;
    float rightFactor = 1.0f - (float(xe) - spanRight);
    std::int64_t skip = 0;
    if (xs < clipLeft) {
        // Coverage is built for the unclipped span, so the clipped pixels are skipped in the
        // buffer as well and the ramp keeps its place on the shape. With clipLeft 4 and a span
        // starting at pixel 2, reading begins at entry 2, and pixel 4 is no edge pixel.
        skip = clipLeft - xs;
        xs = clipLeft;
        leftFactor = 1.0f;
    }
    if (xe > clipRight) {
        xe = clipRight;
        rightFactor = 1.0f;
    }
    // Never past the coverage that buildCoverage wrote.
    const std::int64_t built = std::min(std::int64_t(fr - fl) + 1, std::int64_t(coverage.count()));
    const std::int64_t n = std::min(xe - xs, built - skip);
    if (n < 1)
        return 0;
    float *c = coverage.as<float>() + skip;
    c[0] *= leftFactor;
    if (n > 1)
        c[n - 1] *= rightFactor;
    const float a = opacity * rowFactor * 255.0f;
    // Comparing before converting keeps out-of-range and NaN products away from the integer cast.
    // Opacity 0.5 with row factor 0.75 gives 95.625, cut to 95.
    const std::int32_t alpha = a > 0.0f ? (a < 255.0f ? std::int32_t(a) : 255) : 0;
    const auto x = std::int32_t(xs), count = std::int32_t(n);
    std::uint8_t *pixels = target->rowAt(x, row);
    if (pixels == nullptr) {
        rowsFailed = true;
        return 0;
    }
    spanCallback(spanContext, pixels, x, row, count, spanValue, alpha, c);
    target->commitRow(x, row, count);
    return count;
}

bool EllipseRasterizer::setup(const Point *points, std::int32_t count) {
    valid = false;
    if (count != 2 || !points)
        return false;
    const FloatPoint a = toFloat(points[0]), b = toFloat(points[1]);
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const float middle = (top + bottom) / 2;
    // The ends of the horizontal diameter and the top of the box: corners (0, 0) and (10, 6) give
    // (0, 3), (10, 3) and (5, 0).
    arcPoint1 = {left, middle};
    arcPoint2 = {right, middle};
    arcPoint3 = {(left + right) / 2, top};
    crossingCount = arcRowCrossings(arcPoint1, arcPoint2, arcPoint3, crossings);
    if (crossingCount == 0)
        return false;
    pointListXRange(crossXMin, crossXMax, crossings.data(), crossingCount);
    pointListYRange(crossYMin, crossYMax, crossings.data(), crossingCount);
    boundLeft = std::int32_t(std::floor(crossXMin));
    boundWidth = std::int32_t(std::ceil(crossXMax)) - boundLeft;
    boundTop = std::int32_t(std::floor(crossYMin));
    boundHeight = std::int32_t(std::ceil(crossYMax)) - boundTop;
    if (!clipShape(crossXMin, crossYMin, crossXMax, crossYMax))
        return false;
    // Sized from the whole ellipse, not the clipped box, since buildCoverage fills the full span
    // before renderRow skips its clipped part.
    valid = coverage.alloc(boundWidth + 8);
    return valid;
}

void EllipseRasterizer::setRowFeathers(float offset) {
    const float a = float(boundHeight) / 2;
    const float b = float(row - boundTop) - a + offset;
    const float e = float(boundWidth) / 2;
    // With half height a, half width e and row distance b from the middle, b * e / (d * a) is how
    // far the outline moves sideways over one row. Height 10, width 20 and the third row at offset
    // 0 give a = 5, b = -3, d = 4 and f = -30 / 20 = -1.5, a ramp of 1.5 pixels.
    const float dd = a * a - b * b;
    const float d = dd > 0.0f ? std::sqrt(dd) : 0.1f;
    float f = b * e / (d * a);
    if (f == 0.0f || !std::isfinite(f))
        f = 0.1f;
    featherRight = f;
    featherLeft = -f;
}

std::int32_t EllipseRasterizer::run(BMPIF *image) {
    target = image;
    if (!valid || !targetReady())
        return 0;
    const FloatPoint *c = crossings.data();
    const std::int32_t n = crossingCount;
    const auto pairAt = [&](std::int32_t i) { return i + 1 < n && c[i + 1].y == c[i].y; };
    std::int32_t drawn = 0;

    row = std::int32_t(std::floor(c[0].y));
    spanLeft = c[0].x;
    spanRight = pairAt(0) ? c[1].x : c[0].x;
    rowFactor = solidEdgeRows ? 1.0f : std::floor(crossYMin) + 1 - crossYMin;
    // Offsets 0.9 here and 0.1 on the last row put b equally far from the middle: for height 10, 0
    // - 5 + 0.9 = -4.1 and 9 - 5 + 0.1 = 4.1. Without an offset b would be -a here and d would
    // fall back to 0.1.
    setRowFeathers(0.9f);
    drawn += renderRow() > 0;
    std::int32_t i = pairAt(0) ? 2 : 1;

    rowFactor = 1.0f;
    // Stops when only the last row's one or two points are left, because that row has its own
    // factor and offset.
    while (n - i > 2) {
        row = std::int32_t(std::floor(c[i].y));
        spanLeft = c[i].x;
        spanRight = c[i + 1].x;
        setRowFeathers(0.0f);
        drawn += renderRow() > 0;
        i += pairAt(i) ? 2 : 1;
    }
    if (i < n) {
        row = std::int32_t(std::floor(c[i].y));
        spanLeft = c[i].x;
        spanRight = pairAt(i) ? c[i + 1].x : c[i].x;
        rowFactor = solidEdgeRows ? 1.0f : 1.0f - (std::ceil(crossYMax) - crossYMax);
        setRowFeathers(0.1f);
        drawn += renderRow() > 0;
    }
    return drawn;
}

bool PolygonRasterizer::setup(const Point *points, std::int32_t count) {
    valid = false;
    vertexCount = 0;
    if (count < 3 || !points)
        return false;
    if (!order.alloc(count) || !vertices.alloc(count) || !activeEdges.alloc(count))
        return false;
    FloatPoint *v = vertices.data();
    for (std::int32_t i = 0; i < count; ++i)
        v[i] = toFloat(points[i]);
    float left = std::min(v[0].x, v[1].x), right = std::max(v[0].x, v[1].x);
    float top = std::min(v[0].y, v[1].y), bottom = std::max(v[0].y, v[1].y);
    for (std::int32_t i = 2; i < count; ++i) {
        if (v[i].x < left)
            left = v[i].x;
        else if (v[i].x >= right)
            right = v[i].x + 1;
        if (v[i].y < top)
            top = v[i].y;
        else if (v[i].y >= bottom)
            bottom = v[i].y + 1;
    }
    boundLeft = std::int32_t(std::floor(left));
    boundRight = std::int32_t(std::ceil(right));
    if (!coverage.alloc(boundRight - boundLeft + 5))
        return false;
    if (!clipShape(left, top, right, bottom))
        return false;
    vertexCount = count;
    valid = true;
    return true;
}

void PolygonRasterizer::removeEdge(std::int32_t id) {
    EdgeRecord *e = activeEdges.as<EdgeRecord>();
    for (std::int32_t i = 0; i < activeCount; ++i) {
        if (e[i].id == id) {
            std::copy(e + i + 1, e + activeCount, e + i);
            --activeCount;
            return;
        }
    }
}

void PolygonRasterizer::consumeVertex(std::int32_t index, std::int32_t k) {
    const FloatPoint *v = vertices.data();
    const FloatPoint p = v[index];
    const std::int32_t prev = index == 0 ? vertexCount - 1 : index - 1;
    const std::int32_t next = index + 1 == vertexCount ? 0 : index + 1;
    const float centre = float(k) + 0.5f;
    // The edge to the previous vertex carries that vertex's index, the edge to the next one
    // this vertex's index.
    for (const auto &[other, id] : {std::pair{prev, prev}, std::pair{next, index}}) {
        const FloatPoint q = v[other];
        // A neighbour at or above the previous row centre means that the edge ends here. An edge
        // lying wholly between two row centres matches neither branch and stays out of the list.
        if (q.y <= centre - 1.0f) {
            removeEdge(id);
        } else if (q.y > centre && activeCount < vertexCount) {
            // The divisor is above zero, as p.y is at most centre and q.y is beyond it. An edge
            // from (2, 0) to (6, 8) entering at row 0 has dx 0.5 and x = 0.5 * 0.5 + 2 = 2.25.
            const float dx = (q.x - p.x) / (q.y - p.y);
            activeEdges.as<EdgeRecord>()[activeCount++] = {(centre - p.y) * dx + p.x, dx, id};
        }
    }
}

std::int32_t PolygonRasterizer::run(BMPIF *image) {
    target = image;
    if (!valid || !targetReady())
        return 0;
    std::int32_t *ord = order.as<std::int32_t>();
    for (std::int32_t i = 0; i < vertexCount; ++i)
        ord[i] = i;
    ThreadContext &context = threadContext();
    context.sortContext = vertices.data();
    std::qsort(ord, std::size_t(vertexCount), sizeof(std::int32_t), compareVertexY);
    context.sortContext = nullptr;

    const FloatPoint *v = vertices.data();
    float minY, maxY;
    pointListYRange(minY, maxY, v, vertexCount);
    // The first row whose centre is not above minY, unless the clip starts lower: 2.25 gives
    // ceil(1.75) = 2, with its centre at 2.5.
    const std::int32_t first = std::max(std::int32_t(std::ceil(minY - 0.5f)), clipTop);
    const std::int32_t last = std::min(std::int32_t(std::floor(maxY - 0.5f)), clipBottom);
    activeCount = 0;
    std::int32_t consumed = 0;
    std::int32_t drawn = 0;
    EdgeRecord *edges = activeEdges.as<EdgeRecord>();
    for (std::int32_t k = first; k <= last; ++k) {
        const float centre = float(k) + 0.5f;
        while (consumed < vertexCount && v[ord[consumed]].y <= centre)
            consumeVertex(ord[consumed++], k);
        if (activeCount == 0)
            continue;
        // Even-odd pairing needs the edges from left to right, and crossing or newly appended
        // edges upset the last row's order.
        std::sort(edges, edges + activeCount,
                  [](const EdgeRecord &a, const EdgeRecord &b) { return a.x < b.x; });
        // An odd edge left over (a degenerate polygon) has no partner and draws nothing.
        for (std::int32_t i = 0; i + 1 < activeCount; i += 2) {
            spanLeft = edges[i].x;
            // An edge's step per row doubles as its ramp length: dx 2 gives step 0.5 and coverage
            // 0.25, 0.75.
            featherLeft = edges[i].dx;
            spanRight = edges[i + 1].x;
            featherRight = edges[i + 1].dx;
            row = k;
            rowFactor = 1.0f;
            if (spanLeft < spanRight)
                drawn += renderRow() > 0;
        }
        // Moves x to the next row centre; this must precede the next row's consumeVertex calls,
        // whose new edges already start at that centre.
        for (std::int32_t i = 0; i < activeCount; ++i)
            edges[i].x += edges[i].dx;
    }
    return drawn;
}

} // namespace morvane
