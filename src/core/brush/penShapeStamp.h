#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/blend/blendPixelRoutines.h"
#include "core/brush/ellipseParams.h"

#include <cstdint>

namespace morvane {

class PenShapeObj;
class PenTipEngine;
class PenTextureSampler;

// One rendered dab: a pen tip at a radius, flattening, angle and sub-pixel position,
// rasterised into a small box of pixels. For every pixel it keeps the area coverage of the
// outline, the normalised distance from the dab centre (both 0..65536) and the 8-bit alpha
// that the dab targets composite, which comes from the engine's density table.
class PenShapeStamp {
public:
    explicit PenShapeStamp(PenTipEngine *engine);
    ~PenShapeStamp();
    PenShapeStamp(const PenShapeStamp &) = delete;
    PenShapeStamp &operator=(const PenShapeStamp &) = delete;

    // The tip options; true when one changed (the alpha is then no longer ready).
    bool setOptions(std::uint8_t density, std::uint8_t coverage, std::uint8_t curve);
    bool setTextureMode(std::int32_t mode, std::int32_t index, bool rebuild);
    bool setCombine(std::int32_t index, bool rebuild);

    // A disc of radius r (16.16; quantised and written back unless exactRadius is set).
    bool setCircle(std::int32_t &r, const Point *position);
    // An ellipse: flattening in percent (100 = round), angle in whole degrees.
    bool setEllipse(std::int32_t &r, std::int32_t flattening, std::int32_t angle,
                    const Point *position);
    // An image tip at its zoom and flattening, turned by -angle degrees.
    bool setImage(const PenShapeObj *tip, std::int32_t angle, const Point *position);

    // Box and buffers for the half extents (sx, sy) about position (16.16): coverage and alpha
    // cleared, every distance set to distance (the generated tips start at the largest, 65536;
    // image tips at 0).
    bool place(std::int32_t sx, std::int32_t sy, Point position, bool rotate,
               std::int32_t distance = 0);
    bool buffersReady() const;
    bool buildAlpha(const PenTipEngine *engine);
    bool buildAlphaFast(const PenTipEngine *engine);
    bool rebuildAlpha(const PenTipEngine *engine);
    // Whether the alpha is built by buildAlphaFast (in steps of four, the box's last n mod 4
    // pixels apart): boxes of more than 11 pixels. The alpha written along the runs must
    // follow the same choice.
    bool takesFastAlpha() const;
    // Whether the walkers write the alpha run by run (through alphaOfRun) as they render, so
    // that no pass over the whole box follows: every option on and more than 11 pixels.
    bool alphaFollowsRuns() const;
    // The alpha of count pixels from box index at, from their distance and coverage, as
    // buildAlphaFast makes it with every option on.
    void alphaOfRun(const PenTipEngine *engine, std::int64_t at, std::int64_t count);
    bool applyTexture();
    bool textureCurrent() const;
    bool textureEnabled() const;

    // Access for the dab targets; points are 16.16 relative to the dab centre.
    bool containsPoint(Point p) const;
    void bounds(Point &topLeft, Point &bottomRight) const;
    const std::uint8_t *alphaAt(Point p, std::int32_t count, std::int32_t &outScale);
    // The alpha of rows rows of count pixels whose first pixel lies at p and one pixel below
    // each other, as alphaAt reads them, row r at r x stride bytes from the answer; null when
    // a row is not in the box or alphaAt would texture or scale the rows.
    const std::uint8_t *alphaBlock(Point p, std::int32_t count, std::int32_t rows,
                                   std::int32_t &stride) const;
    bool nearestInk(Point p, std::int32_t ax, std::int32_t ay, Point &out) const;

    // The pixel that a point relative to the centre falls in.
    Point mapPoint(Point p) const {
        return {static_cast<std::int32_t>((std::int64_t{centreX} + p.x) >> 16),
                static_cast<std::int32_t>((std::int64_t{centreY} + p.y) >> 16)};
    }

    std::int32_t *distanceData() { return distance_.as<std::int32_t>(); }
    std::int32_t *coverageData() { return coverage_.as<std::int32_t>(); }
    const std::int32_t *distanceData() const { return distance_.as<std::int32_t>(); }
    const std::int32_t *coverageData() const { return coverage_.as<std::int32_t>(); }
    const std::uint8_t *alphaData() const { return alpha_.data(); }
    std::uint8_t *alphaData() { return alpha_.data(); }
    // The walkers' scratch row (std::int32_t), kept between renders.
    AlignedArray &spanValues() { return spanValues_; }

    std::uint8_t ready = 0;
    std::uint8_t densityOption = 1;
    std::uint8_t coverageOption = 0;
    std::uint8_t curveOption = 1;
    std::uint8_t exactRadius = 0;
    std::int32_t size = 0;         // 16.16 radius, or an image tip's zoom in percent as 16.16
    std::int32_t flattening = 100; // percent
    std::int32_t angle = 0;        // whole degrees
    float radians = 0.0f;
    std::int32_t sine = 0;       // 16.16
    std::int32_t cosine = 65536; // 16.16
    Point position;              // 16.16
    std::int32_t halfX = 0, halfY = 0;
    std::int32_t sizeX = 0, sizeY = 0;
    // Relative to the buffer's top-left pixel; after placement left and top lie in [0, 1).
    std::int32_t centreX = 0, centreY = 0, left = 0, top = 0, right = 0, bottom = 0;
    PenTipEngine *engine = nullptr;
    const PenShapeObj *imageTip = nullptr;
    std::uint32_t imageChecksum = 0;
    std::int32_t textureMode = 0;
    std::int32_t combineIndex = 1;
    std::uint8_t perLookupTexturing = 0;
    StampCombineFn combine = nullptr;
    PenTextureSampler *sampler = nullptr;
    std::uint32_t appliedSerial = 0;
    std::int32_t scale = 1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    EllipseParams ellipse;

private:
    // Quantises a radius to sixteenths of a pixel unless the radius is to be exact; false for
    // radii that cannot be drawn.
    bool acceptRadius(std::int32_t &r) const;
    // Both answer whether the walk wrote the alpha too; place set every distance to 65536.
    bool renderDisc();
    bool renderEllipse();
    // alphaOfRun from box index at up to end with density(i), the table entry of pixel i.
    template <class Density> void alphaOfRunBy(std::int64_t at, std::int64_t end, Density density);
    // After a render: rebuilds the alpha unless the walk wrote it, then textures it.
    bool finishAlpha(bool written);
    bool renderImage();
    bool renderImageDistance(float hw, float hh);
    void combineTexture();

    AlignedArray distance_{sizeof(std::int32_t)};
    AlignedArray coverage_{sizeof(std::int32_t)};
    AlignedArray alpha_{1};
    AlignedArray spanValues_{sizeof(std::int32_t)};
};

} // namespace morvane
