/*
 * Rewrites the transient-for property of a visible top-level window straight through xcb, taking
 * the owner from Qt's transient parent.
 */
#include "gui/platform/x11Owner.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace morvane {

bool x11RestateOwner(const QWidget &window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const QWindow *handle = window.windowHandle();
    const QWindow *owner = handle ? handle->transientParent() : nullptr;
    // internalWinId() is 0 until the window exists on the display; it never creates one.
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || !owner || id == 0 || !window.isWindow() || !window.isVisible())
        return false;
    // Unlike internalWinId() above, winId() creates the owner's native window if it has none yet,
    // so the id written is a real one.
    const auto ownerId = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerId);
    // xcb only queues the change; without the flush it could wait in the buffer until some later
    // request.
    xcb_flush(connection);
    return true;
}

} // namespace morvane
