#pragma once

#include "core/base/alignedArray.h"
#include "core/base/bmpif.h"
#include "core/paper/shapes/threePointArc.h"

#include <cstdint>

namespace morvane {

// Receives one row span of a shape: (context, address of the first pixel from the target's
// rowAt, x, row, pixel count, the rasterizer's spanValue, alpha = opacity x row factor x 255
// truncated, count coverage values 0..1).
using ShapeSpanFn = void (*)(void *context, std::uint8_t *pixels, std::int32_t x, std::int32_t row,
                             std::int32_t count, std::int32_t spanValue, std::int32_t alpha,
                             float *coverage);

// Turns a rectangle into anti-aliased row spans: per row the covered pixels with a float
// coverage each, handed to a callback that blends them into the target image. Base of the
// ellipse and polygon rasterizers, which share targetReady, buildCoverage and renderRow.
//
// Use: construct with the clip rectangle, set solidEdgeRows, spanValue, opacity, spanContext and
// spanCallback, call setup with the shape's 16.16 points, run with the target, read the box.
class ShapeRasterizer {
public:
    explicit ShapeRasterizer(const Rect &clip);
    virtual ~ShapeRasterizer() = default;
    ShapeRasterizer(const ShapeRasterizer &) = delete;
    ShapeRasterizer &operator=(const ShapeRasterizer &) = delete;

    // Two corners in 16.16. False for another count or a shape outside the clip rectangle.
    virtual bool setup(const Point *points, std::int32_t count);
    // Rasterizes into the target; returns the number of rows that drew pixels.
    virtual std::int32_t run(BMPIF *image);

    bool targetReady() const;
    // Fills the coverage buffer for the current span: 1.0 with linear ramps at both ends.
    bool buildCoverage();
    // Clips the current span, applies the edge factors and hands it on; the pixel count.
    std::int32_t renderRow();

    bool valid = false;
    // Set when a row of the target could not be had (memory): the shape is drawn incomplete.
    bool rowsFailed = false;
    bool solidEdgeRows = false;
    std::int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    std::int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    float clipLeftF = 0, clipTopF = 0, clipRightF = 0, clipBottomF = 0;
    std::int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    float shapeLeft = 0, shapeTop = 0, shapeRight = 0, shapeBottom = 0;
    std::int32_t spanValue = 0;
    float opacity = 1.0f;
    void *spanContext = nullptr;
    ShapeSpanFn spanCallback;
    BMPIF *target = nullptr;
    float spanLeft = 0, spanRight = 0;
    std::int32_t row = 0;
    float rowFactor = 0;
    float featherLeft = 0.01f, featherRight = 0.01f;
    ElemBuffer coverage{sizeof(float)};

    Box box() const { return {boxX, boxY, boxWidth, boxHeight}; }

protected:
    // Clips the float bounds to the clip rectangle and derives the box; false when nothing is
    // left.
    bool clipShape(float left, float top, float right, float bottom);
};

// The ellipse inscribed in the box of two 16.16 corners, drawn from its row crossings.
class EllipseRasterizer : public ShapeRasterizer {
public:
    explicit EllipseRasterizer(const Rect &clip) : ShapeRasterizer(clip) {}

    bool setup(const Point *points, std::int32_t count) override;
    std::int32_t run(BMPIF *image) override;

    std::int32_t boundLeft = 0, boundTop = 0, boundWidth = 0, boundHeight = 0;
    FloatPoint arcPoint1, arcPoint2, arcPoint3;
    float crossXMin = 0, crossXMax = 0, crossYMin = 0, crossYMax = 0;
    std::int32_t crossingCount = 0;
    PointList crossings;

private:
    // The horizontal run of the outline across the current row becomes the span's ramps.
    void setRowFeathers(float offset);
};

// A polygon of 16.16 vertices, filled even-odd with row centres at y = row + 0.5.
class PolygonRasterizer : public ShapeRasterizer {
public:
    // An active edge: x at the current row centre, x step per row, edge id.
    struct EdgeRecord {
        float x;
        float dx;
        std::int32_t id;
    };

    explicit PolygonRasterizer(const Rect &clip) : ShapeRasterizer(clip) {}

    // At least three vertices; false when fewer, when buffers cannot be had or nothing is left
    // inside the clip rectangle.
    bool setup(const Point *points, std::int32_t count) override;
    std::int32_t run(BMPIF *image) override;

    std::int32_t boundLeft = 0, boundRight = 0;
    std::int32_t vertexCount = 0;
    std::int32_t activeCount = 0;
    ElemBuffer order{sizeof(std::int32_t)};
    PointList vertices;
    ElemBuffer activeEdges{sizeof(EdgeRecord)};

private:
    void consumeVertex(std::int32_t index, std::int32_t k);
    void removeEdge(std::int32_t id);
};

} // namespace morvane
