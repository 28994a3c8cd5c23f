#pragma once

#include "gui/base/commandTarget.h"

#include <functional>
#include <vector>

namespace morvane {

// The tool windows as the frame's command routing sees them. The material list and set
// windows own the commands of their menus; those commands reach the frame when a shortcut
// fires and are handed on to the window.
class ToolWindowDirectory {
public:
    virtual ~ToolWindowDirectory() = default;
    // The tool window of an index (0..21) when it exists, and is visible when asked; else null.
    virtual CommandTarget *toolWindowTarget(int index, bool mustBeVisible) = 0;
    virtual bool toolWindowHasFocus(int index) = 0;
};

// Where menu, tool-bar and key commands go: first to the tool window that owns the command
// while it is there, then along the chain of targets (active view, its document, the child
// frame, the main frame, the application). One command at a time: a command that arrives
// while another runs (from a dialog's or menu's own event loop) is dropped, not queued.
class CommandRouter {
public:
    using Chain = std::function<std::vector<CommandTarget *>()>;
    // Whether a command can run now at all (its dialog exists); false disables it everywhere.
    using Gate = std::function<bool(int id)>;

    CommandRouter(Chain chain, ToolWindowDirectory &toolWindows)
        : chain_(std::move(chain)), toolWindows_(toolWindows) {}

    // Runs the command; false when it was dropped, the gate closes it or no target has it.
    bool route(int id);
    // The state a menu item shows: the first target's that has the id; without one the item
    // is disabled, except the window system's own commands (0xF000 and above); a command the
    // gate closes is disabled.
    CommandState state(int id);
    bool busy() const { return busy_; }
    void setGate(Gate gate) { gate_ = std::move(gate); }

private:
    bool open(int id) const { return !gate_ || gate_(id); }

    Chain chain_;
    Gate gate_;
    ToolWindowDirectory &toolWindows_;
    bool busy_ = false;
};

} // namespace morvane
