// Stroke packets from a replayed recording are hostile: any order of begins, points, ends and
// bleeds, with any code, body and extra length. Each input is a run of them on a small paper,
// then every command that ran is undone and redone.
// Input: a byte choosing the built-in brush mode (how the strokes land: directly, through the
// stroke buffer, with borders, bleeding), then packets of one byte choosing the group (begin,
// point, end, bleed), the code, the body length, the body, the extra length and the extra data.
#include "core/cmd/strokeCommands.h"
#include "../tests/support/liveContext.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "platform/cpuLevel.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static CmdMngr *manager = [] {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        auto *m = new CmdMngr;
        m->setup(1, 65536, 100, 100);
        return m;
    }();
    static const CmdContext &live = []() -> const CmdContext & {
        static CmdContext context;
        test::stampLiveContext(context);
        return context;
    }();
    if (size < 1)
        return 0;
    PenMethodObj &method = manager->strokes().engine().penMethod();
    method.loadBuiltin(data[0] % 16);
    method.valid = 1;
    method.tip.valid = 1;
    method.tip.params.shape = {300, 1000, 0, 0};
    // Every input starts from the same small paper with an empty layer above the first.
    std::vector<std::uint8_t> fresh(44, 0);
    fresh[0] = 40;
    fresh[4] = 32;
    CmdParam start;
    start.group = kGroupPaper;
    start.body = fresh.data();
    start.bodyLength = 44;
    if (!manager->command(start, live))
        return 0;
    manager->paper().layers().addLayer(0, {0, 0, 40, 32}, 0, 255, 1);
    manager->paper().layers().renumber();
    manager->undoStack().setLimit(64);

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
