#pragma once

#include "core/cmd/cmdMngr.h"
#include "core/cmd/undoInfo.h"

namespace morvane::test {

// What an allocation sweep runs short of memory: a command, or the undo or the redo of the
// record it filed.
enum class SweepStep { Command, Undo, Redo };

// Takes the step on the manager, `command` running the command itself; true when it succeeded.
template <class Command> bool takeSweepStep(CmdMngr &mgr, SweepStep step, Command &&command) {
    UndoResult result;
    switch (step) {
    case SweepStep::Command:
        return command();
    case SweepStep::Undo:
        return mgr.undo(result);
    case SweepStep::Redo:
        return mgr.redo(result);
    }
    return false;
}

} // namespace morvane::test
