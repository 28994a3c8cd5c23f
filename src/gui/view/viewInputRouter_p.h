#pragma once

#include "core/base/box.h"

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

    bool handleMouseDown(std::int32_t button, std::uint32_t keys, Point point);
    void onButtonUp(std::int32_t button, std::uint32_t keys, const Point *point);
    void endButton(std::int32_t button, std::uint32_t keys, const Point *point);
    // Ends whatever press is pending: the default end of the tools.
    bool releaseButtons(const Point *point);
    // The end of a mouse capture that the view did not release itself.
    void onCaptureChanged();
    // Mouse events in client coordinates, before mirroring; the Qt events come here.
    bool onMouseMove(std::uint32_t keys, Point point);
    bool onDoubleClick(std::uint32_t keys, Point point);
    bool onButtonRelease(std::int32_t button, std::uint32_t keys, Point point);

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
    bool releaseHandlerOf(std::int32_t button, std::uint32_t keys, const Point *point);
    bool keyDown(QKeyEvent *event);

    CZarelView &view_;
};

} // namespace morvane
