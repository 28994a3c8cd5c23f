// The SSE2 build (x86-64's baseline instruction set): 8 bytes per step in one register of
// 16-bit lanes for the selecting routines, 32 for the plain lane arithmetic.
#define MORVANE_LANE_REGISTER_BYTES 16
#include "core/blend/blendRowKernels.h"

namespace morvane {
namespace {
const BlendRowSet kSse2 = makeRowSet<8, 32>("sse2");
} // namespace

const BlendRowSet &blendRowsSse2() {
    return kSse2;
}

} // namespace morvane
