/*
 * Computes means, medians, convolutions, mirrors, copies and mask merges on single 8-bit planes
 * given as a pointer and a row step. Mean and median carry column totals from one row to the next
 * and a window total from one pixel to the next, so their loops must run top to bottom and left to
 * right. Convolution starts afresh at each pixel. Nothing here tests image bounds, so callers must
 * make sure the neighbourhood can be read.
 */
#include "core/filters/planeKernels.h"
#include "core/base/pixelMath.h"
#include "platform/cpuLevel.h"

#include <cstring>
#include <vector>

namespace morvane {

void boxFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                std::int32_t dstStep, Size size, const BoxKernel &k) {
    if (size.w <= 0 || size.h <= 0)
        return;
    // The window of the last output sticks out by maskW - 1 columns: 64 outputs under a mask 5
    // wide read 68 columns.
    const std::int32_t cols = size.w + k.maskW - 1;
    const std::uint32_t n =
        static_cast<std::uint32_t>(k.maskW) * static_cast<std::uint32_t>(k.maskH);
    static const bool avx2 = cpuHasAvx2();
    // A column of 257 rows sums to at most 257 * 255 = 65535, the largest value a 16-bit column
    // sum holds.
    if (avx2 && n < 65536 && k.maskH <= 257) {
        boxFilter8Avx2(src, srcStep, dst, dstStep, size, k);
        return;
    }
    // Adding half before dividing rounds to nearest. With n = 9 and half = 4, a sum of 13 gives 17
    // / 9 = 1 and a sum of 14 gives 18 / 9 = 2.
    const std::uint32_t half = n / 2;
    // (sum + half) / n as a multiply by the reciprocal with 40 fraction bits, rounded up: exact
    // for every dividend below 2^40 / n, and the dividends stay below 256 n with n below 2^16.
    const std::uint64_t reciprocal = ((std::uint64_t{1} << 40) + n - 1) / n;
    // Larger masks lie outside the range where the reciprocal is exact and use the true division.
    const bool exactByReciprocal = n < 65536;
    // Column sums over maskH rows, for every column the row of outputs reads.
    std::vector<std::uint32_t> colSum(static_cast<std::size_t>(cols), 0);
    // Column 0 is now the leftmost mask column of output 0, so the window of output x covers
    // columns x to x + maskW - 1.
    const std::uint8_t *base = src - k.anchorX;
    for (std::int32_t j = 0; j < k.maskH; ++j) {
        const std::uint8_t *r = rowOf(base, srcStep, j - k.anchorY);
        for (std::int32_t c = 0; c < cols; ++c)
            colSum[static_cast<std::size_t>(c)] += r[c];
    }
    for (std::int32_t y = 0; y < size.h; ++y) {
        if (y > 0) {
            const std::uint8_t *out = rowOf(base, srcStep, y - 1 - k.anchorY);
            const std::uint8_t *in = rowOf(base, srcStep, y - 1 - k.anchorY + k.maskH);
            // The difference can drop below 0 and wrap, but unsigned addition wraps it back: 300
            // with 10 entering and 50 leaving ends at 260.
            for (std::int32_t c = 0; c < cols; ++c)
                colSum[static_cast<std::size_t>(c)] += static_cast<std::uint32_t>(in[c]) - out[c];
        }
        std::uint8_t *d = rowOf(dst, dstStep, y);
        std::uint32_t sum = 0;
        for (std::int32_t c = 0; c < k.maskW; ++c)
            sum += colSum[static_cast<std::size_t>(c)];
        for (std::int32_t x = 0; x < size.w; ++x) {
            // One column enters on the right and one leaves on the left: with maskW = 3, the step
            // to x = 1 adds column 3 and removes column 0.
            if (x > 0)
                sum += colSum[static_cast<std::size_t>(x + k.maskW - 1)] -
                       colSum[static_cast<std::size_t>(x - 1)];
            d[x] = static_cast<std::uint8_t>(exactByReciprocal ? ((sum + half) * reciprocal) >> 40
                                                               : (sum + half) / n);
        }
    }
}

namespace {

// Constant-time median (Perreault and Hebert): one histogram per source column over the
// mask's rows, kept while the rows slide down, and the mask's histogram in two levels, 16
// coarse bins of 16 levels each and the 256 fine levels, slid along a row by adding the
// entering column and removing the leaving one. Fine bins are brought up to date only for the
// coarse bin the median falls in, so a pixel costs about the same at any radius.
struct MedianScratch {
    std::vector<std::uint16_t> fine;   // columns x 256
    std::vector<std::uint16_t> coarse; // columns x 16
};

constexpr int kCoarse = 16;

void addColumn(std::uint16_t *to, const std::uint16_t *col, int n) {
    for (int i = 0; i < n; ++i)
        to[i] = static_cast<std::uint16_t>(to[i] + col[i]);
}

// The leaving column was added earlier, so no bin falls below 0.
void slideColumn(std::uint16_t *to, const std::uint16_t *in, const std::uint16_t *out, int n) {
    for (int i = 0; i < n; ++i)
        to[i] = static_cast<std::uint16_t>(to[i] + in[i] - out[i]);
}

} // namespace

void medianFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                   std::int32_t dstStep, Size size, const BoxKernel &k) {
    if (size.w <= 0 || size.h <= 0)
        return;
    const std::int32_t cols = size.w + k.maskW - 1;
    // The median is the value of rank n / 2 of the sorted mask.
    const std::uint32_t rank =
        static_cast<std::uint32_t>(k.maskW) * static_cast<std::uint32_t>(k.maskH) / 2;
    // One scratch per thread keeps its memory between calls without being shared. assign() zeroes
    // the counts, so nothing is left from the call before.
    thread_local MedianScratch scratch;
    scratch.fine.assign(static_cast<std::size_t>(cols) * 256, 0);
    scratch.coarse.assign(static_cast<std::size_t>(cols) * kCoarse, 0);
    std::uint16_t *const fine = scratch.fine.data();
    std::uint16_t *const coarse = scratch.coarse.data();
    const std::uint8_t *base = src - k.anchorX;
    // Adds (delta 1) or removes (delta -1) one source row in the column histograms. Both levels
    // change together, so a coarse bin stays the sum of its 16 fine ones; the search below relies
    // on that. Level 183 goes to coarse bin 183 >> 4 = 11.
    const auto countRow = [&](std::int32_t row, int delta) {
        const std::uint8_t *r = rowOf(base, srcStep, row - k.anchorY);
        for (std::int32_t c = 0; c < cols; ++c) {
            const std::uint8_t v = r[c];
            std::uint16_t &f = fine[static_cast<std::size_t>(c) * 256 + v];
            std::uint16_t &g = coarse[static_cast<std::size_t>(c) * kCoarse + (v >> 4)];
            f = static_cast<std::uint16_t>(f + delta);
            g = static_cast<std::uint16_t>(g + delta);
        }
    };
    for (std::int32_t j = 0; j < k.maskH; ++j)
        countRow(j, 1);
    const auto fineOf = [&](std::int32_t c, int bin) {
        return fine + static_cast<std::size_t>(c) * 256 + bin * kCoarse;
    };
    for (std::int32_t y = 0; y < size.h; ++y) {
        // The rows must slide before the window histograms are built, since those are sums of the
        // column histograms.
        if (y > 0) {
            countRow(y - 1, -1);
            countRow(y - 1 + k.maskH, 1);
        }
        alignas(32) std::uint16_t hc[kCoarse] = {};
        alignas(32) std::uint16_t hf[256] = {};
        // The first mask column whose fine counts are in hf, per coarse bin (-1: none yet).
        std::int32_t current[kCoarse];
        // The column histograms have just changed, so fine counts from the row above are out of
        // date and each bin starts as not loaded.
        std::fill(current, current + kCoarse, -1);
        for (std::int32_t c = 0; c < k.maskW; ++c)
            addColumn(hc, coarse + static_cast<std::size_t>(c) * kCoarse, kCoarse);
        std::uint8_t *d = rowOf(dst, dstStep, y);
        for (std::int32_t x = 0; x < size.w; ++x) {
            if (x > 0)
                slideColumn(hc, coarse + static_cast<std::size_t>(x - 1 + k.maskW) * kCoarse,
                            coarse + static_cast<std::size_t>(x - 1) * kCoarse, kCoarse);
            std::uint32_t below = 0;
            int bin = 0;
            // Skips bins until the one holding the value of the wanted rank. A 3 x 3 mask has rank
            // 4, so this stops where the running count first exceeds 4, at the fifth smallest
            // value. It must stop, because the bins together hold all maskW * maskH pixels, more
            // than rank.
            while (below + hc[bin] <= rank)
                below += hc[bin++];
            std::uint16_t *seg = hf + bin * kCoarse;
            const std::int32_t from = current[bin];
            // If the window has moved by its full width since this bin was last loaded, no column
            // is shared and the 16 counts are rebuilt.
            if (from < 0 || x - from >= k.maskW) {
                std::fill(seg, seg + kCoarse, std::uint16_t{0});
                for (std::int32_t c = x; c < x + k.maskW; ++c)
                    addColumn(seg, fineOf(c, bin), kCoarse);
            } else {
                // Catches up on the skipped steps. With maskW = 5, from = 2 and x = 4, columns 2
                // and 3 leave while 7 and 8 enter, which leaves the window 4 to 8.
                for (std::int32_t c = from; c < x; ++c)
                    slideColumn(seg, fineOf(c + k.maskW, bin), fineOf(c, bin), kCoarse);
            }
            current[bin] = x;
            int level = 0;
            // below continues from the coarse search, and these 16 counts add up to hc[bin], so
            // the loop ends inside the segment. Bin 11 and level 7 give 11 * 16 + 7 = 183.
            while (below + seg[level] <= rank)
                below += seg[level++];
            d[x] = static_cast<std::uint8_t>(bin * kCoarse + level);
        }
    }
}

void convolve8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
               std::int32_t dstStep, Size size, const BoxKernel &k, const std::int32_t *weights,
               std::int32_t divisor) {
    // Widened before the sign change, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const std::int64_t d = divisor < 0 ? -static_cast<std::int64_t>(divisor) : divisor;
    const std::int64_t sign = divisor < 0 ? -1 : 1;
    for (std::int32_t y = 0; y < size.h; ++y) {
        std::uint8_t *out = rowOf(dst, dstStep, y);
        for (std::int32_t x = 0; x < size.w; ++x) {
            std::int64_t sum = 0;
            const std::int32_t *w = weights;
            for (std::int32_t j = 0; j < k.maskH; ++j) {
                const std::uint8_t *r = rowOf(src, srcStep, y + j - k.anchorY) + x - k.anchorX;
                for (std::int32_t i = 0; i < k.maskW; ++i)
                    sum += static_cast<std::int64_t>(*w++) * r[i];
            }
            // Moving the divisor's sign to the sum leaves a positive d for the rounding below.
            sum *= sign;
            // Division truncates, so negative sums are negated, rounded and negated back: with d =
            // 4, a sum of 10 gives 12 / 4 = 3 and -10 gives -3.
            const std::int64_t q = sum >= 0 ? (sum + d / 2) / d : -((-sum + d / 2) / d);
            out[x] = static_cast<std::uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
        }
    }
}

void mirror8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst, std::int32_t dstStep,
             Size size, bool horizontal) {
    for (std::int32_t y = 0; y < size.h; ++y) {
        std::uint8_t *d = rowOf(dst, dstStep, y);
        if (horizontal) {
            // Points at the last pixel of the source row, which is then read backwards. src and
            // dst must not overlap, or pixels would be overwritten before they are read.
            const std::uint8_t *s = rowOf(src, srcStep, y) + size.w - 1;
            for (std::int32_t x = 0; x < size.w; ++x)
                d[x] = *(s - x);
        } else {
            std::memcpy(d, rowOf(src, srcStep, size.h - 1 - y), static_cast<std::size_t>(size.w));
        }
    }
}

void copy8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst, std::int32_t dstStep,
           Size size) {
    // Copying row by row lets the two steps differ, also in sign, and leaves the bytes between
    // rows alone.
    for (std::int32_t y = 0; y < size.h; ++y)
        std::memcpy(rowOf(dst, dstStep, y), rowOf(src, srcStep, y),
                    static_cast<std::size_t>(size.w));
}

void fill8(std::uint8_t *dst, std::int32_t dstStep, Size size, std::uint8_t value) {
    for (std::int32_t y = 0; y < size.h; ++y)
        std::memset(rowOf(dst, dstStep, y), value, static_cast<std::size_t>(size.w));
}

void maskMerge8(std::uint8_t *u, std::int32_t uStep, const std::uint8_t *f, std::int32_t fStep,
                const std::uint8_t *m, std::int32_t mStep, Size size) {
    for (std::int32_t y = 0; y < size.h; ++y) {
        std::uint8_t *ur = rowOf(u, uStep, y);
        const std::uint8_t *fr = rowOf(f, fStep, y);
        const std::uint8_t *mr = rowOf(m, mStep, y);
        for (std::int32_t x = 0; x < size.w; ++x) {
            const std::uint32_t w = mr[x];
            // Mask 0 gives back u and 255 gives exactly f. In between the result is rounded down:
            // u = 100, f = 200 and w = 128 give (12700 + 25600) / 255 = 150.
            ur[x] = static_cast<std::uint8_t>((ur[x] * (255u - w) + fr[x] * w) / 255u);
        }
    }
}

} // namespace morvane
