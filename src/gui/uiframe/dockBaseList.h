#pragma once

#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/dockDragState.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace morvane {

class ToolWndFrame;

// The main frame's docking bases in creation order; a base's index here is its number in the
// stored layout and for the tool-window manager. Creates a base when a window or tab is dropped
// onto a floating tool window and dissolves a base left with one window.
class DockBaseList {
public:
    DockBaseList(QWidget *ownerFrame, ToolWndFrame *frame);
    ~DockBaseList();
    DockBaseList(const DockBaseList &) = delete;
    DockBaseList &operator=(const DockBaseList &) = delete;

    int count() const { return static_cast<int>(bases_.size()); }
    DockBaseWnd *base(int n) const;
    int indexOf(const DockBaseWnd *base) const;
    QWidget *ownerFrame() const { return owner_; }
    ToolWndFrame *frame() const { return frame_; }

    // The base holding window, with its pane and tab; -1 when it floats.
    int findWnd(const QWidget *window, int *pane, int *tab) const;
    // A new base of target and dropped (code 1: tabs, 2: dropped above, 3: below), shown at
    // once unless the caller shapes it first (a layout being built is shown once, finished).
    bool dockTogether(DockUICtrlWnd &target, DockUICtrlWnd &dropped, int code, bool shown = true);
    // Appends an empty base with its client area at the screen rectangle (layout builders).
    DockBaseWnd *addEmptyBase(const QRect &clientScreenRect);
    // Floats every window, shown or hidden, and removes every base; the number of bases.
    int relayoutAll(bool shown = true);
    // Puts build's bases in the place of the present ones. The windows of the present bases
    // float hidden meanwhile; those that build leaves floating are shown after it, but a
    // window in pop-up mode, which shows only when called. So no window is seen floating on
    // its way from one base to another.
    void rebuild(const std::function<void()> &build);
    // Dissolves a base holding fewer than two windows; true when it did.
    bool dissolveIfSingle(DockBaseWnd *base);
    bool moveTabTo(DockBaseWnd &target, int pane, int code, DockBaseWnd &source, DockTabPos from);
    bool dockTabOnWindow(DockUICtrlWnd &target, DockBaseWnd &source, DockTabPos from, int code);
    bool floatTab(DockBaseWnd &base, DockTabPos pos, std::optional<QPoint> point);

    bool isBaseVisible(int n) const;
    // Unfolds the pane when folded, selects the tab and repaints the base.
    bool activateTab(int n, int pane, int tab);
    // Folds an open pane; false when folded already.
    bool foldPane(int n, int pane);

    // The drags and size locks of the windows that drop into this list.
    DockDragState &dragState() { return drag_; }
    const DockDragState &dragState() const { return drag_; }

private:
    // Floats the base's windows, shown or hidden, and deletes it; later: after the running
    // event (a base may dissolve from inside its own mouse handling).
    void removeBase(DockBaseWnd *base, bool later, bool shown = true);

    QWidget *owner_;
    ToolWndFrame *frame_;
    std::vector<std::unique_ptr<DockBaseWnd>> bases_;
    DockDragState drag_;
};

} // namespace morvane
