#include "gui/platform/x11WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace morvane {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

int toLogical(int pixels, qreal ratio) {
    return static_cast<int>(std::lround(pixels / ratio));
}

} // namespace

QRect x11ScreenGeometry(const QWidget &window) {
    const QRect qtGeometry = window.geometry();
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // internalWinId() is 0 until the window exists on the display; it never creates one.
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0 || !window.isWindow())
        return qtGeometry;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!geometry)
        return qtGeometry;
    // The window's own parent is the window manager's frame while it is managed: its place on
    // the root window is what counts.
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
        &std::free);
    if (!origin || geometry->width == 0 || geometry->height == 0)
        return qtGeometry;
    const qreal ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
    return QRect(toLogical(origin->dst_x, ratio), toLogical(origin->dst_y, ratio),
                 toLogical(geometry->width, ratio), toLogical(geometry->height, ratio));
}

bool followScreenPlace(QWidget &window) {
    if (!window.isWindow() || !window.isVisible())
        return false;
    const QPoint onScreen = x11ScreenGeometry(window).topLeft();
    if (onScreen == window.geometry().topLeft())
        return false;
    // move() places the frame of a decorated window; the server's place is that of the client.
    window.move(onScreen - (window.geometry().topLeft() - window.frameGeometry().topLeft()));
    return true;
}

} // namespace morvane
