#pragma once

#include <cstdint>

#include "core/blend/blendRowSet.h"

namespace morvane {

// The process-wide routine slots through which the program reaches its hottest pixel loops.
// They hold the portable build (and prefetch hints that do nothing) from program load;
// install() replaces them once at start-up by processor level, before any document exists, and
// they are only read afterwards.
struct BlendDispatch {
    static PrefetchFn prefetchStream;           // 0: fetch a cache line, bypassing the caches
    static PrefetchFn prefetchRow;              // 1: fetch a cache line into every level
    static RowPairFn rowMultiply;               // 2
    static RowConstFn rowMultiplyConst;         // 3
    static RowPairFn rowUnion;                  // 4
    static RowConstFn rowUnionConst;            // 5
    static BlendRowFn rowMix;                   // 6
    static BlendRowConstFn rowMixConst;         // 7
    static BlendRowFn rowStepToward;            // 8
    static BlendRowFn rowMixTowardSource;       // 9
    static BlendRowFn rowMultiplyMix;           // 10
    static BlendRowFn rowMaxScaled;             // 11
    static BlendRowFn rowReduce;                // 12
    static BlendRowFn rowReduceAtLeastOne;      // 13
    static RowUnpremultiplyFn rowUnpremultiply; // 14
    static RowTimes255Fn rowTimes255;           // 15
    static RowFixedProductFn rowFixedProduct;   // 16

    // Level 0..5 (none, MMX, SSE, SSE2, SSE3, SSSE3): prefetch hints from level 2, the vector
    // build from level 3 (blendRowsForLevel).
    static void install(int level);
};

// The prefetch hint of levels below 2.
void prefetchNothing(const void *address);

// The whole start-up of the blend engine, in order: the slots, the blend-mode table's 23 modes
// and default entry, then the table's routines for the same level. Called from main and from
// test fixtures; calling it again with the same level changes nothing.
void initBlendEngine(int level);

} // namespace morvane
