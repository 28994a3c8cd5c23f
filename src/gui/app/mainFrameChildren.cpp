// The paper windows as the frame handles them: arranged by the Window menu, listed in its
// paper-window menu and stepped through with Ctrl+Tab and Ctrl+F6, a second view of the
// active document, the tool bar and status bar shown or hidden, and the strips of the client
// area that the docking bases cover kept free.
#include "gui/app/childFrame_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/base/menuBuilder.h"
#include "gui/doc/zarelDoc.h"
#include "gui/platform/x11Owner.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/view/zarelView.h"

#include <QChildEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace morvane {

namespace {

// "これ以上ビューは作成できません！" of the application error table.
constexpr std::int32_t kTooManyViews = 46;

} // namespace

// The table is built on the first call and shared from then on. Each row gives the first and last
// id of a range, its handler and the rule for its state, so a handler serving several ids tells
// them apart by the id it is given.
const CommandTable<CMainFrame> &CMainFrame::childCommandTable() {
    static const CommandTable<CMainFrame> table = {
        {kNewView, kNewView, &CMainFrame::onNewView, &CMainFrame::newViewRule},
        {kArrangeIcons, kTileSideBySide, &CMainFrame::onArrange, &CMainFrame::arrangeRule},
        {kWindowListFirst, kWindowListLast, &CMainFrame::onWindowListItem,
         &CMainFrame::windowListRule},
        {kShowToolBar, kShowStatusBar, &CMainFrame::onShowBar, &CMainFrame::showBarRule},
    };
    return table;
}

// Opens another window on the active view's document. The paper is attached before the frame is
// shown, and a failure up to that point leaves the active window as it was.
void CMainFrame::onNewView(int) {
    CZarelView *view = activeView();
    CZarelDoc *doc = view ? view->document() : nullptr;
    if (doc == nullptr || !makeViewFrame_)
        return;
    // The views are counted before the new one is made, so a document that already has kMaxViews
    // of them is refused another with an error message.
    if (std::ranges::distance(doc->views()) >= kMaxViews) {
        showErrorCode(kTooManyViews);
        return;
    }
    CChildFrame *frame = makeViewFrame_(*doc);
    if (frame == nullptr)
        return;
    CZarelView *made = frame->canvasView();
    // The new view shows the paper as the document's first views do once it is read.
    if (!made->attachPaperImage(doc->paperIF().paperSize())) {
        // The mark is set before the deletion, so whatever the destruction sets off can already
        // see that this frame is going away.
        frame->closing = true;
        delete frame;
        return;
    }
    made->refreshLayout();
    frame->showNormal();
    if (profile_.docMaximize)
        frame->showMaximized();
    mdiClient_->setActiveSubWindow(frame);
    // The new view starts with the paper in the middle of its window.
    made->renderer.relayout();
    made->updateStatusText();
    made->invalidateView();
    updateTitle();
}

// The limit on views is not part of the rule: at the limit the item stays enabled and onNewView
// tells the user why no window opens.
void CMainFrame::newViewRule(int, CommandState &state) {
    state.enabled = activeView() != nullptr;
}

// The two tilings share one call and differ only in its flag, false for stacked and true for side
// by side. The default branch serves kArrangeIcons, the one the range starts with.
void CMainFrame::onArrange(int id) {
    switch (id) {
    case kCascade:
        mdiClient_->cascade();
        break;
    case kTileStacked:
        mdiClient_->tileStacked(false);
        break;
    case kTileSideBySide:
        mdiClient_->tileStacked(true);
        break;
    default:
        mdiClient_->arrangeIcons();
        break;
    }
}

void CMainFrame::arrangeRule(int, CommandState &state) {
    state.enabled = !mdiClient_->subWindowList().isEmpty();
}

// The id's distance from kWindowListFirst is the window's place in creation order:
// kWindowListFirst + 2 picks the third window made. The menu and windowListRule number the windows
// in the same order, and the three must stay in step.
void CMainFrame::onWindowListItem(int id) {
    const QList<QMdiSubWindow *> windows = mdiClient_->subWindowList(QMdiArea::CreationOrder);
    const qsizetype n = id - kWindowListFirst;
    // A window may have closed since the id was given out, and the list is then shorter than the
    // number asked for.
    if (n >= windows.size())
        return;
    QMdiSubWindow *window = windows[n];
    if (window->isMinimized())
        window->showNormal();
    mdiClient_->setActiveSubWindow(window);
}

// The range test comes first, as the tick reads windows[n] only when n is within the list.
void CMainFrame::windowListRule(int id, CommandState &state) {
    const QList<QMdiSubWindow *> windows = mdiClient_->subWindowList(QMdiArea::CreationOrder);
    const qsizetype n = id - kWindowListFirst;
    state.enabled = n < windows.size();
    state.checked = state.enabled && windows[n] == mdiClient_->activeSubWindow();
}

// The two bars are of different classes, so one is cast to QWidget to give the choice a common
// type. Any id other than kShowToolBar means the status bar.
void CMainFrame::onShowBar(int id) {
    QWidget *bar = id == kShowToolBar ? static_cast<QWidget *>(toolBar_) : statusBar_;
    bar->setVisible(!bar->isVisible());
}

void CMainFrame::showBarRule(int id, CommandState &state) {
    const QWidget *bar = id == kShowToolBar ? static_cast<QWidget *>(toolBar_) : statusBar_;
    state.checked = bar->isVisible();
}

// With fewer than two windows there is nothing to step to, and false tells the caller so. A
// negative direction goes back; zero or a positive one goes forward.
bool CMainFrame::stepPaperWindow(int direction) {
    if (mdiClient_->subWindowList().size() < 2)
        return false;
    if (direction < 0)
        mdiClient_->activatePreviousSubWindow();
    else
        mdiClient_->activateNextSubWindow();
    return true;
}

// The menu to extend is recognised by its kCascade item. The search covers the menus below each
// top menu but not the top menu itself.
void CMainFrame::connectWindowListMenus(const std::vector<QMenu *> &menus) {
    for (QMenu *top : menus)
        for (QMenu *menu : top->findChildren<QMenu *>()) {
            const QList<QAction *> items = menu->actions();
            if (std::none_of(items.begin(), items.end(),
                             [](QAction *a) { return commandIdOf(*a) == kCascade; }))
                continue;
            // The list follows the menu's own rows, after a separator of its own.
            auto *listStart = new QAction(menu);
            listStart->setSeparator(true);
            menu->addAction(listStart);
            // The list is made anew at each opening, so windows opened, closed or renamed in
            // between need no bookkeeping here.
            connect(menu, &QMenu::aboutToShow, this, [this, menu, listStart] {
                const QList<QAction *> shown = menu->actions();
                // Deleting an action also takes it out of the menu. The loop walks a copy of the
                // action list, so its indexes stay good, and the rows up to the separator are
                // kept.
                for (qsizetype i = shown.indexOf(listStart) + 1; i < shown.size(); ++i)
                    delete shown[i];
                const QList<QMdiSubWindow *> windows =
                    mdiClient_->subWindowList(QMdiArea::CreationOrder);
                listStart->setVisible(!windows.isEmpty());
                // The last id is included, so the list holds at most kWindowListLast -
                // kWindowListFirst + 1 windows; later ones get no item.
                for (qsizetype i = 0; i < windows.size() && i <= kWindowListLast - kWindowListFirst;
                     ++i) {
                    QString title = windows[i]->windowTitle();
                    // A single ampersand would be taken as the mark of a mnemonic, so "A&B" is
                    // passed as "A&&B" and shows as "A&B".
                    title.replace(u'&', QStringLiteral("&&"));
                    // The first nine windows get their digit as mnemonic, the first one reading
                    // "&1 title"; from the tenth on the title stands alone. The title is filled in
                    // last, so a "%1" inside it is left untouched.
                    const QString text =
                        i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title;
                    const int id = kWindowListFirst + static_cast<int>(i);
                    QAction *item = makeCommandAction(text, id, menu);
                    item->setCheckable(true);
                    item->setChecked(windows[i] == mdiClient_->activeSubWindow());
                    // The item keeps the id and not the window's pointer, so onWindowListItem
                    // looks the window up again when the item is chosen.
                    connect(item, &QAction::triggered, this, [this, id] { routeCommand(id); });
                    menu->addAction(item);
                }
            });
        }
}

// --- the windows the frame owns ----------------------------------------------------------

void CMainFrame::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    // This is done at the first showing only; later hiding and showing of the frame leaves the
    // owned windows alone.
    if (visible && !ownedWindowsRestated_) {
        ownedWindowsRestated_ = true;
        restateOwnedWindows();
    }
}

// Only children that are windows of their own and on screen are restated and raised. Popups are
// passed over.
void CMainFrame::restateOwnedWindows() {
    for (QObject *child : children()) {
        auto *window = qobject_cast<QWidget *>(child);
        if (window == nullptr || !window->isWindow() || !window->isVisible() ||
            window->windowType() == Qt::Popup)
            continue;
        x11RestateOwner(*window);
        window->raise();
    }
}

// --- the strips the docking bases cover ----------------------------------------------------

bool CMainFrame::updateCoveredMargins() {
    // The flag is cleared before the work, so a move or resize that the new margins cause can
    // schedule a further pass.
    marginsPending_ = false;
    std::vector<QRect> bases;
    // The bases are gathered afresh from the children each time. Hidden ones cover nothing, and
    // the frame geometry counts a window's border and title as covered too.
    for (QObject *child : children())
        if (const auto *base = qobject_cast<DockBaseWnd *>(child); base && base->isVisible())
            bases.push_back(base->frameGeometry());
    return mdiClient_->setCoveredMargins(
        CMDIClient::coveredMargins(mdiClient_->screenRect(), bases));
}

// A burst of events ends in one pass: the first sets the flag and starts the timer, the others
// return. The pass runs once control is back in the event loop, and is dropped if the frame is
// destroyed first.
void CMainFrame::scheduleCoveredMargins() {
    if (marginsPending_)
        return;
    marginsPending_ = true;
    QTimer::singleShot(0, this, [this] { updateCoveredMargins(); });
}

void CMainFrame::childEvent(QChildEvent *event) {
    QMainWindow::childEvent(event);
    // A docking base is the frame's child from its making; whether it is one is asked as its
    // events come, once it is whole.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

// The events are only watched: each goes on to the base class whatever it was. The filter sits on
// every widget added as a child, so the cast sorts out the docking bases.
bool CMainFrame::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (qobject_cast<DockBaseWnd *>(watched) != nullptr)
            scheduleCoveredMargins();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The margins are worked out in screen coordinates, so moving the frame alone can change which
// strips are covered.
void CMainFrame::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    scheduleCoveredMargins();
}

void CMainFrame::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    scheduleCoveredMargins();
}

} // namespace morvane
