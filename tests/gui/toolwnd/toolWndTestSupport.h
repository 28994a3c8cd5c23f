#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "gui/base/guiTestApp.h"
#include "gui/modes/modeMngr.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Gives a tool window's field the keyboard with its whole text selected, as a user does to
// replace the number.
inline void focusField(QWidget &window, QLineEdit &field) {
    window.activateWindow();
    field.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field.hasFocus());
    field.selectAll();
}

// Types text key by key into a field; after each key `between` runs (the windows' refresh) and
// the events are processed, and the field must still show what was typed so far.
inline void typeKeys(QLineEdit &field, const std::string &text,
                     const std::function<void()> &between) {
    std::string typed;
    for (const char c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(&field, &key);
        between();
        QApplication::processEvents();
        typed += c;
        EXPECT_EQ(field.text().toStdString(), typed);
    }
}

// A named key pressed in a widget: Return, Tab and the like.
inline void pressKey(QWidget &widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// The dark pixels (blue below 0x40) of the box R of BUFFER stand in a triangle pointing right:
// each column holding any has no more of them than the one before it, and the first more than
// there are such columns. Answers the first and last row holding a dark pixel.
inline std::pair<int, int> expectRightArrow(const Dib32 &buffer, const Box &r) {
    std::vector<int> columns;
    int top = r.y + r.h, bottom = r.y - 1;
    for (int x = r.x; x < r.x + r.w; ++x) {
        int dark = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            if ((*buffer.pixel32(x, y) & 0xFF) < 0x40) {
                ++dark;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (dark > 0)
            columns.push_back(dark);
    }
    EXPECT_GE(columns.size(), 2u);
    if (columns.size() >= 2) {
        EXPECT_TRUE(std::is_sorted(columns.rbegin(), columns.rend()));
        EXPECT_GT(columns.front(), static_cast<int>(columns.size()));
        EXPECT_LT(columns.back(), columns.front());
    }
    return {top - r.y, bottom - r.y};
}

} // namespace morvane
