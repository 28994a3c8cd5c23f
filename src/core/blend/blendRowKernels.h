#pragma once

// Vector bodies of the row routines, written once on GCC vector types of N bytes per step and
// compiled by each vector build with its own instruction set (the build defines
// MORVANE_LANE_REGISTER_BYTES, its vector register width, before including this). Everything here
// has internal linkage, so builds for different instruction sets never share a definition. The
// elements after the last whole step take narrower steps down to one step of 8 on copies of the
// last bytes (see eachStep).

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/blend/blendPixel.h"
#include "core/blend/blendPlanarKernels.h"
#include "core/blend/blendRowSet.h"

// Functions that pass the wide vector types are always inlined: they never exist out of line,
// so the calling convention for those types, which differs between instruction sets, is never
// used.
#define MORVANE_LANES_INLINE [[gnu::always_inline]] inline
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morvane {
namespace {

template <int N> struct Lanes {
    typedef std::uint8_t u8 __attribute__((vector_size(N)));
    typedef std::uint16_t u16 __attribute__((vector_size(2 * N)));
    typedef std::int16_t i16 __attribute__((vector_size(2 * N)));
    typedef std::int32_t i32 __attribute__((vector_size(4 * N)));
    typedef float f32 __attribute__((vector_size(4 * N)));
};

template <int N> MORVANE_LANES_INLINE typename Lanes<N>::u16 load16(const std::uint8_t *p) {
    typename Lanes<N>::u8 v;
    std::memcpy(&v, p, N);
    return __builtin_convertvector(v, typename Lanes<N>::u16);
}

template <int N> MORVANE_LANES_INLINE void store16(std::uint8_t *p, typename Lanes<N>::u16 v) {
    const typename Lanes<N>::u8 b = __builtin_convertvector(v, typename Lanes<N>::u8);
    std::memcpy(p, &b, N);
}

// floor(x / 255) on 16-bit lanes, exact for every x up to 65535: the high half of x · 0x8081,
// shifted right by 7, one multiply per register (the including build names its register width
// in MORVANE_LANE_REGISTER_BYTES, 16 or 32; a vector of 8 lanes takes one 16-byte register).
template <int Bytes> struct ShortRegister { typedef short R __attribute__((vector_size(Bytes))); };
template <class V> MORVANE_LANES_INLINE V vdiv255(V x) {
    constexpr int kRegister =
        sizeof(V) < MORVANE_LANE_REGISTER_BYTES ? int(sizeof(V)) : MORVANE_LANE_REGISTER_BYTES;
    static_assert(sizeof(V) % kRegister == 0 && (kRegister == 16 || kRegister == 32));
    using R = typename ShortRegister<kRegister>::R;
    R parts[sizeof(V) / kRegister];
    std::memcpy(parts, &x, sizeof x);
    for (R &part : parts) {
#if MORVANE_LANE_REGISTER_BYTES == 32
        if constexpr (kRegister == 32)
            part = __builtin_ia32_pmulhuw256(part, R{} + short(0x8081));
        else
#endif
            part = __builtin_ia32_pmulhuw128(part, R{} + short(0x8081));
    }
    std::memcpy(&x, parts, sizeof x);
    return x >> 7;
}
template <class V> MORVANE_LANES_INLINE V vmin(V a, V b) {
    return a < b ? a : b;
}
template <class V> MORVANE_LANES_INLINE V vmax(V a, V b) {
    return a > b ? a : b;
}
template <class V> MORVANE_LANES_INLINE V vmix(V d, V x, V m) {
    return vdiv255((255 - m) * d + m * x);
}

// floor(num / den) for 16-bit lanes with den > 0 and num < 2^24, limited to 65535: the
// quotient is exact in single precision wherever it is below 256, which is all the callers
// keep. The lanes go through 32-bit integers, whose conversions every instruction set has.
template <int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16 quotientAtMost255(typename Lanes<N>::u16 num,
                                                              typename Lanes<N>::u16 den) {
    using L = Lanes<N>;
    const typename L::f32 n =
        __builtin_convertvector(__builtin_convertvector(num, typename L::i32), typename L::f32);
    const typename L::f32 d =
        __builtin_convertvector(__builtin_convertvector(den, typename L::i32), typename L::f32);
    const typename L::i32 q = __builtin_convertvector(n / d, typename L::i32);
    return __builtin_convertvector(vmin(q, typename L::i32{} + 65535), typename L::u16);
}

// Blended value X of modes 4..18 on 16-bit lanes holding bytes.
template <int Mode, int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16
vblendValue(typename Lanes<N>::u16 d, typename Lanes<N>::u16 s, const std::uint8_t *dBytes) {
    using L = Lanes<N>;
    using U = typename L::u16;
    using I = typename L::i16;
    const U zero = U{};
    const U all = zero + 255;
    if constexpr (Mode == kBlendScreen) {
        return s + d - vdiv255(s * d);
    } else if constexpr (Mode == kBlendOverlay || Mode == kBlendHardLight) {
        const U key = Mode == kBlendOverlay ? d : s;
        const U hi = vdiv255(65025 - (510 - 2 * s) * (255 - d));
        const U lo = vdiv255(2 * s * d);
        return key >= 128 ? hi : lo;
    } else if constexpr (Mode == kBlendBurn) {
        const U den = s == 0 ? zero + 1 : s;
        const U q = vmin(quotientAtMost255<N>(65025 - 255 * d, den), all);
        const U zeroCase = d == 255 ? all : zero;
        return s == 0 ? zeroCase : 255 - q;
    } else if constexpr (Mode == kBlendDodge) {
        const U den = s == 255 ? zero + 1 : 255 - s;
        const U q = vmin(quotientAtMost255<N>(255 * d, den), all);
        const U fullCase = d > 0 ? all : zero;
        return s == 255 ? fullCase : q;
    } else if constexpr (Mode == kBlendLinearBurn) {
        return vmax(s + d, zero + 255) - 255;
    } else if constexpr (Mode == kBlendLinearDodge) {
        return vmin(s + d, all);
    } else if constexpr (Mode == kBlendDifference) {
        return vmax(d, s) - vmin(d, s);
    } else if constexpr (Mode == kBlendExclusion) {
        const U p = s * d;
        return s + d - ((p + 1 + (p >> 8)) >> 7);
    } else if constexpr (Mode == kBlendDarken) {
        return vmin(d, s);
    } else if constexpr (Mode == kBlendLighten) {
        return vmax(d, s);
    } else if constexpr (Mode == kBlendSoftLight) {
        // Looked up into memory first: building a vector lane by lane is far slower.
        alignas(64) std::uint16_t looked[N];
        for (int i = 0; i < N; ++i)
            looked[i] = SoftLightCurve8[dBytes[i]];
        U curve;
        std::memcpy(&curve, looked, sizeof curve);
        const U hi = d + vdiv255((2 * s - 255) * (curve - d));
        const U lo = d - vdiv255((255 - 2 * s) * vdiv255((255 - d) * d));
        return s >= 128 ? hi : lo;
    } else if constexpr (Mode == kBlendVividLight) {
        const U upDen = s == 255 ? zero + 1 : 255 - s;
        const U up = vmin(quotientAtMost255<N>(255 * d, upDen) >> 1, all);
        const U downDen = s == 0 ? zero + 1 : s;
        const U down = 255 - vmin(quotientAtMost255<N>(65025 - 255 * d, downDen) >> 1, all);
        U r = s >= 128 ? up : down;
        r = s == 255 ? all : r;
        return s == 0 ? zero : r;
    } else if constexpr (Mode == kBlendLinearLight) {
        const I v = (I)d + 2 * (I)s - 256;
        return (U)vmax(vmin(v, (I)all), (I)zero);
    } else {
        static_assert(Mode == kBlendPinLight);
        const I v = vmax((I)d, 2 * (I)s - 255);
        return (U)vmin(v, 2 * (I)s);
    }
}

// New base values of a separable mode, or of one of the named slot routines below.
enum : int {
    kOpMixTowardSource = 100,
    kOpMultiplyToward,
    kOpStepToward,
    kOpMaxScaled,
    kOpReduce,
    kOpReduceAtLeastOne,
};

template <int Op, int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16
vapply(typename Lanes<N>::u16 d, typename Lanes<N>::u16 s, typename Lanes<N>::u16 m,
       const std::uint8_t *dBytes) {
    using U = typename Lanes<N>::u16;
    const U zero = U{};
    if constexpr (Op == kBlendNormal) {
        return vmix(d, s, m);
    } else if constexpr (Op == kBlendMultiply) {
        return vdiv255(d * (255 - m + vdiv255(s * m)));
    } else if constexpr (Op == kBlendAdd) {
        return vmin(d + vdiv255(s * m), zero + 255);
    } else if constexpr (Op == kBlendSubtract) {
        const U t = vdiv255(s * m);
        return vmax(d, t) - t;
    } else if constexpr (Op == kOpMixTowardSource || Op == kOpMultiplyToward) {
        const U x = Op == kOpMultiplyToward ? vdiv255(d * s) : s;
        const U l = m * x + (255 - m) * d;
        // Byte values compare the same signed, which every build compares in one instruction,
        // and the comparison's mask adds the 254 without a select.
        using I = typename Lanes<N>::i16;
        return vdiv255(l + (U((I)d < (I)x) & 254));
    } else if constexpr (Op == kOpStepToward) {
        const U step = vdiv255((d < s ? s - d : d - s) * m);
        return d < s ? d + step : d - step;
    } else if constexpr (Op == kOpMaxScaled) {
        return vmax(d, vdiv255(s * m));
    } else if constexpr (Op == kOpReduce) {
        return d - vdiv255(d * m);
    } else if constexpr (Op == kOpReduceAtLeastOne) {
        const U t = vmax(vdiv255(d * m), zero + 1);
        return ((d > 0) & (m > 0)) ? d - t : d;
    } else {
        return vmix(d, vblendValue<Op, N>(d, s, dBytes), m);
    }
}

// Reduce routines do not read the blend row, which callers may pass as null.
template <int Op> constexpr bool kReadsBlend = Op != kOpReduce &&Op != kOpReduceAtLeastOne;

// Runs step.template operator()<W>(i) on the elements i .. i + W - 1 for each narrower width
// W down to 8 that still fits in a row of n.
template <int W, class Step>
MORVANE_LANES_INLINE void narrowerSteps(std::int32_t &i, std::int32_t n, Step &step) {
    if constexpr (W >= 8) {
        if (i + W <= n) {
            step.template operator()<W>(i);
            i += W;
        }
        narrowerSteps<W / 2>(i, n, step);
    }
}

// Copies n bytes, 0 < n < 8, in at most two fixed-size moves that may overlap (a call to the
// library's copy costs more than the step it feeds).
MORVANE_LANES_INLINE void copyFewBytes(std::uint8_t *to, const std::uint8_t *from, std::int32_t n) {
    const auto pair = [&]<int K>() {
        std::uint8_t first[K], last[K];
        std::memcpy(first, from, K);
        std::memcpy(last, from + n - K, K);
        std::memcpy(to, first, K);
        std::memcpy(to + n - K, last, K);
    };
    if (n >= 4)
        pair.template operator()<4>();
    else if (n >= 2)
        pair.template operator()<2>();
    else
        *to = *from;
}

// Runs body.template operator()<W>(d + i, s + i...) over a row of n elements: whole steps of N,
// then one step of each narrower width down to 8 that still fits. The last n mod 8 elements
// take one step of 8 on copies, so that nothing past n is read or written: a row of 8 or more
// has its last 8 elements stepped on copies before any is written, and the copy is put back
// at the end (the elements it shares with earlier steps get the same bytes again); a shorter
// row is copied into 8 zeroed bytes and its first n go back. A small dab's rows are shorter
// than one step of N; these steps keep them in the vector formulas, which give the same bytes
// as the scalar ones.
template <int N, class Body, class... Sources>
MORVANE_LANES_INLINE void eachStep(std::int32_t n, Body body, std::uint8_t *d,
                                   const Sources *...s) {
    if (n <= 0)
        return;
    const std::int32_t left = n % 8;
    std::uint8_t rows[1 + sizeof...(Sources)][8] = {};
    const auto stepCopies = [&] {
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            body.template operator()<8>(rows[0], static_cast<const Sources *>(rows[K + 1])...);
        }
        (std::index_sequence_for<Sources...>{});
    };
    if (n < 8) {
        copyFewBytes(rows[0], d, n);
        std::size_t r = 1;
        ((copyFewBytes(rows[r++], s, n)), ...);
        stepCopies();
        copyFewBytes(d, rows[0], n);
        return;
    }
    const std::int32_t last = n - 8;
    if (left != 0) {
        std::memcpy(rows[0], d + last, 8);
        std::size_t r = 1;
        ((std::memcpy(rows[r++], s + last, 8)), ...);
        stepCopies();
    }
    std::int32_t i = 0;
    for (; i + N <= n; i += N)
        body.template operator()<N>(d + i, (s + i)...);
    auto at = [&]<int W>(std::int32_t k) { body.template operator()<W>(d + k, (s + k)...); };
    narrowerSteps<N / 2>(i, n, at);
    if (left != 0)
        std::memcpy(d + last, rows[0], 8);
}

template <int Op, int N>
void vrow(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::int32_t n) {
    const auto body = [&]<int W>(std::uint8_t *dw, const std::uint8_t *sw, const std::uint8_t *mw) {
        using U = typename Lanes<W>::u16;
        const U dv = load16<W>(dw);
        const U sv = kReadsBlend<Op> ? load16<W>(sw) : U{};
        store16<W>(dw, vapply<Op, W>(dv, sv, load16<W>(mw), dw));
    };
    // Routines that never read the blend row may be given none: the row itself stands in.
    eachStep<N>(n, body, d, kReadsBlend<Op> ? s : d, m);
}

template <int N>
void vrowMixConst(std::uint8_t *d, const std::uint8_t *s, std::uint32_t m, std::int32_t n) {
    m &= 0xFF;
    const auto body = [&]<int W>(std::uint8_t *dw, const std::uint8_t *sw) {
        using U = typename Lanes<W>::u16;
        store16<W>(dw, vmix(load16<W>(dw), load16<W>(sw), U{} + std::uint16_t(m)));
    };
    eachStep<N>(n, body, d, s);
}

template <int N>
void vrowMixScaled(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::uint32_t c,
                   std::int32_t n) {
    c &= 0xFF;
    const auto body = [&]<int W>(std::uint8_t *dw, const std::uint8_t *sw, const std::uint8_t *mw) {
        using U = typename Lanes<W>::u16;
        const U w = vdiv255(load16<W>(mw) * (U{} + std::uint16_t(c)));
        store16<W>(dw, vmix(load16<W>(dw), load16<W>(sw), w));
    };
    eachStep<N>(n, body, d, s, m);
}

template <bool Scaled, int N> void vmixTileRows(const MixTileArgs &a) {
    using U = typename Lanes<N>::u16;
    const std::uint32_t c = a.opacity & 0xFF;
    const U cv = U{} + std::uint16_t(c);
    for (std::int32_t y = 0; y < a.h; ++y) {
        prefetchAheadRow(a, y);
        const std::uint8_t *m = a.weight + y * a.weightStep;
        std::uint8_t *const d[3] = {a.dst[0] + y * a.dstStep, a.dst[1] + y * a.dstStep,
                                    a.dst[2] + y * a.dstStep};
        const std::uint8_t *const s[3] = {a.src[0] + y * a.srcStep[0], a.src[1] + y * a.srcStep[1],
                                          a.src[2] + y * a.srcStep[2]};
        std::int32_t i = 0;
        for (; i + N <= a.w; i += N) {
            // Painted layers are mostly opaque or clear: those runs need no arithmetic (a
            // weight of 0 keeps the base, a full weight gives the source exactly).
            std::uint64_t all = ~std::uint64_t{0}, any = 0;
            for (int k = 0; k < N; k += 8) {
                std::uint64_t word;
                std::memcpy(&word, m + i + k, 8);
                all &= word;
                any |= word;
            }
            if (any == 0)
                continue;
            if (!Scaled && all == ~std::uint64_t{0}) {
                for (int p = 0; p < 3; ++p)
                    std::memcpy(d[p] + i, s[p] + i, N);
                continue;
            }
            U mv = load16<N>(m + i);
            if constexpr (Scaled)
                mv = vdiv255(mv * cv);
            for (int p = 0; p < 3; ++p)
                store16<N>(d[p] + i, vmix(load16<N>(d[p] + i), load16<N>(s[p] + i), mv));
        }
        for (; i < a.w; ++i) {
            const std::uint32_t w = Scaled ? div255(m[i] * c) : m[i];
            for (int p = 0; p < 3; ++p)
                d[p][i] = std::uint8_t(mix255(d[p][i], s[p][i], w));
        }
    }
}

template <int N> void vmixTile(const MixTileArgs &a) {
    if ((a.opacity & 0xFF) == 255)
        vmixTileRows<false, N>(a);
    else
        vmixTileRows<true, N>(a);
}

template <bool Union, int N> void vrowPair(std::uint8_t *p, const std::uint8_t *q, std::int32_t n) {
    const auto body = [&]<int W>(std::uint8_t *pw, const std::uint8_t *qw) {
        using U = typename Lanes<W>::u16;
        const U a = load16<W>(pw);
        const U b = load16<W>(qw);
        store16<W>(pw, Union ? a + b - vdiv255(a * b) : vdiv255(a * b));
    };
    eachStep<N>(n, body, p, q);
}

template <bool Union, int N> void vrowConst(std::uint8_t *p, std::uint32_t c, std::int32_t n) {
    c &= 0xFF;
    const auto body = [&]<int W>(std::uint8_t *pw) {
        using U = typename Lanes<W>::u16;
        const U a = load16<W>(pw);
        const U b = U{} + std::uint16_t(c);
        store16<W>(pw, Union ? a + b - vdiv255(a * b) : vdiv255(a * b));
    };
    eachStep<N>(n, body, p);
}

// N bytes as 16-bit lanes in the fewest moves: one unpack with zero for eight (GCC's generic
// conversion loads them twice), one widening move for sixteen with AVX2.
template <int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16 widenBytes(typename Lanes<N>::u8 bytes) {
    if constexpr (N == 8) {
        // Each byte beside a zero byte: one unpack.
        const auto pairs = __builtin_shufflevector(bytes, typename Lanes<N>::u8{}, 0, 8, 1, 9, 2,
                                                   10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
        typename Lanes<N>::u16 wide;
        std::memcpy(&wide, &pairs, sizeof wide);
        return wide;
    }
#if MORVANE_LANE_REGISTER_BYTES == 32 && !defined(__clang__)
    // GCC's generic conversion widens each 128-bit half on its own; clang's is this move.
    if constexpr (N == 16) {
        typedef char Bytes16 __attribute__((vector_size(16)));
        return typename Lanes<N>::u16(__builtin_ia32_pmovzxbw256(Bytes16(bytes)));
    }
#endif
    return __builtin_convertvector(bytes, typename Lanes<N>::u16);
}

// N bytes of p as 16-bit lanes.
template <int N> MORVANE_LANES_INLINE typename Lanes<N>::u16 loadWide(const std::uint8_t *p) {
    typename Lanes<N>::u8 bytes;
    std::memcpy(&bytes, p, N);
    return widenBytes<N>(bytes);
}

// N bytes of p, the first N / 2 from first and the rest from second, as 16-bit lanes;
// storeHalves puts them back the same way.
template <int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16 loadHalves(const std::uint8_t *p, std::int32_t first,
                                                       std::int32_t second) {
    if (second == first + N / 2)
        return loadWide<N>(p + first);
    typename Lanes<N / 2>::u8 lo, hi;
    std::memcpy(&lo, p + first, N / 2);
    std::memcpy(&hi, p + second, N / 2);
    return [&]<int... K>(std::integer_sequence<int, K...>) {
        return widenBytes<N>(typename Lanes<N>::u8(__builtin_shufflevector(lo, hi, K...)));
    }
    (std::make_integer_sequence<int, N>{});
}
// 16-bit lanes holding bytes as N bytes: one unsigned pack per register of eight lanes (the
// generic conversion masks every lane first).
template <int N> MORVANE_LANES_INLINE typename Lanes<N>::u8 narrowBytes(typename Lanes<N>::u16 v) {
    typedef short Shorts8 __attribute__((vector_size(16)));
    typedef char Bytes16 __attribute__((vector_size(16)));
    if constexpr (N == 8 || N == 16) {
        Shorts8 half[2] = {};
        std::memcpy(half, &v, sizeof v);
        const Bytes16 packed = __builtin_ia32_packuswb128(half[0], half[1]);
        typename Lanes<N>::u8 out;
        std::memcpy(&out, &packed, N);
        return out;
    }
    return __builtin_convertvector(v, typename Lanes<N>::u8);
}

template <int N>
MORVANE_LANES_INLINE void storeHalves(std::uint8_t *p, std::int32_t first, std::int32_t second,
                                      typename Lanes<N>::u16 v) {
    const typename Lanes<N>::u8 b = narrowBytes<N>(v);
    [&]<int... K>(std::integer_sequence<int, K...>) {
        const typename Lanes<N / 2>::u8 lo = __builtin_shufflevector(b, b, K...);
        const typename Lanes<N / 2>::u8 hi = __builtin_shufflevector(b, b, (K + N / 2)...);
        std::memcpy(p + first, &lo, N / 2);
        std::memcpy(p + second, &hi, N / 2);
    }
    (std::make_integer_sequence<int, N / 2>{});
}

// Non-negative 32-bit lanes as 16-bit lanes held to 32767: one signed pack per register pair
// where the build has it (the generic conversion takes the long way round on SSE2).
template <int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16 narrowSaturated(typename Lanes<N>::i32 v) {
    if constexpr (N == 8) {
        typedef int Ints4 __attribute__((vector_size(16)));
        typedef short Shorts8 __attribute__((vector_size(16)));
        Ints4 half[2];
        std::memcpy(half, &v, sizeof v);
        return typename Lanes<N>::u16(Shorts8(__builtin_ia32_packssdw128(half[0], half[1])));
    }
#if MORVANE_LANE_REGISTER_BYTES == 32
    if constexpr (N == 16) {
        typedef int Ints8 __attribute__((vector_size(32)));
        typedef short Shorts16 __attribute__((vector_size(32)));
        typedef long long Quads4 __attribute__((vector_size(32)));
        Ints8 half[2];
        std::memcpy(half, &v, sizeof v);
        // The pack interleaves the halves' 128-bit lanes; the permute puts them back in order.
        const Shorts16 packed = __builtin_ia32_packssdw256(half[0], half[1]);
        return typename Lanes<N>::u16(__builtin_ia32_permdi256(Quads4(packed), 0xD8));
    }
#endif
    return __builtin_convertvector(vmin(v, typename Lanes<N>::i32{} + 32767),
                                   typename Lanes<N>::u16);
}

// The paint-over weights of coverage c at alpha a: floor(c·255 / a) held to 255, 0 where a is
// 0 (c itself at a = 255). The quotient in single precision truncates to the exact floor: the
// numerator is below 2^16, so its rounding error stays below 1/a, the least distance of a true
// fraction from the next whole number.
template <int N>
MORVANE_LANES_INLINE typename Lanes<N>::u16 vpaintOverWeight(typename Lanes<N>::u16 c,
                                                             typename Lanes<N>::u16 a) {
    using L = Lanes<N>;
    using U = typename L::u16;
    const typename L::f32 num =
        __builtin_convertvector(__builtin_convertvector(c * 255, typename L::i32), typename L::f32);
    // Signed lanes hold the bytes and the saturated quotients (0..32767) alike, and take
    // their minimum and maximum in one instruction in every build.
    using I = typename L::i16;
    const typename L::f32 den = __builtin_convertvector(
        __builtin_convertvector(U(vmax(I(a), I{} + 1)), typename L::i32), typename L::f32);
    const typename L::i32 q = __builtin_convertvector(num / den, typename L::i32);
    const U w = U(vmin(I(narrowSaturated<N>(q)), I{} + 255));
    return w & ~U(a == 0);
}

// One paint-over step of N pixels of planes B, G, R, A at the halves (first, second): the
// alpha takes the union with the coverage c, a + c - a·c/255, then each colour plane moves
// toward colours[k] by the paint-over weight of c at the new alpha, rounded toward the colour
// (the alpha union and mix-toward-source rows in one pass). out[k] holds plane k's new bytes.
template <int N>
MORVANE_LANES_INLINE void vpaintOverStep(std::uint8_t *const *planes,
                                         const std::uint8_t *const *colours, const std::uint8_t *c,
                                         std::int32_t first, std::int32_t second,
                                         typename Lanes<N>::u16 out[4]) {
    using U = typename Lanes<N>::u16;
    const U a = loadHalves<N>(planes[3], first, second);
    const U cov = loadHalves<N>(c, first, second);
    out[3] = a + cov - vdiv255(a * cov);
    const U w = vpaintOverWeight<N>(cov, out[3]);
    for (int k = 0; k < 3; ++k)
        out[k] =
            vapply<kOpMixTowardSource, N>(loadHalves<N>(planes[k], first, second),
                                          loadHalves<N>(colours[k], first, second), w, nullptr);
}

template <int N>
MORVANE_LANES_INLINE void storePaintOver(std::uint8_t *const *planes, std::int32_t first,
                                         std::int32_t second, const typename Lanes<N>::u16 out[4]) {
    for (int k = 0; k < 4; ++k)
        storeHalves<N>(planes[k], first, second, out[k]);
}

// The one-pass paint-over row of n pixels, n >= 4 (shorter rows are the caller's), on steps of
// N pixels: whole steps, then the last N pixels worked out from the bytes as they were before
// any step wrote and put back last, so the pixels they share get the same bytes again. A row
// shorter than one step takes one step on two overlapping halves, its first and last N / 2
// pixels; one narrower than that, steps of half the width. Nothing past n is read or written.
template <int N>
void vpaintOverMixRow(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                      const std::uint8_t *c, std::int32_t n) {
    using U = typename Lanes<N>::u16;
    constexpr std::int32_t H = N / 2;
    if constexpr (N > 8) {
        if (n < H) {
            vpaintOverMixRow<H>(planes, colours, c, n);
            return;
        }
    }
    U out[4];
    if (n < N) {
        vpaintOverStep<N>(planes, colours, c, 0, n - H, out);
        storePaintOver<N>(planes, 0, n - H, out);
        return;
    }
    const bool tail = n % N != 0;
    U last[4];
    if (tail)
        vpaintOverStep<N>(planes, colours, c, n - N, n - H, last);
    for (std::int32_t i = 0; i + N <= n; i += N) {
        vpaintOverStep<N>(planes, colours, c, i, i + H, out);
        storePaintOver<N>(planes, i, i + H, out);
    }
    if (tail)
        storePaintOver<N>(planes, n - N, n - H, last);
}

// Routines built only of lane arithmetic, minimum and maximum compile well at twice the
// register width; the ones that compare and select between two results do not (the compiler
// splits such wide selects lane by lane), so they keep one register of 16-bit lanes.
template <int Op>
constexpr bool kLaneArithmetic =
    Op == kBlendNormal || Op == kBlendMultiply || Op == kBlendAdd || Op == kBlendSubtract ||
    Op == kBlendScreen || Op == kBlendLinearBurn || Op == kBlendLinearDodge ||
    Op == kBlendDifference || Op == kBlendExclusion || Op == kBlendDarken || Op == kBlendLighten ||
    Op == kBlendLinearLight || Op == kBlendPinLight || Op == kOpMaxScaled || Op == kOpReduce;

template <int Op, int Narrow, int Wide>
constexpr BlendRowFn kRow = kLaneArithmetic<Op> ? vrow<Op, Wide> : vrow<Op, Narrow>;

// The row set of one build: Narrow bytes per step for the selecting routines, Wide for the rest.
template <int Narrow, int Wide> constexpr BlendRowSet makeRowSet(const char *name) {
    return BlendRowSet{
        name,
        vrowPair<false, Wide>,
        vrowConst<false, Wide>,
        vrowPair<true, Wide>,
        vrowConst<true, Wide>,
        kRow<kBlendNormal, Narrow, Wide>,
        vrowMixConst<Wide>,
        vrowMixScaled<Wide>,
        kRow<kOpStepToward, Narrow, Wide>,
        kRow<kOpMixTowardSource, Narrow, Wide>,
        kRow<kBlendMultiply, Narrow, Wide>,
        kRow<kOpMaxScaled, Narrow, Wide>,
        kRow<kOpReduce, Narrow, Wide>,
        kRow<kOpReduceAtLeastOne, Narrow, Wide>,
        rowUnpremultiplyRounded,
        rowTimes255Plain,
        rowFixedProductGrouped,
        {kRow<0, Narrow, Wide>, kRow<1, Narrow, Wide>, kRow<2, Narrow, Wide>, kRow<3, Narrow, Wide>,
         kRow<4, Narrow, Wide>, kRow<5, Narrow, Wide>, kRow<6, Narrow, Wide>, kRow<7, Narrow, Wide>,
         kRow<8, Narrow, Wide>, kRow<9, Narrow, Wide>, kRow<10, Narrow, Wide>,
         kRow<11, Narrow, Wide>, kRow<12, Narrow, Wide>, kRow<13, Narrow, Wide>,
         kRow<14, Narrow, Wide>, kRow<15, Narrow, Wide>, kRow<16, Narrow, Wide>,
         kRow<17, Narrow, Wide>, kRow<18, Narrow, Wide>},
        kRow<kOpMultiplyToward, Narrow, Wide>,
        {planarFused<kBlendHue>, planarFused<kBlendSaturation>, planarFused<kBlendColor>,
         planarFused<kBlendLuminosity>},
        vmixTile<Wide>,
    };
}

} // namespace
} // namespace morvane
