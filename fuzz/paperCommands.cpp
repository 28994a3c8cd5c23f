// A paper, selection, fill or filter command from a replayed recording is hostile: its body,
// point lists, pixel data and filter parameters are checked before anything reads them. Each
// input is one command on a small paper, undone and redone when it ran.
// Input: one byte choosing the group (paper, selection, fill, filter), the code, the body
// length (16 bits), the body, and the rest as extra data.
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdGradient.h"
#include "core/cmd/cmdMngr.h"
#include "platform/cpuLevel.h"
#include "quietSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint8_t kGroups[] = {morvane::kGroupPaper, morvane::kGroupSelection,
                                    morvane::kGroupFill, morvane::kGroupFilter};

// Stamps the context as a document does before its commands; without it no command runs.
void stamp(morvane::CmdContext &live) {
    using namespace morvane;
    live.setVersion(1, 6, 1, 0, 1);
    live.setPaperLimits(12000, 12000, 500);
    live.stampTime();
    live.stampLocale();
    live.setFileTime(0);
    live.resetFont("Sans");
    live.setText("");
    live.syncFromFrame(FrameSnapshot{});
    live.setColors(0x000000, 0xFFFFFF, 0xFFFFFF);
    CmdGradient gradient;
    live.setGradient(gradient, gradient, {0, 0}, {100 << 16, 0});
    PenRecordSource pen;
    pen.tip.valid = true;
    pen.tip.size = 1000;
    pen.brush.valid = true;
    live.setPenParams(pen);
    live.setToolWord(CmdContext::kToolSelection);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static CmdMngr *manager = [] {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        auto *m = new CmdMngr;
        m->setup(0, 65536, 100, 100);
        return m;
    }();
    if (size < 4)
        return 0;
    // Every input starts from the same small paper with a painted layer above the first.
    std::vector<std::uint8_t> fresh(44, 0);
    fresh[0] = 40;
    fresh[4] = 32;
    CmdParam start;
    start.group = kGroupPaper;
    start.code = 0;
    start.body = fresh.data();
    start.bodyLength = 44;
    static const CmdContext &live = []() -> const CmdContext & {
        static CmdContext context;
        stamp(context);
        return context;
    }();
    if (!manager->command(start, live))
        return 0;
    Paper &paper = manager->paper();
    paper.layers().addLayer(0, {0, 0, 40, 32}, 0, 255, 1);
    paper.layers().at(1)->fillChannels({4, 4, 20, 12}, 0xFF336699, 15);
    paper.layers().renumber();
    manager->undoStack().setLimit(8);

    CmdParam command;
    command.group = kGroups[data[0] % 4];
    command.code = data[1];
    const std::size_t body = std::min<std::size_t>(data[2] | (data[3] << 8), size - 4);
    command.body = data + 4;
    command.bodyLength = static_cast<std::int32_t>(body);
    command.extra = body < size - 4 ? data + 4 + body : nullptr;
    command.extraLength = static_cast<std::int32_t>(size - 4 - body);
    // The paper loads and new papers are not made from fuzzed bodies.
    if (command.group == kGroupPaper && command.code <= 4)
        return 0;
    if (manager->command(command, live)) {
        UndoResult result;
        if (manager->undo(result))
            manager->redo(result);
    }
    return 0;
}
