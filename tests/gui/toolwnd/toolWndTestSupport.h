#pragma once

#include "gui/base/guiTestApp.h"
#include "gui/modes/modeMngr.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiTestSupport.h"

#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace morvane {

// A tool-window record at a place on the screen.
inline DockWndDefault toolRecord(int index, const char *title, int x = 40, int y = 40) {
    DockWndDefault d;
    d.index = index;
    d.x = x;
    d.y = y;
    d.title = title;
    return d;
}

// The mode manager with its tool table (plain cursors).
inline void initModes(ModeMngr &modes) {
    ASSERT_TRUE(modes.init([](std::int32_t) { return QCursor(); }));
}

// Runs the event loop for ms milliseconds (timers fire).
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace morvane
