#include "platform/imageWarpPlanes.h"

#include "platform/cpuLevel.h"
#include "platform/imageResize.h"
#include "platform/imageWarpSimd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

namespace morvane {
namespace {

constexpr std::int64_t kOne = 65536;
// Positions are stepped from a fresh start at most this many pixels along a row.
constexpr int kRun = 256;
// Source coordinates beyond this are no pixel of any image.
constexpr double kCoordLimit = 1.0e9;
// Source pixels per destination pixel the warps accept.
constexpr double kScaleLimit = 1.0e6;
constexpr int kMaxSuper = 16;

// Linear weights are 11-bit fractions: a sample is the source level times 2^22.
constexpr int kLinearBits = 11;
constexpr std::uint32_t kLinearOne = 1u << kLinearBits;
constexpr int kLinearShift = 2 * kLinearBits;

// Cubic and Lanczos weights of the position's fraction, in 1024 phases.
constexpr int kPhaseBits = 10;
constexpr int kPhases = 1 << kPhaseBits;

template <int Taps> struct PhaseTable {
    float w[kPhases][Taps];
    explicit PhaseTable(int interpolation) {
        for (int p = 0; p < kPhases; ++p) {
            const double t = static_cast<double>(p) / kPhases;
            double sum = 0.0, raw[Taps];
            for (int k = 0; k < Taps; ++k)
                sum += raw[k] = interpolationWeight(interpolation, (k - (Taps / 2 - 1)) - t);
            for (int k = 0; k < Taps; ++k)
                w[p][k] = static_cast<float>(raw[k] / sum);
        }
    }
};

const PhaseTable<4> &cubicTable() {
    static const PhaseTable<4> t(interCubic);
    return t;
}
const PhaseTable<6> &lanczosTable() {
    static const PhaseTable<6> t(interLanczos);
    return t;
}

struct Source {
    const std::uint8_t *p[kWarpMaxPlanes];
    std::ptrdiff_t stride[kWarpMaxPlanes];
    int w, h;
    std::int64_t lastX, lastY; // the last pixel centres in 16.16
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Narrows [kb, ke) to the k with lo <= f0 + k step <= hi.
void clipSpan(std::int64_t f0, std::int64_t step, std::int64_t lo, std::int64_t hi, int &kb,
              int &ke) {
    if (lo > hi) {
        ke = kb;
        return;
    }
    if (step == 0) {
        if (f0 < lo || f0 > hi)
            ke = kb;
        return;
    }
    std::int64_t first, last;
    if (step > 0) {
        first = -floorDiv(f0 - lo, step);
        last = floorDiv(hi - f0, step);
    } else {
        first = -floorDiv(hi - f0, -step);
        last = floorDiv(f0 - lo, -step);
    }
    kb = static_cast<int>(std::max<std::int64_t>(kb, first));
    ke = static_cast<int>(std::min<std::int64_t>(ke, last + 1));
    if (ke < kb)
        ke = kb;
}

// clipSpan remembering its last answer: the rows of a scale without rotation start at one x
// position, so their horizontal clips repeat (and each costs two divisions).
struct SpanClip {
    std::int64_t lo, hi;
    std::int64_t f0 = 0, step = 0;
    int kbIn = 0, keIn = -1, kbOut = 0, keOut = 0;
    void clip(std::int64_t f, std::int64_t s, int &kb, int &ke) {
        if (f != f0 || s != step || kb != kbIn || ke != keIn) {
            f0 = f, step = s, kbIn = kb, keIn = ke;
            clipSpan(f, s, lo, hi, kb, ke);
            kbOut = kb, keOut = ke;
        }
        kb = kbOut, ke = keOut;
    }
};

std::uint8_t roundFloat(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// ---- Kernels: each samples all N planes at a 16.16 position. Clamp variants may be asked
// for any position in the domain; the plain ones only where every tap lies in the source.

// Nearest never needs clamping: its domain keeps the rounded pixel inside.
// Kernels may sample a whole run of interior pixels at once: run() gives how many it did.
struct NoRun {
    template <int N>
    int run(const Source &, std::int64_t, std::int64_t, std::int64_t, std::int64_t, int,
            std::uint8_t *const *) const {
        return 0;
    }
};

struct Nearest : NoRun {
    static constexpr int kLow = 0, kHigh = 0;
    template <int N, bool Clamp>
    void sample(const Source &s, std::int64_t fx, std::int64_t fy, std::uint8_t *const *out,
                int i) const {
        const std::int64_t x = (fx + kOne / 2) >> 16, y = (fy + kOne / 2) >> 16;
        for (int c = 0; c < N; ++c)
            out[c][i] = s.p[c][y * s.stride[c] + x];
    }
};

// The linear sample of plane c times 2^22, at a position inside [0, last].
template <bool Clamp>
std::uint32_t linearRaw(const Source &s, int c, std::int64_t fx, std::int64_t fy) {
    const std::int64_t x0 = fx >> 16, y0 = fy >> 16;
    const std::uint32_t ax =
        static_cast<std::uint32_t>(fx >> (16 - kLinearBits)) & (kLinearOne - 1);
    const std::uint32_t ay =
        static_cast<std::uint32_t>(fy >> (16 - kLinearBits)) & (kLinearOne - 1);
    const std::ptrdiff_t dx = !Clamp || x0 + 1 < s.w ? 1 : 0;
    const std::ptrdiff_t dy = !Clamp || y0 + 1 < s.h ? s.stride[c] : 0;
    const std::uint8_t *q = s.p[c] + y0 * s.stride[c] + x0;
    const std::uint32_t t = q[0] * (kLinearOne - ax) + q[dx] * ax;
    const std::uint32_t b = q[dy] * (kLinearOne - ax) + q[dy + dx] * ax;
    return t * (kLinearOne - ay) + b * ay;
}

struct Linear {
    static constexpr int kLow = 0, kHigh = 1;
    // With an interleaved copy of the source around the destination, interior runs go
    // through the vector form.
    const std::uint8_t *image = nullptr;
    std::ptrdiff_t imageStride = 0;
    std::int64_t originX = 0, originY = 0; // of the copy, in 16.16
    // An axis-aligned scale samples runs along one source row pair straight from the planes,
    // with the horizontal taps of the last run kept for the rows after it.
    bool rows = false;
    std::int64_t rowStepY = 0; // the source rows (16.16) from one destination row to the next
    // How far ahead rows are fetched: destination rows, and at least as many source rows.
    static constexpr int kPrefetchRows = 2;
    struct RowTaps {
        LinearRowTaps taps;
        std::int64_t fx = 0, stepX = 0;
        int count = -1, width = 0;
        bool usable = false;
    };
    mutable RowTaps rowTaps;

    template <int N>
    int rowRun(const Source &s, std::int64_t fx, std::int64_t fy, std::int64_t stepX, int count,
               std::uint8_t *const *out) const {
        RowTaps &r = rowTaps;
        if (r.fx != fx || r.stepX != stepX || r.count != count || r.width != s.w) {
            r.fx = fx, r.stepX = stepX, r.count = count, r.width = s.w;
            r.usable = prepareLinearRowTaps(r.taps, s.w, fx, stepX, count);
        }
        if (!r.usable)
            return 0;
        const std::int64_t y0 = fy >> 16;
        const auto ay = static_cast<std::int32_t>((fy >> (16 - kLinearBits)) & (kLinearOne - 1));
        // Blocks are warped left to right, each reading a narrow strip of many source rows,
        // a pattern the processor's own prefetching does not foresee: the rows a later
        // destination row reads, and the part of this row pair that the next block along
        // reads, are fetched while this row is worked on.
        const std::int64_t reach = kPrefetchRows * rowStepY;
        const std::int64_t least = reach < 0 ? -kPrefetchRows * kOne : kPrefetchRows * kOne;
        const std::int64_t ahead = std::clamp<std::int64_t>(
            (fy + (std::abs(reach) < kPrefetchRows * kOne ? least : reach)) >> 16, 0, s.h - 2);
        const std::int32_t span = r.taps.last - r.taps.first;
        const std::int32_t nextFirst =
            std::clamp(stepX >= 0 ? r.taps.last : r.taps.first - span, 0, s.w);
        const std::int32_t nextLast = std::clamp(nextFirst + span, 0, s.w);
        for (int c = 0; c < N; ++c) {
            for (std::int64_t y = ahead; y < ahead + 2; ++y)
                for (std::int32_t x = r.taps.first; x < r.taps.last; x += 64)
                    __builtin_prefetch(s.p[c] + y * s.stride[c] + x);
            for (std::int64_t y = y0; y < y0 + 2; ++y)
                for (std::int32_t x = nextFirst; x < nextLast; x += 64)
                    __builtin_prefetch(s.p[c] + y * s.stride[c] + x);
        }
        for (int c = 0; c < N; ++c) {
            const std::uint8_t *top = s.p[c] + y0 * s.stride[c];
            warpLinearRowAvx2(top, top + s.stride[c], ay, r.taps, out[c]);
        }
        return 8 * r.taps.groups;
    }

    template <int N>
    int run(const Source &s, std::int64_t fx, std::int64_t fy, std::int64_t stepX,
            std::int64_t stepY, int count, std::uint8_t *const *out) const {
        if (rows && stepY == 0)
            return rowRun<N>(s, fx, fy, stepX, count, out);
        if (!image)
            return 0;
        warpLinearRunAvx2(image, imageStride, N, static_cast<std::int32_t>(fx - originX),
                          static_cast<std::int32_t>(fy - originY), static_cast<std::int32_t>(stepX),
                          static_cast<std::int32_t>(stepY), count, out);
        return count;
    }
    template <int N, bool Clamp>
    void sample(const Source &s, std::int64_t fx, std::int64_t fy, std::uint8_t *const *out,
                int i) const {
        for (int c = 0; c < N; ++c)
            out[c][i] = static_cast<std::uint8_t>(
                (linearRaw<Clamp>(s, c, fx, fy) + (1u << (kLinearShift - 1))) >> kLinearShift);
    }
};

// Cubic (4 taps) and Lanczos (6 taps), separable, weights from the phase tables.
template <int Taps> struct Separable : NoRun {
    static constexpr int kLow = Taps / 2 - 1, kHigh = Taps / 2;
    const PhaseTable<Taps> &table;
    template <int N, bool Clamp>
    void sample(const Source &s, std::int64_t fx, std::int64_t fy, std::uint8_t *const *out,
                int i) const {
        const std::int64_t x0 = (fx >> 16) - kLow, y0 = (fy >> 16) - kLow;
        const float *wx = table.w[(fx >> (16 - kPhaseBits)) & (kPhases - 1)];
        const float *wy = table.w[(fy >> (16 - kPhaseBits)) & (kPhases - 1)];
        std::ptrdiff_t xs[Taps], ys[Taps];
        for (int k = 0; k < Taps; ++k) {
            xs[k] = Clamp ? std::clamp<std::int64_t>(x0 + k, 0, s.w - 1) : x0 + k;
            ys[k] = Clamp ? std::clamp<std::int64_t>(y0 + k, 0, s.h - 1) : y0 + k;
        }
        for (int c = 0; c < N; ++c) {
            float acc = 0.0f;
            for (int r = 0; r < Taps; ++r) {
                const std::uint8_t *row = s.p[c] + ys[r] * s.stride[c];
                float h = 0.0f;
                for (int k = 0; k < Taps; ++k)
                    h += wx[k] * row[xs[k]];
                acc += wy[r] * h;
            }
            out[c][i] = roundFloat(acc);
        }
    }
};

// The mean of linear samples at fixed offsets from the pixel's position.
struct Super : NoRun {
    static constexpr int kLow = 0, kHigh = 1;
    std::int64_t offX[kMaxSuper * kMaxSuper], offY[kMaxSuper * kMaxSuper];
    int count = 0;
    template <int N, bool>
    void sample(const Source &s, std::int64_t fx, std::int64_t fy, std::uint8_t *const *out,
                int i) const {
        std::uint64_t sum[N] = {};
        for (int k = 0; k < count; ++k) {
            const std::int64_t x = std::clamp<std::int64_t>(fx + offX[k], 0, s.lastX);
            const std::int64_t y = std::clamp<std::int64_t>(fy + offY[k], 0, s.lastY);
            for (int c = 0; c < N; ++c)
                sum[c] += linearRaw<true>(s, c, x, y);
        }
        const std::uint64_t den = static_cast<std::uint64_t>(count) << kLinearShift;
        for (int c = 0; c < N; ++c)
            out[c][i] = static_cast<std::uint8_t>((sum[c] + den / 2) / den);
    }
};

// The domain of source positions that are sampled, and the part of it whose taps need no
// clamping, along one axis of length n.
struct Bounds {
    std::int64_t lo, hi, innerLo, innerHi;
};
template <class K> Bounds boundsFor(int n, bool nearest) {
    const std::int64_t last = std::int64_t{n - 1} * kOne;
    if (nearest)
        return {-kOne / 2, last + kOne / 2 - 1, -kOne / 2, last + kOne / 2 - 1};
    return {0, last, std::int64_t{K::kLow} * kOne,
            (std::int64_t{n} - 1 - K::kHigh) * kOne + kOne - 1};
}

// The inverse map of forward coefficients, within the limits.
bool inverseOf(const AffineCoeffs c, double inv[6]) {
    if (!invertAffineCoeffs(c, inv))
        return false;
    for (int k : {0, 1, 3, 4})
        if (!(std::fabs(inv[k]) <= kScaleLimit))
            return false;
    return std::isfinite(inv[2]) && std::isfinite(inv[5]);
}

// The 16.16 source position of destination pixel (x, y); false when it lies so far out that
// no run starting there reaches the source (steps are bounded).
bool runStart(const double inv[6], int x, int y, std::int64_t &fx, std::int64_t &fy) {
    const double sx = inv[0] * x + inv[1] * y + inv[2];
    const double sy = inv[3] * x + inv[4] * y + inv[5];
    if (!(std::fabs(sx) < kCoordLimit && std::fabs(sy) < kCoordLimit))
        return false;
    fx = std::llround(sx * kOne);
    fy = std::llround(sy * kOne);
    return true;
}

// Walks the rows of r in runs: fn(y, x0, fx, fy, stepX, stepY, kb, ke) for each run starting
// at pixel (x0, y), whose pixel k lies at (fx + k stepX, fy + k stepY) and whose pixels kb to
// ke - 1 (none skipped) lie in the domain bx x by.
template <typename Fn>
void forEachRun(ImageRect r, const double inv[6], const Bounds &bx, const Bounds &by, Fn fn) {
    const std::int64_t stepX = std::llround(inv[0] * kOne), stepY = std::llround(inv[3] * kOne);
    SpanClip across{bx.lo, bx.hi};
    for (int j = r.y; j < r.y + r.height; ++j)
        for (int x0 = r.x; x0 < r.x + r.width; x0 += kRun) {
            std::int64_t fx, fy;
            if (!runStart(inv, x0, j, fx, fy))
                continue;
            int kb = 0, ke = std::min(kRun, r.x + r.width - x0);
            across.clip(fx, stepX, kb, ke);
            clipSpan(fy, stepY, by.lo, by.hi, kb, ke);
            if (kb < ke)
                fn(j, x0, fx, fy, stepX, stepY, kb, ke);
        }
}

template <int N, class K>
void affineRows(const Source &s, const WarpPlanes &planes, ImageRect r, const double inv[6],
                const K &kernel, bool nearest) {
    const Bounds bx = boundsFor<K>(s.w, nearest), by = boundsFor<K>(s.h, nearest);
    SpanClip inner{bx.innerLo, bx.innerHi};
    forEachRun(r, inv, bx, by,
               [&](int j, int x0, std::int64_t fx, std::int64_t fy, std::int64_t stepX,
                   std::int64_t stepY, int kb, int ke) {
                   std::uint8_t *row[N];
                   for (int c = 0; c < N; ++c)
                       row[c] = planes.dst[c] + std::ptrdiff_t(j) * planes.dstStride;
                   int ib = kb, ie = ke;
                   inner.clip(fx, stepX, ib, ie);
                   clipSpan(fy, stepY, by.innerLo, by.innerHi, ib, ie);
                   if (ib >= ie)
                       ib = ie = ke;
                   const auto at = [&](int k) { return std::pair{fx + k * stepX, fy + k * stepY}; };
                   for (int k = kb; k < ib; ++k) {
                       const auto [px, py] = at(k);
                       kernel.template sample<N, true>(s, px, py, row, x0 + k);
                   }
                   int done = ib;
                   if (ib < ie) {
                       const auto [px, py] = at(ib);
                       std::uint8_t *shifted[N];
                       for (int c = 0; c < N; ++c)
                           shifted[c] = row[c] + x0 + ib;
                       done += kernel.template run<N>(s, px, py, stepX, stepY, ie - ib, shifted);
                   }
                   for (int k = done; k < ie; ++k) {
                       const auto [px, py] = at(k);
                       kernel.template sample<N, false>(s, px, py, row, x0 + k);
                   }
                   for (int k = ie; k < ke; ++k) {
                       const auto [px, py] = at(k);
                       kernel.template sample<N, true>(s, px, py, row, x0 + k);
                   }
               });
}

// Calls fn with std::integral_constant<int, N> for the plane count N (1 to 4).
template <typename Fn> void byPlaneCount(int count, Fn fn) {
    switch (count) {
    case 1:
        return fn(std::integral_constant<int, 1>{});
    case 2:
        return fn(std::integral_constant<int, 2>{});
    case 3:
        return fn(std::integral_constant<int, 3>{});
    default:
        return fn(std::integral_constant<int, 4>{});
    }
}

template <class K>
void affineAll(const Source &s, const WarpPlanes &planes, ImageRect r, const double inv[6],
               const K &kernel, bool nearest) {
    byPlaneCount(planes.count, [&](auto n) {
        affineRows<decltype(n)::value>(s, planes, r, inv, kernel, nearest);
    });
}

int samplesAlong(double sourceLength) {
    return static_cast<int>(std::clamp(std::ceil(sourceLength - 1e-9), 1.0, double(kMaxSuper)));
}

// The sub-sample offsets of an S x T grid over a destination pixel, mapped by the linear part
// (a, b / d, e) of the inverse.
void fillSuper(Super &k, int S, int T, double a, double b, double d, double e) {
    k.count = 0;
    for (int q = 0; q < T; ++q)
        for (int p = 0; p < S; ++p) {
            const double ox = (p + 0.5) / S - 0.5, oy = (q + 0.5) / T - 0.5;
            k.offX[k.count] = std::llround((a * ox + b * oy) * kOne);
            k.offY[k.count] = std::llround((d * ox + e * oy) * kOne);
            ++k.count;
        }
}

// The box of source pixels that the interior taps of destination rectangle r can read (every
// interior tap lies in the positions' cover and one pixel right and below), cut to the source;
// false when nothing is left.
bool tapCover(const WarpPlanes &p, ImageRect r, const double inv[6], double &x0, double &y0,
              double &x1, double &y1) {
    for (int i = 0; i < 4; ++i) {
        const double x = r.x + (i & 1 ? r.width - 1 : 0), y = r.y + (i & 2 ? r.height - 1 : 0);
        const double sx = inv[0] * x + inv[1] * y + inv[2], sy = inv[3] * x + inv[4] * y + inv[5];
        x0 = i ? std::min(x0, sx) : sx;
        x1 = i ? std::max(x1, sx) : sx;
        y0 = i ? std::min(y0, sy) : sy;
        y1 = i ? std::max(y1, sy) : sy;
    }
    x0 = std::max(std::floor(x0) - 1.0, 0.0);
    y0 = std::max(std::floor(y0) - 1.0, 0.0);
    x1 = std::min(std::floor(x1) + 2.0, double(p.srcSize.width - 1));
    y1 = std::min(std::floor(y1) + 2.0, double(p.srcSize.height - 1));
    return x1 >= x0 && y1 >= y0;
}

// Interleaves the planes' pixels of the source box from (x, y), w x h, into copy.
bool interleaveBox(const WarpPlanes &p, int x, int y, int w, int h,
                   std::vector<std::uint8_t> &copy) {
    try {
        copy.resize(std::size_t(w) * std::size_t(h) * 4);
    } catch (const std::bad_alloc &) {
        return false; // the portable form needs no copy
    }
    const std::uint8_t *src[kWarpMaxPlanes];
    for (int c = 0; c < p.count; ++c)
        src[c] = p.src[c] + std::ptrdiff_t(y) * p.srcStride[c] + std::ptrdiff_t(x);
    interleavePlanesAvx2(src, p.srcStride[0], p.count, w, h, copy.data(), std::ptrdiff_t(w) * 4);
    return true;
}

// Fills the caller's cache with the source under the next blocks of the row (the rectangle
// r widened to the right by kAheadBlocks of its own width), or with what r taps when that part
// is too large; false when nothing could be copied.
bool fillCache(const WarpPlanes &p, ImageRect r, const double inv[6], double needed) {
    constexpr int kAheadBlocks = 8;
    constexpr double kMaxCachePixels = 1 << 20;
    WarpSourceCache &c = *p.cache;
    double x0, y0, x1, y1;
    ImageRect wide = r;
    wide.width = r.width * kAheadBlocks;
    const bool wideFits =
        tapCover(p, wide, inv, x0, y0, x1, y1) && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCachePixels;
    if (!wideFits && (!tapCover(p, r, inv, x0, y0, x1, y1) || needed > kMaxCachePixels))
        return false;
    c.count = 0;
    const int w = int(x1 - x0) + 1, h = int(y1 - y0) + 1;
    if (!interleaveBox(p, int(x0), int(y0), w, h, c.pixels))
        return false;
    std::copy(p.src, p.src + p.count, c.src);
    c.count = p.count;
    c.stride = p.srcStride[0];
    c.x = int(x0);
    c.y = int(y0);
    c.w = w;
    c.h = h;
    return true;
}

// Gives the linear kernel an interleaved copy of the source pixels the destination rectangle
// can tap, when the processor has the vector form, the planes share one stride and the copy
// stays small (about one block's footprint). With the caller's cache the copy is taken from it
// while it covers them.
void interleaveAround(const WarpPlanes &p, ImageRect r, const double inv[6],
                      std::vector<std::uint8_t> &copy, Linear &k) {
    constexpr double kMaxPixels = 1 << 17;
    if (p.count < 2 || !cpuHasAvx2())
        return;
    for (int c = 1; c < p.count; ++c)
        if (p.srcStride[c] != p.srcStride[0])
            return;
    double x0, y0, x1, y1;
    if (!tapCover(p, r, inv, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxPixels)
        return;
    if (WarpSourceCache *c = p.cache) {
        const bool covers = c->count == p.count && c->stride == p.srcStride[0] &&
                            std::equal(p.src, p.src + p.count, c->src) && x0 >= c->x &&
                            y0 >= c->y && x1 < c->x + c->w && y1 < c->y + c->h;
        if (covers || fillCache(p, r, inv, (x1 - x0 + 1) * (y1 - y0 + 1))) {
            k.image = c->pixels.data();
            k.imageStride = std::ptrdiff_t(c->w) * 4;
            k.originX = std::int64_t(c->x) * kOne;
            k.originY = std::int64_t(c->y) * kOne;
            return;
        }
    }
    const int w = int(x1 - x0) + 1, h = int(y1 - y0) + 1;
    if (!interleaveBox(p, int(x0), int(y0), w, h, copy))
        return;
    k.image = copy.data();
    k.imageStride = std::ptrdiff_t(w) * 4;
    k.originX = std::int64_t(x0) * kOne;
    k.originY = std::int64_t(y0) * kOne;
}

// A scale without rotation or shear, by steps the row kernel's windows hold, on a processor
// with the vector form: each destination row reads one pair of source rows, at the same
// horizontal positions on every row.
bool scalesAlongRows(const double inv[6]) {
    constexpr double kMaxStep = 4.0;
    return inv[1] == 0.0 && inv[3] == 0.0 && std::fabs(inv[0]) <= kMaxStep && cpuHasAvx2();
}

int checkPlanes(const WarpPlanes &p, ImageRect dstRect) {
    if (p.count < 1 || p.count > kWarpMaxPlanes)
        return imageChannelError;
    for (int c = 0; c < p.count; ++c)
        if (!p.src[c] || !p.dst[c])
            return imageNullPointer;
    if (p.srcSize.width <= 0 || p.srcSize.height <= 0)
        return imageSizeError;
    for (int c = 0; c < p.count; ++c)
        if (std::abs(std::int64_t(p.srcStride[c])) < p.srcSize.width)
            return imageSizeError;
    if (dstRect.width <= 0 || dstRect.height <= 0 || dstRect.x < 0 || dstRect.y < 0 ||
        std::abs(std::int64_t(p.dstStride)) < std::int64_t(dstRect.x) + dstRect.width)
        return imageRectError;
    return imageOk;
}

Source sourceOf(const WarpPlanes &p) {
    Source s{};
    for (int c = 0; c < p.count; ++c) {
        s.p[c] = p.src[c];
        s.stride[c] = p.srcStride[c];
    }
    s.w = p.srcSize.width;
    s.h = p.srcSize.height;
    s.lastX = std::int64_t{s.w - 1} * kOne;
    s.lastY = std::int64_t{s.h - 1} * kOne;
    return s;
}

int knownInterpolation(int interpolation) {
    return isKnownInterpolation(interpolation) ? interpolation : 0;
}

// The known interpolation code (without the smooth-edge flag) and the usable inverse map.
int affineMapOf(const AffineCoeffs coeffs, int &interpolation, double inv[6]) {
    interpolation = knownInterpolation(interpolation & ~interSmoothEdge);
    if (interpolation == 0)
        return imageInterpolationError;
    return inverseOf(coeffs, inv) ? imageOk : imageFactorError;
}

} // namespace

int warpAffinePlanes8u(const WarpPlanes &planes, ImageRect dstRect, const AffineCoeffs coeffs,
                       int interpolation) {
    if (!coeffs)
        return imageNullPointer;
    if (const int st = checkPlanes(planes, dstRect))
        return st;
    double inv[6];
    if (const int st = affineMapOf(coeffs, interpolation, inv))
        return st;
    const Source s = sourceOf(planes);
    switch (interpolation) {
    case interNearest:
        affineAll(s, planes, dstRect, inv, Nearest{}, true);
        break;
    case interCubic:
        affineAll(s, planes, dstRect, inv, Separable<4>{{}, cubicTable()}, false);
        break;
    case interLanczos:
        affineAll(s, planes, dstRect, inv, Separable<6>{{}, lanczosTable()}, false);
        break;
    case interSuper: {
        const int S = samplesAlong(std::hypot(inv[0], inv[3]));
        const int T = samplesAlong(std::hypot(inv[1], inv[4]));
        if (S > 1 || T > 1) {
            Super k;
            fillSuper(k, S, T, inv[0], inv[1], inv[3], inv[4]);
            affineAll(s, planes, dstRect, inv, k, false);
            break;
        }
        [[fallthrough]];
    }
    default: {
        Linear k;
        thread_local std::vector<std::uint8_t> copy;
        k.rows = scalesAlongRows(inv);
        k.rowStepY = std::llround(inv[4] * kOne);
        if (!k.rows)
            interleaveAround(planes, dstRect, inv, copy, k);
        affineAll(s, planes, dstRect, inv, k, false);
        break;
    }
    }
    return imageOk;
}

bool invertAffineCoeffs(const AffineCoeffs c, double inv[6]) {
    const double det = c[0][0] * c[1][1] - c[0][1] * c[1][0];
    if (!std::isfinite(det) || det == 0.0)
        return false;
    inv[0] = c[1][1] / det;
    inv[1] = -c[0][1] / det;
    inv[3] = -c[1][0] / det;
    inv[4] = c[0][0] / det;
    inv[2] = -(inv[0] * c[0][2] + inv[1] * c[1][2]);
    inv[5] = -(inv[3] * c[0][2] + inv[4] * c[1][2]);
    return true;
}

std::int64_t warpAffineCoverage(ImageSize srcSize, ImageRect r, const AffineCoeffs coeffs,
                                int interpolation) {
    if (!coeffs)
        return imageNullPointer;
    if (srcSize.width <= 0 || srcSize.height <= 0)
        return imageSizeError;
    if (r.width <= 0 || r.height <= 0)
        return imageRectError;
    double inv[6];
    if (const int st = affineMapOf(coeffs, interpolation, inv))
        return st;
    const bool nearest = interpolation == interNearest;
    const Bounds bx = boundsFor<Linear>(srcSize.width, nearest);
    const Bounds by = boundsFor<Linear>(srcSize.height, nearest);
    std::int64_t covered = 0;
    forEachRun(r, inv, bx, by,
               [&](int, int, std::int64_t, std::int64_t, std::int64_t, std::int64_t, int kb,
                   int ke) { covered += ke - kb; });
    return covered;
}

namespace {

// The parameters (u, v) of the unit square with p = q0 + u (q1 - q0) + v (q3 - q0) +
// u v (q0 - q1 + q2 - q3); false when (px, py) lies outside the quadrilateral q.
bool invertBilinearQuad(const double q[8], double px, double py, double &u, double &v) {
    const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    const double ex = q[2] - q[0], ey = q[3] - q[1];
    const double fx = q[6] - q[0], fy = q[7] - q[1];
    const double gx = q[0] - q[2] + q[4] - q[6], gy = q[1] - q[3] + q[5] - q[7];
    const double hx = px - q[0], hy = py - q[1];
    const double k2 = cross(gx, gy, fx, fy);
    const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    const double k0 = cross(hx, hy, ex, ey);
    constexpr double eps = 1e-9;
    const auto uFor = [&](double t) {
        const double dx = ex + gx * t, dy = ey + gy * t;
        if (std::fabs(dx) >= std::fabs(dy))
            return dx == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (hx - fx * t) / dx;
        return (hy - fy * t) / dy;
    };
    const auto inside = [&](double a) { return a >= -eps && a <= 1.0 + eps; };
    double roots[2];
    int n = 0;
    if (k2 == 0.0) {
        if (k1 == 0.0)
            return false;
        roots[n++] = -k0 / k1;
    } else {
        const double disc = k1 * k1 - 4.0 * k0 * k2;
        if (disc < 0.0)
            return false;
        // The stable form of the two roots.
        const double q2 = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
        roots[n++] = q2 / k2;
        if (q2 != 0.0)
            roots[n++] = k0 / q2;
    }
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        const double s = uFor(t);
        if (inside(t) && inside(s)) {
            u = std::clamp(s, 0.0, 1.0);
            v = std::clamp(t, 0.0, 1.0);
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// Where the unit square's (u, v) lies in s, which covers the part of the source rectangle
// inside the source (nothing else is read): the rectangle's origin relative to s and its
// spans between the corner pixels.
struct QuadSpan {
    double x0, y0, w, h;
    Bounds bx, by;
};

template <int N, class K>
void bilinearRows(const Source &s, const WarpPlanes &planes, ImageRect r, const double quad[8],
                  const QuadSpan &m, const K &kernel, int subs) {
    const auto fixedOf = [](double v) { return std::llround(v * kOne); };
    for (int j = r.y; j < r.y + r.height; ++j) {
        std::uint8_t *row[N];
        for (int c = 0; c < N; ++c)
            row[c] = planes.dst[c] + std::ptrdiff_t(j) * planes.dstStride;
        for (int i = r.x; i < r.x + r.width; ++i) {
            double u, v;
            if (!invertBilinearQuad(quad, i, j, u, v))
                continue;
            const std::int64_t fx = fixedOf(m.x0 + u * m.w), fy = fixedOf(m.y0 + v * m.h);
            if (fx < m.bx.lo || fx > m.bx.hi || fy < m.by.lo || fy > m.by.hi)
                continue; // beyond the source
            if (subs <= 1) {
                kernel.template sample<N, true>(s, fx, fy, row, i);
                continue;
            }
            // Supersampling: linear samples at a grid of points inside the pixel, each mapped
            // back on its own (a point outside the quadrilateral takes the centre's place).
            std::uint64_t sum[N] = {};
            for (int q = 0; q < subs; ++q)
                for (int p = 0; p < subs; ++p) {
                    double su = u, sv = v;
                    invertBilinearQuad(quad, i + (p + 0.5) / subs - 0.5, j + (q + 0.5) / subs - 0.5,
                                       su, sv);
                    const std::int64_t x =
                        std::clamp<std::int64_t>(fixedOf(m.x0 + su * m.w), 0, s.lastX);
                    const std::int64_t y =
                        std::clamp<std::int64_t>(fixedOf(m.y0 + sv * m.h), 0, s.lastY);
                    for (int c = 0; c < N; ++c)
                        sum[c] += linearRaw<true>(s, c, x, y);
                }
            const std::uint64_t den = static_cast<std::uint64_t>(subs * subs) << kLinearShift;
            for (int c = 0; c < N; ++c)
                row[c][i] = static_cast<std::uint8_t>((sum[c] + den / 2) / den);
        }
    }
}

template <class K>
void bilinearAll(const Source &s, const WarpPlanes &planes, ImageRect r, const double quad[8],
                 const QuadSpan &m, const K &kernel, int subs) {
    byPlaneCount(planes.count, [&](auto n) {
        bilinearRows<decltype(n)::value>(s, planes, r, quad, m, kernel, subs);
    });
}

// Source pixels per destination pixel along the quadrilateral's shorter edges.
int quadSubsamples(const double q[8], ImageRect src) {
    const auto len = [&](int a, int b) {
        return std::hypot(q[2 * b] - q[2 * a], q[2 * b + 1] - q[2 * a + 1]);
    };
    const double across = std::min(len(0, 1), len(3, 2)), down = std::min(len(0, 3), len(1, 2));
    const double ratio =
        std::max((src.width - 1) / std::max(across, 1e-9), (src.height - 1) / std::max(down, 1e-9));
    return samplesAlong(ratio);
}

} // namespace

int warpBilinearPlanes8u(const WarpPlanes &planes, ImageRect dstRect, ImageRect srcRect,
                         const double quad[8], int interpolation) {
    if (!quad)
        return imageNullPointer;
    if (const int st = checkPlanes(planes, dstRect))
        return st;
    // The part of the rectangle inside the source is read.
    const std::int64_t left = std::max(srcRect.x, 0), top = std::max(srcRect.y, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{srcRect.x} + srcRect.width, planes.srcSize.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{srcRect.y} + srcRect.height, planes.srcSize.height);
    if (srcRect.width < 2 || srcRect.height < 2 || left >= right || top >= bottom)
        return imageRectError;
    if (!std::all_of(quad, quad + 8, [](double v) { return std::fabs(v) < kCoordLimit; }))
        return imageFactorError;
    interpolation = knownInterpolation(interpolation & ~interSmoothEdge);
    if (interpolation == 0)
        return imageInterpolationError;
    Source s = sourceOf(planes);
    for (int c = 0; c < planes.count; ++c)
        s.p[c] += top * s.stride[c] + left;
    s.w = static_cast<int>(right - left);
    s.h = static_cast<int>(bottom - top);
    s.lastX = std::int64_t{s.w - 1} * kOne;
    s.lastY = std::int64_t{s.h - 1} * kOne;
    const bool nearest = interpolation == interNearest;
    const QuadSpan m{
        double(srcRect.x - left), double(srcRect.y - top),         srcRect.width - 1.0,
        srcRect.height - 1.0,     boundsFor<Linear>(s.w, nearest), boundsFor<Linear>(s.h, nearest)};
    switch (interpolation) {
    case interNearest:
        bilinearAll(s, planes, dstRect, quad, m, Nearest{}, 1);
        break;
    case interCubic:
        bilinearAll(s, planes, dstRect, quad, m, Separable<4>{{}, cubicTable()}, 1);
        break;
    case interLanczos:
        bilinearAll(s, planes, dstRect, quad, m, Separable<6>{{}, lanczosTable()}, 1);
        break;
    default:
        bilinearAll(s, planes, dstRect, quad, m, Linear{},
                    interpolation == interSuper ? quadSubsamples(quad, srcRect) : 1);
        break;
    }
    return imageOk;
}

} // namespace morvane
