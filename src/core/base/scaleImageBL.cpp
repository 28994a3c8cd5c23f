/*
 * Bilinear resampling in three forms: from two buffered rows, from a bordered copy of the whole
 * source box, and straight from a flat image's memory. Each splits a 16.16 position into a whole
 * pixel and a fraction, turns the fraction into four weights and hands two horizontal pairs of
 * pixels to putSample, which the 32-bit classes forward to blendBilinear32. The runs start at
 * srcBox's corner and advance by stepX and stepY, so the boxes, steps and buffers must be set up
 * before them.
 */
#include "core/base/scaleImageBL.h"

#include "core/base/messageSink.h"

#include <algorithm>
#include <cstring>

namespace morvane {

using i64 = std::int64_t;

void bilinearWeights(std::int32_t x, std::int32_t y, std::int32_t w[4]) {
    // 64-bit because both factors are 0x10000 at a whole position, and their product 2^32 would
    // overflow 32 bits.
    const i64 fx = x & 0xFFFF, fy = y & 0xFFFF;
    w[0] = std::int32_t(((0x10000 - fy) * (0x10000 - fx)) >> 16);
    w[1] = std::int32_t(((0x10000 - fy) * fx) >> 16);
    w[2] = std::int32_t((fy * (0x10000 - fx)) >> 16);
    // Taking the remainder gives the last weight whatever the three shifts cut off, which keeps
    // the sum exact. With fx = fy = 1 the others are 65534, 0 and 0, so this one is 2.
    w[3] = 0x10000 - w[0] - w[1] - w[2];
}

void blendBilinear32(std::uint8_t *dst, const std::uint8_t *upper, const std::uint8_t *lower,
                     const std::int32_t w[4]) {
    for (int k = 0; k < 4; ++k) {
        // The 655 is far below a half (32768), so fractions are mostly cut: 10 and 11 in equal
        // parts give 10. With weights summing to 0x10000 the total stays below 2^24 and fits.
        const std::int32_t sum =
            w[0] * upper[k] + w[1] * upper[4 + k] + w[2] * lower[k] + w[3] * lower[4 + k] + 655;
        dst[k] = std::uint8_t(std::min(sum >> 16, 255));
    }
}

bool ScaleImageBL::allocSrcRows() {
    srcBpp = srcBMP->getBytesPerPixel();
    // Widened before multiplying, so a very wide box reaches alloc as its true size. The two extra
    // pixels are the left and right border.
    const i64 bytes = i64{srcBpp} * (i64{srcBox.w} + 2);
    return srcRow.alloc(bytes) && srcRow2.alloc(bytes);
}

bool ScaleImageBL::run() {
    i64 y = i64{srcBox.y} << 16;
    std::int32_t w[4];
    for (std::int32_t i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
        const std::int32_t row = std::int32_t(y >> 16);
        // On the last source row, row + 1 is clamped back by loadSrcRow, so the row blends with
        // itself.
        if (!loadSrcRow(row, srcRow) || !loadSrcRow(row + 1, srcRow2))
            return false;
        i64 x = i64{srcBox.x} << 16;
        for (std::int32_t c = dstBox.x; c < dstBox.x + dstBox.w; ++c) {
            // The narrowing casts matter only for the low 16 bits used as fractions; row and
            // column are taken from the 64-bit positions.
            bilinearWeights(std::int32_t(x), std::int32_t(y), w);
            const std::int32_t col = std::int32_t(x >> 16);
            // Each source pointer is read as a pixel and its right neighbour; at the last column
            // that neighbour is the border pixel.
            putSample(dstPixelAt(c, dstRow), srcPixelAt(col, srcRow), srcPixelAt(col, srcRow2), w);
            x += stepX;
        }
        if (!storeDstRow(i, dstRow))
            return false;
        y += stepY;
    }
    return true;
}

// Loads into the same srcRow and srcRow2 as run, replacing what they held. Rows are clamped by the
// loader, but the column is not checked here.
bool ScaleImageBL::sample(std::uint8_t *dstPixel, Point p0, Point) {
    std::int32_t w[4];
    bilinearWeights(p0.x, p0.y, w);
    const std::int32_t row = p0.y >> 16;
    if (!loadSrcRow(row, srcRow) || !loadSrcRow(row + 1, srcRow2))
        return false;
    putSample(dstPixel, srcPixelAt(p0.x >> 16, srcRow), srcPixelAt(p0.x >> 16, srcRow2), w);
    return true;
}

// Refuses an outside position instead of moving it to the edge, leaving dstPixel untouched. With
// srcBox.x = 0 and w = 4, 0x3FFFF is column 3 and passes, 0x40000 is refused.
bool ScaleImageBL::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const std::int32_t x = p0.x >> 16, y = p0.y >> 16;
    if (x < srcBox.x || y < srcBox.y || i64{x} >= i64{srcBox.x} + srcBox.w ||
        i64{y} >= i64{srcBox.y} + srcBox.h)
        return false;
    return sample(dstPixel, p0, p1);
}

// copyPixel and putSample handle exactly four bytes per pixel, so other depths must be turned away
// here.
bool ScaleImageBL32::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != 32) {
        logError("ScaleImageBL32: image data must be BPP32!\n");
        return false;
    }
    return true;
}

void ScaleImageBL32::copyPixel(std::uint8_t *to, const std::uint8_t *from) {
    std::memcpy(to, from, 4);
}

void ScaleImageBL32::putSample(std::uint8_t *dst, const std::uint8_t *upper,
                               const std::uint8_t *lower, const std::int32_t w[4]) {
    blendBilinear32(dst, upper, lower, w);
}

// The + 1 terms skip the border: srcBox's first pixel lies one pitch and one pixel into the block,
// and the block's start is its upper left neighbour. Nothing is range checked.
std::uint8_t *ScaleImagePBufBL::copyAt(std::int32_t x, std::int32_t y) {
    return srcRow.data.get() + (i64{y} - srcBox.y + 1) * pitch + (i64{x} - srcBox.x + 1) * srcBpp;
}

bool ScaleImagePBufBL::run() {
    i64 y = i64{srcBox.y} << 16;
    std::int32_t w[4];
    for (std::int32_t i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
        i64 x = i64{srcBox.x} << 16;
        for (std::int32_t c = dstBox.x; c < dstBox.x + dstBox.w; ++c) {
            bilinearWeights(std::int32_t(x), std::int32_t(y), w);
            const std::uint8_t *upper = copyAt(std::int32_t(x >> 16), std::int32_t(y >> 16));
            // The row below is always one pitch further, because the copy has a border row under
            // its last source row.
            putSample(dstPixelAt(c, dstRow), upper, upper + pitch, w);
            x += stepX;
        }
        if (!storeDstRow(i, dstRow))
            return false;
        y += stepY;
    }
    return true;
}

// The integer position may run from one pixel before srcBox up to its last column and row; beyond
// that the pair or the row below would leave the copy.
bool ScaleImagePBufBL::sample(std::uint8_t *dstPixel, Point p0, Point) {
    std::int32_t w[4];
    bilinearWeights(p0.x, p0.y, w);
    const std::uint8_t *upper = copyAt(p0.x >> 16, p0.y >> 16);
    putSample(dstPixel, upper, upper + pitch, w);
    return true;
}

bool ScaleImagePBufBL::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const std::int32_t x = p0.x >> 16, y = p0.y >> 16;
    if (x < srcBox.x || y < srcBox.y || i64{x} >= i64{srcBox.x} + srcBox.w ||
        i64{y} >= i64{srcBox.y} + srcBox.h)
        return false;
    return sample(dstPixel, p0, p1);
}

bool ScaleImagePBufBL32::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != 32) {
        logError("ScaleImagePBufBL32: image data must be BPP32!\n");
        return false;
    }
    return true;
}

void ScaleImagePBufBL32::copyPixel(std::uint8_t *to, const std::uint8_t *from) {
    std::memcpy(to, from, 4);
}

void ScaleImagePBufBL32::putSample(std::uint8_t *dst, const std::uint8_t *upper,
                                   const std::uint8_t *lower, const std::int32_t w[4]) {
    blendBilinear32(dst, upper, lower, w);
}

// Caches the pixel size and stride so that sampling can work without prepare, which reads them
// again in case setImages has changed the source.
ScaleImageDirectBL::ScaleImageDirectBL(BMPIF *src, BMPIF *dst) : ScaleImage(src, dst) {
    if (src && src->isValid()) {
        srcBpp = src->getBytesPerPixel();
        srcStride = src->getStride();
    }
}

// Flatness is required because the lower row is reached by adding srcStride to a pointer.
bool ScaleImageDirectBL::checkFormat() {
    return srcBMP && srcBMP->isFlat() && srcBMP->isValid();
}

bool ScaleImageDirectBL::prepare() {
    if (!ScaleImage::prepare())
        return false;
    srcBpp = srcBMP->getBytesPerPixel();
    srcStride = srcBMP->getStride();
    return true;
}

bool ScaleImageDirectBL::sample(std::uint8_t *dstPixel, Point p0, Point) {
    std::int32_t w[4];
    bilinearWeights(p0.x, p0.y, w);
    const std::uint8_t *a = srcBMP->rowAt(p0.x >> 16, p0.y >> 16);
    if (!a)
        return false;
    putSample(dstPixel, a, a + srcStride, w);
    return true;
}

bool ScaleImageDirectBL::sampleClipped(std::uint8_t *dstPixel, Point p0, Point) {
    std::int32_t w[4];
    bilinearWeights(p0.x, p0.y, w);
    const std::int32_t x = p0.x >> 16, y = p0.y >> 16;
    // Refusal goes by the whole source image, whereas the edge pairing below goes by srcBox.
    if (p0.x < 0 || x >= srcSize.w || p0.y < 0 || y >= srcSize.h)
        return false;
    const std::uint8_t *a = srcBMP->rowAt(x, y);
    if (!a)
        return false;
    const bool lastRow = i64{y} >= i64{srcBox.y} + srcBox.h - 1;
    const bool lastColumn = i64{x} >= i64{srcBox.x} + srcBox.w - 1;
    // Room for two pixels of up to eight bytes each.
    std::uint8_t upperPair[16], lowerPair[16];
    const std::uint8_t *upper = a, *lower;
    if (lastRow) {
        if (lastColumn) {
            pairFromPixel(upperPair, a);
            upper = upperPair;
        }
        // With both rows the same, the vertical fraction cancels out and only the horizontal blend
        // remains; in the corner all four samples are equal and the pixel comes out unchanged.
        lower = upper;
    } else if (lastColumn) {
        pairFromPixel(upperPair, a);
        pairFromPixel(lowerPair, a + srcStride);
        upper = upperPair;
        lower = lowerPair;
    } else {
        lower = a + srcStride;
    }
    putSample(dstPixel, upper, lower, w);
    return true;
}

void ScaleImageDirectBL32::pairFromPixel(std::uint8_t *pair, const std::uint8_t *pixel) {
    std::memcpy(pair, pixel, 4);
    std::memcpy(pair + 4, pixel, 4);
}

void ScaleImageDirectBL32::putSample(std::uint8_t *dst, const std::uint8_t *upper,
                                     const std::uint8_t *lower, const std::int32_t w[4]) {
    blendBilinear32(dst, upper, lower, w);
}

} // namespace morvane
