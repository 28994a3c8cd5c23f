#pragma once

#include "core/base/alignedArray.h"
#include "core/base/scaleImageHQ.h"

#include <memory>
#include <vector>

namespace morvane {

// An aligned float array for the row arithmetic of the separable scalers.
class SimdBuf {
public:
    SimdBuf() : array_(sizeof(float)) {}
    // Replaces the array by one of count floats (contents undefined); false when that fails.
    bool resize(std::int32_t count);
    void release() { array_.release(); }
    std::int32_t count() const { return count_; }
    float *data() { return array_.as<float>(); }

private:
    AlignedArray array_;
    std::int32_t count_ = 0;
};

// The area average of a whole destination box computed separably: each source row is first
// reduced horizontally into floats (one value per destination column and channel), then each
// destination row is the weighted sum of the reduced rows it covers. Reduced rows are cached,
// so a source row shared by two destination rows is reduced once.
//
// A destination value is truncate((sum over covered rows of weight * horizontal average
// + 0.02) / total row weight), saturated; when its span lies inside one source row it is the
// truncated horizontal average. The single-pixel path is that of ScaleImageHQ.
//
// Between flat images (rows straight in memory) bands of destination rows run on the worker
// threads, each with rows of its own; a destination row's value does not depend on which rows
// were reduced before it, so the result is that of one thread.
class ExScaleImageHQ : public ScaleImageHQ {
public:
    ExScaleImageHQ(BMPIF *src, BMPIF *dst, std::int32_t channels);

    bool prepare() override;
    bool run() override;

    // Writes value into the channels floats of one column.
    virtual void fillChannels(float *column, float value);
    // Converts count pixels of floats to bytes, truncating and saturating to 0..255.
    virtual void storeRow(std::uint8_t *dst, const float *row, std::int32_t count);

    // Destination rows a band of the worker threads takes.
    static constexpr std::int32_t kBandRows = 16;
    // The source row a cache row holds; kEmpty when none.
    static constexpr std::int32_t kEmpty = 0x1000000;

    // The working rows of one thread: three reduced source rows, the vertical sum and the
    // horizontal scale of each column.
    struct Rows {
        SimdBuf cache[3];
        SimdBuf sum;
        SimdBuf columnScale;
        std::int32_t tag[3] = {kEmpty, kEmpty, kEmpty};
        bool failed = false;
        // Sizes every row to count floats, zeroed, and empties the cache; false when that fails.
        bool allocate(std::int32_t count);
    };

    std::int32_t channels;
    std::int32_t rowFloats = 0;

protected:
    // Horizontal pass of source row `row` into out, starting at 16.16 x; scale receives each
    // column's horizontal scale.
    virtual bool reduceSourceRow(std::int32_t row, float *out, float *scale, std::int32_t x,
                                 std::int32_t step, std::int32_t count);
    // Vertical pass for the destination row whose source span is [y, y + stepY).
    const float *sumSourceRows(Rows &rows, std::int32_t x, std::int32_t y, std::int32_t count);

private:
    // The cache row of rows that holds source row i, reduced into cache row `into` when none
    // does.
    const float *reducedRow(Rows &rows, std::int32_t i, int into, std::int32_t x,
                            std::int32_t count);
    // Destination rows [first, last) into the destination; false when a row could not be had.
    bool runRows(Rows &rows, std::int32_t first, std::int32_t last, Point origin);
    // One per thread taking part; the first is made by prepare.
    std::vector<std::unique_ptr<Rows>> rows_;
};

// The separable scaler at one pixel depth, Bpp 32 or 8, with the pixel arithmetic of the
// per-pixel scaler of that depth: four channels whose store rounds after the fast reciprocal
// (ScaleImageHQ32), or one channel whose store divides exactly and truncates (ScaleImageHQ8).
// Both images must have that depth.
template <int Bpp> class ExScaleImageHQDepth : public ExScaleImageHQ {
public:
    static_assert(Bpp == 8 || Bpp == 32);
    static constexpr std::int32_t kChannels = Bpp / 8;

    ExScaleImageHQDepth(BMPIF *src, BMPIF *dst) : ExScaleImageHQ(src, dst, kChannels) {}
    bool checkFormat() override;
    void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) override;
    void accumulate(float *acc, const std::uint8_t *pixel) override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;
};

extern template class ExScaleImageHQDepth<8>;
extern template class ExScaleImageHQDepth<32>;

class ExScaleImageHQ8 : public ExScaleImageHQDepth<8> {
public:
    using ExScaleImageHQDepth::ExScaleImageHQDepth;
};

class ExScaleImageHQ32 : public ExScaleImageHQDepth<32> {
public:
    using ExScaleImageHQDepth::ExScaleImageHQDepth;

protected:
    bool reduceSourceRow(std::int32_t row, float *out, float *scale, std::int32_t x,
                         std::int32_t step, std::int32_t count) override;
};

// ExScaleImageHQ32 with vector accumulation: a pixel's four bytes are widened to four floats in
// one operation, in the same order of operations per channel.
class ExScaleImageHQ32Simd : public ExScaleImageHQ32 {
public:
    using ExScaleImageHQ32::ExScaleImageHQ32;
    void accumulateWeighted(float *acc, const std::uint8_t *pixel, float weight) override;
    void accumulate(float *acc, const std::uint8_t *pixel) override;
    void storeAverage(std::uint8_t *dst, const float *acc, float area) override;

protected:
    bool reduceSourceRow(std::int32_t row, float *out, float *scale, std::int32_t x,
                         std::int32_t step, std::int32_t count) override;
};

// Scales with the vector form when the processor level is 2 (SSE) or more, else the plain one.
bool scaleImageHQ32(int level, BMPIF *src, BMPIF *dst, const Box &srcBox, const Box &dstBox);

} // namespace morvane
