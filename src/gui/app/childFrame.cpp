/*
 * Handles the life of one MDI child window: its geometry, its three commands, and what happens
 * when it closes or changes state. Commands arrive through runCommand and commandState, which both
 * look them up in one static table. Closing and state changes share the closing flag, the z-order
 * pins and the profile's docMaximize, so the order of steps in closeEvent and changeEvent matters.
 */
#include "gui/app/childFrame_p.h"

#include "core/base/messageSink.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/view/childZOrderPins.h"
#include "gui/view/zarelView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStyle>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace morvane {

CChildFrame::CChildFrame(AppProfile &profile, QWidget *parent)
    : QMdiSubWindow(parent), profile_(profile) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CChildFrame::~CChildFrame() {
    // Also covers a frame destroyed without passing through closeEvent, so that the pin lists keep
    // no pointer to it.
    childZOrderPins().removeWnd(this);
}

CZarelView *CChildFrame::canvasView() const {
    return previewView ? previewView : qobject_cast<CZarelView *>(widget());
}

CZarelDoc *CChildFrame::document() const {
    // Null when the frame's widget is not a CZarelView and no preview is set; closeEvent then
    // closes without asking.
    const CZarelView *view = canvasView();
    return view ? view->document() : nullptr;
}

QSize CChildFrame::availableSize() const {
    const QMdiArea *area = mdiArea();
    // Outside an MDI area the frame's own size stands in for the room.
    if (!area)
        return size();
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const QSize client = area->viewport()->size();
    return {std::max(client.width() - border, 0), std::max(client.height() - border, 0)};
}

void CChildFrame::fitToClient() {
    if (isMaximized())
        return;
    const QSize room = availableSize();
    QRect r = geometry();
    // Works on one axis at a time. With 800 available, position 500 and length 400 would end at
    // 900, so the position becomes 400; a length of 900 becomes 800 at position 0.
    const auto fit = [](int pos, int length, int available, int &outPos, int &outLength) {
        if (length < available) {
            outLength = length;
            outPos = pos + length > available ? available - length : pos;
        } else {
            outPos = 0;
            outLength = available;
        }
    };
    int x = 0, y = 0, w = 0, h = 0;
    fit(r.x(), r.width(), room.width(), x, w);
    fit(r.y(), r.height(), room.height(), y, h);
    setGeometry(x, y, w, h);
}

void CChildFrame::fillClient() {
    if (isMaximized() || isMinimized())
        return;
    setGeometry(QRect(QPoint(0, 0), availableSize()));
}

const CommandTable<CChildFrame> &CChildFrame::commandTable() {
    static const CommandTable<CChildFrame> table = {
        {kMaximize, kMaximize, &CChildFrame::onMaximize, &CChildFrame::maximizeRule},
        {kRestore, kRestore, &CChildFrame::onRestore, &CChildFrame::restoreRule},
        {kFillClient, kFillClient, &CChildFrame::onFillClient, &CChildFrame::fillClientRule},
    };
    return table;
}

bool CChildFrame::runCommand(int id) {
    return commandTable().run(*this, id);
}

bool CChildFrame::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state);
}

void CChildFrame::onMaximize(int) {
    showMaximized();
}

void CChildFrame::maximizeRule(int, CommandState &state) {
    state.enabled = !isMaximized();
}

void CChildFrame::onRestore(int) {
    showNormal();
}

void CChildFrame::restoreRule(int, CommandState &state) {
    state.enabled = isMaximized();
}

void CChildFrame::onFillClient(int) {
    fillClient();
}

void CChildFrame::fillClientRule(int, CommandState &state) {
    state.enabled = !isMaximized() && !isMinimized();
}

bool CChildFrame::queryCloseDocument(CZarelDoc &doc) {
    // The two questions are alternatives: a playing document gets only the stop question, an idle
    // one only SaveModified.
    if (!doc.isPlaying())
        return doc.SaveModified();
    if (threadSink().confirmWindow("スクリプトの再生を中止して閉じますか？") != BoxResult::Ok)
        return false;
    doc.player().playing = false;
    return true;
}

void CChildFrame::closeEvent(QCloseEvent *event) {
    // The document's last frame asks before a playing script or unsaved changes go.
    CZarelDoc *doc = document();
    if (doc != nullptr && doc->views().size() <= 1 && !queryCloseDocument(*doc)) {
        event->ignore();
        return;
    }
    // Read before the base handler runs, because closing can change the window state.
    const bool wasMaximized = isMaximized();
    // Makes changeEvent ignore state changes caused by the close, which would otherwise overwrite
    // docMaximize. It is reset below if the close is refused, since the frame then lives on.
    closing = true;
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) {
        closing = false;
        return;
    }
    childZOrderPins().removeWnd(this);
    emit frameClosed(this);
    // The last paper window decides how the next one opens.
    const QMdiArea *area = mdiArea();
    const QList<QMdiSubWindow *> frames = area ? area->subWindowList() : QList<QMdiSubWindow *>();
    // Subtracting count(this) gives the number of other frames whether or not the area still lists
    // this one.
    if (frames.size() - frames.count(this) <= 1)
        profile_.docMaximize = wasMaximized;
}

void CChildFrame::changeEvent(QEvent *event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || closing)
        return;
    // The window already reports its new state here, so only the event can tell whether it was
    // maximised before.
    const auto old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    ChildZOrderPins &pins = childZOrderPins();
    if (isMaximized() && !(old & Qt::WindowMaximized)) {
        pins.active = false;
        profile_.docMaximize = true;
    } else if (!isMaximized() && !isMinimized() && (old & Qt::WindowMaximized)) {
        fitToClient();
        profile_.docMaximize = false;
        if (!pins.topList.empty() || !pins.bottomList.empty()) {
            pins.active = true;
            pins.reapply();
        }
    }
}

void CChildFrame::moveEvent(QMoveEvent *event) {
    QMdiSubWindow::moveEvent(event);
    childZOrderPins().onPosChanged(this);
}

} // namespace morvane
