/*
 * Computes an area average in two passes: reduceSourceRow turns a source row into one float per
 * destination column and channel, and sumSourceRows weights those rows vertically before storeRow
 * writes bytes. run needs the working rows that prepare allocates and returns false without them.
 * It cuts the destination into bands of kBandRows rows when both images are flat and hands them to
 * the worker pool, each thread using its own Rows; otherwise one thread does it all through
 * runRows. The depth classes supply the pixel arithmetic, and the two 32-bit classes replace the
 * horizontal pass with loops of their own.
 */
#include "core/base/exScaleImageHQ.h"

#include "core/base/messageSink.h"
#include "platform/workerPool.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace morvane {
namespace {

using i64 = std::int64_t;

// The 16.16 split of a span: whole pixels, the partial weights and the horizontal scale.
struct Span {
    // Complete pixels between the two partial ends; -1 when the span touches no pixel border, and
    // then left and right carry no usable weights.
    i64 whole;
    std::int32_t left, right;
    float scale;
};

// Splits [left, right) in 16.16. For 0x8000 to 0x28000 the result is whole 1, left and right
// 0x8000 (half a pixel each) and scale 1 / 2.0 = 0.5. A span from 0 to 0x8000 touches a border, so
// whole is 0, right is 0x8000 and scale is 2, which gives the pixel's own value again.
Span splitSpan(i64 left, i64 right) {
    Span s;
    s.whole = (fixedFloor(right) - fixedCeil(left)) >> 16;
    s.left = std::int32_t(fixedCeil(left) - left);
    s.right = std::int32_t(right - fixedFloor(right));
    // Inside a single pixel the callers take that pixel at full weight, so it must not be scaled.
    if (s.whole < 0) {
        s.scale = 1.0f;
    } else {
        const float w = float(right - left) / 65536.0f;
        s.scale = w == 1.0f ? 1.0f : 1.0f / w;
    }
    return s;
}

// Widens four bytes to four floats by interleaving with zero twice, which keeps them unsigned. The
// memcpy reads exactly four bytes at any alignment, so the last pixel of a row can be loaded
// without touching what follows it.
__m128 widen(const std::uint8_t *p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_cvtsi32_si128(v);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
}

} // namespace

bool SimdBuf::resize(std::int32_t count) {
    // Cleared first, so that a failed resize reports 0 floats rather than the old count.
    count_ = 0;
    array_.release();
    if (count <= 0 || !array_.resize(std::uint64_t(count)))
        return false;
    count_ = count;
    return true;
}

ExScaleImageHQ::ExScaleImageHQ(BMPIF *src, BMPIF *dst, std::int32_t ch)
    : ScaleImageHQ(src, dst), channels(ch) {
    // The source's size is taken without a validity test.
    if (src) {
        srcSize = src->getSize();
        srcBox = Box::fromSize(srcSize);
    }
}

bool ExScaleImageHQ::Rows::allocate(std::int32_t count) {
    for (SimdBuf *b : {&cache[0], &cache[1], &cache[2], &sum, &columnScale}) {
        if (!b->resize(count))
            return false;
        std::fill_n(b->data(), count, 0.0f);
    }
    // The tags are reset last: the zeroed cache rows hold no source row yet.
    std::fill_n(tag, 3, kEmpty);
    failed = false;
    return true;
}

bool ExScaleImageHQ::prepare() {
    if (!ScaleImageHQ::prepare())
        return false;
    // Multiplied in 64 bits because channels * width may exceed the 32-bit row length that the
    // buffers take.
    const i64 n = i64{channels} * dstBox.w;
    if (n <= 0 || n > 0x7FFFFFFF)
        return false;
    rowFloats = std::int32_t(n);
    rows_.clear();
    rows_.push_back(std::make_unique<Rows>());
    return rows_[0]->allocate(rowFloats);
}

void ExScaleImageHQ::fillChannels(float *column, float value) {
    std::fill_n(column, channels, value);
}

void ExScaleImageHQ::storeRow(std::uint8_t *dst, const float *row, std::int32_t count) {
    const i64 n = i64{count} * channels;
    for (i64 k = 0; k < n; ++k)
        dst[k] = truncByte(row[k]);
}

// The pointer starts at the pixel holding x, so the spans only need offsets relative to it. out is
// zeroed first because the accumulate calls add to it, and the scales are applied in one sweep
// once the sums are complete.
bool ExScaleImageHQ::reduceSourceRow(std::int32_t row, float *out, float *scale, std::int32_t x,
                                     std::int32_t step, std::int32_t count) {
    const std::uint8_t *p = srcBMP->rowAt(x >> 16, row);
    if (!p)
        return false;
    __builtin_prefetch(p);
    const std::int32_t bpp = srcBMP->getBytesPerPixel();
    std::fill_n(out, i64{count} * channels, 0.0f);
    i64 left = x;
    for (std::int32_t c = 0; c < count; ++c) {
        const i64 right = left + step;
        const Span s = splitSpan(left, right);
        float *column = out + i64{c} * channels;
        if (s.whole < 0)
            accumulate(column, p);
        else
            accumulateRun(p, column, s.left, s.right, std::int32_t(s.whole), bpp);
        // Moves to the pixel in which the next span starts. With left 0 and step 0x18000 it
        // advances one pixel, not two: pixel 1 is half covered by this column and is read again
        // for the other half by the next.
        p += ((right >> 16) - (left >> 16)) * bpp;
        fillChannels(scale + i64{c} * channels, s.scale);
        left = right;
    }
    for (i64 k = 0, n = i64{count} * channels; k < n; ++k)
        out[k] *= scale[k];
    return true;
}

// Only cache row 0 is searched, since it is the one carried over between destination rows. A
// failed reduction still returns a pointer, with failed set, so the caller must test the flag
// before storing anything computed from it.
const float *ExScaleImageHQ::reducedRow(Rows &rows, std::int32_t i, int into, std::int32_t x,
                                        std::int32_t count) {
    if (rows.tag[0] == i)
        return rows.cache[0].data();
    if (!reduceSourceRow(i, rows.cache[into].data(), rows.columnScale.data(), x, stepX, count)) {
        rows.failed = true;
        rows.tag[into] = kEmpty;
    } else {
        rows.tag[into] = i;
    }
    return rows.cache[into].data();
}

// Weights the source rows under [y, y + stepY). With y = 0x8000 and stepY = 0x20000 the weights
// are 0.5, 1 and 0.5, and h ends at 2. The partial top row goes through cache row 0, full rows
// through row 1 and the partial bottom row through row 2.
const float *ExScaleImageHQ::sumSourceRows(Rows &rows, std::int32_t x, std::int32_t y,
                                           std::int32_t count) {
    std::int32_t i = y >> 16;
    const i64 end = i64{y} + stepY;
    const i64 whole = (fixedFloor(end) - fixedCeil(y)) >> 16;
    // The span lies within one source row, so its reduced row is returned directly, with neither
    // bias nor division. The pointer leads into the cache and is valid until the next call with
    // the same Rows.
    if (whole < 0)
        return reducedRow(rows, i, 0, x, count);

    float *sum = rows.sum.data();
    const i64 n = rowFloats;
    float h;
    if (y & 0xFFFF) {
        const float t = float(fixedCeil(y) - y) / 65536.0f;
        const float *r = reducedRow(rows, i, 0, x, count);
        for (i64 k = 0; k < n; ++k)
            sum[k] = r[k] * t;
        h = t;
        ++i;
    } else {
        std::fill_n(sum, n, 0.0f);
        h = 0.0f;
    }
    for (i64 w = 0; w < whole; ++w, ++i) {
        // Each full row overwrites cache row 1, which is enough because its values are already in
        // the sum; the last one stays there for the hand-over below.
        const float *r = reducedRow(rows, i, 1, x, count);
        for (i64 k = 0; k < n; ++k)
            sum[k] += r[k];
        h += 1.0f;
    }
    // A span ending exactly on a row border has no bottom part. Skipping it matters, as row i
    // would then lie beyond the span and possibly beyond the image.
    if (const std::int32_t b = std::int32_t(end & 0xFFFF)) {
        const float bw = float(b) / 65536.0f;
        const float *r = reducedRow(rows, i, 2, x, count);
        for (i64 k = 0; k < n; ++k)
            sum[k] += r[k] * bw;
        h += bw;
    }
    // storeRow truncates, so a sum that float rounding left just under an integer would lose a
    // whole level; with h = 1, 199.9999 becomes 200.0199 and is stored as 200.
    for (i64 k = 0; k < n; ++k)
        sum[k] += 0.02f;
    // The last reduced row becomes cache row 0 for the next destination row.
    std::int32_t *tag = rows.tag;
    // The lowest row read is the one the next destination row may share, hence row 2 before row 1.
    // If neither was filled, cache row 0 already holds it.
    const int last = tag[2] != kEmpty ? 2 : tag[1] != kEmpty ? 1 : 0;
    if (last) {
        std::memcpy(rows.cache[0].data(), rows.cache[last].data(), std::size_t(n) * sizeof(float));
        tag[0] = tag[last];
    }
    // Left set, these tags would make the next call take an old row for its last one.
    tag[1] = tag[2] = kEmpty;
    const float inv = 1.0f / h;
    for (i64 k = 0; k < n; ++k)
        sum[k] *= inv;
    return sum;
}

bool ExScaleImageHQ::runRows(Rows &rows, std::int32_t first, std::int32_t last, Point origin) {
    // Start position computed directly in 64 bits, equal to what stepping from the first row would
    // give, so band limits don't alter the result. With stepY = 0x18000, a band 16 rows down
    // starts 0x180000, or 24 source rows, below the origin.
    i64 y = origin.y + i64{first - dstBox.y} * stepY;
    for (std::int32_t i = first; i < last; ++i) {
        const float *row = sumSourceRows(rows, origin.x, std::int32_t(y), dstBox.w);
        std::uint8_t *d = dstBMP->rowAt(dstBox.x, i);
        // Tested before storing, so a row built from a failed reduction never reaches the
        // destination.
        if (rows.failed || !d)
            return false;
        storeRow(d, row, dstBox.w);
        dstBMP->commitRow(dstBox.x, i, dstBox.w);
        y += stepY;
    }
    return true;
}

bool ExScaleImageHQ::run() {
    if (rows_.empty())
        return false;
    const Point origin = runOrigin();
    Rows &own = *rows_[0];
    own.failed = false;
    // Rows of flat images are plain memory that any thread may take; other images (block
    // images through a row cache) stay with one thread.
    const bool shared = srcBMP->isFlat() && dstBMP->isFlat();
    // Rounded up so that a short last band is counted: 40 rows make 3 bands, of 16, 16 and 8 rows.
    const std::int32_t bands = shared ? (dstBox.h + kBandRows - 1) / kBandRows : 1;
    WorkerPool &pool = WorkerPool::instance();
    const std::size_t threads = pool.threadsFor(std::size_t(bands), 1);
    // All sets exist before the pool starts, because the bands index rows_ without a lock and
    // growing the vector meanwhile would move its storage. Sets from an earlier run are reused.
    while (rows_.size() < threads) {
        rows_.push_back(std::make_unique<Rows>());
        if (!rows_.back()->allocate(rowFloats))
            return false;
    }
    if (bands <= 1 || threads <= 1)
        return runRows(own, dstBox.y, dstBox.y + dstBox.h, origin);
    // Bands only ever change this from true to false, so relaxed stores suffice and their order is
    // irrelevant. A failed band does not stop the others, and the destination may then be partly
    // written.
    std::atomic<bool> ok{true};
    pool.run(std::size_t(bands), 1, [&](std::size_t band) {
        Rows &rows = *rows_[WorkerPool::threadSlot()];
        // A band reduces its own first rows: what another band left in the cache is no help.
        std::fill_n(rows.tag, 3, kEmpty);
        rows.failed = false;
        const std::int32_t first = dstBox.y + std::int32_t(band) * kBandRows;
        const std::int32_t last = std::min(first + kBandRows, dstBox.y + dstBox.h);
        if (!runRows(rows, first, last, origin))
            ok.store(false, std::memory_order_relaxed);
    });
    return ok.load();
}

namespace {

// The messages of a format check, by depth.
struct FormatMessages {
    const char *input;
    const char *output;
};

template <int Bpp>
constexpr FormatMessages kFormatMessages{"ExScaleImageHQ8: input image data is NOT BPP8!\n",
                                         "ExScaleImageHQ8: output image data is NOT BPP8!\n"};
template <>
constexpr FormatMessages kFormatMessages<32>{"ExScaleImageHQ32: input image data is NOT BPP32!\n",
                                             "ExScaleImageHQ32: output image data is NOT BPP32!\n"};

} // namespace

template <int Bpp> bool ExScaleImageHQDepth<Bpp>::checkFormat() {
    if (!srcBMP || srcBMP->getBpp() != Bpp) {
        logError(kFormatMessages<Bpp>.input);
        return false;
    }
    // A destination that is absent or not yet valid passes; its depth counts only once it is
    // valid.
    if (dstBMP && dstBMP->isValid() && dstBMP->getBpp() != Bpp) {
        logError(kFormatMessages<Bpp>.output);
        return false;
    }
    return true;
}

template <int Bpp>
void ExScaleImageHQDepth<Bpp>::accumulateWeighted(float *acc, const std::uint8_t *p, float w) {
    for (int k = 0; k < kChannels; ++k)
        acc[k] += float(p[k]) * w;
}

template <int Bpp> void ExScaleImageHQDepth<Bpp>::accumulate(float *acc, const std::uint8_t *p) {
    for (int k = 0; k < kChannels; ++k)
        acc[k] += float(p[k]);
}

template <int Bpp>
void ExScaleImageHQDepth<Bpp>::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    if constexpr (Bpp == 32) {
        // The bias is added after the multiplication here, to the average itself, and the result
        // is rounded.
        const float r = fastReciprocal(area);
        for (int k = 0; k < kChannels; ++k)
            dst[k] = roundToByte(acc[k] * r + 0.01f);
    } else {
        // Here the bias joins the sum before an exact division, so its effect shrinks as the area
        // grows: over an area of 4 it adds 0.0025.
        dst[0] = truncByte((acc[0] + 0.01f) / area);
    }
}

template class ExScaleImageHQDepth<8>;
template class ExScaleImageHQDepth<32>;

// The plain horizontal pass without a virtual call per pixel; same operations as the
// generic pass.
bool ExScaleImageHQ32::reduceSourceRow(std::int32_t row, float *out, float *scale, std::int32_t x,
                                       std::int32_t step, std::int32_t count) {
    const std::uint8_t *p = srcBMP->rowAt(x >> 16, row);
    if (!p)
        return false;
    __builtin_prefetch(p);
    i64 left = x;
    for (std::int32_t c = 0; c < count; ++c, out += 4, scale += 4) {
        const i64 right = left + step;
        const Span s = splitSpan(left, right);
        float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        const std::uint8_t *q = p;
        if (s.whole < 0) {
            a0 = q[0], a1 = q[1], a2 = q[2], a3 = q[3];
        } else {
            if (s.left > 0) {
                const float w = float(s.left) / 65536.0f;
                a0 += q[0] * w, a1 += q[1] * w, a2 += q[2] * w, a3 += q[3] * w;
                q += 4;
            }
            for (i64 k = 0; k < s.whole; ++k, q += 4)
                a0 += q[0], a1 += q[1], a2 += q[2], a3 += q[3];
            // When the span ends on a pixel border, q already points past the last covered pixel,
            // which may be the end of the row, so it must not be read.
            if (s.right >= 1) {
                const float w = float(s.right) / 65536.0f;
                a0 += q[0] * w, a1 += q[1] * w, a2 += q[2] * w, a3 += q[3] * w;
            }
        }
        out[0] = a0 * s.scale, out[1] = a1 * s.scale, out[2] = a2 * s.scale;
        out[3] = a3 * s.scale;
        scale[0] = scale[1] = scale[2] = scale[3] = s.scale;
        p += ((right >> 16) - (left >> 16)) * 4;
        left = right;
    }
    return true;
}

void ExScaleImageHQ32Simd::accumulateWeighted(float *acc, const std::uint8_t *p, float w) {
    _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), _mm_mul_ps(widen(p), _mm_set1_ps(w))));
}

void ExScaleImageHQ32Simd::accumulate(float *acc, const std::uint8_t *p) {
    _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), widen(p)));
}

void ExScaleImageHQ32Simd::storeAverage(std::uint8_t *dst, const float *acc, float area) {
    const float r = fastReciprocal(area);
    // The bias is smaller than the 0.01 of the plain class, so the two forms may differ by a level
    // when an average falls close to a rounding limit.
    for (int k = 0; k < 4; ++k)
        dst[k] = roundToByte(acc[k] * r + 0.0001f);
}

// Adds left part, whole pixels and right part in the same order as the plain loop, since float
// sums depend on order. The unaligned stores put no demand on out or scale.
bool ExScaleImageHQ32Simd::reduceSourceRow(std::int32_t row, float *out, float *scale,
                                           std::int32_t x, std::int32_t step, std::int32_t count) {
    const std::uint8_t *p = srcBMP->rowAt(x >> 16, row);
    if (!p)
        return false;
    __builtin_prefetch(p);
    i64 left = x;
    for (std::int32_t c = 0; c < count; ++c, out += 4, scale += 4) {
        const i64 right = left + step;
        const Span s = splitSpan(left, right);
        __m128 acc;
        const std::uint8_t *q = p;
        if (s.whole < 0) {
            acc = widen(q);
        } else {
            acc = _mm_setzero_ps();
            if (s.left > 0) {
                acc = _mm_mul_ps(widen(q), _mm_set1_ps(float(s.left) / 65536.0f));
                q += 4;
            }
            for (i64 k = 0; k < s.whole; ++k, q += 4)
                acc = _mm_add_ps(acc, widen(q));
            if (s.right >= 1)
                acc = _mm_add_ps(acc, _mm_mul_ps(widen(q), _mm_set1_ps(float(s.right) / 65536.0f)));
        }
        const __m128 sc = _mm_set1_ps(s.scale);
        _mm_storeu_ps(out, _mm_mul_ps(acc, sc));
        _mm_storeu_ps(scale, sc);
        p += ((right >> 16) - (left >> 16)) * 4;
        left = right;
    }
    return true;
}

// The scaler lives for this one call, so no reduced rows or thread buffers are kept between calls.
bool scaleImageHQ32(int level, BMPIF *src, BMPIF *dst, const Box &srcBox, const Box &dstBox) {
    if (level >= 2) {
        ExScaleImageHQ32Simd scaler(src, dst);
        return scaler.scale(srcBox, dstBox);
    }
    ExScaleImageHQ32 scaler(src, dst);
    return scaler.scale(srcBox, dstBox);
}

} // namespace morvane
