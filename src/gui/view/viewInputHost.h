#pragma once

#include "core/base/box.h"
#include "gui/base/commandTarget.h"

#include <cstdint>

namespace morvane {

class CZarelDoc;
class CZarelView;

// What the canvas views' input needs from the rest of the program: the main frame, the
// information and tool windows and the tablet. The frame
// installs it; each call's default is what happens while that part is absent.
class ViewInputHost {
public:
    virtual ~ViewInputHost() = default;
    // The warning sound of a refused action.
    virtual void beep() {}
    // Whether the top-level window under the mouse pointer is the main frame.
    virtual bool pointerOverMainFrame() { return true; }
    // Whether the view is the main frame's active paper window (the last one activated, also
    // while another window of the program has the keyboard); without a frame every view is.
    virtual bool isActiveView(const CZarelView &) { return true; }
    // The end of a drag: the information window's drag fields and the frame's tool hint.
    virtual void clearDragInfo() {}
    // A tablet stroke still pending when its button goes up: ended and the queue flushed.
    virtual void endTabletStroke() {}
    // The Shift eyedropper: picks the colour under a client point of the view at once.
    virtual void pickColourAt(CZarelView &, Point) {}
    // The tool box shows the hint of its current tool in the status bar.
    virtual void showToolHint() {}
    virtual bool hasSelection(const CZarelDoc *) { return false; }
    // Whether a press at a client point would move the selection (selection tools).
    virtual bool pressMovesSelection(CZarelView &, Point) { return false; }
    // The information window: the cursor's paper position in 16.16 and the colour under it.
    virtual bool infoVisible() { return false; }
    virtual void showCursorPosition(Point, Point) {}
    // The drag origin and extent in paper pixels.
    virtual bool showDrag(Point, Point) { return false; }
    // Whether the last mouse press on the main tool bar was the left button's: a tool-bar
    // command then carries out, where the right button's cancels. Without a frame, a left one.
    virtual bool toolBarLeftPress() { return true; }
};

// The menu commands the tools give every view (free transform, the tracker's rectangles): asked
// before the view's own commands.
class ViewToolCommands {
public:
    virtual ~ViewToolCommands() = default;
    // False when the command is not one of the tools'.
    virtual bool run(CZarelView &view, int id) = 0;
    virtual bool state(CZarelView &view, int id, CommandState &state) = 0;
    // Another view became the active one: what the tools began in this view for as long as it
    // is active ends (a free transform goes back to the tool it replaced).
    virtual void viewDeactivated(CZarelView &) {}
};

// The grid and guide overlays of one view, which follow every change of the display mapping.
// Without them the view repaints itself and nothing is projected.
class ViewOverlays {
public:
    virtual ~ViewOverlays() = default;
    // Brings the grid's window projection up to date; notify repaints the view when the grid
    // is shown, rebuild makes the grid frame anew (after a resize). True when it is valid.
    virtual bool updateGrid(CZarelView &view, bool notify, bool rebuild) = 0;
    // Re-projects the guides; resetClip takes the whole client area as the new clip. False
    // when they cannot be projected (they are then marked invalid).
    virtual bool reprojectGuides(CZarelView &view, bool resetClip) = 0;
    // The frames of the active tool follow the display.
    virtual void reprojectToolFrame(CZarelView &view) = 0;
};

} // namespace morvane
