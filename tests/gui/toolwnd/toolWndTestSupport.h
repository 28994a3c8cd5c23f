#pragma once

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

#include <functional>
#include <string>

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

} // namespace morvane
