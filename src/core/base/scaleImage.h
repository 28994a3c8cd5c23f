#pragma once

#include "core/base/bmpif.h"
#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class MessageSink;

// What ScaleImage::kind answers: the sampling a scaler does. The per-pixel samplers are 1 to
// 3; the platform resizes are 16 to 21, named after their interpolation.
enum ScaleKind : int {
    kScaleNearest = 1,
    kScaleBilinear = 2,
    kScaleAreaAverage = 3,
    kScaleResizeNearest = 16,
    kScaleResizeLinear = 17,
    kScaleResizeCubic = 18,
    kScaleResizeLanczos = 19,
    kScaleResizeSuper = 20,
    kScaleResizeOther = 21,
};

// The abstract resampler: copies a source rectangle of one image into a destination rectangle
// of another, enlarging or reducing, with the pixel arithmetic left to the subclasses. Steps
// and positions are 16.16 fixed point. The fields are open because the block renderers drive
// a scaler's sampling themselves (kind, steps, clipError, the boxes).
class ScaleImage {
public:
    ScaleImage(BMPIF *src, BMPIF *dst);
    virtual ~ScaleImage() = default;
    ScaleImage(const ScaleImage &) = delete;
    ScaleImage &operator=(const ScaleImage &) = delete;

    // One of ScaleKind.
    virtual int kind() const = 0;
    // Attaches both images; the boxes keep their values, the sizes follow the images.
    virtual void setImages(BMPIF *src, BMPIF *dst);
    // Scales from a 16.16 source box (its integer cover becomes srcBox).
    virtual bool scaleFixed(const FixedBox &fx, const Box &dstBox);
    virtual bool scale(const Box &srcBox, const Box &dstBox);
    // Writes the pixel at dstPixel from the source area with 16.16 corners p0 (inclusive) and
    // p1 (exclusive).
    virtual bool sample(std::uint8_t *dstPixel, Point p0, Point p1) = 0;
    // sample with the corners clamped into srcBox.
    virtual bool sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1);
    // Clips the boxes, creates a missing destination and computes the steps.
    virtual bool prepare();
    virtual bool checkFormat() { return srcBMP != nullptr; }
    virtual bool createDst(std::int32_t w, std::int32_t h);
    virtual bool run() = 0;

    MessageSink *sink;
    BMPIF *srcBMP = nullptr;
    BMPIF *dstBMP = nullptr;
    Size srcSize;
    Size dstSize;
    Box srcBox;
    Box dstBox;
    FixedBox fxSrcBox; // all zero when not in use
    std::int32_t stepX = 0x10000;
    std::int32_t stepY = 0x10000;
    std::int32_t invStepX = 0x10000;
    std::int32_t invStepY = 0x10000;
    std::uint8_t clipError = 0;
    // Set when a row of either image could not be had (a block that could not be allocated):
    // what was sampled is incomplete and the caller reports failure. Cleared by the caller.
    bool rowsFailed = false;

protected:
    bool fixedBoxInUse() const { return fxSrcBox.w > 0 && fxSrcBox.h > 0; }
    // The 16.16 corner where a run starts: fxSrcBox's when in use, else srcBox's.
    Point runOrigin() const;

private:
    // prepare then run, with exceptions turned into a warning box and false.
    bool scaleCore();
};

// A heap row of a row-buffered scaler; row is the image row it holds (-0x10000 when none).
struct ScaleRowBuffer {
    static constexpr std::int32_t kNoRow = -0x10000;
    std::int32_t row = kNoRow;
    std::int32_t rowBytes = 0;
    std::int32_t rowCount = 1;
    std::int32_t byteCount = 0;
    std::unique_ptr<std::uint8_t[]> data;

    // Replaces the block by one of bytes bytes; false (and empty) when that fails.
    bool alloc(std::int64_t bytes);
};

// Scalers that read one bordered source row (srcBox.w + 2 pixels, the edge pixels repeated) and
// write one destination row at a time.
class ScaleImageBuf : public ScaleImage {
public:
    ScaleImageBuf(BMPIF *src, BMPIF *dst);

    bool prepare() override;
    bool checkFormat() override;

    virtual bool allocSrcRows();
    virtual bool allocDstRow();
    // Loads row y clamped into srcBox (rows above read the first, rows below the last).
    virtual bool loadSrcRow(std::int32_t y, ScaleRowBuffer &buffer);
    virtual bool loadDstRow(std::int32_t y, ScaleRowBuffer &buffer);
    virtual bool storeDstRow(std::int32_t y, ScaleRowBuffer &buffer);
    virtual std::uint8_t *srcPixelAt(std::int32_t x, ScaleRowBuffer &buffer);
    virtual std::uint8_t *dstPixelAt(std::int32_t x, ScaleRowBuffer &buffer);
    virtual void copyPixel(std::uint8_t *to, const std::uint8_t *from) = 0;

    std::int32_t dstBpp = 0;
    ScaleRowBuffer dstRow;
    std::int32_t srcBpp = 0;
    ScaleRowBuffer srcRow;
};

// Keeps the whole source box in memory with a one-pixel border instead of one row at a time.
class ScaleImagePBuf : public ScaleImageBuf {
public:
    ScaleImagePBuf(BMPIF *src, BMPIF *dst) : ScaleImageBuf(src, dst) {}

    bool allocSrcRows() override;
    // Only checks that y lies in srcBox's rows and records it.
    bool loadSrcRow(std::int32_t y, ScaleRowBuffer &buffer) override;
    std::uint8_t *srcPixelAt(std::int32_t x, ScaleRowBuffer &buffer) override;

    std::int32_t pitch = 0;
    // With false the border takes the source's real neighbouring pixels where they exist.
    bool replicateEdges = true;

private:
    bool fillReplicated();
    bool fillWithNeighbours();
};

// Scales the whole source into the largest box of its aspect ratio centred in the destination;
// the margins are not touched.
bool scaleToFit(ScaleImage &scaler, BMPIF *src, BMPIF *dst);
// Partial update: mapRect is the source rectangle that corresponds to the whole dstBox, srcBox
// the part of it to produce now; both boxes are clipped proportionally. False when nothing is
// left.
bool clipScaleBoxes(ScaleImage &scaler, BMPIF *src, const Box &srcBox, const Box &mapRect,
                    BMPIF *dst, const Box &dstBox);
// clipScaleBoxes with the source's whole rectangle as mapRect.
bool scaleSourcePart(ScaleImage &scaler, BMPIF *src, const Box &srcBox, BMPIF *dst,
                     const Box &dstBox);

} // namespace morvane
