#pragma once

#include "../tests/support/liveContext.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/strokeEngineHooks.h"
#include "platform/cpuLevel.h"
#include "quietSink.h"

#include <cstdint>
#include <vector>

namespace morvane {

// What every input of a command target runs on: a quiet sink, one command manager made once
// with the blend engine started, and a live context stamped as a document stamps it before
// its commands (without it no command runs).
class CommandHarness {
public:
    // recording: the manager's recording switch; toolWord: the tool the commands come from.
    explicit CommandHarness(std::int32_t recording, std::uint16_t toolWord = 0) {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        manager.setup(recording, 65536, 100, 100);
        manager.setEngineHooks(&StrokeEngineHooks::instance());
        test::stampLiveContext(live);
        if (toolWord != 0)
            live.setToolWord(toolWord);
    }

    // Starts an input from the same 40 x 32 paper with an empty layer above the first and at
    // most undoLimit undo records; false when the paper cannot be made.
    bool startSmallPaper(std::int32_t undoLimit) {
        std::vector<std::uint8_t> fresh(44, 0);
        fresh[0] = 40;
        fresh[4] = 32;
        CmdParam start;
        start.group = kGroupPaper;
        start.code = 0;
        start.body = fresh.data();
        start.bodyLength = 44;
        if (!manager.command(start, live))
            return false;
        manager.paper().layers().addLayer(0, {0, 0, 40, 32}, 0, 255, 1);
        manager.paper().layers().renumber();
        manager.undoStack().setLimit(undoLimit);
        return true;
    }

    QuietSink quiet;
    CmdMngr manager;
    CmdContext live;
};

} // namespace morvane
