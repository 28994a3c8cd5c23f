#pragma once

#include <cstdint>

#include "core/base/blendParams.h"
#include "core/blend/blendPlanarColor.h"

namespace morvane {

// Row routine types of the blend engine. Rows are plain byte pointers with no alignment
// requirement; n <= 0 leaves every row untouched.
using PrefetchFn = void (*)(const void *address);
// routine(base row, blend row, weight row, n): base[i] changes in place from element i only.
using BlendRowFn = void (*)(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                            std::int32_t n);
using BlendRowConstFn = void (*)(std::uint8_t *d, const std::uint8_t *s, std::uint32_t m,
                                 std::int32_t n);
// routine(base row, blend row, weight row, constant, n): the weight is m[i]·c/255.
using BlendRowScaledFn = void (*)(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                                  std::uint32_t c, std::int32_t n);
using RowPairFn = void (*)(std::uint8_t *p, const std::uint8_t *q, std::int32_t n);
using RowConstFn = void (*)(std::uint8_t *p, std::uint32_t c, std::int32_t n);
using RowUnpremultiplyFn = void (*)(std::uint8_t *c, const std::uint8_t *a, std::uint16_t *work1,
                                    std::uint16_t *work2, std::int32_t n);
using RowTimes255Fn = void (*)(std::uint32_t *out, const std::uint32_t *in, std::int32_t n);
using MixTileFn = void (*)(const MixTileArgs &args);
using RowFixedProductFn = void (*)(std::uint8_t *out, const std::uint32_t *a,
                                   const std::uint32_t *b, std::int32_t n);

// One build of every row routine: the dispatch slots 2..16, the row routines of the separable
// blend modes, multiply's second row routine and the planar routines of the non-separable
// modes. All builds give the same bytes.
struct BlendRowSet {
    const char *name;
    RowPairFn rowMultiply;          // p = p·q/255
    RowConstFn rowMultiplyConst;    // p = p·c/255
    RowPairFn rowUnion;             // p = p + q − p·q/255
    RowConstFn rowUnionConst;       // p = p + c − p·c/255
    BlendRowFn rowMix;              // d = ((255 − m)·d + m·s)/255
    BlendRowConstFn rowMixConst;    // rowMix with one weight for the row
    BlendRowScaledFn rowMixScaled;  // rowMix with the weights m·c/255 (an opacity)
    BlendRowFn rowStepToward;       // d moves toward s by |s − d|·m/255
    BlendRowFn rowMixTowardSource;  // rowMix rounded toward s
    BlendRowFn rowMultiplyMix;      // d·(255 − m + s·m/255)/255
    BlendRowFn rowMaxScaled;        // max(d, s·m/255)
    BlendRowFn rowReduce;           // d − d·m/255 (s not read)
    BlendRowFn rowReduceAtLeastOne; // d − max(1, d·m/255) where d, m > 0 (s not read)
    RowUnpremultiplyFn rowUnpremultiply;
    RowTimes255Fn rowTimes255;
    RowFixedProductFn rowFixedProduct;
    BlendRowFn modeRow[19];          // row routines of modes 0..18 (0 is rowMix)
    BlendRowFn multiplyTowardSource; // second row routine of multiply
    PlanarColorBlendFn planar[4];    // the planar routines of modes 19..22
    MixTileFn mixTile;               // rowMixScaled over the three colour planes of a tile
};

// The cache lines of row y of the planes ahead, fetched for a read soon: the tile blends call
// it once per row, so the next planes arrive spread over the blend instead of in one burst.
inline void prefetchAheadRow(const MixTileArgs &a, std::int32_t y) {
    for (int p = 0; p < 4; ++p) {
        if (a.ahead[p] == nullptr)
            continue;
        const std::uint8_t *row = a.ahead[p] + y * a.aheadStep[p];
        for (std::int32_t x = 0; x < a.w; x += 64)
            __builtin_prefetch(row + x, 0, 2);
    }
}

// Slots 14..16 have one build, shared by every row set.
void rowUnpremultiplyRounded(std::uint8_t *c, const std::uint8_t *a, std::uint16_t *work1,
                             std::uint16_t *work2, std::int32_t n);
void rowTimes255Plain(std::uint32_t *out, const std::uint32_t *in, std::int32_t n);
void rowFixedProductGrouped(std::uint8_t *out, const std::uint32_t *a, const std::uint32_t *b,
                            std::int32_t n);

// The portable build (reference for the others), and the vector builds. The AVX2 build may only
// run where cpuHasAvx2() is true.
const BlendRowSet &blendRowsScalar();
const BlendRowSet &blendRowsSse2();
const BlendRowSet &blendRowsAvx2();

// The build chosen for a processor level: the portable build below level 3, else the widest
// vector build the processor runs.
const BlendRowSet &blendRowsForLevel(int level);

} // namespace morvane
