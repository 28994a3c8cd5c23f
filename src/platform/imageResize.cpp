#include "platform/imageResize.h"

#include "platform/cpuLevel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <new>
#include <vector>

namespace morvane {
namespace {

constexpr double pi = 3.14159265358979323846;

// Source taps of every destination pixel along one axis.
struct Axis {
    int taps = 0;
    std::vector<std::int32_t> index; // outLen * taps, clamped into the source
    std::vector<float> weight;       // outLen * taps, each group summing to 1
    // Per output, the taps from the first to the last of non-zero weight: the sums skip the
    // rest, whose products are zeros that leave a sum as it is.
    std::vector<std::int32_t> from, to;
    // The indices rise along an output's taps and from output to output, so the lowest is the
    // first output's first and the highest the last output's last.
    std::int32_t lowest() const { return index.front(); }
    std::int32_t highest() const { return index.back(); }
    // The source pixels output i reads with a non-zero weight: index(i, from) to index(i, to - 1);
    // false when it reads none.
    bool reads(int i, std::int32_t &least, std::int32_t &most) const {
        const std::size_t base = std::size_t(i) * std::size_t(taps);
        const int f = from[std::size_t(i)], t = to[std::size_t(i)];
        if (f >= t)
            return false;
        least = index[base + std::size_t(f)];
        most = index[base + std::size_t(t - 1)];
        return true;
    }

    void trim(int outLen) {
        from.assign(std::size_t(outLen), 0);
        to.assign(std::size_t(outLen), 0);
        for (int i = 0; i < outLen; ++i) {
            const float *w = &weight[std::size_t(i) * std::size_t(taps)];
            int a = 0, b = taps;
            while (a < b && w[a] == 0.0f)
                ++a;
            while (b > a && w[b - 1] == 0.0f)
                --b;
            from[std::size_t(i)] = a;
            to[std::size_t(i)] = b;
        }
    }
};

// The horizontal taps of two neighbouring four-channel outputs side by side, for eight-float
// vectors (left pixel in the low half). Every pair gets as many taps as the longest group, the
// shorter groups padded at their end with zero weights: a sum that starts at +0 never becomes
// -0, so adding the zero products leaves each lane's sum exactly as the output's own taps make
// it, and one count for all pairs keeps the loop free of mispredicted exits.
//
// Away from the source's edges an output's taps read consecutive pixels. Such a pair is
// regular: its padded taps read on past the last real one (with zero weights, into the
// converted row's slack of `count` pixels, which only ever holds finite values), so that every
// tap of either side is four floats after the one before and the loop steps its addresses
// instead of loading them. Near the edges, where the taps clamp, the padding repeats the last
// real tap.
struct PairTaps {
    int count = 0;                         // taps of every pair
    std::vector<std::int32_t> left, right; // per tap, float offsets into the converted row
    std::vector<float> weight;             // per tap, four copies of each side's weight
    std::vector<std::uint8_t> regular;     // per pair

    void build(const Axis &a, int outW, std::int32_t first) {
        const int pairs = outW / 2;
        const auto length = [&](int i) { return a.to[std::size_t(i)] - a.from[std::size_t(i)]; };
        count = 0;
        for (int i = 0; i < 2 * pairs; ++i)
            count = std::max(count, length(i));
        left.clear();
        right.clear();
        weight.clear();
        regular.clear();
        const auto tapAt = [&](int i, int k) {
            return std::size_t(i) * std::size_t(a.taps) +
                   std::size_t(std::min(a.from[std::size_t(i)] + k, a.taps - 1));
        };
        // The real taps of output i read consecutive pixels.
        const auto consecutive = [&](int i) {
            const int n = length(i);
            for (int k = 1; k < n; ++k)
                if (a.index[tapAt(i, k)] != a.index[tapAt(i, 0)] + k)
                    return false;
            return n > 0;
        };
        const auto side = [&](int i, int k, bool steps, std::vector<std::int32_t> &offset) {
            const int n = length(i);
            const std::size_t at = tapAt(i, std::min(k, std::max(n - 1, 0)));
            offset.push_back(steps ? (a.index[tapAt(i, 0)] - first + k) * 4
                                   : (a.index[at] - first) * 4);
            weight.insert(weight.end(), 4, k < n ? a.weight[at] : 0.0f);
        };
        for (int p = 0; p < pairs; ++p) {
            const bool steps = consecutive(2 * p) && consecutive(2 * p + 1);
            regular.push_back(steps ? 1 : 0);
            for (int k = 0; k < count; ++k) {
                side(2 * p, k, steps, left);
                side(2 * p + 1, k, steps, right);
            }
        }
    }
};

} // namespace

double interpolationWeight(int interpolation, double x) {
    x = std::fabs(x);
    switch (interpolation) {
    case interLinear:
        return x < 1.0 ? 1.0 - x : 0.0;
    case interCubic: // Catmull-Rom
        if (x < 1.0)
            return (1.5 * x - 2.5) * x * x + 1.0;
        if (x < 2.0)
            return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
        return 0.0;
    default: { // Lanczos, three lobes
        if (x < 1e-9)
            return 1.0;
        if (x >= 3.0)
            return 0.0;
        const double px = pi * x;
        return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
    }
    }
}

namespace {

double kernelRadius(int interpolation) {
    return interpolation == interLinear ? 1.0 : interpolation == interCubic ? 2.0 : 3.0;
}

// origin: source coordinate of the destination's leading edge; fraction: source pixels per
// destination pixel; srcLen: pixels available for the replicated edge.
void buildAxis(Axis &a, int outLen, double origin, double fraction, int interpolation, int srcLen) {
    const auto clampIndex = [srcLen](double v) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0, double(srcLen - 1)));
    };
    if (interpolation == interSuper && fraction <= 1.0)
        interpolation = interLinear; // nothing to average on an enlarged axis
    if (interpolation == interNearest) {
        a.taps = 1;
        a.index.resize(std::size_t(outLen));
        a.weight.assign(std::size_t(outLen), 1.0f);
        for (int i = 0; i < outLen; ++i)
            a.index[std::size_t(i)] = clampIndex(std::floor(origin + (i + 0.5) * fraction));
        return;
    }
    const double scale = std::max(fraction, 1.0);
    const double support =
        interpolation == interSuper ? fraction / 2.0 : kernelRadius(interpolation) * scale;
    a.taps = static_cast<int>(std::ceil(2.0 * support)) + 2;
    a.index.assign(std::size_t(outLen) * std::size_t(a.taps), 0);
    a.weight.assign(std::size_t(outLen) * std::size_t(a.taps), 0.0f);
    std::vector<double> w(std::size_t(a.taps));
    for (int i = 0; i < outLen; ++i) {
        const std::size_t base = std::size_t(i) * std::size_t(a.taps);
        double sum = 0.0;
        int first;
        if (interpolation == interSuper) {
            const double lo = origin + i * fraction, hi = lo + fraction;
            first = static_cast<int>(std::floor(lo));
            for (int t = 0; t < a.taps; ++t) {
                const double k = first + t;
                w[std::size_t(t)] = std::max(0.0, std::min(hi, k + 1.0) - std::max(lo, k));
            }
        } else {
            const double centre = origin + (i + 0.5) * fraction - 0.5;
            first = static_cast<int>(std::floor(centre - support)) + 1;
            for (int t = 0; t < a.taps; ++t)
                w[std::size_t(t)] =
                    interpolationWeight(interpolation, (first + t - centre) / scale);
        }
        for (double v : w)
            sum += v;
        for (int t = 0; t < a.taps; ++t) {
            a.index[base + std::size_t(t)] = clampIndex(first + t);
            a.weight[base + std::size_t(t)] = static_cast<float>(w[std::size_t(t)] / sum);
        }
    }
}

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// The four channels of a pixel as floats.
__m128 pixelFloats(const std::uint8_t *p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero));
}

MORVANE_TARGET_AVX2_BEGIN

// The four-channel row loops two pixels to a vector. Each lane does the products and sums of
// the one-pixel loops in their order (no fused multiply-add), so the bytes are the same.

// Bytes of `count` pixels to floats.
void pixelsToFloatsAvx2(const std::uint8_t *s, std::int32_t count, float *out) {
    std::int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i * 4));
        _mm256_storeu_ps(out + i * 4, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two)));
    }
    if (i < count)
        _mm_storeu_ps(out + i * 4, pixelFloats(s + i * 4));
}

// The horizontal sums of pairs [firstPair, endPair) of one row; the last output of an odd
// width is left to the caller. A pair's sum is a chain of dependent adds, so four pairs are
// summed side by side (each lane still adds its products in tap order), and four regular
// pairs step their addresses.
void filterPairsAvx2(const PairTaps &pairs, std::size_t firstPair, std::size_t endPair,
                     const float *pixels, float *out) {
    constexpr std::size_t kGroup = 4;
    const std::size_t count = std::size_t(pairs.count);
    std::size_t p = firstPair;
    for (; p + kGroup <= endPair; p += kGroup) {
        __m256 acc[kGroup];
        const float *weight[kGroup];
        for (std::size_t j = 0; j < kGroup; ++j) {
            acc[j] = _mm256_setzero_ps();
            weight[j] = &pairs.weight[(p + j) * count * 8];
        }
        if (pairs.regular[p] && pairs.regular[p + 1] && pairs.regular[p + 2] &&
            pairs.regular[p + 3]) {
            const float *l[kGroup], *r[kGroup];
            for (std::size_t j = 0; j < kGroup; ++j) {
                l[j] = pixels + pairs.left[(p + j) * count];
                r[j] = pixels + pairs.right[(p + j) * count];
            }
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t j = 0; j < kGroup; ++j) {
                    const __m256 both =
                        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(l[j] + 4 * k)),
                                             _mm_loadu_ps(r[j] + 4 * k), 1);
                    acc[j] = _mm256_add_ps(acc[j],
                                           _mm256_mul_ps(_mm256_loadu_ps(weight[j] + 8 * k), both));
                }
        } else {
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t j = 0; j < kGroup; ++j) {
                    const std::size_t t = (p + j) * count + k;
                    const __m256 both = _mm256_insertf128_ps(
                        _mm256_castps128_ps256(_mm_loadu_ps(pixels + pairs.left[t])),
                        _mm_loadu_ps(pixels + pairs.right[t]), 1);
                    acc[j] = _mm256_add_ps(acc[j],
                                           _mm256_mul_ps(_mm256_loadu_ps(weight[j] + 8 * k), both));
                }
        }
        for (std::size_t j = 0; j < kGroup; ++j)
            _mm256_storeu_ps(out + (p + j) * 8, acc[j]);
    }
    for (; p < endPair; ++p) {
        const float *weight = &pairs.weight[p * count * 8];
        __m256 acc = _mm256_setzero_ps();
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t t = p * count + k;
            const __m256 both =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pixels + pairs.left[t])),
                                     _mm_loadu_ps(pixels + pairs.right[t]), 1);
            acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_loadu_ps(weight + 8 * k), both));
        }
        _mm256_storeu_ps(out + p * 8, acc);
    }
}

// Eight sums rounded and saturated to eight bytes.
void storeBytesAvx2(__m256 acc, std::uint8_t *d) {
    const __m256 half = _mm256_set1_ps(0.5f), low = _mm256_setzero_ps(),
                 high = _mm256_set1_ps(255.0f);
    const __m256i v =
        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(acc, half), low), high));
    const __m128i words =
        _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(words, words));
}

// The vertical sums and roundings of floats [begin, end) (multiples of eight) of one output
// row, four vectors side by side where there are four.
void verticalPairsAvx2(const float *const *taps, const float *weight, int from, int to,
                       std::size_t begin, std::size_t end, std::uint8_t *d) {
    std::size_t k = begin;
    for (; k + 32 <= end; k += 32) {
        __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                         _mm256_setzero_ps()};
        for (int t = from; t < to; ++t) {
            const __m256 w = _mm256_set1_ps(weight[t]);
            for (std::size_t j = 0; j < 4; ++j)
                acc[j] =
                    _mm256_add_ps(acc[j], _mm256_mul_ps(w, _mm256_loadu_ps(taps[t] + k + 8 * j)));
        }
        for (std::size_t j = 0; j < 4; ++j)
            storeBytesAvx2(acc[j], d + k + 8 * j);
    }
    for (; k < end; k += 8) {
        __m256 acc = _mm256_setzero_ps();
        for (int t = from; t < to; ++t)
            acc = _mm256_add_ps(
                acc, _mm256_mul_ps(_mm256_set1_ps(weight[t]), _mm256_loadu_ps(taps[t] + k)));
        storeBytesAvx2(acc, d + k);
    }
}

MORVANE_TARGET_AVX2_END

// The destination pixels a resize computes: columns [x0, x1) and rows [y0, y1).
struct Part {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// One or four channels. Four are worked with a pixel's channels in one vector: every channel
// sees the same products and sums, in the same order, as a channel worked alone, so the bytes
// are the same either way. Only the pixels of `part` are computed and written; each gets the
// bytes a resize of the whole destination gives it, for an output's taps and sums do not
// depend on which other outputs are worked.
void resample(const std::uint8_t *src, int srcStride, const Axis &xa, const PairTaps *pairs,
              const Axis &ya, std::uint8_t *dst, int dstStride, int outW, const Part &part,
              int channels) {
    const bool four = channels == 4;
    const std::size_t rowFloats = std::size_t(outW) * std::size_t(channels);
    // With AVX2 the four-channel loops take two pixels at a time (the paired taps given);
    // outputs below `paired` go that way, an odd last one the one-pixel way. The pairs start
    // at even outputs, so the part's columns widen to whole pairs.
    const bool wide = pairs != nullptr;
    const int paired = wide ? outW & ~1 : 0;
    const int pairFrom = wide ? std::min(part.x0 & ~1, paired) : part.x0;
    const int pairTo = wide ? std::min((part.x1 + 1) & ~1, paired) : part.x0;
    const int singleFrom = wide ? std::max(part.x0, paired) : part.x0;
    const int colFrom = wide && pairFrom < pairTo ? pairFrom : singleFrom;
    const int colTo = std::max(pairTo, part.x1);
    // Scratch kept by the thread from call to call (the display resizes many small parts).
    thread_local std::vector<float> rows, pixels;
    thread_local std::vector<std::int32_t> held;
    thread_local std::vector<const float *> taps;
    // Horizontally filtered source rows, kept in a ring indexed by source row.
    const int ring = ya.taps + 1;
    rows.resize(rowFloats * std::size_t(ring));
    held.assign(std::size_t(ring), -1);
    // Four channels: the source columns the taps reach, converted once per source row, with
    // the paired taps' slack after them. The paired taps index from the lowest column of the
    // whole axis; only the columns the part's outputs reach are converted.
    const std::int32_t first = xa.lowest(), span = xa.highest() - first + 1;
    const std::int32_t partFirst = xa.index[std::size_t(colFrom) * std::size_t(xa.taps)];
    const std::int32_t partSpan =
        xa.index[std::size_t(colTo) * std::size_t(xa.taps) - 1] - partFirst + 1;
    if (four)
        pixels.resize((std::size_t(span) + std::size_t(pairs ? pairs->count : 0)) * 4);
    float *partPixels = four ? pixels.data() + std::size_t(partFirst - first) * 4 : nullptr;
    // Rows are filtered top to bottom, and a tile's rows lie far apart in a large image: the
    // span of a row a little further down is fetched into the cache while this one is worked.
    constexpr std::int32_t ahead = 2;
    const std::int32_t lastRow = ya.highest();
    const std::size_t spanBytes = std::size_t(partSpan) * std::size_t(channels);
    const auto filteredRow = [&](std::int32_t y) -> const float * {
        const std::size_t slot = std::size_t(y % ring);
        float *out = &rows[slot * rowFloats];
        if (held[slot] == y)
            return out;
        held[slot] = y;
        const std::uint8_t *s = src + std::ptrdiff_t(y) * srcStride;
        if (y + ahead <= lastRow) {
            const char *next = reinterpret_cast<const char *>(
                s + std::ptrdiff_t(ahead) * srcStride + std::ptrdiff_t(partFirst) * channels);
            for (std::size_t b = 0; b < spanBytes; b += 64)
                _mm_prefetch(next + b, _MM_HINT_T0);
            _mm_prefetch(next + spanBytes - 1, _MM_HINT_T0);
        }
        if (four) {
            if (wide) {
                pixelsToFloatsAvx2(s + std::ptrdiff_t(partFirst) * 4, partSpan, partPixels);
                filterPairsAvx2(*pairs, std::size_t(pairFrom / 2), std::size_t(pairTo / 2),
                                pixels.data(), out);
            } else {
                for (std::int32_t i = 0; i < partSpan; ++i)
                    _mm_storeu_ps(partPixels + std::size_t(i) * 4,
                                  pixelFloats(s + std::ptrdiff_t(partFirst + i) * 4));
            }
            const std::size_t done = std::size_t(singleFrom) * std::size_t(xa.taps);
            const std::int32_t *index = xa.index.data() + done;
            const float *weight = xa.weight.data() + done;
            for (int i = singleFrom; i < part.x1; ++i, index += xa.taps, weight += xa.taps) {
                __m128 acc = _mm_setzero_ps();
                for (int t = xa.from[std::size_t(i)]; t < xa.to[std::size_t(i)]; ++t)
                    acc = _mm_add_ps(
                        acc, _mm_mul_ps(_mm_set1_ps(weight[t]),
                                        _mm_loadu_ps(&pixels[std::size_t(index[t] - first) * 4])));
                _mm_storeu_ps(out + std::size_t(i) * 4, acc);
            }
            return out;
        }
        const std::size_t done = std::size_t(part.x0) * std::size_t(xa.taps);
        const std::int32_t *index = xa.index.data() + done;
        const float *weight = xa.weight.data() + done;
        for (int i = part.x0; i < part.x1; ++i, index += xa.taps, weight += xa.taps) {
            float acc = 0.0f;
            for (int t = xa.from[std::size_t(i)]; t < xa.to[std::size_t(i)]; ++t)
                acc += weight[t] * s[index[t]];
            out[i] = acc;
        }
        return out;
    };
    taps.resize(std::size_t(ya.taps));
    const __m128 half = _mm_set1_ps(0.5f), low = _mm_setzero_ps(), high = _mm_set1_ps(255.0f);
    for (int j = part.y0; j < part.y1; ++j) {
        const float *weight = &ya.weight[std::size_t(j) * std::size_t(ya.taps)];
        const int from = ya.from[std::size_t(j)], to = ya.to[std::size_t(j)];
        // Rows needed together span fewer than ring rows, so none evicts another here.
        for (int t = from; t < to; ++t)
            taps[std::size_t(t)] =
                filteredRow(ya.index[std::size_t(j) * std::size_t(ya.taps) + std::size_t(t)]);
        std::uint8_t *d = dst + std::ptrdiff_t(j) * dstStride;
        if (four) {
            // One pixel at a time, each channel rounded as toByte rounds it.
            if (wide)
                verticalPairsAvx2(taps.data(), weight, from, to, std::size_t(pairFrom) * 4,
                                  std::size_t(pairTo) * 4, d);
            for (std::size_t k = std::size_t(singleFrom) * 4; k < std::size_t(part.x1) * 4;
                 k += 4) {
                __m128 acc = _mm_setzero_ps();
                for (int t = from; t < to; ++t)
                    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weight[t]),
                                                     _mm_loadu_ps(taps[std::size_t(t)] + k)));
                const __m128i v =
                    _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(acc, half), low), high));
                const std::int32_t bytes =
                    _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v));
                std::memcpy(d + k, &bytes, 4);
            }
            continue;
        }
        for (std::size_t k = std::size_t(part.x0); k < std::size_t(part.x1); ++k) {
            float acc = 0.0f;
            for (int t = from; t < to; ++t)
                acc += weight[t] * taps[std::size_t(t)][k];
            d[k] = toByte(acc);
        }
    }
}

int checkCommon(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                const std::uint8_t *dst, int dstStride, ImageSize dstSize, int interpolation,
                int channels) {
    if (!src || !dst)
        return imageNullPointer;
    if (channels != 1 && channels != 4)
        return imageChannelError;
    if (srcSize.width <= 0 || srcSize.height <= 0 || dstSize.width <= 0 || dstSize.height <= 0 ||
        std::abs(std::int64_t(srcStride)) < std::int64_t(srcSize.width) * channels ||
        std::abs(std::int64_t(dstStride)) < std::int64_t(dstSize.width) * channels)
        return imageSizeError;
    if (srcRect.width <= 0 || srcRect.height <= 0 || srcRect.x >= srcSize.width ||
        srcRect.y >= srcSize.height || std::int64_t(srcRect.x) + srcRect.width <= 0 ||
        std::int64_t(srcRect.y) + srcRect.height <= 0)
        return imageRectError;
    switch (interpolation & ~interSmoothEdge) {
    case interNearest:
    case interLinear:
    case interCubic:
    case interSuper:
    case interLanczos:
        return imageOk;
    default:
        return imageInterpolationError;
    }
}

bool usableFraction(double f) {
    return std::isfinite(f) && f > 0.0 && f < 1e6;
}

// The inputs that decide an axis's taps.
struct AxisKey {
    int outLen;
    std::uint64_t origin, fraction; // the doubles' bits
    int interpolation;
    int srcLen;
    bool operator==(const AxisKey &) const = default;
};

// The tiles of a display block share one row axis along each tile row and one column axis down
// each column, so a thread keeps the last few short axes it built (with their paired taps)
// instead of working out the same weights for every tile: the same inputs give the same taps,
// bit for bit. Axes spanning many source pixels (whole-image resizes, tiles of strong
// reductions) are built each time and not held, which bounds what a thread keeps.
class AxisCache {
public:
    static constexpr double kMaxCachedSpan = 512.0; // source pixels

    struct Entry {
        AxisKey key{};
        bool valid = false;
        Axis axis;
        PairTaps pairs;
        bool paired = false;
    };

    // The taps of the inputs; with wide, their paired taps too. Valid until the next call;
    // an axis that is not held is built into `spare`.
    Entry &get(int outLen, double origin, double fraction, int interpolation, int srcLen, bool wide,
               Entry &spare) {
        const AxisKey key{outLen, std::bit_cast<std::uint64_t>(origin),
                          std::bit_cast<std::uint64_t>(fraction), interpolation, srcLen};
        const bool held = outLen * std::max(fraction, 1.0) <= kMaxCachedSpan;
        Entry *e = nullptr;
        if (held)
            for (Entry &c : entries_)
                if (c.valid && c.key == key)
                    e = &c;
        if (!e) {
            e = held ? &entries_[next_++ % entries_.size()] : &spare;
            e->valid = e->paired = false;
            buildAxis(e->axis, outLen, origin, fraction, interpolation, srcLen);
            e->axis.trim(outLen);
            e->key = key;
            e->valid = e != &spare;
        }
        if (wide && !e->paired) {
            e->pairs.build(e->axis, outLen, e->axis.lowest());
            e->paired = true;
        }
        return *e;
    }

private:
    std::array<Entry, 16> entries_;
    std::size_t next_ = 0;
};

// Narrows the outputs [lo, hi) of an axis to the hull of those whose taps of non-zero weight
// read a source pixel in [from, from + length); none leaves hi at lo.
void narrowToReaders(const Axis &a, int &lo, int &hi, std::int64_t from, std::int64_t length) {
    int first = hi, last = lo - 1;
    for (int i = lo; i < hi; ++i) {
        std::int32_t least, most;
        if (a.reads(i, least, most) && most >= from && least < from + length) {
            first = std::min(first, i);
            last = i;
        }
    }
    lo = first;
    hi = std::max(first, last + 1);
}

bool wideLoops(int channels) {
    static const bool avx2 = cpuHasAvx2();
    return channels == 4 && avx2;
}

int run(const std::uint8_t *src, ImageSize srcSize, int srcStride, double originX, double originY,
        std::uint8_t *dst, int dstStride, ImageSize dstSize, double xFraction, double yFraction,
        int interpolation, int channels, const ImageRect *part, const ImageRect *changed) {
    interpolation &= ~interSmoothEdge;
    Part work{0, dstSize.width, 0, dstSize.height};
    if (part) {
        work.x0 = std::clamp(part->x, 0, dstSize.width);
        work.y0 = std::clamp(part->y, 0, dstSize.height);
        work.x1 = int(
            std::clamp<std::int64_t>(std::int64_t(part->x) + part->width, work.x0, dstSize.width));
        work.y1 = int(std::clamp<std::int64_t>(std::int64_t(part->y) + part->height, work.y0,
                                               dstSize.height));
        if (work.x0 == work.x1 || work.y0 == work.y1)
            return imageOk;
    }
    // One cache per direction, so that fetching one axis never drops the other.
    thread_local AxisCache columns, rows;
    try {
        const bool wide = wideLoops(channels);
        AxisCache::Entry longX, longY;
        const AxisCache::Entry &x = columns.get(dstSize.width, originX, xFraction, interpolation,
                                                srcSize.width, wide, longX);
        const AxisCache::Entry &y = rows.get(dstSize.height, originY, yFraction, interpolation,
                                             srcSize.height, false, longY);
        if (changed) {
            narrowToReaders(x.axis, work.x0, work.x1, changed->x, changed->width);
            narrowToReaders(y.axis, work.y0, work.y1, changed->y, changed->height);
            if (work.x0 == work.x1 || work.y0 == work.y1)
                return imageOk;
        }
        resample(src, srcStride, x.axis, wide ? &x.pairs : nullptr, y.axis, dst, dstStride,
                 dstSize.width, work, channels);
    } catch (const std::bad_alloc &) {
        return imageNoMemory;
    }
    return imageOk;
}

} // namespace

int resize8u(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
             std::uint8_t *dst, int dstStride, ImageSize dstSize, double xFactor, double yFactor,
             int interpolation, int channels, const ImageRect *part, const ImageRect *changed) {
    if (const int st = checkCommon(src, srcSize, srcStride, srcRect, dst, dstStride, dstSize,
                                   interpolation, channels))
        return st;
    if (!usableFraction(xFactor) || !usableFraction(yFactor))
        return imageFactorError;
    return run(src, srcSize, srcStride, srcRect.x, srcRect.y, dst, dstStride, dstSize,
               1.0 / xFactor, 1.0 / yFactor, interpolation, channels, part, changed);
}

int resizeFractions(ImageSize srcSize, ImageRect srcRect, double xFactor, double yFactor,
                    int interpolation, double *xFraction, double *yFraction) {
    if (!xFraction || !yFraction)
        return imageNullPointer;
    if (srcSize.width <= 0 || srcSize.height <= 0)
        return imageSizeError;
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return imageRectError;
    if (!usableFraction(xFactor) || !usableFraction(yFactor))
        return imageFactorError;
    if ((interpolation & ~interSmoothEdge) == 0)
        return imageInterpolationError;
    *xFraction = 1.0 / xFactor;
    *yFraction = 1.0 / yFactor;
    return imageOk;
}

int resizeShift8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                    std::uint8_t *dst, int dstStride, ImageSize dstSize, double xFraction,
                    double yFraction, double xShift, double yShift, int interpolation,
                    const ImageRect *part, const ImageRect *changed) {
    if (const int st = checkCommon(src, srcSize, srcStride, srcRect, dst, dstStride, dstSize,
                                   interpolation, 4))
        return st;
    if (!usableFraction(xFraction) || !usableFraction(yFraction) || !std::isfinite(xShift) ||
        !std::isfinite(yShift))
        return imageFactorError;
    return run(src, srcSize, srcStride, srcRect.x + xShift, srcRect.y + yShift, dst, dstStride,
               dstSize, xFraction, yFraction, interpolation, 4, part, changed);
}

} // namespace morvane
