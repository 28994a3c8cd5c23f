#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// The built-in record of a tool window: its index, default screen position and client size,
// whether it shows at start, has a sizing frame and may dock, its settings key and title.
struct DockWndDefault {
    std::int32_t index = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool shown = true;
    bool resizable = false;
    bool dockable = false;
    std::string profileKey;
    std::string title;
};

} // namespace morvane
