/*
 * Area averaging: the source rectangle under a destination pixel is summed into float
 * accumulators, partly covered rows and columns weighted by their fraction, and the sum is divided
 * by the area. run and both sampling calls end in averageArea, which fetches source rows and
 * leaves the pixel layout to the subclasses' accumulate, accumulateWeighted and storeAverage.
 * prepare has to precede run, since it computes the steps and calls beginRows on both images.
 */
#include "core/base/scaleImageHQ.h"

#include "core/base/messageSink.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {
namespace {

using i64 = std::int64_t;

} // namespace

std::uint8_t truncByte(float v) {
    // The negated test also catches NaN; both limits come before the cast because converting an
    // out-of-range float is undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

// The relative error is up to about 0.00037, which at 255 is nearly 0.1, so results need rounding
// rather than truncation.
float fastReciprocal(float v) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v)));
}

std::uint8_t roundToByte(float v) {
    // Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(v);
    if (!(r > 0.0f))
        return 0;
    return r >= 255.0f ? 255 : static_cast<std::uint8_t>(r);
}

bool ScaleImageHQ::sample(std::uint8_t *dstPixel, Point p0, Point p1) {
    return averageArea(dstPixel, p0.x, p0.y, p1.x, p1.y);
}

bool ScaleImageHQ::sampleClipped(std::uint8_t *dstPixel, Point p0, Point p1) {
    const i64 x0 = std::max<i64>(p0.x, i64{srcBox.x} << 16);
    // One unit inside the edge, so the last pixel touched is still in the box: for x = 0 and w = 4
    // the limit is 0x3FFFF, in column 3.
    const i64 x1 = std::min<i64>(p1.x, ((i64{srcBox.x} + srcBox.w) << 16) - 1);
    const i64 y0 = std::max<i64>(p0.y, i64{srcBox.y} << 16);
    const i64 y1 = std::min<i64>(p1.y, ((i64{srcBox.y} + srcBox.h) << 16) - 1);
    // An empty intersection would give averageArea a zero width or height to divide by. rowsFailed
    // stays unchanged, which sets this case apart from a missing row.
    if (x0 >= x1 || y0 >= y1)
        return false;
    return averageArea(dstPixel, std::int32_t(x0), std::int32_t(y0), std::int32_t(x1),
                       std::int32_t(y1));
}

bool ScaleImageHQ::prepare() {
    if (!srcBMP || !srcBMP->hasDirectRows() || !ScaleImage::prepare())
        return false;
    // Comes after ScaleImage::prepare, which sets stepY and may create dstBMP. An area stepY high
    // touches at most (stepY >> 16) + 2 rows: 2.5 rows starting at fraction 0.9 touch four, and
    // five are asked for.
    return srcBMP->beginRows((stepY >> 16) + 3) && dstBMP->beginRows(3);
}

bool ScaleImageHQ::run() {
    const Point origin = runOrigin();
    const std::int32_t bpp = dstBMP->getBytesPerPixel();
    i64 y = origin.y;
    for (std::int32_t i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
        std::uint8_t *d = dstBMP->rowAt(dstBox.x, i);
        if (!d)
            return false;
        i64 x = origin.x;
        for (std::int32_t c = 0; c < dstBox.w; ++c) {
            // Each area's far corner is the next one's near corner, so neighbouring areas meet
            // without gap or overlap.
            if (!averageArea(d, std::int32_t(x), std::int32_t(y), std::int32_t(x + stepX),
                             std::int32_t(y + stepY)))
                return false;
            x += stepX;
            d += bpp;
        }
        // Reached only when the whole row is filled; a failed pixel leaves its row uncommitted.
        dstBMP->commitRow(dstBox.x, i, dstBox.w);
        y += stepY;
    }
    return true;
}

// For x from 1.25 to 3.5 the parts are 0.75, one whole pixel and 0.5, together the width 2.25. A
// zero left weight must not advance the pointer, as the first pixel is then a whole one; a zero
// right weight avoids reading past the run.
void ScaleImageHQ::accumulateRun(const std::uint8_t *pixel, float *acc, std::int32_t left,
                                 std::int32_t right, std::int32_t count, std::int32_t step) {
    if (left > 0) {
        accumulateWeighted(acc, pixel, float(left) / 65536.0f);
        pixel += step;
    }
    for (std::int32_t i = 0; i < count; ++i, pixel += step)
        accumulate(acc, pixel);
    if (right >= 1)
        accumulateWeighted(acc, pixel, float(right) / 65536.0f);
}

bool ScaleImageHQ::averageArea(std::uint8_t *dst, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                               std::int32_t y1) {
    const std::int32_t top = y0 >> 16;
    const i64 cy0 = fixedCeil(y0);
    const float topWeight = float(cy0 - y0) / 65536.0f;
    // Negative when both edges lie strictly inside one source row: from 1.25 to 1.75 the
    // rounded-up top is 2 and the rounded-down bottom 1, giving -1. wholeCols works the same way.
    const i64 wholeRows = (fixedFloor(y1) - cy0) >> 16;
    const float bottomWeight = float(y1 & 0xFFFF) / 65536.0f;
    const float height = float(i64{y1} - y0) / 65536.0f;
    const i64 cx0 = fixedCeil(x0);
    const std::int32_t leftWeight = std::int32_t(cx0 - x0);
    const i64 wholeCols = (fixedFloor(x1) - cx0) >> 16;
    const std::int32_t rightWeight = x1 & 0xFFFF;
    const float width = float(i64{x1} - x0) / 65536.0f;
    const std::int32_t column = x0 >> 16;
    const std::int32_t bpp = srcBMP->getBytesPerPixel();
    const std::int32_t count = wholeCols < 0 ? 0 : std::int32_t(wholeCols);
    // One source row: a single pixel, or a run with its partial ends. A row the source cannot
    // give (a block that could not be allocated) fails the whole pixel.
    const auto addRow = [&](float *into, std::int32_t row) {
        const std::uint8_t *p = srcBMP->rowAt(column, row);
        if (!p)
            return false;
        if (wholeCols < 0)
            accumulate(into, p);
        else
            accumulateRun(p, into, leftWeight, rightWeight, count, bpp);
        return true;
    };
    const auto addWeightedRow = [&](float *acc, std::int32_t row, float weight) {
        // The row is summed separately first, so its vertical weight applies on top of the
        // horizontal ones.
        float part[4] = {};
        if (!addRow(part, row))
            return false;
        for (int k = 0; k < 4; ++k)
            acc[k] += part[k] * weight;
        return true;
    };

    float acc[4] = {};
    const float rowArea = wholeCols < 0 ? 1.0f : width;
    float area = rowArea;
    // Rows in order: the top partial row, the whole rows, the bottom partial row.
    std::int32_t row = top;
    // A single row is added unweighted and its height left out of the area, since the factor would
    // cancel.
    if (wholeRows < 0) {
        if (!addRow(acc, top))
            return sourceMissing();
    } else {
        // row advances only when there is a partial top row; with an aligned top, the first whole
        // row is top itself.
        if (topWeight > 0.0f && !addWeightedRow(acc, row++, topWeight))
            return sourceMissing();
        for (i64 k = 0; k < wholeRows; ++k)
            if (!addRow(acc, row++))
                return sourceMissing();
        // With a whole-pixel bottom edge the next row is not requested, as it may lie outside the
        // source.
        if (bottomWeight > 0.0f && !addWeightedRow(acc, row, bottomWeight))
            return sourceMissing();
        // The area must match what was accumulated: a single column was added with weight 1, so
        // only the height counts.
        area = wholeCols < 0 ? height : height * width;
    }
    storeAverage(dst, acc, area);
    return true;
}

bool ScaleImageHQ8::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != 8) {
        logError("ScaleImageHQ8: image data is NOT BPP8!\n");
        return false;
    }
    return true;
}

void ScaleImageHQ8::accumulateWeighted(float *acc, const std::uint8_t *p, float w) {
    acc[0] += float(p[0]) * w;
}

void ScaleImageHQ8::accumulate(float *acc, const std::uint8_t *p) {
    acc[0] += float(p[0]);
}

void ScaleImageHQ8::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    // The small bias keeps a flat area whose float sum falls just short, such as 99.99999, from
    // truncating one level too low.
    dst[0] = truncByte((acc[0] + 0.01f) / area);
}

// Byte 255 becomes 0x10000 and 128 becomes 32896. Four bytes are written in native order, so
// destination pixels must be that wide.
void ScaleImageHQ8Coverage::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    const float v = acc[0] / (area * 255.0f) * 65536.0f;
    const std::int32_t c = !(v > 0.0f) ? 0 : v >= 65536.0f ? 0x10000 : std::int32_t(v);
    std::memcpy(dst, &c, 4);
}

bool ScaleImageHQ24::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != 24) {
        logError("ScaleImageHQ24: image data is NOT BPP24!\n");
        return false;
    }
    return true;
}

void ScaleImageHQ24::accumulateWeighted(float *acc, const std::uint8_t *p, float w) {
    acc[0] += float(p[2]) * w;
    acc[1] += float(p[1]) * w;
    acc[2] += float(p[0]) * w;
}

void ScaleImageHQ24::accumulate(float *acc, const std::uint8_t *p) {
    acc[0] += float(p[2]);
    acc[1] += float(p[1]);
    acc[2] += float(p[0]);
}

// Undoes the swapped order of the accumulators, so each average returns to the byte it came from.
void ScaleImageHQ24::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    const float r = 1.0f / area;
    dst[2] = truncByte((acc[0] + 0.01f) * r);
    dst[1] = truncByte((acc[1] + 0.01f) * r);
    dst[0] = truncByte((acc[2] + 0.01f) * r);
}

bool ScaleImageHQ32::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != 32) {
        logError("ScaleImageHQ32: image data is NOT BPP32!\n");
        return false;
    }
    return true;
}

void ScaleImageHQ32::accumulateWeighted(float *acc, const std::uint8_t *p, float w) {
    for (int k = 0; k < 4; ++k)
        acc[k] += float(p[k]) * w;
}

void ScaleImageHQ32::accumulate(float *acc, const std::uint8_t *p) {
    for (int k = 0; k < 4; ++k)
        acc[k] += float(p[k]);
}

// Here the bias is added after the multiplication, so it does not shrink with the area. The
// reciprocal's error can outweigh it: a true 127.5 may end as 127 or 128.
void ScaleImageHQ32::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    const float r = fastReciprocal(area);
    for (int k = 0; k < 4; ++k)
        dst[k] = roundToByte(acc[k] * r + 0.01f);
}

bool ScaleImageHQ8toPlane32::checkFormat() {
    // The unsigned cast turns negative planes into large values, so one comparison rejects both
    // ends, without a log message.
    if (static_cast<std::uint32_t>(plane) > 3)
        return false;
    if (!srcBMP || srcBMP->getBpp() != 8) {
        logError("ScaleImageHQ8toPlane32: input image is NOT BPP8!\n");
        return false;
    }
    if (!dstBMP || dstBMP->getBpp() != 32) {
        logError("ScaleImageHQ8toPlane32: output image is NOT BPP32!\n");
        return false;
    }
    return true;
}

void ScaleImageHQ8toPlane32::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    // The other three bytes keep their values, so runs with different planes can fill one image
    // from separate sources.
    dst[plane] = truncByte((acc[0] + 0.01f) / area);
}

} // namespace morvane
