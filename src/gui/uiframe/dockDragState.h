#pragma once

#include <cstdint>

namespace morvane {

// What the tool windows and the docking bases share while the user moves, sizes or docks
// them: the two copies of the size lock, the counters of their size drags (each drag is one
// attempt the main frame counts under the lock) and which drag runs. The dock list owns it;
// a window reaches it through the list drops land in, so windows without a list (tests, a
// window made before the main frame) neither lock nor count.
struct DockDragState {
    // The tool windows' copy of the size lock, the size-and-move drags they began and whether
    // one runs (a caption drag for docking counts as one).
    bool toolSizeLocked = false;
    std::int32_t sizeMoveSerial = 0;
    bool inSizeMove = false;
    // A tool window's caption drag or a tab drag for docking runs.
    bool windowDragActive = false;
    bool tabDragActive = false;
    // The bases' copy of the size lock and the counter of their size drags.
    bool dockSizeLocked = false;
    std::int32_t dockSizeMoveSerial = 4096;

    // A docking drag runs: the frame's keys leave the tool windows alone meanwhile.
    bool dockDragActive() const { return windowDragActive || tabDragActive; }
    // The main frame's size lock, given to both copies.
    void setSizeLocked(bool locked) { toolSizeLocked = dockSizeLocked = locked; }
};

// The state of the dock list tool windows drop into; null while there is none.
DockDragState *sharedDockDragState();

} // namespace morvane
