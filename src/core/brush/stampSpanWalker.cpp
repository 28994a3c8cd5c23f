#include "core/brush/stampSpanWalker.h"

#include "core/brush/ellipseParams.h"
#include "core/brush/penShapeStamp.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {

#if defined(__SSE2__)
namespace {

// The stamp's alpha of four pixels from their distances d and coverages c, one per 32-bit
// lane, through a density table of last + 1 entries (last below 32768).
[[gnu::always_inline]] inline __m128i topBytesAlpha(const std::int32_t *table, std::int32_t last,
                                                    __m128i d, __m128i c) {
    // The table index (last x d) >> 16 of each lane; the distances written here lie in
    // 0..65536, so no lane reads outside the table.
    const __m128i lastV = _mm_set1_epi32(last);
    const __m128i lowHalves = _mm_set_epi32(0, -1, 0, -1);
    const __m128i even = _mm_mul_epu32(d, lastV);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(d, 32), lastV);
    const __m128i index =
        _mm_srli_epi32(_mm_or_si128(_mm_and_si128(even, lowHalves), _mm_slli_epi64(odd, 32)), 16);
    alignas(16) std::int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(at), index);
    const __m128i density = _mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
    // The stamp's top-byte product ((density >> 8) x (c >> 8)) >> 16, held to 0..255: 0 for a
    // coverage below 256 or a negative density; elsewhere both factors are below 2^24 and the
    // shifted product below 2^30, so the unsigned 64-bit products are exact.
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i kept =
        _mm_and_si128(_mm_cmpgt_epi32(density, minusOne), _mm_cmpgt_epi32(c, _mm_set1_epi32(255)));
    const __m128i dt = _mm_srai_epi32(density, 8), ct = _mm_srai_epi32(c, 8);
    const __m128i pe = _mm_srli_epi64(_mm_mul_epu32(dt, ct), 16);
    const __m128i po =
        _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(dt, 32), _mm_srli_epi64(ct, 32)), 16);
    return _mm_and_si128(_mm_or_si128(_mm_and_si128(pe, lowHalves), _mm_slli_epi64(po, 32)), kept);
}

// The four alpha bytes of topBytesAlpha's lanes, stored at to.
[[gnu::always_inline]] inline void storeFourAlpha(std::uint8_t *to, __m128i a) {
    // Packing with saturation holds the alpha at 255.
    const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a));
    std::memcpy(to, &four, 4);
}

} // namespace
#endif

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

#if defined(__SSE2__)
__m128 StampSpanWalker::scaledSquares(__m128 dx, __m128 dy) const {
    // The same operations in the same order as scaledSquare, four pixels at a time.
    if (ellipse_) {
        const __m128 c = _mm_set1_ps(ellipse_->c), s = _mm_set1_ps(ellipse_->s);
        const __m128 xr = _mm_sub_ps(_mm_mul_ps(c, dx), _mm_mul_ps(s, dy));
        const __m128 yr = _mm_div_ps(
            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(s, dx), _mm_mul_ps(c, dy)), _mm_set1_ps(100.0f)),
            _mm_set1_ps(static_cast<float>(stamp_.flattening)));
        dx = xr;
        dy = yr;
    }
    return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_set1_ps(k_));
}
#endif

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
    // Distances are kept up to 65536 and rounded to the nearest, ties to even: adding and
    // taking away 2^23 leaves exactly that integer for every value from 0 to 65536, as
    // nearbyint would without its call per pixel.
    constexpr float kRounder = 8388608.0f;
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128 rounder = _mm_set1_ps(kRounder), full = _mm_set1_ps(65536.0f);
    const __m128 dyv = _mm_set1_ps(dy), dx0v = _mm_set1_ps(dx0);
    const auto fourFrom = [&](std::int32_t first) {
        const __m128 offsets =
            _mm_add_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps(static_cast<float>(first)));
        const __m128 d =
            _mm_mul_ps(_mm_sqrt_ps(scaledSquares(_mm_add_ps(dx0v, offsets), dyv)), full);
        // min(d, full) gives full for a NaN distance (a degenerate ellipse), as the scalar
        // path's std::min(65536, d) does.
        const __m128 rounded = _mm_sub_ps(_mm_add_ps(_mm_min_ps(d, full), rounder), rounder);
        return _mm_cvttps_epi32(rounded);
    };
    // The alpha goes with the distances when the whole run lies before the box's last n mod 4
    // pixels, which take the stamp's whole product.
    const bool alphaHere = table_ && at + count <= grouped_;
    std::uint8_t *alpha = alphaHere ? stamp_.alphaData() + at : nullptr;
    const auto stepAt = [&](std::int32_t first) {
        const __m128i d = fourFrom(first);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dist + first), d);
        if (alphaHere)
            storeFourAlpha(
                alpha + first,
                topBytesAlpha(table_, last_, d,
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + first))));
    };
    if (count >= 4) {
        for (; i + 4 <= count; i += 4)
            stepAt(i);
        // The last one to three pixels take the step over the run's last four: every lane is
        // worked out from its own pixel alone, so the pixels it shares get the same values.
        if (i < count)
            stepAt(count - 4);
        i = count;
    } else {
        // A run of one to three pixels takes a step of four on copies: the lanes are worked
        // out exactly as the scalar path would, without its square root per pixel.
        const __m128i d = fourFrom(0);
        std::int32_t four[4];
        _mm_storeu_si128(reinterpret_cast<__m128i *>(four), d);
        // Element by element over a fixed count: a call to the library's copy costs more than
        // these few.
        for (std::int32_t k = 0; k < 3; ++k)
            if (k < count)
                dist[k] = four[k];
        if (alphaHere) {
            alignas(16) std::int32_t c[4] = {};
            for (std::int32_t k = 0; k < 3; ++k)
                if (k < count)
                    c[k] = values[k];
            std::uint8_t bytes[4];
            storeFourAlpha(bytes,
                           topBytesAlpha(table_, last_, d,
                                         _mm_load_si128(reinterpret_cast<const __m128i *>(c))));
            for (std::int32_t k = 0; k < 3; ++k)
                if (k < count)
                    alpha[k] = bytes[k];
        }
        i = count;
    }
    if (alphaHere)
        return;
#endif
    for (; i < count; ++i) {
        const float d = std::sqrt(scaledSquare(dx0 + static_cast<float>(i), dy)) * 65536.0f;
        dist[i] = static_cast<std::int32_t>((std::min(65536.0f, d) + kRounder) - kRounder);
    }
    if (runsCarryAlpha_)
        stamp_.alphaOfRun(stamp_.engine, at, count);
}

} // namespace morvane
