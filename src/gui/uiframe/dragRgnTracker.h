#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <memory>

class QWidget;

namespace morvane {

class DockBaseWnd;
class DockUICtrlWnd;

// A mouse drag shown as an outline over every window: the caption drag of a tool window, a tab
// dragged out of a pane and the splitter between two panes. The outline is a frameless
// top-level overlay that takes no input, shaped by the tracker's region; the owner holds the
// mouse until the drag ends.
class DragRgnTracker {
public:
    DragRgnTracker();
    virtual ~DragRgnTracker();
    DragRgnTracker(const DragRgnTracker &) = delete;
    DragRgnTracker &operator=(const DragRgnTracker &) = delete;

    // The window that holds the mouse during the drag.
    virtual QWidget *window() const = 0;
    // Starts a drag at the screen point: the outline on startRect, the mouse taken. False when
    // a drag runs already.
    virtual bool begin(const QPoint &point);
    // Ends the drag: the outline removed, the mouse given back. False without a drag.
    virtual bool end(const QPoint &point);
    // The outline's shape from startRect (screen): a frame 2 pixels wide.
    virtual void buildRegion();
    // Shows the outline moved by point - regionPoint.
    virtual void drawOutline(const QPoint &point);
    virtual bool hideOutline();
    virtual bool showOutline(const QPoint &point);

    bool isDragging() const { return dragging; }
    bool isOutlineShown() const { return outlineShown; }
    // The outline's screen rectangle as shown now (empty when hidden).
    QRect outlineRect() const;

    QRect startRect;
    bool dragging = false;
    QPoint startPoint;
    QPoint regionPoint;
    bool outlineShown = false;
    QPoint outlinePoint;
    QRect regionRect;
    QRegion region;

private:
    class Overlay;
    std::unique_ptr<QWidget> overlay_;
};

// The caption drag of a tool window; it marks a docking drag as running and removes the
// owner's drop mark at its end.
class DockWndDragTracker : public DragRgnTracker {
public:
    explicit DockWndDragTracker(DockUICtrlWnd &owner) : owner_(owner) {}
    QWidget *window() const override;
    bool begin(const QPoint &point) override;
    bool end(const QPoint &point) override;

private:
    DockUICtrlWnd &owner_;
};

// A tab dragged out of a pane; removes the base's drop mark at its end.
class DockTabDragTracker : public DragRgnTracker {
public:
    explicit DockTabDragTracker(DockBaseWnd &owner) : owner_(owner) {}
    QWidget *window() const override;
    bool begin(const QPoint &point) override;
    bool end(const QPoint &point) override;

private:
    DockBaseWnd &owner_;
};

// The splitter between two panes: a solid band between minY and maxY (base client
// coordinates).
class DockSplitTracker : public DragRgnTracker {
public:
    explicit DockSplitTracker(DockBaseWnd &owner) : owner_(owner) {}
    QWidget *window() const override;
    void buildRegion() override;

    int minY = 0;
    int maxY = 0;

private:
    DockBaseWnd &owner_;
};

} // namespace morvane
