#pragma once

#include "gui/base/commandTarget.h"

#include <QString>

#include <cstdint>

class QKeyEvent;
class QObject;
class QWidget;

namespace morvane {

class ToolWndDocument;

// What a tool window needs of the main frame: the window that owns the tool windows, the
// command routing, the frame's key translation, the status line's hint pane, the information
// window's cursor fields, the size-lock report and the manager's docking flag. The desktop
// installs the main frame's implementation; tests give their own.
class ToolWndFrame {
public:
    virtual ~ToolWndFrame() = default;
    // The main frame's window; null before it exists.
    virtual QWidget *frameWindow() = 0;
    // The frame's command handling; true when the frame took the command.
    virtual bool routeCommand(int id) = 0;
    // The target of the tool windows' command-update rules.
    virtual CommandTarget *commandTarget() = 0;
    // The user shortcuts, then the frame's accelerators; true when the key was translated.
    // Keys typed into a text field are left to it.
    virtual bool translateKey(QObject *receiver, QKeyEvent &event) = 0;
    // Pane 4 of the status line shows text under hintId unless that id is shown already; the
    // id -1 with an empty text clears it.
    virtual bool setHintPaneText(int hintId, const QString &text) = 0;
    // The id last shown in pane 4; -1 when none.
    virtual int hintPaneId() const = 0;
    // A window's report on pane 4's message line: the hint id becomes -1 first, so the next
    // prompt or hint replaces the report.
    virtual void setMessageText(const QString &text) = 0;
    // The information window forgets the cursor (position, drag, colour); all: also the rest.
    virtual void clearInfoCursor(bool all) = 0;
    // The active paint view erases its cursor overlay.
    virtual void eraseViewOverlay() = 0;
    // A tool window refused a size change under the size lock (one attempt id per drag).
    virtual void sizeLockRefused(std::uintptr_t attempt) = 0;
    // A window entering pop-up mode may not dock (tool-window manager).
    virtual void setDockable(int windowIndex, bool dockable) = 0;
    // The document of the active paper window, or null.
    virtual ToolWndDocument *activeDocument() = 0;
};

} // namespace morvane
