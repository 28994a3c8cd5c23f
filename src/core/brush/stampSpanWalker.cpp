#include "core/brush/stampSpanWalker_p.h"

#include "core/brush/ellipseParams.h"
#include "core/brush/penShapeStamp.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/stampRuns_p.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {

StampSpanWalker::StampSpanWalker(PenShapeStamp &stamp, const EllipseParams *ellipse)
    : SpanWalker(stamp.spanValues()), stamp_(stamp), ellipse_(ellipse),
      runsCarryAlpha_(stamp.alphaFollowsRuns()) {
    centreX = stamp.centreX;
    centreY = stamp.centreY;
    weight = 65536;
    radius = stamp.size;
    cx_ = static_cast<float>(stamp.centreX) / 65536.0f;
    cy_ = static_cast<float>(stamp.centreY) / 65536.0f;
    n_ = static_cast<float>(std::max(stamp.halfX, stamp.halfY)) / 65536.0f;
    const float n2 = n_ * n_;
    k_ = n2 == 0.0f ? 1.0f : 1.0f / n2;
#if defined(__SSE2__)
    // The lanes' table index last x distance must stay below 2^31.
    if (runsCarryAlpha_ && stamp.engine && stamp.engine->densityTable() &&
        stamp.engine->lastIndex() >= 0 && stamp.engine->lastIndex() < 32768) {
        table_ = stamp.engine->densityTable();
        last_ = stamp.engine->lastIndex();
        const std::int64_t n = std::int64_t{stamp.width} * stamp.height;
        grouped_ = n - n % 4;
    }
    // Asked once per process: the question costs more than a small stamp's run.
    static const auto best = cpuHasAvx2() ? stampRunAvx2 : stampRunBaseline;
    runKernel_ = best;
    run_.k = k_;
    if (ellipse_) {
        run_.round = false;
        run_.c = ellipse_->c;
        run_.s = ellipse_->s;
        run_.flattening = static_cast<float>(stamp_.flattening);
    }
    run_.table = table_;
    run_.last = last_;
#endif
}

std::int32_t *StampSpanWalker::runValues(std::int32_t x, std::int32_t y, std::int64_t count) {
    if (stamp_.coverageOption && x >= 0 && y >= 0 && y < stamp_.height &&
        count <= std::int64_t{stamp_.width} - x)
        return stamp_.coverageData() + std::int64_t{y} * stamp_.width + x;
    return SpanWalker::runValues(x, y, count);
}

void StampSpanWalker::targetSize(std::int32_t &width, std::int32_t &height) const {
    width = stamp_.width;
    height = stamp_.height;
}

void StampSpanWalker::seek(std::int32_t x, std::int32_t y) {
    cursor_ = (x >= 0 && y >= 0 && x < stamp_.width && y < stamp_.height)
                  ? std::int64_t{y} * stamp_.width + x
                  : -1;
}

void StampSpanWalker::nextInRow() {
    if (cursor_ >= 0)
        ++cursor_;
}

void StampSpanWalker::nextInColumn() {
    if (cursor_ >= 0)
        cursor_ += stamp_.width;
}

float StampSpanWalker::scaledSquare(float dx, float dy) const {
    if (ellipse_) {
        // The stamp's flattening is at least 1 % whenever an ellipse is rendered.
        const float c = ellipse_->c, s = ellipse_->s;
        const float xr = c * dx - s * dy;
        const float yr = (s * dx + c * dy) * 100.0f / static_cast<float>(stamp_.flattening);
        dx = xr;
        dy = yr;
    }
    return (dx * dx + dy * dy) * k_;
}

void StampSpanWalker::writePixel(std::int32_t x, std::int32_t y, std::int32_t value) {
    singlePixels_ = true;
    if (cursor_ < 0 || cursor_ >= std::int64_t{stamp_.width} * stamp_.height)
        return;
    if (stamp_.coverageOption)
        stamp_.coverageData()[cursor_] = value;
    const float d = std::sqrt(
        scaledSquare(static_cast<float>(x) - cx_ + 0.5f, static_cast<float>(y) - cy_ + 0.5f));
    stamp_.distanceData()[cursor_] = static_cast<std::int32_t>(std::min(65536.0f, d * 65536.0f));
}

void StampSpanWalker::writeRun(std::int32_t x, std::int32_t y, std::int32_t count,
                               const std::int32_t *values) {
    if (y < 0 || y >= stamp_.height || x < 0)
        return;
    count = std::min(count, stamp_.width - x);
    if (count <= 0)
        return;
    const std::int64_t at = std::int64_t{y} * stamp_.width + x;
    // Values filled in place (runValues) are there already.
    if (stamp_.coverageOption && values != stamp_.coverageData() + at)
        std::copy(values, values + count, stamp_.coverageData() + at);
    std::int32_t *dist = stamp_.distanceData() + at;
    const float dy = static_cast<float>(y) - cy_ + 0.5f;
    const float dx0 = static_cast<float>(x) - cx_ + 0.5f;
#if defined(__SSE2__)
    // The alpha goes with the distances when the whole run lies before the box's last n mod 4
    // pixels, which take the stamp's whole product.
    const bool alphaHere = table_ && at + count <= grouped_;
    run_.dx0 = dx0;
    run_.dy = dy;
    run_.count = count;
    run_.values = values;
    run_.dist = dist;
    run_.alpha = alphaHere ? stamp_.alphaData() + at : nullptr;
    runKernel_(run_);
    if (alphaHere)
        return;
#else
    // Distances are kept up to 65536 and rounded to the nearest, ties to even: adding and
    // taking away 2^23 leaves exactly that integer for every value from 0 to 65536, as
    // nearbyint would without its call per pixel.
    constexpr float kRounder = 8388608.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const float d = std::sqrt(scaledSquare(dx0 + static_cast<float>(i), dy)) * 65536.0f;
        dist[i] = static_cast<std::int32_t>((std::min(65536.0f, d) + kRounder) - kRounder);
    }
#endif
    if (runsCarryAlpha_)
        stamp_.alphaOfRun(stamp_.engine, at, count);
}

} // namespace morvane
