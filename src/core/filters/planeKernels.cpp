#include "core/filters/planeKernels.h"

#include <cstring>
#include <vector>

namespace morvane {

namespace {

const std::uint8_t *rowOf(const std::uint8_t *p, std::int32_t step, std::int32_t y) {
    return p + static_cast<std::int64_t>(y) * step;
}
std::uint8_t *rowOf(std::uint8_t *p, std::int32_t step, std::int32_t y) {
    return p + static_cast<std::int64_t>(y) * step;
}

} // namespace

void boxFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                std::int32_t dstStep, Size size, const BoxKernel &k) {
    if (size.w <= 0 || size.h <= 0)
        return;
    const std::int32_t cols = size.w + k.maskW - 1;
    const std::uint32_t n =
        static_cast<std::uint32_t>(k.maskW) * static_cast<std::uint32_t>(k.maskH);
    const std::uint32_t half = n / 2;
    // Column sums over maskH rows, for every column the row of outputs reads.
    std::vector<std::uint32_t> colSum(static_cast<std::size_t>(cols), 0);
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
            for (std::int32_t c = 0; c < cols; ++c)
                colSum[static_cast<std::size_t>(c)] += static_cast<std::uint32_t>(in[c]) - out[c];
        }
        std::uint8_t *d = rowOf(dst, dstStep, y);
        std::uint32_t sum = 0;
        for (std::int32_t c = 0; c < k.maskW; ++c)
            sum += colSum[static_cast<std::size_t>(c)];
        for (std::int32_t x = 0; x < size.w; ++x) {
            if (x > 0)
                sum += colSum[static_cast<std::size_t>(x + k.maskW - 1)] -
                       colSum[static_cast<std::size_t>(x - 1)];
            d[x] = static_cast<std::uint8_t>((sum + half) / n);
        }
    }
}

namespace {

// Histogram of a sliding square that tracks its median: med is the median level and below the
// number of values under it.
struct MedianHistogram {
    std::uint32_t counts[256] = {};
    std::int32_t med = 0;
    std::uint32_t below = 0;
    std::uint32_t half = 0;

    void add(std::uint8_t v) {
        ++counts[v];
        if (v < med)
            ++below;
    }
    void remove(std::uint8_t v) {
        --counts[v];
        if (v < med)
            --below;
    }
    std::uint8_t median() {
        while (below > half) {
            --med;
            below -= counts[med];
        }
        while (below + counts[med] <= half) {
            below += counts[med];
            ++med;
        }
        return static_cast<std::uint8_t>(med);
    }
};

} // namespace

void medianFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                   std::int32_t dstStep, Size size, const BoxKernel &k) {
    if (size.w <= 0 || size.h <= 0)
        return;
    MedianHistogram h;
    h.half = static_cast<std::uint32_t>(k.maskW) * static_cast<std::uint32_t>(k.maskH) / 2;
    // Pixel of the source at the mask's top-left for output (x, y).
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return rowOf(src, srcStep, y - k.anchorY) + (x - k.anchorX);
    };
    const auto addColumn = [&](std::int32_t x, std::int32_t y, bool add) {
        const std::uint8_t *p = at(x, y);
        for (std::int32_t j = 0; j < k.maskH; ++j, p += srcStep)
            add ? h.add(*p) : h.remove(*p);
    };
    const auto addRow = [&](std::int32_t x, std::int32_t y, bool add) {
        const std::uint8_t *p = at(x, y);
        for (std::int32_t i = 0; i < k.maskW; ++i)
            add ? h.add(p[i]) : h.remove(p[i]);
    };
    for (std::int32_t j = 0; j < k.maskH; ++j)
        addRow(0, j, true);
    for (std::int32_t y = 0; y < size.h; ++y) {
        if (y > 0) {
            // Down one row at the column where the previous row ended.
            const std::int32_t x = (y - 1) % 2 == 0 ? size.w - 1 : 0;
            addRow(x, y - 1, false);
            addRow(x, y - 1 + k.maskH, true);
        }
        std::uint8_t *d = rowOf(dst, dstStep, y);
        if (y % 2 == 0) {
            for (std::int32_t x = 0; x < size.w; ++x) {
                if (x > 0) {
                    addColumn(x - 1, y, false);
                    addColumn(x - 1 + k.maskW, y, true);
                }
                d[x] = h.median();
            }
        } else {
            for (std::int32_t x = size.w - 1; x >= 0; --x) {
                if (x < size.w - 1) {
                    addColumn(x + k.maskW, y, false);
                    addColumn(x, y, true);
                }
                d[x] = h.median();
            }
        }
    }
}

void convolve8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
               std::int32_t dstStep, Size size, const BoxKernel &k, const std::int32_t *weights,
               std::int32_t divisor) {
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
            sum *= sign;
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
            ur[x] = static_cast<std::uint8_t>((ur[x] * (255u - w) + fr[x] * w) / 255u);
        }
    }
}

} // namespace morvane
