#pragma once

#include "gui/uiframe/toolWndMngr.h"

namespace morvane {

// The creators of the 22 tool windows, indexed by window index (the order of the records).
// Each makes its window floating from env.record; the manager then binds the settings and
// shows it.
const ToolWndCreator *toolWndCreators();

} // namespace morvane
