#pragma once

#include "core/base/box.h"
#include "gui/view/viewModeHandlers.h"

#include <cstdint>

namespace morvane {

class CZarelView;

// Each tool family puts its mode's handler table into the views' tables.
void installZoomHandlers();
void installEyedropperHandlers();
void installSeedFillHandlers();
void installShapeHandlers();
void installFillEraseHandlers();
void installSelectionHandlers();
void installTextHandlers();

// The eyedropper's pick, also used by the brush's and the bucket's right button and the view's
// Shift eyedropper: the composite's colour under a client point into the foreground slot, or
// with the right button into the background slot; with Ctrl the current layer's colour. True
// when a colour was read.
bool pickColor(CZarelView &view, const ViewMouse &mouse);

// A plain click outside the selection with the setting on deselects; true when it did.
bool clickDeselect(CZarelView &view, Point window);

} // namespace morvane
