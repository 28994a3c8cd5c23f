#include "core/base/messageSink.h"
#include "gui/app/appProfile.h"
#include "gui/app/childFrame.h"
#include "gui/app/mainFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/input/brushInput.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QCursor>

namespace morvane {

bool CMainFrame::initModeMngr(const std::function<QCursor(int)> &appCursor) {
    if (!modeMngr_.init(appCursor))
        return false;
    modeMngr_.setHost(this);
    CZarelView::services() = {&modeMngr_, this};
    BrushInput::installHandlers();
    // The tablet's events reach the brush through an application-wide filter; the mouse
    // events Qt makes of them still begin and end the strokes.
    tablet_ =
        std::make_unique<TabletInput>(static_cast<TabletHost &>(*this), profile_.tabletFactor);
    tablet_->setTabletType(profile_.tabletType);
    tablet_->setLinearTrans(&tabletLinearTrans);
    tablet_->install();
    BrushInput::setTablet(tablet_.get());
    return true;
}

CZarelView *CMainFrame::activePaintView() {
    return activeView();
}

bool CMainFrame::selectPenSide(bool) {
    // The brush window switches between the pen and eraser ends once it exists.
    return false;
}

std::int32_t CMainFrame::currentMode() {
    return modeMngr_.currentMode();
}

std::vector<CZarelView *> CMainFrame::canvasViews() const {
    std::vector<CZarelView *> views;
    for (QMdiSubWindow *window : mdiClient_->subWindowList())
        if (const auto *child = qobject_cast<CChildFrame *>(window))
            if (CZarelView *view = child->canvasView())
                views.push_back(view);
    return views;
}

void CMainFrame::selectToolInToolBox(ToolPair) {
    // The tool box marks the tool once it exists.
}

void CMainFrame::rebuildToolOptions(std::int32_t) {
    // The tool options window shows the page once it exists.
}

std::vector<ModeChangeTarget *> CMainFrame::allViews() {
    const std::vector<CZarelView *> views = canvasViews();
    return {views.begin(), views.end()};
}

void CMainFrame::beep() {
    QApplication::beep();
}

bool CMainFrame::pointerOverMainFrame() {
    const QWidget *under = QApplication::widgetAt(QCursor::pos());
    return under != nullptr && under->window() == this;
}

void CMainFrame::clearDragInfo() {
    if (hintTextId_ != -1) {
        hintTextId_ = -1;
        setStatusText(kStatusPaneCount - 1, {});
    }
}

} // namespace morvane
