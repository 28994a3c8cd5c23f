// Stroke packets from a replayed recording are hostile: any order of begins, points, ends and
// bleeds, with any code, body and extra length. Each input is a run of them on a small paper,
// then every command that ran is undone and redone.
// Input: a byte choosing the built-in brush mode (how the strokes land: directly, through the
// stroke buffer, with borders, bleeding), then packets of one byte choosing the group (begin,
// point, end, bleed), the code, the body length, the body, the extra length and the extra data.
#include "core/cmd/strokeCommands.h"
#include "commandHarness.h"
#include "core/brush/strokeContext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    // Made once and never destroyed: inputs share it until the process ends.
    static CommandHarness &harness = *new CommandHarness(1);
    ThreadSinkScope scope(harness.quiet);
    CmdMngr *manager = &harness.manager;
    const CmdContext &live = harness.live;
    if (size < 1)
        return 0;
    PenMethodObj &method = manager->strokes().engine().penMethod();
    method.loadBuiltin(data[0] % 16);
    method.valid = 1;
    method.tip.valid = 1;
    method.tip.params.shape = {300, 1000, 0, 0};
    // Every input starts from the same small paper with an empty layer above the first.
    if (!harness.startSmallPaper(64))
        return 0;

    int ran = 0;
    std::size_t at = 1;
    while (size - at >= 3) {
        CmdParam command;
        command.group = static_cast<std::uint8_t>(kGroupStrokeBegin + data[at] % 4);
        command.code = data[at + 1];
        const std::size_t body = data[at + 2];
        at += 3;
        if (size - at < body + 1)
            break;
        command.body = data + at;
        command.bodyLength = static_cast<std::int32_t>(body);
        at += body;
        const std::size_t extra = data[at++];
        if (size - at < extra)
            break;
        command.extra = extra ? data + at : nullptr;
        command.extraLength = static_cast<std::int32_t>(extra);
        at += extra;
        ran += manager->command(command, live) ? 1 : 0;
    }
    UndoResult result;
    for (int i = 0; i < ran && manager->undo(result); ++i) {
    }
    while (manager->redo(result)) {
    }
    return 0;
}
