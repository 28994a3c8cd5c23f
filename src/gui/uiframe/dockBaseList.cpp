/*
 * Keeps the docking bases and carries windows between them and the floating state. A new base
 * joins the list only once its creation succeeded, and a removed one leaves the list before its
 * windows float. Moves that take a tab out of a base finish, on success, by dissolving that base
 * if fewer than two windows remain. These moves and the docking of two windows run through one
 * guard, which turns exceptions into error messages and a false result.
 */
#include "gui/uiframe/dockBaseList.h"

#include "core/base/appException.h"

#include <QApplication>

#include <new>

namespace morvane {

namespace {

constexpr int kDockingFailed = 44;
constexpr int kMemoryException = 5;
constexpr int kUnknownException = 8;

// Runs one docking step and answers its result. An exception is reported by its kind and then,
// as a step that failed, with the docking failure; the answer is then false.
template <class Step> bool guardedDockStep(Step &&step) {
    try {
        // A plain false passes through without a message, so a step reports its own failures;
        // running out of memory shows 5, then 44.
        return step();
    } catch (const std::bad_alloc &) {
        showErrorCode(kMemoryException);
    } catch (...) {
        showErrorCode(kUnknownException);
    }
    showErrorCode(kDockingFailed);
    return false;
}

} // namespace

DockDragState *sharedDockDragState() {
    DockBaseList *list = DockUICtrlWnd::baseList();
    return list ? &list->dragState() : nullptr;
}

DockBaseList::DockBaseList(QWidget *ownerFrame, ToolWndFrame *frame)
    : owner_(ownerFrame), frame_(frame) {}

DockBaseList::~DockBaseList() {
    // The windows float again before their bases go, so none is destroyed with a base.
    relayoutAll();
}

DockBaseWnd *DockBaseList::base(int n) const {
    // The range check lets callers pass the -1 of a failed search and get null.
    return n >= 0 && n < count() ? bases_[n].get() : nullptr;
}

int DockBaseList::indexOf(const DockBaseWnd *b) const {
    for (int i = 0; i < count(); ++i)
        if (bases_[i].get() == b)
            return i;
    return -1;
}

// Writes pane and tab only on a match, and either pointer may be null.
int DockBaseList::findWnd(const QWidget *window, int *pane, int *tab) const {
    for (int b = 0; b < count(); ++b)
        for (const auto &p : bases_[b]->panes)
            for (const auto &t : p->tabs)
                if (t->window == window) {
                    if (pane)
                        *pane = p->index;
                    if (tab)
                        *tab = t->index;
                    return b;
                }
    return -1;
}

bool DockBaseList::dockTogether(DockUICtrlWnd &target, DockUICtrlWnd &dropped, int code,
                                bool shown) {
    return guardedDockStep([&] {
        auto b = std::make_unique<DockBaseWnd>(*this, owner_);
        if (!b->create(target, dropped, code, shown)) {
            // Floats whatever the half-made base took in, before it is destroyed at the end of
            // this step.
            b->relayout();
            showErrorCode(kDockingFailed);
            return false;
        }
        bases_.push_back(std::move(b));
        return true;
    });
}

DockBaseWnd *DockBaseList::addEmptyBase(const QRect &clientScreenRect) {
    auto b = std::make_unique<DockBaseWnd>(*this, owner_);
    if (!b->createEmpty(clientScreenRect))
        return nullptr;
    bases_.push_back(std::move(b));
    return bases_.back().get();
}

void DockBaseList::removeBase(DockBaseWnd *b, bool later, bool shown) {
    const int i = indexOf(b);
    if (i < 0)
        return;
    // Out of the list first, so a lookup made while the windows float no longer finds this base.
    std::unique_ptr<DockBaseWnd> gone = std::move(bases_[i]);
    bases_.erase(bases_.begin() + i);
    gone->relayout(shown);
    gone->hide();
    // Ownership passes to Qt's event loop; otherwise the base is destroyed on return.
    if (later)
        gone.release()->deleteLater();
}

int DockBaseList::relayoutAll(bool shown) {
    const int n = count();
    while (!bases_.empty())
        removeBase(bases_.back().get(), false, shown);
    return n;
}

void DockBaseList::rebuild(const std::function<void()> &build) {
    // Guarded pointers, because build may destroy a window; such an entry reads as null
    // afterwards.
    std::vector<QPointer<DockUICtrlWnd>> held;
    for (const auto &b : bases_)
        for (const auto &pane : b->panes)
            for (const auto &tab : pane->tabs)
                held.push_back(tab->window);
    relayoutAll(false);
    build();
    for (DockUICtrlWnd *w : held)
        if (w && !w->docked && !w->isPopupMode()) {
            w->show();
            w->raise();
        }
}

bool DockBaseList::dissolveIfSingle(DockBaseWnd *b) {
    if (!b || indexOf(b) < 0 || b->windowCount() >= 2)
        return false;
    removeBase(b, true);
    return true;
}

bool DockBaseList::moveTabTo(DockBaseWnd &target, int pane, int code, DockBaseWnd &source,
                             DockTabPos from) {
    return guardedDockStep([&] {
        if (&target == &source && source.paneTabCount(from.pane) == 1) {
            // A lone tab dropped on its own pane, or next to it where it already lies, would move
            // nothing. With from.pane 1, both "above pane 2" and "below pane 0" are such drops:
            // they beep and count as handled.
            if (pane == from.pane || (code == dockplace::kPaneAbove && pane == from.pane + 1) ||
                (code == dockplace::kPaneBelow && from.pane == pane + 1) ||
                code < dockplace::kTab || code > dockplace::kPaneBelow) {
                QApplication::beep();
                return true;
            }
            // The lone tab's pane disappears with it, so later panes move up by one: from pane 0,
            // target 2 becomes 1.
            if (from.pane < pane)
                --pane;
        }
        // Read before the removal, which may take the pane and its fold state away.
        const bool fold = source.isPaneFolded(from.pane);
        std::unique_ptr<DockTab> tab = source.removeTab(from, true);
        if (!tab)
            return false;
        DockUICtrlWnd *window = tab->window;
        if (window && target.dropWindow(*window, pane, code, -1, true, fold)) {
            dissolveIfSingle(&source);
            return true;
        }
        showErrorCode(kDockingFailed);
        // After a failed drop the window returns to the source's first pane, or floats if that
        // fails too.
        if (window && !source.insertTab(*window, 0, -1))
            window->floatAt(std::nullopt);
        return false;
    });
}

bool DockBaseList::dockTabOnWindow(DockUICtrlWnd &target, DockBaseWnd &source, DockTabPos from,
                                   int code) {
    return guardedDockStep([&] {
        // Allocated before the tab is removed, so a failed allocation leaves the source untouched.
        auto b = std::make_unique<DockBaseWnd>(*this, owner_);
        std::unique_ptr<DockTab> tab = source.removeTab(from, true);
        if (!tab || !tab->window)
            return false;
        DockUICtrlWnd &window = *tab->window;
        // The window leaves the old base, unseen, before the new one takes it.
        window.floatAt(std::nullopt, false);
        if (b->create(target, window, code)) {
            bases_.push_back(std::move(b));
            dissolveIfSingle(&source);
            return true;
        }
        // It was floated hidden above, so without this a failed docking would leave it invisible.
        window.show();
        showErrorCode(kDockingFailed);
        return false;
    });
}

bool DockBaseList::floatTab(DockBaseWnd &b, DockTabPos pos, std::optional<QPoint> point) {
    return guardedDockStep([&] {
        if (!b.floatTab(pos, point))
            return false;
        // Floating one of two windows leaves one, so b then leaves the list and is deleted later.
        dissolveIfSingle(&b);
        return true;
    });
}

bool DockBaseList::isBaseVisible(int n) const {
    const DockBaseWnd *b = base(n);
    return b && b->isVisible();
}

bool DockBaseList::activateTab(int n, int pane, int tab) {
    DockBaseWnd *b = base(n);
    if (!b || pane < 0 || pane >= b->paneCount())
        return false;
    // toggleFold only flips the state, hence the test first.
    if (b->isPaneFolded(pane))
        b->toggleFold(pane);
    b->panes[pane]->activateTab(b, tab);
    b->update();
    return true;
}

bool DockBaseList::foldPane(int n, int pane) {
    DockBaseWnd *b = base(n);
    // An already folded pane is refused here, since the toggle below would open it.
    if (!b || pane < 0 || pane >= b->paneCount() || b->isPaneFolded(pane))
        return false;
    return b->toggleFold(pane);
}

} // namespace morvane
