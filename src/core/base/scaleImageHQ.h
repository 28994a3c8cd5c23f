#pragma once

#include "core/base/scaleImage.h"

namespace morvane {

// Area averaging (kind 3): each destination pixel is the average of the source area it
// covers, partial source pixels counting with the covered fraction. This form computes every
// destination pixel on its own from its source rectangle (read through rowAt).
class ScaleImageHQ : public ScaleImage {
public:
    using ScaleImage::ScaleImage;

    int kind() const override { return kScaleAreaAverage; }
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    // The corners clamped into srcBox (the far corner to one unit inside its edge).
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;
    bool prepare() override;
    bool run() override;

    // Averages the source area with 16.16 corners (x0, y0) inclusive, (x1, y1) exclusive.
    // False, the pixel untouched and rowsFailed set, when a source row cannot be had.
    virtual bool averageArea(std::uint8_t *dst, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                             std::int32_t y1);
    // Records a source row that could not be had; false.
    bool sourceMissing() {
        rowsFailed = true;
        return false;
    }
    virtual void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) = 0;
    virtual void accumulate(float *acc, const std::uint8_t *pixel) = 0;
    virtual void storeAverage(std::uint8_t *dst, const float *acc, float area) = 0;
    // A left partial pixel (16.16 weight, when above 0), count whole pixels, then a right
    // partial pixel (when its weight is at least 1), step bytes apart.
    virtual void accumulateRun(const std::uint8_t *pixel, float *acc, std::int32_t left,
                               std::int32_t right, std::int32_t count, std::int32_t step);
};

// One-byte pixels; the store divides exactly and truncates.
class ScaleImageHQ8 : public ScaleImageHQ {
public:
    using ScaleImageHQ::ScaleImageHQ;
    bool checkFormat() override;
    void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) override;
    void accumulate(float *acc, const std::uint8_t *pixel) override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;
};

// One-byte source pixels stored as 16.16 coverage (0..0x10000) into four-byte pixels.
class ScaleImageHQ8Coverage : public ScaleImageHQ8 {
public:
    using ScaleImageHQ8::ScaleImageHQ8;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;
};

// Three-byte pixels: accumulators 0, 1, 2 hold bytes 2, 1, 0, and each byte keeps its place.
class ScaleImageHQ24 : public ScaleImageHQ {
public:
    using ScaleImageHQ::ScaleImageHQ;
    bool checkFormat() override;
    void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) override;
    void accumulate(float *acc, const std::uint8_t *pixel) override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;
};

// Four-byte pixels. The store multiplies by the processor's fast approximate reciprocal of the
// area, so an exact half may round either way.
class ScaleImageHQ32 : public ScaleImageHQ {
public:
    using ScaleImageHQ::ScaleImageHQ;
    bool checkFormat() override;
    void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) override;
    void accumulate(float *acc, const std::uint8_t *pixel) override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;
};

// One-byte source pixels averaged into byte `plane` (0..3) of four-byte destination pixels.
class ScaleImageHQ8toPlane32 : public ScaleImageHQ8 {
public:
    ScaleImageHQ8toPlane32(BMPIF *src, BMPIF *dst, std::int32_t plane)
        : ScaleImageHQ8(src, dst), plane(plane) {}
    bool checkFormat() override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;

    std::int32_t plane;
};

// Shared by the stores: the processor's approximate reciprocal (rcpss).
float fastReciprocal(float v);
// Rounded to nearest and saturated to 0..255.
std::uint8_t roundToByte(float v);
// Truncated toward zero and limited to 0..255 (not a number gives 0).
std::uint8_t truncByte(float v);

// 16.16 values rounded up and down to whole pixels (still 16.16).
inline std::int64_t fixedCeil(std::int64_t v) {
    return (v + 0xFFFF) & ~std::int64_t{0xFFFF};
}
inline std::int64_t fixedFloor(std::int64_t v) {
    return v & ~std::int64_t{0xFFFF};
}

} // namespace morvane
