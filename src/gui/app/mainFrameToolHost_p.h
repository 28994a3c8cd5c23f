#pragma once

#include "gui/uiframe/toolWndFrame.h"

namespace morvane {

class CMainFrame;
class ToolWndMngr;

// The main frame as the tool windows see it: commands and their states through the frame's
// routing, keys through its shortcuts, hints in its status line's pane 4, size-lock refusals
// to its counter.
class MainFrameToolHost : public ToolWndFrame, private CommandTarget {
public:
    explicit MainFrameToolHost(CMainFrame &frame) : frame_(frame) {}

    QWidget *frameWindow() override;
    bool routeCommand(int id) override;
    CommandTarget *commandTarget() override { return this; }
    bool translateKey(QObject *receiver, QKeyEvent &event) override;
    bool setHintPaneText(int hintId, const QString &text) override;
    // The frame's own: a menu prompt or a cleared line forgets the hint shown before.
    int hintPaneId() const override;
    void setMessageText(const QString &text) override;
    // The information window's cursor, drag and colour fields go idle (the mouse left the
    // paper for a tool window's frame, a docking base or a part's hint).
    void clearInfoCursor(bool all) override;
    // The active view's brush ghost comes off: the cursor is over a tool window, not the paper.
    void eraseViewOverlay() override;
    void sizeLockRefused(std::uintptr_t attempt) override;
    void setDockable(int windowIndex, bool dockable) override;
    // The manager that keeps the windows' docking flags.
    void setManager(ToolWndMngr *mngr) { mngr_ = mngr; }
    ToolWndDocument *activeDocument() override;

private:
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    CMainFrame &frame_;
    ToolWndMngr *mngr_ = nullptr;
};

} // namespace morvane
