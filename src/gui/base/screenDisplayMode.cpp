/*
 * Fills a DisplayMode from Qt's primary screen; without a screen it returns false and leaves out
 * untouched.
 */
#include "gui/base/screenDisplayMode.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace morvane {

bool queryScreenDisplayMode(DisplayMode &out) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const double ratio = screen->devicePixelRatio();
    const QSize size = screen->size();
    // Qt gives the size in device-independent pixels: a width of 1536 at ratio 1.25 becomes 1920.
    out.width = static_cast<std::int32_t>(std::lround(size.width() * ratio));
    out.height = static_cast<std::int32_t>(std::lround(size.height() * ratio));
    out.bitsPerPixel = screen->depth();
    out.frequency = static_cast<std::int32_t>(std::lround(screen->refreshRate()));
    return true;
}

} // namespace morvane
