/*
 * Runs the row operations of the blend engine one byte at a time in plain integer arithmetic. They
 * reach callers in two ways: through the table that blendRowsScalar() returns, and through the
 * BlendDispatch slots, which hold them from program load so that a blend works before another
 * build is put there. The routines keep no state between calls, and a count of zero or less skips
 * their loops.
 */
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blendRowSet.h"

namespace morvane {
namespace {
namespace scalar {

void rowMultiply(std::uint8_t *p, const std::uint8_t *q, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        p[i] = std::uint8_t(div255(p[i] * q[i]));
}

void rowMultiplyConst(std::uint8_t *p, std::uint32_t c, std::int32_t n) {
    // Only the low byte of the constant counts, so 256 acts as 0 and not as full strength. The
    // other routines that take a constant mask it the same way.
    c &= 0xFF;
    for (std::int32_t i = 0; i < n; ++i)
        p[i] = std::uint8_t(div255(p[i] * c));
}

void rowUnion(std::uint8_t *p, const std::uint8_t *q, std::int32_t n) {
    // The plain sum can pass 255, but the subtracted product brings it back into a byte: 200 and
    // 100 give 300 − 78 = 222.
    for (std::int32_t i = 0; i < n; ++i)
        p[i] = std::uint8_t(p[i] + q[i] - div255(p[i] * q[i]));
}

void rowUnionConst(std::uint8_t *p, std::uint32_t c, std::int32_t n) {
    c &= 0xFF;
    for (std::int32_t i = 0; i < n; ++i)
        p[i] = std::uint8_t(p[i] + c - div255(p[i] * c));
}

void rowMix(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(mix255(d[i], s[i], m[i]));
}

void rowMixConst(std::uint8_t *d, const std::uint8_t *s, std::uint32_t m, std::int32_t n) {
    m &= 0xFF;
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(mix255(d[i], s[i], m));
}

void rowMixScaled(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::uint32_t c,
                  std::int32_t n) {
    c &= 0xFF;
    // The weight is rounded to a byte before the mix, so m = 128 with c = 128 mixes by 64. Folding
    // both divisions into one could give other bytes.
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(mix255(d[i], s[i], div255(m[i] * c)));
}

void rowStepToward(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The branch keeps the difference non-negative before it is scaled. With d = 100 and m =
        // 51, s = 200 gives 120 and s = 0 gives 80; as m is at most 255, the step cannot pass s.
        if (d[i] < s[i])
            d[i] = std::uint8_t(d[i] + div255((s[i] - d[i]) * m[i]));
        else
            d[i] = std::uint8_t(d[i] - div255((d[i] - s[i]) * m[i]));
    }
}

void rowMixTowardSource(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                        std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(mixToward255(d[i], s[i], m[i]));
}

void rowMaxScaled(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::max(d[i], std::uint8_t(div255(s[i] * m[i])));
}

void rowReduce(std::uint8_t *d, const std::uint8_t *, const std::uint8_t *m, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(d[i] - div255(d[i] * m[i]));
}

void rowReduceAtLeastOne(std::uint8_t *d, const std::uint8_t *, const std::uint8_t *m,
                         std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        if (d[i] > 0 && m[i] > 0)
            d[i] = std::uint8_t(d[i] - std::max<std::uint32_t>(1, div255(d[i] * m[i])));
}

void mixTile(const MixTileArgs &a) {
    const std::uint32_t c = a.opacity & 0xFF;
    for (std::int32_t y = 0; y < a.h; ++y) {
        prefetchAheadRow(a, y);
        // One weight row serves the three colour planes; rowMixScaled applies the opacity to it
        // again for each plane, so the caller's weights stay unchanged.
        const std::uint8_t *m = a.weight + y * a.weightStep;
        for (int p = 0; p < 3; ++p)
            rowMixScaled(a.dst[p] + y * a.dstStep, a.src[p] + y * a.srcStep[p], m, c, a.w);
    }
}

// The mode is a template argument, so each mode becomes a function of its own whose address fits a
// BlendRowFn entry.
template <int Mode>
void modeRow(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = blendElement(Mode, d[i], s[i], m[i], true);
}

void multiplyTowardSource(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                          std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = multiplyTowardElement(d[i], s[i], m[i]);
}

// The entries are positional and must follow the field order of BlendRowSet. Many neighbours share
// a type, so two swapped entries would still compile and blend wrongly.
const BlendRowSet kScalar = {
    "scalar",
    rowMultiply,
    rowMultiplyConst,
    rowUnion,
    rowUnionConst,
    rowMix,
    rowMixConst,
    rowMixScaled,
    rowStepToward,
    rowMixTowardSource,
    modeRow<kBlendMultiply>,
    rowMaxScaled,
    rowReduce,
    rowReduceAtLeastOne,
    rowUnpremultiplyRounded,
    rowTimes255Plain,
    rowFixedProductGrouped,
    {rowMix, modeRow<1>, modeRow<2>, modeRow<3>, modeRow<4>, modeRow<5>, modeRow<6>, modeRow<7>,
     modeRow<8>, modeRow<9>, modeRow<10>, modeRow<11>, modeRow<12>, modeRow<13>, modeRow<14>,
     modeRow<15>, modeRow<16>, modeRow<17>, modeRow<18>},
    multiplyTowardSource,
    {blendHuePlanar, blendSaturationPlanar, blendColourPlanar, blendLuminosityPlanar},
    mixTile,
};

} // namespace scalar
} // namespace

void rowUnpremultiplyRounded(std::uint8_t *c, const std::uint8_t *a, std::uint16_t *,
                             std::uint16_t *, std::int32_t n) {
    // c·255/a rounded to nearest, halves to even, saturated; a zero alpha gives 255 for any
    // colour left over and 0 for none.
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t num = c[i] * 255u;
        const std::uint32_t den = a[i];
        std::uint32_t q;
        if (den == 0) {
            q = num > 0 ? 255 : 0;
        } else {
            q = num / den;
            // Doubling the remainder compares it with one half without fractions: c = 100 over a =
            // 200 is 127 remainder 100, an exact half, and the odd 127 goes up to 128.
            const std::uint32_t r2 = 2 * (num % den);
            if (r2 > den || (r2 == den && (q & 1)))
                ++q;
        }
        // A colour above its alpha gives a quotient over 255, such as 510 for 200 over 100, so it
        // is capped before narrowing.
        c[i] = std::uint8_t(std::min<std::uint32_t>(255, q));
    }
}

// The product is kept modulo 2^32, so inputs above 16843009 wrap.
void rowTimes255Plain(std::uint32_t *out, const std::uint32_t *in, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = in[i] * 255u;
}

void rowFixedProductGrouped(std::uint8_t *out, const std::uint32_t *a, const std::uint32_t *b,
                            std::int32_t n) {
    // Whole groups of four take the product of the high parts, the last n mod 4 elements the
    // full product; the two can differ by one, and callers rely on the grouped bytes.
    const std::int32_t grouped = n > 0 ? n - n % 4 : 0;
    // With n = 10, elements 0 to 7 take the first formula and 8 and 9 the second. For a = 65791
    // and b = 65535 the first gives 256·255 >> 16 = 0 and the second gives 1.
    std::int32_t i = 0;
    for (; i < grouped; ++i)
        out[i] = std::uint8_t(((a[i] >> 8) * (b[i] >> 8)) >> 16);
    for (; i < n; ++i)
        out[i] = std::uint8_t((std::uint64_t(a[i]) * b[i]) >> 32);
}

// The slots' program-load values: the portable build, no prefetching.
PrefetchFn BlendDispatch::prefetchStream = prefetchNothing;
PrefetchFn BlendDispatch::prefetchRow = prefetchNothing;
// Function addresses are constant initialisers, so these slots are filled before any dynamic
// initialisation runs.
RowPairFn BlendDispatch::rowMultiply = scalar::rowMultiply;
RowConstFn BlendDispatch::rowMultiplyConst = scalar::rowMultiplyConst;
RowPairFn BlendDispatch::rowUnion = scalar::rowUnion;
RowConstFn BlendDispatch::rowUnionConst = scalar::rowUnionConst;
BlendRowFn BlendDispatch::rowMix = scalar::rowMix;
BlendRowConstFn BlendDispatch::rowMixConst = scalar::rowMixConst;
BlendRowFn BlendDispatch::rowStepToward = scalar::rowStepToward;
BlendRowFn BlendDispatch::rowMixTowardSource = scalar::rowMixTowardSource;
BlendRowFn BlendDispatch::rowMultiplyMix = scalar::modeRow<kBlendMultiply>;
BlendRowFn BlendDispatch::rowMaxScaled = scalar::rowMaxScaled;
BlendRowFn BlendDispatch::rowReduce = scalar::rowReduce;
BlendRowFn BlendDispatch::rowReduceAtLeastOne = scalar::rowReduceAtLeastOne;
RowUnpremultiplyFn BlendDispatch::rowUnpremultiply = rowUnpremultiplyRounded;
RowTimes255Fn BlendDispatch::rowTimes255 = rowTimes255Plain;
RowFixedProductFn BlendDispatch::rowFixedProduct = rowFixedProductGrouped;

// An empty target lets callers go through the prefetch slots without testing for null.
void prefetchNothing(const void *) {}

const BlendRowSet &blendRowsScalar() {
    return scalar::kScalar;
}

} // namespace morvane
