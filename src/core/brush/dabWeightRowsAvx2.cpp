// The AVX2 build of the one-pass paint-over row: sixteen pixels a step, so that a small dab's
// rows of nine to sixteen pixels take one step instead of two. Only the code below the target
// switch uses AVX2.
#include "core/brush/dabWeightRows_p.h"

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

PaintOverMixRowFn paintOverMixRowAvx2() {
    return vpaintOverMixRow<16>;
}

} // namespace morvane

MORVANE_TARGET_AVX2_END
