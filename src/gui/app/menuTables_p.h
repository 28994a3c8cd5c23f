#pragma once

#include "gui/base/menuTable.h"

#include <span>

namespace morvane {

// The menu bar while a paper is open, its menus left to right.
std::span<const MenuTable *const> documentMenuBar();
// The menu bar without a paper.
std::span<const MenuTable *const> frameMenuBar();

// A menu command whose handler is not built yet: the menus show it disabled. waitsFor names
// the window or part that will handle it.
struct WaitingCommand {
    int id;
    const char *waitsFor;
};
std::span<const WaitingCommand> waitingCommands();

} // namespace morvane
