#include "core/view/displayBlock.h"

#include "core/base/blockResample.h"
#include "core/base/dibCore.h"
#include "core/base/scaleImage.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace morvane {

namespace {

using i64 = std::int64_t;

std::uint32_t load(const DibCore &paper, std::int32_t x, std::int32_t y) {
    std::uint32_t v;
    std::memcpy(&v, paper.getPixelPtr(x, y), 4);
    return v;
}

// The four bytes of a pixel in four 16-bit lanes, and back.
std::uint64_t spread(std::uint32_t p) {
    std::uint64_t v = p;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}
std::uint32_t gather(std::uint64_t v) {
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(v | (v >> 16));
}
// a + (b - a) * f / 256 in every lane, rounded; f is 0..256.
std::uint64_t lerp(std::uint64_t a, std::uint64_t b, std::uint32_t f) {
    return ((a * (256 - f) + b * f + 0x0080008000800080ull) >> 8) & 0x00FF00FF00FF00FFull;
}

// Bilinear blend of four pixels with 8-bit fractions: across the rows, then down.
std::uint32_t blend(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                    std::uint32_t fx, std::uint32_t fy) {
    return gather(lerp(lerp(spread(p00), spread(p01), fx), lerp(spread(p10), spread(p11), fx), fy));
}

// blend() of the pixel pairs at `top` and `bottom` (left, right), all four inside the paper:
// the same roundings, two pixels across in one register. Every product and sum stays within
// 16 bits (at most 255 * 256 + 128).
std::uint32_t blendInside(const std::uint8_t *top, const std::uint8_t *bottom, std::uint32_t fx,
                          std::uint32_t fy) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
    const __m128i t =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(top)), zero);
    const __m128i b =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bottom)), zero);
    // Left pixels of both rows against right pixels of both rows.
    const __m128i left = _mm_unpacklo_epi64(t, b), right = _mm_unpackhi_epi64(t, b);
    const __m128i across = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(std::int16_t(256 - fx))),
                                    _mm_mullo_epi16(right, _mm_set1_epi16(std::int16_t(fx)))),
                      half),
        8);
    const __m128i down = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(across, _mm_set1_epi16(std::int16_t(256 - fy))),
                                    _mm_mullo_epi16(_mm_unpackhi_epi64(across, across),
                                                    _mm_set1_epi16(std::int16_t(fy)))),
                      half),
        8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

// One axis of an unrotated block: the first source index and the 8-bit fraction per pixel.
// Nearest takes the pixel under the centre exactly, in integers: a centre that falls on a
// pixel edge (every third pixel at 150 %) goes to the pixel after it.
void buildAxis(std::int32_t first, std::int32_t count, std::int32_t srcLen, std::int32_t dstLen,
               bool bilinear, std::int32_t *index, std::int32_t *next, std::uint32_t *frac) {
    const double fraction = double(srcLen) / dstLen;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!bilinear) {
            const i64 at = (2 * i64{first + i} + 1) * srcLen / (2 * i64{dstLen});
            index[i] = next[i] = std::clamp(static_cast<std::int32_t>(at), 0, srcLen - 1);
            frac[i] = 0;
            continue;
        }
        const double centre = (first + i + 0.5) * fraction - 0.5;
        const double base = std::floor(centre);
        const auto k = static_cast<std::int32_t>(base);
        index[i] = std::clamp(k, 0, srcLen - 1);
        next[i] = std::clamp(k + 1, 0, srcLen - 1);
        frac[i] = static_cast<std::uint32_t>(std::lround((centre - base) * 256.0));
        if (frac[i] == 256) {
            index[i] = next[i];
            frac[i] = 0;
        }
    }
}

// The weights of blendAcross for each column: 256 - f for the left pixel's four channels,
// f for the right one's.
void acrossWeights(const std::uint32_t *frac, std::int32_t w, __m128i *weights) {
    for (std::int32_t i = 0; i < w; ++i)
        weights[i] = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<std::int16_t>(256 - frac[i])),
                                        _mm_set1_epi16(static_cast<std::int16_t>(frac[i])));
}

// One source row across: channel c of column i is a[c] (256 - f) + b[c] f for its left and
// right pixels a and b (at most 255 * 256, so 16-bit products and sums are exact).
void blendAcross(const std::uint8_t *in, const std::int32_t *index, const std::int32_t *next,
                 const std::uint32_t *frac, const __m128i *weights, std::int32_t w,
                 std::uint16_t *dst) {
    const __m128i zero = _mm_setzero_si128();
    const auto pair = [&](std::int32_t i) {
        std::int32_t a, b;
        std::memcpy(&a, in + 4 * index[i], 4);
        std::memcpy(&b, in + 4 * next[i], 4);
        const __m128i bytes = _mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
        return _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), weights[i]);
    };
    std::int32_t i = 0;
    for (; i + 2 <= w; i += 2) {
        const __m128i p = pair(i), q = pair(i + 1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4 * i),
                         _mm_add_epi16(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q)));
    }
    for (; i < w; ++i) {
        const std::uint8_t *a = in + 4 * index[i], *b = in + 4 * next[i];
        for (int c = 0; c < 4; ++c)
            dst[4 * i + c] = static_cast<std::uint16_t>(a[c] * (256 - frac[i]) + b[c] * frac[i]);
    }
}

// Two rows across blended down: (top (256 - f) + bottom f + 32768) >> 16 for each of n
// channels. The 24-bit sum is taken as 256 H + L, H and L being the sums of the high and low
// bytes' products (each within 16 bits), so that the rounded result is
// (H + (L >> 8) + 128) >> 8, the last add done halved to stay within 16 bits.
void blendDown(const std::uint16_t *top, const std::uint16_t *bottom, std::uint32_t f,
               std::int32_t n, std::uint8_t *out) {
    const __m128i fv = _mm_set1_epi16(static_cast<std::int16_t>(f));
    const __m128i gv = _mm_set1_epi16(static_cast<std::int16_t>(256 - f));
    const __m128i low = _mm_set1_epi16(0xFF), half = _mm_set1_epi16(64);
    const auto eight = [&](std::int32_t k) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + k));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(t, 8), gv),
                                           _mm_mullo_epi16(_mm_srli_epi16(b, 8), fv));
        const __m128i lowSum = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(t, low), gv),
                                             _mm_mullo_epi16(_mm_and_si128(b, low), fv));
        const __m128i sum = _mm_add_epi16(high, _mm_srli_epi16(lowSum, 8));
        return _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(sum, 1), half), 7);
    };
    std::int32_t k = 0;
    for (; k + 16 <= n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k),
                         _mm_packus_epi16(eight(k), eight(k + 8)));
    for (; k + 8 <= n; k += 8)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k),
                         _mm_packus_epi16(eight(k), eight(k)));
    for (; k < n; ++k)
        out[k] = static_cast<std::uint8_t>((top[k] * (256 - f) + bottom[k] * f + 32768) >> 16);
}

void renderUnrotated(DibCore &block, const Box &area, const Box &blockRect, const DibCore &paper,
                     Size imageSize, bool bilinear) {
    std::int32_t xi[64], xn[64], yi[64], yn[64];
    std::uint32_t xf[64], yf[64];
    const std::int32_t w = std::min(area.w, 64), h = std::min(area.h, 64);
    buildAxis(area.x, w, paper.width, imageSize.w, bilinear, xi, xn, xf);
    buildAxis(area.y, h, paper.height, imageSize.h, bilinear, yi, yn, yf);
    auto outRow = [&](std::int32_t j) {
        return reinterpret_cast<std::uint32_t *>(
            block.getPixelPtr(area.x - blockRect.x, area.y - blockRect.y + j));
    };
    auto paperRow = [&](std::int32_t y) {
        return reinterpret_cast<const std::uint32_t *>(paper.getPixelPtr(0, y));
    };
    if (!bilinear) {
        for (std::int32_t j = 0; j < h; ++j) {
            std::uint32_t *out = outRow(j);
            const std::uint32_t *in = paperRow(yi[j]);
            for (std::int32_t i = 0; i < w; ++i)
                out[i] = in[xi[i]];
        }
        return;
    }
    // Separable: each source row the block needs is interpolated across once, into 16-bit
    // channels scaled by 256; the rows are then blended down and rounded once.
    const std::int32_t firstRow = yi[0], lastRow = std::max(yn[h - 1], yi[h - 1]);
    const std::int32_t rowCount = lastRow - firstRow + 1;
    thread_local std::vector<std::uint16_t> across;
    across.resize(static_cast<std::size_t>(rowCount) * 64 * 4);
    __m128i weights[64];
    acrossWeights(xf, w, weights);
    for (std::int32_t r = 0; r < rowCount; ++r)
        blendAcross(reinterpret_cast<const std::uint8_t *>(paperRow(firstRow + r)), xi, xn, xf,
                    weights, w, &across[static_cast<std::size_t>(r) * 256]);
    for (std::int32_t j = 0; j < h; ++j)
        blendDown(&across[static_cast<std::size_t>(yi[j] - firstRow) * 256],
                  &across[static_cast<std::size_t>(yn[j] - firstRow) * 256], yf[j], 4 * w,
                  reinterpret_cast<std::uint8_t *>(outRow(j)));
}

// The source position of block pixel (i, j) of a rotated display: M (p - image centre) +
// paper centre, with both centres half a pixel in as the warp takes them.
struct RotatedMap {
    RotatedMap(const DibCore &paper, Size imageSize, const RotScaleParams &rp)
        : ck(rp.cos * rp.zoom), sk(rp.sin * rp.zoom), m(imageSize.w / 2.0 - 0.5),
          o(imageSize.h / 2.0 - 0.5), cx(paper.width / 2.0 - 0.5), cy(paper.height / 2.0 - 0.5) {}
    double x(double i, double j) const { return ck * (i - m) - sk * (j - o) + cx; }
    double y(double i, double j) const { return sk * (i - m) + ck * (j - o) + cy; }
    double ck, sk, m, o, cx, cy;
};

// No pixel of the area can take a source pixel: its corners map wholly beside the paper.
bool missesPaper(const Box &area, const DibCore &paper, const RotatedMap &map) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const double i : {double(area.x), double(area.x + area.w - 1)})
        for (const double j : {double(area.y), double(area.y + area.h - 1)}) {
            x0 = std::min(x0, map.x(i, j));
            x1 = std::max(x1, map.x(i, j));
            y0 = std::min(y0, map.y(i, j));
            y1 = std::max(y1, map.y(i, j));
        }
    return x1 < -1.0 || y1 < -1.0 || x0 > paper.width || y0 > paper.height;
}

// One pixel of a rotated display from its 16.16 source position: the background beside the
// paper (beyond half a pixel from its pixel centres), else the nearest pixel or the bilinear
// blend of the four around it, clamped to the paper at its edges.
struct RotatedSampler {
    const DibCore &paper;
    std::uint32_t background;
    bool bilinear;
    // Beside the paper from here on (16.16).
    i64 maxX = i64{paper.width} * 65536 - 0x8000;
    i64 maxY = i64{paper.height} * 65536 - 0x8000;

    // Both taps of both rows inside the paper, where blendInside applies.
    bool inside(i64 sx, i64 sy) const {
        return sx >= 0 && sy >= 0 && (sx >> 16) < paper.width - 1 && (sy >> 16) < paper.height - 1;
    }

    std::uint32_t at(i64 sx, i64 sy) const {
        if (!(sx >= -0x8000 && sx < maxX && sy >= -0x8000 && sy < maxY))
            return background;
        if (!bilinear) {
            const auto px = static_cast<std::int32_t>((sx + 0x8000) >> 16);
            const auto py = static_cast<std::int32_t>((sy + 0x8000) >> 16);
            return load(paper, std::clamp(px, 0, paper.width - 1),
                        std::clamp(py, 0, paper.height - 1));
        }
        const auto ix = static_cast<std::int32_t>(sx >> 16);
        const auto iy = static_cast<std::int32_t>(sy >> 16);
        const auto fx = static_cast<std::uint32_t>(((sx & 0xFFFF) + 0x80) >> 8);
        const auto fy = static_cast<std::uint32_t>(((sy & 0xFFFF) + 0x80) >> 8);
        if (inside(sx, sy))
            return blendInside(paper.getPixelPtr(ix, iy), paper.getPixelPtr(ix, iy + 1), fx, fy);
        const std::int32_t x0i = std::clamp(ix, 0, paper.width - 1);
        const std::int32_t x1i = std::clamp(ix + 1, 0, paper.width - 1);
        const std::int32_t y0i = std::clamp(iy, 0, paper.height - 1);
        const std::int32_t y1i = std::clamp(iy + 1, 0, paper.height - 1);
        return blend(load(paper, x0i, y0i), load(paper, x1i, y0i), load(paper, x0i, y1i),
                     load(paper, x1i, y1i), std::min(fx, 256u), std::min(fy, 256u));
    }
};

MORVANE_TARGET_AVX2_BEGIN

// blendInside of two pixels at once, one in each half of the vectors: each row's pair is
// spread as (left, right) 16-bit pairs of a channel, so one multiply-add gives
// left (256 - f) + right f exactly in 32 bits, and the rounded rows are blended down the same
// way. The same sums and roundings as blendInside, so the same bytes.
void blendTwoInsideAvx2(const DibCore &paper, i64 sxA, i64 syA, i64 sxB, i64 syB,
                        std::uint32_t *out) {
    const auto rows = [&](i64 sx, i64 sy) {
        const auto ix = static_cast<std::int32_t>(sx >> 16);
        const auto iy = static_cast<std::int32_t>(sy >> 16);
        return _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(paper.getPixelPtr(ix, iy))),
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(paper.getPixelPtr(ix, iy + 1))));
    };
    // (256 - f) in the low word, f in the high word, for each 32-bit lane of a half.
    const auto weight = [](i64 v) {
        const auto w = static_cast<std::int32_t>(((v & 0xFFFF) + 0x80) >> 8);
        return _mm_set1_epi32((w << 16) | (256 - w));
    };
    const __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(rows(sxA, syA)), rows(sxB, syB), 1);
    // Bytes 0-3 are the top left pixel, 4-7 the top right, 8-15 the bottom pair.
    const __m256i topOrder =
        _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1,
                         -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i bottomOrder = _mm256_add_epi8(topOrder, _mm256_set1_epi16(8));
    const __m256i wx =
        _mm256_inserti128_si256(_mm256_castsi128_si256(weight(sxA)), weight(sxB), 1);
    const __m256i wy =
        _mm256_inserti128_si256(_mm256_castsi128_si256(weight(syA)), weight(syB), 1);
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i top = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, topOrder), wx), half), 8);
    const __m256i bottom = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, bottomOrder), wx), half), 8);
    // (top, bottom) pairs of each channel.
    const __m256i both = _mm256_packs_epi32(top, bottom);
    const __m256i pairs = _mm256_unpacklo_epi16(both, _mm256_srli_si256(both, 8));
    const __m256i down = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, wy), half), 8);
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(down, down), down);
    out[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(packed)));
    out[1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1)));
}

// A bilinear row of `count` pixels from the 16.16 source position of its first, two at a time
// where both lie inside the paper.
void rotatedRowAvx2(const RotatedSampler &sampler, i64 sx, i64 sy, i64 stepX, i64 stepY,
                    std::uint32_t *out, std::int32_t count) {
    std::int32_t i = 0;
    while (i < count) {
        if (i + 1 < count && sampler.inside(sx, sy) && sampler.inside(sx + stepX, sy + stepY)) {
            blendTwoInsideAvx2(sampler.paper, sx, sy, sx + stepX, sy + stepY, out + i);
            i += 2;
            sx += 2 * stepX;
            sy += 2 * stepY;
            continue;
        }
        out[i++] = sampler.at(sx, sy);
        sx += stepX;
        sy += stepY;
    }
}

MORVANE_TARGET_AVX2_END

// The columns [first, end) of a row, from 0 to `width`, whose 16.16 source coordinate v0 + i
// step lies in [lo, hi); `inverse` is 1 / step. Taken a column wider on both sides, which
// covers the rounding of the product and only costs an extra column's render.
void columnsWithin(i64 v0, i64 step, double inverse, i64 lo, i64 hi, std::int32_t width,
                   std::int32_t &first, std::int32_t &end) {
    if (step == 0) {
        if (v0 < lo || v0 >= hi)
            end = first;
        return;
    }
    const double a = double(lo - v0) * inverse, b = double(hi - v0) * inverse;
    const double from = std::floor(std::min(a, b)) - 1, to = std::ceil(std::max(a, b)) + 1;
    first = std::max(first, static_cast<std::int32_t>(std::clamp(from, 0.0, double(width))));
    end = std::min(end, static_cast<std::int32_t>(std::clamp(to, 0.0, double(width))));
}

// Rotated: source = M (p - image centre) + paper centre for the pixel centre p, with the
// centres taken half a pixel in as the warp takes them. Rows start from a double position at
// the block's first column and step in 16.16, so a part of the block (`part`, inside `area`)
// gets exactly the values a render of the whole block gives it. With `changed`, only the
// part's pixels whose samples read that paper rectangle are rendered.
void renderRotated(DibCore &block, const Box &area, const Box &part, const Box &blockRect,
                   const DibCore &paper, const RotatedMap &map, bool bilinear,
                   std::uint32_t background, const Box *changed) {
    const i64 stepX = std::llround(map.ck * 65536.0), stepY = std::llround(map.sk * 65536.0);
    const double inverseX = stepX != 0 ? 1.0 / double(stepX) : 0.0;
    const double inverseY = stepY != 0 ? 1.0 / double(stepY) : 0.0;
    static const bool wide = cpuHasAvx2();
    // A sample at 16.16 source x reads the columns of x >> 16 and the next one (nearest reads
    // one of them, the edges the clamped ones), so it reads the changed columns [X0, X1) when
    // x lies in [X0 - 1, X1) pixels; a pixel more on each side keeps every reader.
    const auto reads = [](std::int32_t from, std::int32_t length, i64 &lo, i64 &hi) {
        lo = (i64{from} - 2) * 65536;
        hi = (i64{from} + length + 1) * 65536;
    };
    i64 loX = 0, hiX = 0, loY = 0, hiY = 0;
    if (changed) {
        reads(changed->x, changed->w, loX, hiX);
        reads(changed->y, changed->h, loY, hiY);
    }
    const RotatedSampler sampler{paper, background, bilinear};
    const i64 skip = part.x - area.x;
    for (std::int32_t j = 0; j < part.h; ++j) {
        i64 sx = std::llround(map.x(area.x, part.y + j) * 65536.0) + skip * stepX;
        i64 sy = std::llround(map.y(area.x, part.y + j) * 65536.0) + skip * stepY;
        std::int32_t first = 0, end = part.w;
        if (changed) {
            columnsWithin(sx, stepX, inverseX, loX, hiX, part.w, first, end);
            columnsWithin(sy, stepY, inverseY, loY, hiY, part.w, first, end);
            if (first >= end)
                continue;
            sx += first * stepX;
            sy += first * stepY;
        }
        auto *out = reinterpret_cast<std::uint32_t *>(
            block.getPixelPtr(part.x - blockRect.x, part.y - blockRect.y + j));
        if (bilinear && wide)
            rotatedRowAvx2(sampler, sx, sy, stepX, stepY, out + first, end - first);
        else
            for (std::int32_t i = first; i < end; ++i, sx += stepX, sy += stepY)
                out[i] = sampler.at(sx, sy);
    }
}

} // namespace

bool displayBlockSupported(int scalerKind, bool rotated, bool reduced) {
    switch (scalerKind) {
    case kScaleNearest:
    case kScaleResizeNearest:
        return true;
    case kScaleBilinear:
    case kScaleResizeLinear:
        return rotated || !reduced;
    default:
        return false;
    }
}

std::int32_t renderDisplayBlock(BlockImgCore &image, BlockPoint p, const DibCore &paper,
                                bool bilinear, const RotScaleParams *params,
                                std::uint32_t background, const Box *clip, const Box *changed) {
    if (!image.inRange(p))
        return kBlockOutOfRange;
    ImgBlock *block = image.findBlock(p);
    if (block == nullptr)
        return kBlockOutOfRange;
    if (!block->stale)
        return kBlockNotStale;
    if (paper.bytesPerPixel != 4 || paper.width <= 0 || paper.height <= 0 ||
        image.bytesPerPixel != 4)
        return kBlockNoSource;
    const Box blockRect = image.blockRect(p);
    const Box area = image.blockClip(p);
    Box part = area;
    if (clip != nullptr && !intersectBox(part, *clip))
        return kBlockOutsideClip;
    const Size imageSize = image.rect.size();
    const RotatedMap map = params != nullptr ? RotatedMap(paper, imageSize, *params)
                                             : RotatedMap(paper, imageSize, RotScaleParams{});
    // Decided before the block is given memory: a block beside the paper stays uniform.
    if (params != nullptr && missesPaper(area, paper, map))
        return kBlockNoSource;
    if (!block->hasData && !image.allocBlockData(*block))
        return kBlockNoStorage;
    if (block->image == nullptr)
        return kBlockNoStorage;
    if (params != nullptr)
        renderRotated(*block->image, area, part, blockRect, paper, map, bilinear, background,
                      changed);
    else
        renderUnrotated(*block->image, part, blockRect, paper, imageSize, bilinear);
    block->stale = false;
    return kBlockRendered;
}

} // namespace morvane
