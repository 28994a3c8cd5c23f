/*
 * Chooses a build of the pixel loops for a processor level, copies its routines into the
 * process-wide slots, and then has the blend-mode table filled and completed. The slots come first
 * because selectRoutines copies several of them by value, so a table completed earlier would keep
 * the routines the slots held before.
 */
#include "core/blend/blendDispatch.h"

#include "core/blend/blendModeTable.h"
#include "platform/cpuLevel.h"

namespace morvane {
namespace {

void prefetchNonTemporal(const void *address) {
    __builtin_prefetch(address, 0, 0);
}
void prefetchAllLevels(const void *address) {
    __builtin_prefetch(address, 0, 3);
}

} // namespace

const BlendRowSet &blendRowsForLevel(int level) {
    if (level < 3)
        return blendRowsScalar();
    // AVX2 is asked of the processor separately, since the level scale ends at SSSE3 and cannot
    // express it.
    return cpuHasAvx2() ? blendRowsAvx2() : blendRowsSse2();
}

void BlendDispatch::install(int level) {
    prefetchStream = level >= 2 ? prefetchNonTemporal : prefetchNothing;
    prefetchRow = level >= 2 ? prefetchAllLevels : prefetchNothing;
    const BlendRowSet &set = blendRowsForLevel(level);
    rowMultiply = set.rowMultiply;
    rowMultiplyConst = set.rowMultiplyConst;
    rowUnion = set.rowUnion;
    rowUnionConst = set.rowUnionConst;
    rowMix = set.rowMix;
    rowMixConst = set.rowMixConst;
    rowStepToward = set.rowStepToward;
    rowMixTowardSource = set.rowMixTowardSource;
    rowMultiplyMix = set.rowMultiplyMix;
    rowMaxScaled = set.rowMaxScaled;
    rowReduce = set.rowReduce;
    rowReduceAtLeastOne = set.rowReduceAtLeastOne;
    rowUnpremultiply = set.rowUnpremultiply;
    rowTimes255 = set.rowTimes255;
    rowFixedProduct = set.rowFixedProduct;
}

void initBlendEngine(int level) {
    BlendDispatch::install(level);
    BlendModeTable::init();
    BlendModeTable::initDefault();
    BlendModeTable::selectRoutines(level);
}

} // namespace morvane
