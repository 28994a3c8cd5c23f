#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

class DockBaseList;
class SettingsStore;
class ToolWndMngr;

// A described docking layout, as read from the settings or given by the default layout.
struct DockLayoutWnd {
    std::int32_t ordinal = 0;
    std::int32_t index = -1; // the tool window's index 0..21
    std::int32_t x = 0, y = 0, w = 0, h = 0;
};

struct DockLayoutPane {
    std::int32_t ordinal = 0;
    std::int32_t windowCount = 0;
    std::int32_t active = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0; // base client pixels
    bool folded = false;
    std::int32_t fullHeight = 0;
    std::vector<DockLayoutWnd> windows;
};

struct DockLayoutBase {
    std::int32_t ordinal = 0;
    bool visible = true;
    std::int32_t paneCount = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0; // the base window with its frame, screen pixels
    std::uint64_t foldMask = 0;
    std::vector<DockLayoutPane> panes;
};

// The most bases, panes per base and windows per pane a stored layout may name.
inline constexpr int kMaxDockLayoutCount = 22;

// Writes the bases under "<section>\docking" ("docking" without a section); the number of
// bases written.
int saveDockLayout(SettingsStore &store, std::string_view section, const DockBaseList &bases);
// Builds the stored bases; -1 when nothing is stored there, else the number built.
int loadDockLayout(SettingsStore &store, std::string_view section, DockBaseList &bases,
                   ToolWndMngr &mngr);
// Builds one described base from the manager's windows; the number of windows in it, 0 when
// nothing was built.
int buildDockBase(DockBaseList &bases, ToolWndMngr &mngr, const DockLayoutBase &desc);
// The built-in layout of five bases and the floating tool box, when no base exists; the
// number of bases.
int buildDefaultDockLayout(DockBaseList &bases, ToolWndMngr &mngr);

} // namespace morvane
