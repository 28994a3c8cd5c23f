#pragma once

class QWidget;

namespace morvane {

// Keeps a shown top-level widget the size its window has on the screen.
// A widget takes a new geometry at once and its window is asked for it; a window manager may
// answer a restore, a move and a maximise sent back to back with the size the window already
// had. Qt passes a report on to the widget only when it differs from the last one, so the
// widget would keep the asked-for size inside a larger window and leave the rest unpainted.
// From this call on, whenever the window is shown at a size other than the widget's, the
// widget takes the window's size as it would from a report. Calling it again does nothing.
void followReportedSize(QWidget &window);

} // namespace morvane
