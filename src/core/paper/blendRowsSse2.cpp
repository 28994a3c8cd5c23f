// The SSE2 build: 16 bytes per step (x86-64's baseline instruction set).
#include "core/paper/blendRowKernels.h"

namespace morvane {
namespace {
const BlendRowSet kSse2 = makeRowSet<16>("sse2");
} // namespace

const BlendRowSet &blendRowsSse2() {
    return kSse2;
}

} // namespace morvane
