#pragma once

#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/dragRgnTracker.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvane {

class DockBaseList;

// One docked tool window: its window and its tab's text box (x in base client pixels, y from
// the pane's top).
struct DockTab {
    std::int32_t index = 0;
    QPointer<DockUICtrlWnd> window;
    QRect box;
};

// A pane of a base: a tab bar along its top and the selected tab's window below it.
struct DockPane {
    std::int32_t index = 0;
    std::int32_t active = 0;
    bool folded = false;
    // The rectangle before the pane was folded; its height comes back on unfolding.
    QRect fullRect;
    // The pane's area in base client pixels; panes lie one below the other.
    QRect rect;
    std::vector<std::unique_ptr<DockTab>> tabs;

    // The area of the tool windows: rect less the tab bar and a 2-pixel border.
    QRect contentRect() const { return contentOf(rect); }
    static QRect contentOf(const QRect &r);
    // Sets rect and places every tab's window in its content; the number placed.
    int setRect(const QRect &r);
    // Selects tab i: its window shows (unless the pane is folded), the others hide.
    bool activateTab(QWidget *base, int i);
    // Folds the pane to its tab bar or unfolds it; the change of its height.
    int setFolded(bool fold);
    DockTab *selected() const;
};

// The place of a tab: its pane and its index in the pane.
struct DockTabPos {
    int pane = -1;
    int tab = -1;
    friend bool operator==(const DockTabPos &, const DockTabPos &) = default;
};

// A docking base: a small captioned window of its own holding a vertical stack of panes, each
// with a tab bar and one or more tool windows as tabs. Panes fold to their tab bars, the whole
// base folds by a double click on its caption, splitters between panes resize them, and tabs
// are dragged between panes, bases or out.
class DockBaseWnd : public QWidget, public DockTarget {
    Q_OBJECT
public:
    // The tab bar's height and the distance of the tool windows from the pane's sides.
    static constexpr int kTabBar = 18;
    static constexpr int kPaneSide = 2;
    static constexpr int kMinPaneHeight = 32;

    DockBaseWnd(DockBaseList &list, QWidget *owner);
    ~DockBaseWnd() override;
    // The list that holds the base.
    DockBaseList &list() const { return list_; }

    // Creates the base for target and dropped: stacked (code 2: dropped above, 3: below) or
    // as two tabs of one pane. The target's client area keeps its place on the screen. With
    // shown false the base stays hidden for its caller to shape: a window that the window
    // manager saw mapped and unmapped at once would report stale places and sizes after it.
    bool create(DockUICtrlWnd &target, DockUICtrlWnd &dropped, int code, bool shown = true);
    // Creates an empty base at the screen rectangle of its client area (the layout builders).
    bool createEmpty(const QRect &clientScreenRect);
    // Code 4: a tab of pane; 5: a new pane at index pane; 6: at pane + 1.
    bool dropWindow(DockUICtrlWnd &window, int pane, int code, int position, bool grow, bool fold);
    bool insertTab(DockUICtrlWnd &window, int pane, int position);
    bool insertPane(DockUICtrlWnd &window, int index, bool grow, bool fold);
    // Takes the tab out; its window stays a child of the base until floated or docked again.
    std::unique_ptr<DockTab> removeTab(DockTabPos pos, bool closeGap);
    bool closeGap(int from, int height);
    bool moveTab(DockTabPos from, DockTabPos to);
    bool floatTab(DockTabPos pos, std::optional<QPoint> point, bool shown = true);
    // Floats every window of the base, shown or hidden.
    bool relayout(bool shown = true);

    int paneCount() const { return static_cast<int>(panes.size()); }
    int paneTabCount(int pane) const;
    bool isPaneFolded(int pane) const;
    int windowCount() const;
    bool measureTabs(int pane);
    bool toggleFold(int pane);
    int foldAll(bool fold);
    // The tab under a client point.
    std::optional<DockTabPos> tabAt(const QPoint &p) const;
    // The client width and height the panes are laid out for.
    QSize clientSize() const { return clientSize_; }
    // The client area in base coordinates (inside the caption and border).
    QRect clientRect() const;
    // The non-client widths: left, top (caption and frame), right, bottom.
    static QMargins frameInsets();
    // The client rectangle in screen coordinates.
    QRect clientScreenRect() const;
    // Sets the outer geometry for a client rectangle in screen coordinates.
    void setClientScreenRect(const QRect &r);
    // Takes the present client size as the one the panes are laid out for, and places the
    // windows (after a layout builder set the panes itself).
    void syncClientSize();
    QString title() const { return title_; }
    void setTitle(const QString &title);

    // DockTarget
    DockPlace dockHitTest(const QPoint &screen) override;
    DockPlace showDropPlace(const QPoint &screen) override;
    void removeDropPlace() override;
    DockBaseWnd *holdingBase() override { return this; }
    // Removes the drop mark this base's tab drag asked for.
    void removeHover();

    std::vector<std::unique_ptr<DockPane>> panes;
    std::int32_t menuPane = -1;
    std::uint64_t foldMask = 0;
    bool suppressRelayout = false;
    DockTabDragTracker tabTracker;
    DockSplitTracker splitTracker;
    DockTabPos drag;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void renumber();
    // Docks a window into pane p's content (the step of every insertion).
    void dockWindow(DockUICtrlWnd &window, const QRect &rect);
    void movePanes(int from, int dy);
    // Changes the window height by dy without moving it (panes kept).
    void growWindow(int dy);
    void growLastPane(int w, int h);
    void shrinkPanes(int w, int h);
    void fitTabs(DockPane &pane);
    int splitterAt(const QPoint &p, int *pane) const;
    void resizeSplit(int lower, int dy);
    void paintPane(QPainter &painter, const DockPane &pane);
    void showTabBarHint(const QPoint &p);
    void showCaptionHint();
    void openPaneMenu(DockPane &pane);
    void endTabDrag(const QPoint &screen, Qt::KeyboardModifiers keys);
    bool onCaption(const QPoint &p) const;
    QPoint toClient(const QPoint &p) const { return p - clientRect().topLeft(); }
    QPoint clampSplit(const QPoint &windowPoint) const;

    DockBaseList &list_;
    QPointer<QWidget> owner_;
    QSize clientSize_;
    QString title_;
    DockDropMark *mark_;
    bool hovering_ = false;
    // The place the running tab drag hovers; during a splitter drag, the pane below it.
    DockPlace hoverPlace_;
    QPointer<QWidget> hoverTarget_;
    // A caption drag moving the base, or a border drag sizing it.
    enum class FrameDrag { kNone, kMove, kSize };
    FrameDrag frameDrag_ = FrameDrag::kNone;
    Qt::Edges sizeEdges_;
    QPoint frameStart_;
    QRect frameStartRect_;
};

} // namespace morvane
