// Replays arbitrary bytes as a recording through a headless command manager: the player must
// stop at the first packet it cannot use with a negative result, never read beyond the
// recording, and never let an exception out. The manager takes every command and records it
// again, so what the player rebuilds (bodies, names, point commands, the environment) is
// written and measured once more.
#include "core/cmd/cmdPlayer.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "platform/cpuLevel.h"
#include "playRecording.h"
#include "quietSink.h"

#include <cstdlib>

using namespace morvane;

namespace {

std::int32_t takeAll(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // Named commands record their names as the real handlers do.
    if (c.group == kGroupLayer && c.code == 0 && c.bodyLength >= 54 && !m.recordName(c, 46))
        return -10;
    return CmdMngr::kDone;
}

// Stroke commands record themselves; here they only take their points.
std::int32_t strokePart(CmdMngr &, CmdParam &c, const CmdContext &) {
    return c.group == kGroupStrokeBegin || c.extraLength == 12 ? CmdMngr::kDone : CmdMngr::kFailed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QuietSink sink;
    ThreadSinkScope scope(sink);
    static const bool ready = [] {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        return true;
    }();
    (void)ready;
    if (size > (1u << 22))
        return 0;
    CmdPlayer player;
    if (size != 0 && player.append(0, data, size) != size)
        return 0;
    player.setLastPacketStart(static_cast<std::uint32_t>(size));

    CmdMngr manager;
    manager.paper().setup({64, 64}, 72);
    manager.setup(1, 65536, 16, 16);
    for (std::uint8_t g : {kGroupPaper, kGroupLayer, kGroupSelection, kGroupFill, kGroupFilter})
        manager.setGroupHandler(g, takeAll);
    for (std::uint8_t g : {kGroupStrokeBegin, kGroupStrokePoints, kGroupStrokeEnd, kGroupBleed})
        manager.setGroupHandler(g, strokePart);
    player.setManager(&manager);
    playChecked(player, size, INT32_MAX);
    return 0;
}
