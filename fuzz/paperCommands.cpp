// A paper, selection, fill or filter command from a replayed recording is hostile: its body,
// point lists, pixel data and filter parameters are checked before anything reads them. Each
// input is one command on a small paper, undone and redone when it ran.
// Input: one byte choosing the group (paper, selection, fill, filter), the code, the body
// length (16 bits), the body, and the rest as extra data.
#include "commandHarness.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint8_t kGroups[] = {morvane::kGroupPaper, morvane::kGroupSelection,
                                    morvane::kGroupFill, morvane::kGroupFilter};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    // Made once and never destroyed: inputs share it until the process ends.
    static CommandHarness &harness = *new CommandHarness(0, ToolWordBody::kSelection);
    ThreadSinkScope scope(harness.quiet);
    CmdMngr *manager = &harness.manager;
    const CmdContext &live = harness.live;
    if (size < 4)
        return 0;
    // Every input starts from the same small paper with a painted layer above the first.
    if (!harness.startSmallPaper(8))
        return 0;
    harness.manager.paper().layers().at(1)->fillChannels({4, 4, 20, 12}, 0xFF336699, 15);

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
