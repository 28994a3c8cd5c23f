/*
 * Folds, floats and docks a tool window and runs the caption drag that leads from one state to
 * another. A press on a floating window's caption starts the tracker, moves ask findDockTarget
 * what lies under the cursor and show either a drop mark or the outline, and endDrag moves the
 * window or hands it to the base list or a base. dockInto keeps the floating rectangle and style
 * that floatAt restores later, and the fold state survives both. The base list is one pointer
 * shared by all the windows; without it a drop only moves the window.
 */
#include "gui/uiframe/dockUICtrlWnd.h"

#include "gui/platform/settingsStore.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/dockDropMark_p.h"
#include "gui/uiframe/dragRgnTracker.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>

namespace morvane {

namespace {

// Not owned here, and null until setBaseList is called, so its users test it first.
DockBaseList *gBaseList = nullptr;

// A docked window has neither caption nor border: the base draws the frame and the tab bar.
UIWndStyle dockedStyle() {
    UIWndStyle s;
    s.caption = false;
    s.sysMenu = false;
    s.thickFrame = false;
    s.popup = true;
    return s;
}

} // namespace

DockTargetHit findDockTarget(const QPoint &screen, Qt::KeyboardModifiers keys) {
    if (keys & Qt::ControlModifier)
        return {};
    // A target that answers with no place does not end the search; its parents are asked next.
    for (QWidget *w = QApplication::widgetAt(screen); w; w = w->parentWidget()) {
        auto *target = dynamic_cast<DockTarget *>(w);
        if (!target)
            continue;
        const DockPlace place = target->dockHitTest(screen);
        if (place.onWindow()) {
            // The base's own answer is returned even when it is kNone, so a docked window is never
            // itself the target of a drop.
            if (DockBaseWnd *base = target->holdingBase())
                return {base, base, base->dockHitTest(screen)};
            return {w, target, place};
        }
        if (place.onBase())
            return {w, target, place};
    }
    return {};
}

void DockUICtrlWnd::setBaseList(DockBaseList *list) {
    gBaseList = list;
}

DockBaseList *DockUICtrlWnd::baseList() {
    return gBaseList;
}

DockUICtrlWnd::DockUICtrlWnd(std::string title, QWidget *parent)
    : UICtrlWnd(std::move(title), parent),
      dragTracker_(std::make_unique<DockWndDragTracker>(*this)), mark_(new DockDropMark(this)) {}

// Defaulted here because the header only declares DockWndDragTracker, and deleting it through the
// unique_ptr needs the full type.
DockUICtrlWnd::~DockUICtrlWnd() = default;

DragRgnTracker &DockUICtrlWnd::dragTracker() {
    return *dragTracker_;
}

// Inside a base only floatRect's height and the fold flags change, since the base decides the size
// on screen; a floating window is resized at once. With a height of 200 and a folded height of 32,
// folding returns -168 and unfolding returns 168. Nothing changes and 0 comes back when the window
// cannot fold or is already in the wanted state.
std::int32_t DockUICtrlWnd::setFolded(bool fold) {
    if (!foldable || windowFolded_ == fold)
        return 0;
    const bool inBase = docked && base;
    const int current = inBase ? floatRect.height() : height();
    int next;
    if (fold) {
        if (QMenuBar *menu = windowMenu())
            menu->hide();
        next = frameExtraSize(inBase ? floatStyle_ : wndStyle(), false).h + 6;
        // Kept for unfolding; dockInto also uses it as the floating height of a folded window.
        heightBeforeFold = current;
    } else {
        if (QMenuBar *menu = windowMenu())
            menu->show();
        next = heightBeforeFold;
    }
    foldHeight = next;
    windowFolded_ = fold;
    folded = fold;
    if (!inBase) {
        // The caption keeps its place; the client area goes under the fold.
        clientArea()->setVisible(!fold);
        if (fold)
            setFixedHeight(next);
        else {
            // Lifts the limits that setFixedHeight put on the folded window; otherwise the resize
            // below could not restore the old height.
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            resize(width(), next);
        }
    } else {
        floatRect.setHeight(next);
    }
    update();
    return next - current;
}

bool DockUICtrlWnd::floatAt(std::optional<QPoint> point, bool shown) {
    if (!docked)
        return false;
    // Taken before the reparenting, while the position inside the base can still be mapped to the
    // screen.
    const QRect was(mapToGlobal(QPoint(0, 0)), size());
    UIWndStyle style = floatStyle_;
    style.thickFrame = resizable();
    const Size extra = frameExtraSize(style);
    // The side border is taken as half the extra width and the bottom border as equally thick; the
    // rest lies above the client. With an extra of 8 x 30, left is 4 and top is 26, so a client
    // wanted at (100, 100) puts the window at (96, 74).
    const int left = extra.w / 2;
    const int top = extra.h - left;
    hide();
    setParent(baseList() ? baseList()->ownerFrame() : nullptr, Qt::Tool | Qt::FramelessWindowHint);
    setWndStyle(style);
    const QPoint origin = point ? *point : was.topLeft();
    const int h = windowFolded_ ? foldHeight : floatRect.height();
    if (windowFolded_) {
        clientArea()->hide();
        setFixedHeight(h);
    }
    setGeometry(origin.x() - left, origin.y() - top, floatRect.width(), h);
    placeClient();
    base = nullptr;
    docked = false;
    // Changing the parent leaves a widget hidden, so it has to be shown explicitly.
    if (shown) {
        show();
        raise();
    }
    return true;
}

void DockUICtrlWnd::dockInto(DockBaseWnd &into, const QRect &rect) {
    // Saved only when coming from the floating state; a move from one base to another must not
    // overwrite the floating size and style with the docked ones.
    if (!docked) {
        floatRect = geometry();
        if (windowFolded_)
            floatRect.setHeight(heightBeforeFold);
        floatStyle_ = wndStyle();
    }
    // A folded window has a fixed height and a hidden client, and both must go before it can fill
    // its pane. windowFolded_ stays set, so floatAt folds it again.
    if (windowFolded_) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        clientArea()->show();
    }
    hide();
    setParent(&into, Qt::Widget);
    setWndStyle(dockedStyle());
    base = &into;
    docked = true;
    setGeometry(rect);
    // A hidden window hears of its new size only when shown; the client follows now.
    placeClient();
    raise();
}

// A docked window has no floating placement to store: it writes "enable" as 0 and its parameters,
// provided there is a store and a key, and returns 0.
int DockUICtrlWnd::savePlacement() {
    if (docked && base) {
        if (SettingsStore *store = profile(); store && !profileKey().empty()) {
            store->writeInt(windowSection(), "enable", 0);
            writeParams({});
        }
        return 0;
    }
    return UICtrlWnd::savePlacement();
}

// Copies the live fold state into the placement fields before the base class writes.
bool DockUICtrlWnd::writePlacement(std::string_view section, bool visible, const Rect &r) {
    folded = windowFolded_;
    unfoldedHeight = heightBeforeFold;
    return UICtrlWnd::writePlacement(section, visible, r);
}

bool DockUICtrlWnd::applyPlacement() {
    // Read first, because the setFolded(false) below overwrites folded.
    const bool fold = folded;
    if (docked && base) {
        setFolded(fold);
        return false;
    }
    // Unfolds first so that the placement is not applied to a window with a fixed height; the
    // wanted fold follows once the rectangle is in place.
    if (windowFolded_)
        setFolded(false);
    if (!UICtrlWnd::applyPlacement())
        return false;
    setFolded(fold);
    return true;
}

bool DockUICtrlWnd::clearHint() {
    ToolWndFrame *f = frame();
    if (!f || !f->frameWindow())
        return true;
    if (!docked && onCaption(mapFromGlobal(QCursor::pos()))) {
        // The id differs by window and by fold state, so folding under a resting cursor still
        // counts as a new hint. Window 3 gives 0xF00003F0 unfolded and 0xF00003F1 folded. An
        // unchanged id leaves the pane's text alone.
        const std::uint32_t id =
            0xF00000F0u + static_cast<std::uint32_t>(index_) * 256u + (windowFolded_ ? 1u : 0u);
        if (static_cast<int>(id) != f->hintPaneId())
            f->setHintPaneText(static_cast<int>(id),
                               QStringLiteral("タイトルバー ： [ダブルクリック]") +
                                   (windowFolded_ ? QStringLiteral("折りたたみ解除")
                                                  : QStringLiteral("ウインドウを折りたたむ")));
        return true;
    }
    if (f->hintPaneId() != -1)
        f->setHintPaneText(-1, QString());
    return true;
}

// The caption is what lies above the client area, without the close button and, on a resizable
// window, without the sizing strip at the top.
bool DockUICtrlWnd::onCaption(const QPoint &p) const {
    const Box c = clientBox();
    const QRect close = closeButtonRect();
    return wndStyle().caption && rect().contains(p) && p.y() < c.y && !close.contains(p) &&
           p.y() >= (resizable() ? uimetric::kSizingFrame : 0);
}

// The bands reach 4 pixels past the client's edges. For a client 100 high, -4 to 3 is above, 4 to
// 95 together and 96 to 103 below; a client of 8 pixels or less has no together band.
int DockUICtrlWnd::placeOfY(int y) const {
    const int bottom = clientArea()->height();
    if (y < -4)
        return dockplace::kNone;
    if (y < 4)
        return dockplace::kAbove;
    if (y < bottom - 4)
        return dockplace::kTogether;
    if (y < bottom + 4)
        return dockplace::kBelow;
    return dockplace::kNone;
}

DockPlace DockUICtrlWnd::dockHitTest(const QPoint &screen) {
    if (!dockable)
        return {};
    return {placeOfY(clientArea()->mapFromGlobal(screen).y()), 0};
}

DockPlace DockUICtrlWnd::showDropPlace(const QPoint &screen) {
    const int code = placeOfY(clientArea()->mapFromGlobal(screen).y());
    const QRect c = clientArea()->geometry();
    switch (code) {
    case dockplace::kTogether:
        mark_->showShape(DockDropMark::Shape::kFrame, c);
        break;
    case dockplace::kAbove:
        mark_->showShape(DockDropMark::Shape::kTopLine, QRect(c.x(), c.y(), c.width(), 3));
        break;
    case dockplace::kBelow:
        // QRect::bottom() is the last row inside, so starting 2 above it makes the strip cover the
        // client's last 3 rows.
        mark_->showShape(DockDropMark::Shape::kBottomLine,
                         QRect(c.x(), c.bottom() - 2, c.width(), 3));
        break;
    default:
        mark_->showShape(DockDropMark::Shape::kNone, {});
    }
    return {code, 0};
}

void DockUICtrlWnd::removeDropPlace() {
    mark_->showShape(DockDropMark::Shape::kNone, {});
    repaint();
}

DockBaseWnd *DockUICtrlWnd::holdingBase() {
    return docked ? base.data() : nullptr;
}

// Safe to call without a mark. The target is held by a QPointer, so one destroyed during the drag
// reads as null and is skipped.
void DockUICtrlWnd::removeHover() {
    if (!hovering_)
        return;
    hovering_ = false;
    if (auto *t = dynamic_cast<DockTarget *>(hoverTarget_.data()))
        t->removeDropPlace();
    hoverPlace_ = {};
    hoverTarget_ = nullptr;
}

void DockUICtrlWnd::mousePressEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    // The left and right sizing strips of a resizable window are left to the base class, as are
    // docked and undockable windows.
    if (event->button() == Qt::LeftButton && dockable && !docked && onCaption(p) &&
        !(resizable() &&
          (p.x() < uimetric::kSizingFrame || p.x() >= width() - uimetric::kSizingFrame))) {
        // Must be set before begin, which builds the outline from it.
        dragTracker_->startRect = geometry();
        if (dragTracker_->begin(event->globalPosition().toPoint())) {
            if (DockDragState *state = sharedDockDragState())
                state->inSizeMove = true;
            return;
        }
    }
    UICtrlWnd::mousePressEvent(event);
}

void DockUICtrlWnd::mouseMoveEvent(QMouseEvent *event) {
    if (!dragTracker_->isDragging()) {
        UICtrlWnd::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->globalPosition().toPoint();
    // The outline goes first and comes back only when no other window accepts the point, so it
    // never shows together with a drop mark.
    dragTracker_->hideOutline();
    const DockTargetHit hit = findDockTarget(p, event->modifiers());
    if (hit.target && hit.window != this) {
        // The mark is redrawn only when the place or the window changes, not on every mouse move.
        if (hit.place != hoverPlace_ || hit.window != hoverTarget_)
            removeHover();
        if (!hovering_) {
            hit.target->showDropPlace(p);
            hoverTarget_ = hit.window;
            hovering_ = true;
        }
        hoverPlace_ = hit.place;
        return;
    }
    removeHover();
    dragTracker_->showOutline(p);
    hoverPlace_ = hit.place;
}

void DockUICtrlWnd::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragTracker_->isDragging()) {
        UICtrlWnd::mouseReleaseEvent(event);
        return;
    }
    endDrag(event->globalPosition().toPoint(), event->modifiers(), true);
}

void DockUICtrlWnd::endDrag(const QPoint &p, Qt::KeyboardModifiers keys, bool drop) {
    if (DockDragState *state = sharedDockDragState())
        state->inSizeMove = false;
    const QPoint start = dragTracker_->startPoint;
    const QRect from = dragTracker_->startRect;
    // The tracker clears its dragging flag before it releases the mouse, so the UngrabMouse event
    // this causes does not enter endDrag again.
    dragTracker_->end(p);
    if (!drop)
        return;
    const DockTargetHit hit = findDockTarget(p, keys);
    hoverPlace_ = hit.place;
    DockBaseList *list = baseList();
    if (!hit.target || hit.window == this || !list) {
        // Without a target the window moves by the cursor's way: from (100, 50), pressed at (110,
        // 55) and released at (310, 155), it lands at (300, 150).
        move(from.topLeft() + p - start);
        return;
    }
    if (hit.place.onWindow()) {
        if (auto *target = qobject_cast<DockUICtrlWnd *>(hit.window))
            list->dockTogether(*target, *this, hit.place.code);
    } else if (auto *into = qobject_cast<DockBaseWnd *>(hit.window)) {
        into->dropWindow(*this, hit.place.pane, hit.place.code, -1, true, windowFolded_);
    }
}

void DockUICtrlWnd::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !docked && onCaption(event->position().toPoint())) {
        setFolded(!windowFolded_);
        // The fold state is part of the hint, so the text is renewed at once.
        clearHint();
        return;
    }
    UICtrlWnd::mouseDoubleClickEvent(event);
}

bool DockUICtrlWnd::event(QEvent *event) {
    // Losing the mouse ends a caption drag where it is: nothing moves or docks.
    if (event->type() == QEvent::UngrabMouse && dragTracker_->isDragging())
        endDrag(QCursor::pos(), {}, false);
    return UICtrlWnd::event(event);
}

} // namespace morvane
