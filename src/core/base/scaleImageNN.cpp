/*
 * Nearest-neighbour scaling that passes one source pixel per destination pixel to putSample, from
 * a buffered row, the image itself or a bordered copy of the source box. The runs take the pixel
 * at the integer part of each stepped position, whereas sample and sampleClipped use spanCentre of
 * the two corners.
 */
#include "core/base/scaleImageNN.h"

namespace morvane {

using i64 = std::int64_t;

bool ScaleImageNN::run() {
    i64 y = i64{srcBox.y} << 16;
    for (std::int32_t i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
        if (!loadSrcRow(std::int32_t(y >> 16), srcRow))
            return false;
        const std::uint8_t *first = srcPixelAt(srcBox.x, srcRow);
        i64 x = i64{srcBox.x} << 16;
        for (std::int32_t c = dstBox.x; c < dstBox.x + dstBox.w; ++c) {
            // Offsets count from srcBox's first pixel: with stepX = 0x8000 they go 0, 0, 1, 1, so
            // each pixel is used twice.
            putSample(dstPixelAt(c, dstRow), first + ((x >> 16) - srcBox.x) * srcBpp);
            x += stepX;
        }
        if (!storeDstRow(i, dstRow))
            return false;
        y += stepY;
    }
    return true;
}

// Reads the image directly, so the buffered row is neither needed nor disturbed.
bool ScaleImageNN::sample(std::uint8_t *dstPixel, Point p0, Point p1) {
    const std::uint8_t *p = srcBMP->pixelAt(spanCentre(p0.x, p1.x), spanCentre(p0.y, p1.y));
    if (!p)
        return false;
    putSample(dstPixel, p);
    return true;
}

bool ScaleImageNN::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const std::int32_t cx = spanCentre(p0.x, p1.x), cy = spanCentre(p0.y, p1.y);
    const Box r = srcBMP->getRect();
    // The limit is the image's rectangle, so a centre outside srcBox is still accepted.
    if (cx < r.x || cy < r.y || i64{cx} >= i64{r.x} + r.w || i64{cy} >= i64{r.y} + r.h)
        return false;
    const std::uint8_t *p = srcBMP->pixelAt(cx, cy);
    if (!p)
        return false;
    putSample(dstPixel, p);
    return true;
}

// The + 1 terms step over the border row and column; coordinates are not checked.
std::uint8_t *ScaleImagePBufNN::copyAt(std::int32_t x, std::int32_t y) {
    return srcRow.data.get() + (i64{y} - srcBox.y + 1) * pitch + (i64{x} - srcBox.x + 1) * srcBpp;
}

bool ScaleImagePBufNN::run() {
    i64 y = i64{srcBox.y} << 16;
    for (std::int32_t i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
        i64 x = i64{srcBox.x} << 16;
        for (std::int32_t c = dstBox.x; c < dstBox.x + dstBox.w; ++c) {
            putSample(dstPixelAt(c, dstRow), copyAt(std::int32_t(x >> 16), std::int32_t(y >> 16)));
            x += stepX;
        }
        if (!storeDstRow(i, dstRow))
            return false;
        y += stepY;
    }
    return true;
}

bool ScaleImagePBufNN::sample(std::uint8_t *dstPixel, Point p0, Point p1) {
    putSample(dstPixel, copyAt(spanCentre(p0.x, p1.x), spanCentre(p0.y, p1.y)));
    return true;
}

bool ScaleImagePBufNN::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const std::int32_t cx = spanCentre(p0.x, p1.x), cy = spanCentre(p0.y, p1.y);
    // The one-pixel border counts as valid: for x = 0 and w = 4, columns -1 to 4 pass. No
    // neighbour is read, so the outermost border pixel is usable.
    if (cx < srcBox.x - 1 || cy < srcBox.y - 1 || i64{cx} > i64{srcBox.x} + srcBox.w ||
        i64{cy} > i64{srcBox.y} + srcBox.h)
        return false;
    putSample(dstPixel, copyAt(cx, cy));
    return true;
}

} // namespace morvane
