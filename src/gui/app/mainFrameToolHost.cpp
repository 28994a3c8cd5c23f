/*
 * Hands the tool windows' requests on to the main frame, held by reference, so most methods are a
 * single call into it. Commands arrive by two ways, the public routeCommand and the private
 * CommandTarget side given out by commandTarget(), and both end in the frame's own routing. The
 * manager is instead a pointer set later through setManager, and docking changes are dropped while
 * it is null.
 */
#include "gui/app/mainFrameToolHost_p.h"

#include "gui/app/childFrame_p.h"
#include "gui/app/frameSizeLock_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/zarelView.h"

namespace morvane {

QWidget *MainFrameToolHost::frameWindow() {
    return &frame_;
}

bool MainFrameToolHost::routeCommand(int id) {
    return frame_.routeCommand(id);
}

bool MainFrameToolHost::translateKey(QObject *receiver, QKeyEvent &event) {
    return frame_.preTranslateKey(receiver, event);
}

bool MainFrameToolHost::setHintPaneText(int hintId, const QString &text) {
    return frame_.setHintPaneText(hintId, text);
}

int MainFrameToolHost::hintPaneId() const {
    return frame_.hintPaneId();
}

void MainFrameToolHost::setMessageText(const QString &text) {
    frame_.setMessageText(text);
}

void MainFrameToolHost::clearInfoCursor(bool) {
    // Each clear tests its field's shown flag first, so the calls of every mouse move cost
    // nothing once the fields are idle.
    if (InfoWnd *info = frame_.colorWindows().info())
        info->clearAll();
}

void MainFrameToolHost::eraseViewOverlay() {
    if (CZarelView *view = frame_.activeView())
        view->ghostOverlay().eraseOverlayRect();
}

void MainFrameToolHost::sizeLockRefused(std::uintptr_t attempt) {
    frame_.sizeLock().refused(attempt);
}

void MainFrameToolHost::setDockable(int windowIndex, bool dockable) {
    if (mngr_)
        mngr_->setDockable(windowIndex, dockable);
}

// A child frame marked as closing counts as no document, so the caller gets null just as when no
// paper window is active.
ToolWndDocument *MainFrameToolHost::activeDocument() {
    CChildFrame *child = frame_.activeChildFrame();
    return child && !child->closing ? child->document() : nullptr;
}

bool MainFrameToolHost::runCommand(int id) {
    return frame_.routeCommand(id);
}

// Answers true for every id, because the frame's routing has already filled in the state.
bool MainFrameToolHost::commandState(int id, CommandState &state) {
    state = frame_.commandState(id);
    return true;
}

} // namespace morvane
