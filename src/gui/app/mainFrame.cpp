#include "gui/app/mainFrame.h"

#include "core/base/appException.h"
#include "core/base/appServices.h"
#include "core/base/messageSink.h"
#include "gui/app/appProfile.h"
#include "gui/app/childFrame.h"
#include "gui/app/childZOrderPins.h"
#include "gui/app/extProfile.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mdiClient.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

namespace morvane {

std::optional<QRect> storedFrameRect(const AppProfile &p, QSize primaryScreen, const Rect32 &vs) {
    if (primaryScreen != QSize(p.lastScreenW, p.lastScreenH) || p.appWindowW <= 0 ||
        p.appWindowH <= 0)
        return std::nullopt;
    const std::int64_t x = p.appWindowX, y = p.appWindowY, w = p.appWindowW, h = p.appWindowH;
    if (x < vs.x || x + w > std::int64_t{vs.x} + vs.width || y < vs.y ||
        y + h > std::int64_t{vs.y} + vs.height)
        return std::nullopt;
    return QRect(p.appWindowX, p.appWindowY, p.appWindowW, p.appWindowH);
}

CMainFrame::CMainFrame(AppProfile &profile, ExtProfile &ext)
    : profile_(profile), ext_(ext), mdiClient_(new CMDIClient(this)),
      objects_(makeFrameObjects(profile, ext)) {
    formatIds.registerAll();
    formatIds.owner = this;
    setCentralWidget(mdiClient_);
    connect(mdiClient_, &CMDIClient::openFileRequested, this, &CMainFrame::openFileRequested);
    connect(mdiClient_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        updateTitle();
        // Activation raises a window; pinned windows go back to their places.
        if (window)
            childZOrderPins().onPosChanged(window);
    });

    // Panes: zoom, rotation, paper size, a narrow menu pane and the stretching hint pane.
    static constexpr int kWidths[kStatusPaneCount - 1] = {35, 38, 120, 8};
    for (int i = 0; i < kStatusPaneCount; ++i) {
        panes_[i] = new QLabel(this);
        if (i < kStatusPaneCount - 1) {
            panes_[i]->setMinimumWidth(kWidths[i]);
            statusBar()->addPermanentWidget(panes_[i]);
        } else {
            statusBar()->addWidget(panes_[i], 1);
        }
    }
    setAcceptDrops(false);
    updateTitle();
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::initObjects() {
    return runGuarded("CMainFrame::initObjects", false, [this] {
        if (!objects_->initModeMngr()) {
            messageBox("CMainFrame::initObjects: failed to initialize ModeMngr!\n");
            return false;
        }
        if (!objects_->createToolWindows()) {
            messageBox("CMainFrame::initObjects: failed to create tool palettes!\n");
            return false;
        }
        objects_->connectColorSlots();
        objects_->readRecentLists();
        objects_->initColorSlots();
        objects_->loadDockingLayout();
        objects_->loadToolWindowStates();
        if (profile_.lastPenToneMode == 1 || profile_.lastPenToneMode == 2)
            objects_->applyPenToneMode(profile_.lastPenToneMode);
        objects_->initMaterialSelection();
        objects_->selectStartTool();
        objects_->startBrushSet();
        objects_->installMatiereCombine();
        objects_->loadShortcuts();
        if (tabletLinearTrans.parse(ext_.tabletLinearTransX, ext_.tabletLinearTransY))
            writeLog(" tabletLinearTransform: " + tabletLinearTrans.describe() + "\n");
        else
            writeLog(" tabletLinearTransform: disable.\n");
        if (ext_.brushCacheType != 0)
            objects_->prefillPenShapeCache();
        return true;
    });
}

void CMainFrame::updateTitle() {
    QString title = QString::fromStdString(versionedTitle());
    if (const CZarelView *view = activeView(); view && view->document())
        title += QStringLiteral(" - ") + view->document()->title();
    setWindowTitle(title);
}

CChildFrame *CMainFrame::activeChildFrame() const {
    return qobject_cast<CChildFrame *>(mdiClient_->activeSubWindow());
}

CZarelView *CMainFrame::activeView() const {
    const CChildFrame *frame = activeChildFrame();
    return frame ? frame->canvasView() : nullptr;
}

void CMainFrame::clearStatusPanes() {
    for (int i = 0; i < 3; ++i) {
        panes_[i]->clear();
        panes_[i]->setToolTip({});
    }
}

void CMainFrame::setStatusText(int pane, const QString &text) {
    if (pane >= 0 && pane < kStatusPaneCount)
        panes_[pane]->setText(text);
}

QString CMainFrame::statusText(int pane) const {
    return pane >= 0 && pane < kStatusPaneCount ? panes_[pane]->text() : QString();
}

bool CMainFrame::setHintPaneText(int textId, const QString &text) {
    if (textId == hintTextId_)
        return false;
    hintTextId_ = textId;
    setStatusText(kStatusPaneCount - 1, text);
    return true;
}

void CMainFrame::messageBox(const std::string &text) {
    threadSink().warning(text, this);
}

void CMainFrame::storeStateToProfile() {
    objects_->storeState(profile_);
    const QRect normal = normalGeometry();
    const bool known = normal.isValid();
    profile_.appWindowX = known ? normal.x() : 0;
    profile_.appWindowY = known ? normal.y() : 0;
    profile_.appWindowW = known ? normal.width() : 0;
    profile_.appWindowH = known ? normal.height() : 0;
    profile_.appMaximize = isMaximized();
    objects_->saveLayout();
}

void CMainFrame::closeEvent(QCloseEvent *event) {
    if (!objects_->queryClose()) {
        event->ignore();
        return;
    }
    objects_->restoreHiddenTools();
    setFocus();
    storeStateToProfile();
    objects_->saveShortcuts();
    // A document may still refuse to close; the program then goes on.
    mdiClient_->closeAllSubWindows();
    if (!mdiClient_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace morvane
