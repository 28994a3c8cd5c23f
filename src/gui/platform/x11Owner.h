#pragma once

class QWidget;

namespace morvane {

// Writes the owner of a shown top-level window (its transient parent) to the X server again.
// A window manager takes a window's owner as the window is first managed; an owner it had not
// managed then is not taken, and the window is stacked as a stranger to it. Written again once
// the owner is shown, the owner is taken from the change, without showing the window anew
// (a window taken off the screen and shown again at once may be left off it). Off X, or for a
// window without an owner on the display, nothing is done; false then.
bool x11RestateOwner(const QWidget &window);

} // namespace morvane
