/*
 * Sets up the manager's drawing materials: a blank 8 by 8 pattern, the active texture and a square
 * pen texture sized from the largest brush. Failures are only logged.
 */
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/programLimits_p.h"

namespace morvane {

std::int32_t CmdMngr::penTextureSide(std::int32_t maxBrushSize) {
    std::int32_t side = 768;
    // The extra is rounded down to a multiple of 32: for size 300, 331 becomes 320 and the side is
    // 1088.
    if (maxBrushSize > 200)
        side += (3 * maxBrushSize - 569) & ~31;
    return side;
}

void CmdMngr::initMaterials() {
    Dib32 blank;
    if (!blank.create(8, 8, true) ||
        (blank.fillAll(0), activePattern_.insertPattern(0, blank, false, 100, nullptr)) < 0)
        logTrace("CmdMngr: failed to initialize ActivePattern.\n");
    const std::int32_t side = penTextureSide(limits_.maxBrushSize);
    if (!activeTexture_.init() || !penTexture_.prepare(side, side))
        logTrace("CmdMngr: failed to initialize ActivePenTexture.\n");
}

} // namespace morvane
