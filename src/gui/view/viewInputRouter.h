#pragma once

#include "core/base/box.h"
#include "gui/view/viewModeHandlers.h"

#include <cstdint>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace morvane {

class CZarelView;

// The view's input routing: Qt's mouse and key events become calls of the current tool's
// handlers. It keeps the view's press state (which button is down, the capture, the press
// used up) and hooks the temporary tool a press with modifiers asks for.
class ViewInputRouter {
public:
    explicit ViewInputRouter(CZarelView &view) : view_(view) {}

    // A press of the left, right or middle button; false for any other.
    bool handleMouseDown(const ViewMouse &mouse);
    // The end of a press; mouse is null when it ended without an event (a lost release).
    void onButtonUp(std::int32_t button, const ViewMouse *mouse);
    void endButton(std::int32_t button, const ViewMouse *mouse);
    // Ends whatever press is pending: the default end of the tools.
    bool releaseButtons(const Point *point);
    // The end of a mouse capture that the view did not release itself.
    void onCaptureChanged();
    // Mouse events in client coordinates, before mirroring; the Qt events come here.
    bool onMouseMove(const ViewMouse &mouse);
    bool onDoubleClick(const ViewMouse &mouse);

    // The view's Qt events. mousePress, mouseRelease and keyPress answer false for an event
    // the tools do not take: the view's base class handles it then.
    bool mousePress(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void wheel(QWheelEvent *event);
    void viewportEvent(QEvent *event);
    bool keyPress(QKeyEvent *event);
    void keyRelease(QKeyEvent *event);

private:
    // Ends a press through its release handler: steps shared by every release path.
    bool releaseHandlerOf(std::int32_t button, const ViewMouse *mouse);
    bool keyDown(QKeyEvent *event);

    CZarelView &view_;
};

} // namespace morvane
