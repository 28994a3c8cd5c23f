/*
 * Sets up scaling jobs and starts them. scale and scaleFixed store the boxes, then scaleCore calls
 * prepare, which clips them to the images and derives the 16.16 steps, and run. ScaleImageBuf adds
 * buffers for one source row and one destination row, while ScaleImagePBuf holds the whole source
 * box; both keep a one-pixel border around the source pixels, so a reader may step just past the
 * box. The free functions at the end compute the boxes for a scaler the caller supplies.
 */
#include "core/base/scaleImage.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace morvane {
namespace {

using i64 = std::int64_t;

// A single-precision quotient truncated into the 32-bit range.
std::int32_t truncFloat(float v) {
    // Only NaN differs from itself; converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // This is the largest float below 2^31; the next one up no longer fits the result type.
    if (v >= 2147483520.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace

ScaleImage::ScaleImage(BMPIF *src, BMPIF *dst) : sink(&threadSink()), srcBMP(src), dstBMP(dst) {
    if (src && src->isValid()) {
        srcSize = src->getSize();
        srcBox = Box::fromSize(srcSize);
    }
    if (dst && dst->isValid()) {
        dstSize = dst->getSize();
        dstBox = Box::fromSize(dstSize);
    }
}

// Refreshes the sizes but not srcBox and dstBox, which scale or scaleFixed sets afterwards. An
// image that is null or invalid leaves its old size in place.
void ScaleImage::setImages(BMPIF *src, BMPIF *dst) {
    srcBMP = src;
    dstBMP = dst;
    clipError = 0;
    fxSrcBox = {};
    if (src && src->isValid())
        srcSize = src->getSize();
    if (dst && dst->isValid())
        dstSize = dst->getSize();
}

bool ScaleImage::scale(const Box &src, const Box &dst) {
    srcBox = src;
    dstBox = dst;
    clipError = 0;
    fxSrcBox = {};
    return scaleCore();
}

// The whole-pixel box is rounded outwards to cover the fixed one: x = 1.5 and w = 2.0 end at 3.5,
// giving x = 1 and width 3. The exact box stays in fxSrcBox for the steps.
bool ScaleImage::scaleFixed(const FixedBox &fx, const Box &dst) {
    const std::int32_t x = fx.x >> 16, y = fx.y >> 16;
    srcBox = {x, y, clamp32(((i64{fx.x} + fx.w + 0xFFFF) >> 16) - x),
              clamp32(((i64{fx.y} + fx.h + 0xFFFF) >> 16) - y)};
    dstBox = dst;
    clipError = 0;
    fxSrcBox = fx;
    return scaleCore();
}

// Exceptions from prepare and run stop here and become a warning and false. Failures that prepare
// reports by returning false raise no warning here.
bool ScaleImage::scaleCore() {
    const char *text;
    try {
        return prepare() && run();
    } catch (const std::exception &e) {
        text = isMemoryFailure(e) ? "ScaleImageCore: メモリ不足のため変換に失敗しました！"
                                  : "ScaleImageCore: 例外のため変換に失敗しました！";
    } catch (...) {
        text = "ScaleImageCore: 予期しない例外のため変換に失敗しました！";
    }
    if (sink)
        sink->warning(text, nullptr, {}, BoxStyle::Warning);
    return false;
}

bool ScaleImage::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const i64 l = i64{srcBox.x} << 16, r = (i64{srcBox.x} + srcBox.w) << 16;
    const i64 t = i64{srcBox.y} << 16, b = (i64{srcBox.y} + srcBox.h) << 16;
    const auto clampStart = [](i64 v, i64 lo, i64 hi) {
        // An empty box keeps its start, as stepping one pixel back from its end would leave the
        // box; the size test below then rejects it.
        if (lo == hi || v < lo)
            return lo;
        return v >= hi ? hi - 0x10000 : v;
    };
    const i64 x0 = clampStart(p0.x, l, r), y0 = clampStart(p0.y, t, b);
    i64 dx = p1.x - x0, dy = p1.y - y0;
    if (dx <= 0 || dy <= 0)
        return false;
    dx = std::min(dx, r - x0);
    dy = std::min(dy, b - y0);
    if (dx <= 0 || dy <= 0)
        return false;
    return sample(dstPixel, {clamp32(x0), clamp32(y0)}, {clamp32(x0 + dx), clamp32(y0 + dy)});
}

bool ScaleImage::createDst(std::int32_t w, std::int32_t h) {
    return dstBMP && srcBMP && dstBMP->create(w, h, srcBMP->getBpp());
}

// A fixed box keeps its fraction, which srcBox has lost to rounding.
Point ScaleImage::runOrigin() const {
    if (fixedBoxInUse())
        return {fxSrcBox.x, fxSrcBox.y};
    return {clamp32(i64{srcBox.x} << 16), clamp32(i64{srcBox.y} << 16)};
}

// The order matters: the destination may have to be created before dstBox can be clipped to it,
// and the steps divide by the clipped sizes. clipError tells a box that failed clipping from a
// format or creation failure.
bool ScaleImage::prepare() {
    clipError = 0;
    if (!srcBMP || !checkFormat())
        return false;
    if (!intersectBox(srcBox, srcBMP->getRect())) {
        logError("ScaleImage: srcBox clipping error!\n");
        clipError = 1;
        return false;
    }
    if (fixedBoxInUse() && !intersectFixedBox(fxSrcBox, srcBMP->getRect())) {
        logError("ScaleImage: fxSrcBox clipping error!\n");
        clipError = 1;
        return false;
    }
    if (!dstBMP || !dstBMP->isValid()) {
        // The new image reaches from 0 to the far edges of dstBox: a box at x = 10 of width 100
        // needs 110 columns.
        dstSize = {clamp32(i64{dstBox.x} + dstBox.w), clamp32(i64{dstBox.y} + dstBox.h)};
        if (!createDst(dstSize.w, dstSize.h)) {
            logError("ScaleImage: failed to create dstBMP!\n");
            return false;
        }
    }
    if (!intersectBox(dstBox, dstBMP->getRect())) {
        logError("ScaleImage: dstBox clipping error!\n");
        clipError = 1;
        return false;
    }
    // 64-bit intermediates: widths past 32767 pixels would overflow a 16.16 shift in 32 bits.
    if (fixedBoxInUse()) {
        // The fixed width is already 16.16: 300.0 (19660800) over 100 pixels gives 196608, a step
        // of 3.0.
        stepX = fxSrcBox.w / dstBox.w;
        stepY = fxSrcBox.h / dstBox.h;
        // A step of 0 makes the quotient infinite, which truncFloat turns into the largest 32-bit
        // value.
        invStepX = truncFloat(65536.0f / (float(stepX) / 65536.0f));
        invStepY = truncFloat(65536.0f / (float(stepY) / 65536.0f));
    } else {
        // 200 source pixels onto 300 give a step of 43690 (about 0.67) and an inverse of 98304
        // (1.5).
        stepX = clamp32((i64{srcBox.w} << 16) / dstBox.w);
        stepY = clamp32((i64{srcBox.h} << 16) / dstBox.h);
        invStepX = clamp32((i64{dstBox.w} << 16) / srcBox.w);
        invStepY = clamp32((i64{dstBox.h} << 16) / srcBox.h);
    }
    return true;
}

// The old block goes first, so a failure leaves the buffer empty. Resetting row to kNoRow forces
// the next load to read, since the new bytes are uninitialised.
bool ScaleRowBuffer::alloc(std::int64_t bytes) {
    data.reset();
    row = kNoRow;
    rowBytes = byteCount = 0;
    if (bytes <= 0 || bytes > std::numeric_limits<std::int32_t>::max())
        return false;
    data.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
    if (!data)
        return false;
    rowBytes = byteCount = static_cast<std::int32_t>(bytes);
    rowCount = 1;
    return true;
}

// src must not be null here, unlike in the base constructor.
ScaleImageBuf::ScaleImageBuf(BMPIF *src, BMPIF *dst) : ScaleImage(src, dst) {
    // The source's size is taken without a validity test.
    srcSize = src->getSize();
    srcBox = Box::fromSize(srcSize);
}

bool ScaleImageBuf::checkFormat() {
    if (!srcBMP)
        return false;
    // The buffers address pixels by whole bytes, which pixels of under 8 bits do not allow.
    if (srcBMP->getBpp() <= 7) {
        logError("ScaleImageBuf: image data is BPP8 or more!\n");
        return false;
    }
    return true;
}

// The base goes first because the buffers are sized from the clipped boxes.
bool ScaleImageBuf::prepare() {
    return ScaleImage::prepare() && allocDstRow() && allocSrcRows();
}

bool ScaleImageBuf::allocSrcRows() {
    srcBpp = srcBMP->getBytesPerPixel();
    // Two extra pixels make the left and right border: 100 pixels of 3 bytes take 306 bytes.
    return srcRow.alloc(i64{srcBpp} * (i64{srcBox.w} + 2));
}

bool ScaleImageBuf::allocDstRow() {
    dstBpp = dstBMP->getBytesPerPixel();
    return dstRow.alloc(i64{dstBpp} * dstBox.w);
}

// Rows above or below the box are served as its nearest edge row. Clamping before the comparison
// lets repeated requests past an edge reuse the loaded row.
bool ScaleImageBuf::loadSrcRow(std::int32_t y, ScaleRowBuffer &buffer) {
    y = std::clamp(y, srcBox.y, srcBox.y + srcBox.h - 1);
    if (buffer.row == y)
        return true;
    const std::int32_t want = srcBpp * srcBox.w;
    // Pixels land one place in, behind the left border, and the room passed leaves out both border
    // pixels.
    if (srcBMP->readRow(srcBox.x, y, srcBox.w, buffer.data.get() + srcBpp,
                        buffer.byteCount - 2 * srcBpp) != want)
        return false;
    std::uint8_t *d = buffer.data.get();
    copyPixel(d, d + srcBpp);
    copyPixel(d + i64{srcBpp} * (srcBox.w + 1), d + i64{srcBpp} * srcBox.w);
    buffer.row = y;
    return true;
}

// Rows outside the box are refused, not clamped, and the buffer has no border.
bool ScaleImageBuf::loadDstRow(std::int32_t y, ScaleRowBuffer &buffer) {
    if (y < dstBox.y || y >= dstBox.y + dstBox.h)
        return false;
    if (buffer.row == y)
        return true;
    if (dstBMP->readRow(dstBox.x, y, dstBox.w, buffer.data.get(), buffer.byteCount) !=
        dstBpp * dstBox.w)
        return false;
    buffer.row = y;
    return true;
}

bool ScaleImageBuf::storeDstRow(std::int32_t y, ScaleRowBuffer &buffer) {
    if (y < dstBox.y || y >= dstBox.y + dstBox.h)
        return false;
    return dstBMP->writeRow(dstBox.x, y, dstBox.w, buffer.data.get(), buffer.byteCount) ==
           dstBpp * dstBox.w;
}

// Valid from srcBox.x - 1 to srcBox.x + srcBox.w: with the box at 10, column 9 is the left border
// at offset 0.
std::uint8_t *ScaleImageBuf::srcPixelAt(std::int32_t x, ScaleRowBuffer &buffer) {
    return buffer.data.get() + (i64{x} - srcBox.x + 1) * srcBpp;
}

std::uint8_t *ScaleImageBuf::dstPixelAt(std::int32_t x, ScaleRowBuffer &buffer) {
    return buffer.data.get() + (i64{x} - dstBox.x) * dstBpp;
}

// One block holds the box with a border on all four sides: 100 x 50 pixels of 3 bytes make a pitch
// of 306 and 52 rows, 15912 bytes.
bool ScaleImagePBuf::allocSrcRows() {
    srcBpp = srcBMP->getBytesPerPixel();
    const i64 p = i64{srcBpp} * (i64{srcBox.w} + 2);
    if (p > std::numeric_limits<std::int32_t>::max())
        return false;
    pitch = static_cast<std::int32_t>(p);
    if (!srcRow.alloc(p * (i64{srcBox.h} + 2)))
        return false;
    return replicateEdges ? fillReplicated() : fillWithNeighbours();
}

bool ScaleImagePBuf::fillReplicated() {
    std::uint8_t *base = srcRow.data.get();
    const std::int32_t want = srcBpp * srcBox.w;
    for (std::int32_t i = 0; i < srcBox.h; ++i) {
        std::uint8_t *row = base + (i64{i} + 1) * pitch;
        if (srcBMP->readRow(srcBox.x, srcBox.y + i, srcBox.w, row + srcBpp, want) != want)
            return false;
        copyPixel(row, row + srcBpp);
        copyPixel(row + i64{srcBpp} * (srcBox.w + 1), row + i64{srcBpp} * srcBox.w);
    }
    // Copied after the loop, when the edge rows already have their side pixels, so the corners are
    // filled too.
    std::memcpy(base + (i64{srcBox.h} + 1) * pitch, base + i64{srcBox.h} * pitch,
                std::size_t(pitch));
    std::memcpy(base, base + pitch, std::size_t(pitch));
    return true;
}

// Takes the border from the image where the box has neighbours and repeats the edge elsewhere. For
// a box at x = 0 of width 100 in an image 200 wide, 101 pixels are read from column 0 into buffer
// pixel 1 onwards, and pixel 0 repeats pixel 1.
bool ScaleImagePBuf::fillWithNeighbours() {
    std::uint8_t *base = srcRow.data.get();
    const bool hasLeft = srcBox.x - 1 >= 0;
    const bool hasRight = i64{srcBox.x} + srcBox.w < srcSize.w;
    const bool hasTop = srcBox.y - 1 >= 0;
    const bool hasBottom = i64{srcBox.y} + srcBox.h < srcSize.h;
    const std::int32_t x = hasLeft ? srcBox.x - 1 : srcBox.x;
    const std::int32_t count = srcBox.w + (hasLeft ? 1 : 0) + (hasRight ? 1 : 0);
    const std::int32_t want = srcBpp * count;
    const auto readBordered = [&](std::int32_t bufferRow, std::int32_t imageRow) {
        std::uint8_t *row = base + i64{bufferRow} * pitch;
        if (srcBMP->readRow(x, imageRow, count, row + (hasLeft ? 0 : srcBpp), want) != want)
            return false;
        if (!hasLeft)
            copyPixel(row, row + srcBpp);
        if (!hasRight)
            copyPixel(row + i64{srcBpp} * (srcBox.w + 1), row + i64{srcBpp} * srcBox.w);
        return true;
    };
    for (std::int32_t i = 0; i < srcBox.h; ++i)
        if (!readBordered(i + 1, srcBox.y + i))
            return false;
    if (hasTop ? !readBordered(0, srcBox.y - 1) : false)
        return false;
    if (hasBottom ? !readBordered(srcBox.h + 1, srcBox.y + srcBox.h) : false)
        return false;
    // Needs the box rows in place, because it repeats the first of them with its side pixels.
    if (!hasTop)
        std::memcpy(base, base + pitch, std::size_t(pitch));
    if (!hasBottom)
        std::memcpy(base + (i64{srcBox.h} + 1) * pitch, base + i64{srcBox.h} * pitch,
                    std::size_t(pitch));
    return true;
}

// Reads nothing, as the box is already in memory; it selects the row that srcPixelAt addresses, so
// it must come before that call.
bool ScaleImagePBuf::loadSrcRow(std::int32_t y, ScaleRowBuffer &buffer) {
    if (y < srcBox.y || y >= srcBox.y + srcBox.h)
        return false;
    buffer.row = y;
    return true;
}

std::uint8_t *ScaleImagePBuf::srcPixelAt(std::int32_t x, ScaleRowBuffer &buffer) {
    return buffer.data.get() + (i64{buffer.row} - srcBox.y + 1) * pitch +
           (i64{x} - srcBox.x + 1) * srcBpp;
}

// setImages precedes scale, which changes only the boxes and works on the images already set.
bool scaleToFit(ScaleImage &scaler, BMPIF *src, BMPIF *dst) {
    Box fitted;
    fitBox(fitted, dst->getSize(), src->getSize());
    const Box whole = Box::fromSize(src->getSize());
    scaler.setImages(src, dst);
    return scaler.scale(whole, fitted);
}

// Treats m as the source area that fills dstBox and draws the part of srcBox inside it at the
// matching place. With m 100 wide and dstBox 50 wide, both at 0, source columns 20 to 60 go to 10
// to 30. Edges are mapped instead of widths, so adjoining parts meet without a gap.
bool clipScaleBoxes(ScaleImage &scaler, BMPIF *src, const Box &srcBox, const Box &m, BMPIF *dst,
                    const Box &dstBox) {
    Box part = srcBox;
    if (m.w <= 0 || m.h <= 0 || !intersectBox(part, m))
        return false;
    const i64 l = part.x, t = part.y, r = i64{part.x} + part.w, b = i64{part.y} + part.h;
    // Each product before its division; divisions truncate toward zero.
    i64 left = dstBox.x + (l - m.x) * dstBox.w / m.w;
    i64 right = dstBox.x + (r - m.x) * dstBox.w / m.w;
    i64 top = dstBox.y + (t - m.y) * dstBox.h / m.h;
    i64 bottom = dstBox.y + (b - m.y) * dstBox.h / m.h;
    left = std::max<i64>(left, dstBox.x);
    top = std::max<i64>(top, dstBox.y);
    right = std::min<i64>(right, i64{dstBox.x} + dstBox.w);
    bottom = std::min<i64>(bottom, i64{dstBox.y} + dstBox.h);
    // A narrow part can shrink to nothing: in that mapping columns 20 to 21 both land on 10.
    if (left >= right || top >= bottom)
        return false;
    scaler.setImages(src, dst);
    return scaler.scale(
        part, {clamp32(left), clamp32(top), clamp32(right - left), clamp32(bottom - top)});
}

// Here dstBox stands for the whole source image, so srcBox fills only its own share of it.
bool scaleSourcePart(ScaleImage &scaler, BMPIF *src, const Box &srcBox, BMPIF *dst,
                     const Box &dstBox) {
    return clipScaleBoxes(scaler, src, srcBox, src->getRect(), dst, dstBox);
}

} // namespace morvane
