#pragma once

#include "core/base/systemInfo.h"

namespace morvane {

// The primary screen's mode in device pixels, for setDisplayModeQuery. False without a screen.
bool queryScreenDisplayMode(DisplayMode &out);

} // namespace morvane
