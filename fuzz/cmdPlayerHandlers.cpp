// Replays arbitrary bytes as a recording through the program's own command handlers on a
// small paper: every packet the player hands over reaches the real paper, layer, selection,
// fill, filter and stroke commands. The player must stop at the first packet it cannot use,
// never read beyond the recording, and the commands that ran must undo.
#include "commandHarness.h"
#include "core/cmd/cmdPlayer.h"
#include "playRecording.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    // Made once and never destroyed: inputs share it until the process ends.
    static CommandHarness &harness = *new CommandHarness(1);
    ThreadSinkScope scope(harness.quiet);
    if (size > (1u << 20))
        return 0;
    if (!harness.startSmallPaper(16))
        return 0;
    CmdPlayer player;
    if (size != 0 && player.append(0, data, size) != size)
        return 0;
    player.setLastPacketStart(static_cast<std::uint32_t>(size));
    player.setManager(&harness.manager);
    playChecked(player, size, 4000);
    UndoResult undone;
    for (int i = 0; i < 16 && harness.manager.undo(undone); ++i) {
    }
    return 0;
}
