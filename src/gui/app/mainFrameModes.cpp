#include "core/base/messageSink.h"
#include "gui/app/childFrame.h"
#include "gui/app/mainFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QCursor>

namespace morvane {

bool CMainFrame::initModeMngr(const std::function<QCursor(int)> &appCursor) {
    if (!modeMngr_.init(appCursor))
        return false;
    modeMngr_.setHost(this);
    CZarelView::services() = {&modeMngr_, this};
    return true;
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
