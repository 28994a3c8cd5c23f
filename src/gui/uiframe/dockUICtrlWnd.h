#pragma once

#include "gui/uiframe/uiCtrlWnd.h"

#include <QPointer>

#include <cstdint>
#include <optional>

class QMenu;

namespace morvane {

class DockBaseList;
class DockBaseWnd;
class DockWndDragTracker;
class DockDropMark;
class DragRgnTracker;

// Where a dragged tool window or tab would land, as the window under the cursor answers.
namespace dockplace {
inline constexpr int kNone = 0;
inline constexpr int kTogether = 1;  // tool window: both become tabs of one pane of a new base
inline constexpr int kAbove = 2;     // tool window: new base, the dropped window above
inline constexpr int kBelow = 3;     // tool window: new base, the dropped window below
inline constexpr int kTab = 4;       // base: a tab of the pane
inline constexpr int kPaneAbove = 5; // base: a new pane above the pane
inline constexpr int kPaneBelow = 6; // base: a new pane below the pane
} // namespace dockplace

// What a drop target answers: where a drop would land and, in a base, the pane it lands at.
struct DockPlace {
    int code = dockplace::kNone;
    int pane = 0;
    // A place a tool window accepts (a new base with it) or a base accepts (its pane).
    bool onWindow() const { return code >= dockplace::kTogether && code <= dockplace::kBelow; }
    bool onBase() const { return code >= dockplace::kTab && code <= dockplace::kPaneBelow; }
    friend bool operator==(const DockPlace &, const DockPlace &) = default;
};

// A window that accepts dropped tool windows and tabs: the tool windows and the docking bases.
// A drag asks the window under the cursor, then its parents, through this interface.
class DockTarget {
public:
    virtual ~DockTarget() = default;
    // The place a drop at the screen point would take; code kNone for none.
    virtual DockPlace dockHitTest(const QPoint &screen) = 0;
    // Draws the drop mark for the point and answers as the hit test.
    virtual DockPlace showDropPlace(const QPoint &screen) = 0;
    // Removes the drop mark.
    virtual void removeDropPlace() = 0;
    // The base that holds this window (a base answers itself); null for a floating window.
    virtual DockBaseWnd *holdingBase() = 0;
};

// The accepting window at a screen point and its answer: none when Ctrl is held (keys, the
// modifiers of the mouse event) or nothing accepts. A tool window that sits in a base hands
// the question on to its base.
struct DockTargetHit {
    QWidget *window = nullptr;
    DockTarget *target = nullptr;
    DockPlace place;
};
DockTargetHit findDockTarget(const QPoint &screen, Qt::KeyboardModifiers keys);

// The class of the main frame's tool windows: a tool window that folds to its caption, floats
// or sits as a tab in a pane of a docking base, and is dragged by its caption onto another
// tool window or into a base.
class DockUICtrlWnd : public UICtrlWnd, public DockTarget {
    Q_OBJECT
public:
    explicit DockUICtrlWnd(std::string title = {}, QWidget *parent = nullptr);
    ~DockUICtrlWnd() override;

    // The window's index among the manager's 22 (set from its record by the manager).
    std::int32_t windowIndex() const override { return index_; }
    void setWindowIndex(std::int32_t index) { index_ = index; }

    // Folds a floating window to its caption or unfolds it; the change of its height.
    std::int32_t setFolded(bool fold);
    bool isWindowFolded() const { return windowFolded_; }
    // Takes a docked window out of its base (its tab is already removed) and floats it with
    // its client area at point (screen), or where it was; shown, or left hidden for a caller
    // that docks it again at once. False when not docked.
    bool floatAt(std::optional<QPoint> point, bool shown = true);
    // Makes the window a child of base at rect (base client coordinates).
    void dockInto(DockBaseWnd &base, const QRect &rect);

    // The menu of a pane's menu button while this window is the pane's selected tab.
    virtual QMenu *tabMenu() { return nullptr; }
    virtual QMenu *altMenu() { return tabMenu(); }
    // The holding base was shown or hidden.
    virtual void onBaseShow(bool shown) { (void)shown; }

    int savePlacement() override;
    bool writePlacement(std::string_view section, bool visible, const Rect &windowRect) override;
    bool applyPlacement() override;
    bool clearHint() override;
    // Removes the drop mark this window's drag asked for.
    void removeHover();
    DragRgnTracker &dragTracker();

    // DockTarget
    DockPlace dockHitTest(const QPoint &screen) override;
    DockPlace showDropPlace(const QPoint &screen) override;
    void removeDropPlace() override;
    DockBaseWnd *holdingBase() override;

    // The docking-base list drops land in (the main frame's).
    static void setBaseList(DockBaseList *list);
    static DockBaseList *baseList();

    bool dockable = true;
    bool docked = false;
    // The window rectangle when last docked (screen); its size is the floating size again.
    QRect floatRect;
    QPointer<DockBaseWnd> base;
    bool foldable = true;
    std::int32_t foldHeight = 0;
    std::int32_t heightBeforeFold = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The place code of a client-relative y.
    int placeOfY(int y) const;
    bool onCaption(const QPoint &p) const;
    void endDrag(const QPoint &screen, Qt::KeyboardModifiers keys, bool drop);

    std::int32_t index_ = -1;
    bool windowFolded_ = false;
    std::unique_ptr<DockWndDragTracker> dragTracker_;
    bool hovering_ = false;
    DockPlace hoverPlace_;
    QPointer<QWidget> hoverTarget_;
    // The drop mark drawn over the client area.
    DockDropMark *mark_;
    UIWndStyle floatStyle_;
};

} // namespace morvane
