#pragma once

#include "core/base/scaleImage.h"

namespace morvane {

// Nearest neighbour (kind 1) over one source row at a time. Each destination pixel takes the
// source pixel that contains the top-left corner of its source area (no half-pixel offset);
// every pixel of dstBox is overwritten. The pixel format comes from the subclass (copyPixel,
// putSample).
class ScaleImageNN : public ScaleImageBuf {
public:
    using ScaleImageBuf::ScaleImageBuf;

    int kind() const override { return kScaleNearest; }
    bool run() override;
    // The source pixel at the centre of the span, through pixelAt.
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    // As sample, when the centre lies inside the source image.
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;

    virtual void putSample(std::uint8_t *dst, const std::uint8_t *src) = 0;
};

// Nearest neighbour over the bordered copy of the whole source box.
class ScaleImagePBufNN : public ScaleImagePBuf {
public:
    using ScaleImagePBuf::ScaleImagePBuf;

    int kind() const override { return kScaleNearest; }
    bool run() override;
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    // As sample, when the centre lies inside the bordered copy (srcBox and its one-pixel
    // border); a centre farther out has no pixel in the copy and gives false.
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;

    virtual void putSample(std::uint8_t *dst, const std::uint8_t *src) = 0;

protected:
    std::uint8_t *copyAt(std::int32_t x, std::int32_t y);
};

// The centre of a 16.16 span on one axis as a pixel coordinate: ((p0 + p1) / 2) >> 16 with the
// division truncating toward zero.
inline std::int32_t spanCentre(std::int32_t p0, std::int32_t p1) {
    return static_cast<std::int32_t>(((std::int64_t{p0} + p1) / 2) >> 16);
}

} // namespace morvane
