// Opens arbitrary bytes as a script file into a player. A script that loads must hold exactly
// the bytes its blocks declared, and the player then replays it to its end or to the first
// bad packet through a command manager that takes every command.
#include "core/fileio/scriptFile.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "memoryFile.h"
#include "platform/cpuLevel.h"

#include <cstdlib>

using namespace morvane;

namespace {

std::int32_t takeAll(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kDone;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = [] {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        return true;
    }();
    (void)ready;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    CmdPlayer player;
    const std::int32_t code = readScriptFile(input.file(), player, nullptr);
    if (code != 0) {
        if (player.lastPacketStart() != 0)
            std::abort(); // a failed read hands nothing over
        return 0;
    }
    if (player.lastPacketStart() > std::uint64_t{player.pageCount()} * CmdPlayer::kPageSize)
        std::abort();

    CmdMngr manager;
    manager.setup(1, 65536, 16, 16);
    for (std::uint8_t g : {kGroupPaper, kGroupLayer, kGroupSelection, kGroupFill, kGroupFilter})
        manager.setGroupHandler(g, takeAll);
    player.setManager(&manager);
    std::uint8_t header[2];
    for (int i = 0; i < 100000 && player.playCmd(header) > 0; ++i) {
    }
    return 0;
}
