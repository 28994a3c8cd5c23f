#pragma once

#include "gui/base/guiTestApp.h"
#include "gui/modes/modeMngr.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace morvane {

// A main frame that keeps the hint on show and the commands routed.
class HintFrame : public ToolWndFrame {
public:
    QWidget *frameWindow() override { return &window; }
    bool routeCommand(int id) override {
        routed.push_back(id);
        return true;
    }
    CommandTarget *commandTarget() override { return nullptr; }
    bool translateKey(QObject *, QKeyEvent &) override { return false; }
    bool setHintPaneText(int id, const QString &text) override {
        if (id == hintId)
            return false;
        hintId = id;
        hintText = text;
        return true;
    }
    int hintPaneId() const override { return hintId; }
    void clearInfoCursor(bool) override {}
    void eraseViewOverlay() override {}
    void sizeLockRefused(std::uintptr_t) override {}
    void setDockable(int, bool) override {}
    CZarelDoc *activeDocument() override { return nullptr; }

    QWidget window;
    int hintId = -1;
    QString hintText;
    std::vector<int> routed;
};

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

inline void sendPress(QWidget *w, QPoint p, Qt::MouseButton button,
                      QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs the event loop for ms milliseconds (timers fire).
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace morvane
