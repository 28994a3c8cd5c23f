// The AVX2 build: 16 bytes per step in one register of 16-bit lanes for the selecting routines,
// 32 for the plain lane arithmetic. Only the code below the target switch uses AVX2; the
// standard headers and the scalar formulas are compiled for the baseline before it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/blend/blendPixel.h"
#include "core/blend/blendPlanarColor.h"
#include "core/blend/blendRowSet.h"

#include "platform/cpuLevel.h"

MORVANE_TARGET_AVX2_BEGIN

#define MORVANE_LANE_REGISTER_BYTES 32
#include "core/blend/blendRowKernels.h"

namespace morvane {
namespace {
const BlendRowSet kAvx2 = makeRowSet<16, 32>("avx2");
} // namespace

const BlendRowSet &blendRowsAvx2() {
    return kAvx2;
}

} // namespace morvane

MORVANE_TARGET_AVX2_END
