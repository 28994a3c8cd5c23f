#pragma once

#include "gui/uiframe/toolWndFrame.h"

#include <QApplication>

#include <cstdlib>

namespace morvane {

// The application of a benchmark of tool windows, on the offscreen platform.
inline QApplication &benchToolApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The main frame as the tool windows of a benchmark see it: nothing to route or show.
class QuietToolFrame : public ToolWndFrame {
public:
    QWidget *frameWindow() override { return nullptr; }
    bool routeCommand(int) override { return false; }
    CommandTarget *commandTarget() override { return nullptr; }
    bool translateKey(QObject *, QKeyEvent &) override { return false; }
    bool setHintPaneText(int, const QString &) override { return false; }
    void setMessageText(const QString &) override {}
    int hintPaneId() const override { return -1; }
    void clearInfoCursor(bool) override {}
    void eraseViewOverlay() override {}
    void sizeLockRefused(std::uintptr_t) override {}
    void setDockable(int, bool) override {}
    ToolWndDocument *activeDocument() override { return nullptr; }
};

} // namespace morvane
