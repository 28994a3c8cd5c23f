#pragma once

#include "core/base/scaleImage.h"

namespace morvane {

// The four bilinear weights (16.16) of a 16.16 source position, in the order top-left,
// top-right, bottom-left, bottom-right; they always sum to exactly 0x10000.
void bilinearWeights(std::int32_t x, std::int32_t y, std::int32_t weights[4]);

// Blends two pairs of four-byte pixels (a pair is a pixel followed by its right neighbour):
// each byte is (the weighted sum + 655) >> 16, saturated at 255.
void blendBilinear32(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                     const std::int32_t weights[4]);

// Bilinear (kind 2) over two buffered source rows; the last row and column pair with their
// own border copies.
class ScaleImageBL : public ScaleImageBuf {
public:
    ScaleImageBL(BMPIF *src, BMPIF *dst) : ScaleImageBuf(src, dst) {}

    int kind() const override { return kScaleBilinear; }
    bool allocSrcRows() override;
    bool run() override;
    // Bilinear at p0 (p1 is not used).
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    // As sample, when the integer part of p0 lies inside srcBox.
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;

    virtual void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                           const std::int32_t weights[4]) = 0;

    ScaleRowBuffer srcRow2; // the source row below srcRow
};

class ScaleImageBL32 : public ScaleImageBL {
public:
    using ScaleImageBL::ScaleImageBL;
    bool checkFormat() override;
    void copyPixel(std::uint8_t *to, const std::uint8_t *from) override;
    void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                   const std::int32_t weights[4]) override;
};

// Bilinear over the bordered copy of the whole source box.
class ScaleImagePBufBL : public ScaleImagePBuf {
public:
    using ScaleImagePBuf::ScaleImagePBuf;

    int kind() const override { return kScaleBilinear; }
    bool run() override;
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;

    virtual void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                           const std::int32_t weights[4]) = 0;

protected:
    std::uint8_t *copyAt(std::int32_t x, std::int32_t y);
};

class ScaleImagePBufBL32 : public ScaleImagePBufBL {
public:
    using ScaleImagePBufBL::ScaleImagePBufBL;
    bool checkFormat() override;
    void copyPixel(std::uint8_t *to, const std::uint8_t *from) override;
    void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                   const std::int32_t weights[4]) override;
};

// Bilinear sampling of single pixels read directly from a flat source (no whole-image run).
class ScaleImageDirectBL : public ScaleImage {
public:
    ScaleImageDirectBL(BMPIF *src, BMPIF *dst);

    int kind() const override { return kScaleBilinear; }
    bool checkFormat() override;
    bool prepare() override;
    bool run() override { return false; }
    // No clipping: the caller keeps p0 at least one pixel inside the source's edges.
    bool sample(std::uint8_t *dstPixel, Point p0, Point p1) override;
    // The last row and column of srcBox pair with themselves.
    bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) override;

    // Writes a pair made of the pixel twice into pair (room for two pixels).
    virtual void pairFromPixel(std::uint8_t *pair, const std::uint8_t *pixel) = 0;
    virtual void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                           const std::int32_t weights[4]) = 0;

    std::int32_t srcBpp = 1;
    std::int32_t srcStride = 0;
};

class ScaleImageDirectBL32 : public ScaleImageDirectBL {
public:
    using ScaleImageDirectBL::ScaleImageDirectBL;
    void pairFromPixel(std::uint8_t *pair, const std::uint8_t *pixel) override;
    void putSample(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                   const std::int32_t weights[4]) override;
};

} // namespace morvane
