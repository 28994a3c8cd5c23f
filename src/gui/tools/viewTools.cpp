// The dispatch of mode 4's handlers by the sub-mode, the scroll tool and the rotate tool.
#include "gui/tools/viewTools.h"
#include "gui/base/toolModes.h"

#include "gui/modes/modeMngr.h"
#include "gui/modes/toolModeTable.h"
#include "gui/tools/toolCursors.h"
#include "gui/view/zarelView.h"

#include <QMenu>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace morvane {

namespace {

// Holds one drag state per view, keyed by the view's address. ViewToolState::of() adds an entry on
// first use and the view's destroyed signal removes it.
std::map<const CZarelView *, std::unique_ptr<ViewToolState>> gStates;

// Without a mode manager the sub-mode falls back to 0, the scroll tool, so the handlers below
// still have a case to run.
std::int32_t subOf(const CZarelView &) {
    ModeMngr *modes = CZarelView::services().modes;
    return modes != nullptr ? modes->rememberedSub(Mode::kViewTools) : 0;
}

bool moveRot() {
    return CZarelView::settings().toolMoveRot;
}

// Scrolls by the way the pointer has come since the last step, with the sign turned so that the
// paper follows it: from (100, 50) to (110, 45) the delta is (-10, 5). The new point is then
// stored, as the next step measures from it.
void scrollStep(CZarelView &view, Point point) {
    ViewToolState &s = ViewToolState::of(view);
    if (point == s.current)
        return;
    view.scrollByDelta({s.current.x - point.x, s.current.y - point.y}, true);
    s.current = point;
}

// After the rotation went back without the view's own change path: layout, status, repaint.
void afterRotationReset(CZarelView &view) {
    view.applyViewChange(ModeNotify::kRotationBit);
    view.updateStatusText();
    view.invalidateView();
}

bool press(CZarelView &view, const ViewMouse &mouse) {
    ViewToolState &s = ViewToolState::of(view);
    // Both scrollStep and dragViewRotate compare the next move with this point, so it must be set
    // before the tool starts.
    s.current = mouse.point;
    switch (subOf(view)) {
    case ViewSub::kRotate:
        return ViewTools::beginViewRotate(view);
    case ViewSub::kPenSize:
        return ViewTools::penSizePress(view, mouse.point);
    case ViewSub::kGuide:
        // A guide has precedence: the grid intersection is tried only when no guide was grabbed.
        // hover() asks in the same order, so the cursor agrees with what a press takes.
        return ViewTools::grabGuide(view, mouse.point, mouse.control()) ||
               ViewTools::grabGridPoint(view, mouse.point);
    default:
        return true;
    }
}

bool move(CZarelView &view, const ViewMouse &mouse) {
    switch (subOf(view)) {
    case ViewSub::kRotate:
        return ViewTools::dragViewRotate(view, mouse.point);
    case ViewSub::kPenSize:
        return ViewTools::dragPenSize(view, mouse.point);
    case ViewSub::kGuide:
        return ViewTools::dragGuide(view, mouse.point);
    default:
        scrollStep(view, mouse.point);
        return true;
    }
}

// Ends a left drag. With neither a point nor the kReleased flag the drag is cancelled and the
// tool's state put back; with the flag but no point the tool still finishes, except that a guide
// drag has nowhere to drop and is cancelled.
bool release(CZarelView &view, const ViewMouse *mouse) {
    const Point *point = pointOf(mouse);
    const std::int32_t sub = subOf(view);
    if (point == nullptr && (view.inputFlags & CZarelView::kReleased) == 0) {
        ViewTools::cancelViewDrag(view, sub);
        return false;
    }
    switch (sub) {
    case ViewSub::kRotate:
        return ViewTools::endViewRotate(view, point);
    case ViewSub::kPenSize:
        // The press and the moves have done the tool's work by now; what remains is to take the
        // circle's outline off the overlay.
        ViewToolState::of(view).outline.clear();
        view.repaintOverlay();
        return true;
    case ViewSub::kGuide: {
        const ViewToolState &s = ViewToolState::of(view);
        if (point == nullptr)
            ViewTools::cancelGuideDrag(view);
        else if (s.guideKind == ViewToolState::kMoveGrid)
            ViewTools::dropGridPoint(view, *point);
        else if (s.guideKind != ViewToolState::kNone)
            ViewTools::dropGuide(view, *point);
        return true;
    }
    default:
        return true;
    }
}

// The guide tool opens its menu whatever the setting says. For the others the right button works
// only with toolMoveRot on, where it lends the counterpart tool: it rotates in the scroll sub-mode
// and scrolls in the rotate sub-mode.
bool rightPress(CZarelView &view, const ViewMouse &mouse) {
    const std::int32_t sub = subOf(view);
    if (sub == ViewSub::kGuide)
        return ViewTools::guideMenu(view, mouse.point);
    if (!moveRot())
        return false;
    ViewToolState::of(view).current = mouse.point;
    if (sub == ViewSub::kScroll)
        return ViewTools::beginViewRotate(view);
    return true;
}

bool rightMove(CZarelView &view, const ViewMouse &mouse) {
    if (!moveRot())
        return false;
    switch (subOf(view)) {
    case ViewSub::kScroll:
        return ViewTools::dragViewRotate(view, mouse.point);
    case ViewSub::kRotate:
        scrollStep(view, mouse.point);
        return true;
    default:
        return false;
    }
}

bool rightRelease(CZarelView &view, const ViewMouse *mouse) {
    const Point *point = pointOf(mouse);
    const std::int32_t sub = subOf(view);
    if (sub == ViewSub::kGuide)
        return true;
    if (!moveRot())
        return false;
    if (sub == ViewSub::kScroll) {
        // The sub-mode here is scroll, but the right drag was a rotation. kRotate is passed
        // because cancelViewDrag puts the angle back for that value alone.
        if (point == nullptr)
            ViewTools::cancelViewDrag(view, ViewSub::kRotate);
        else
            ViewTools::endViewRotate(view, point);
    }
    return true;
}

// Escape ends the drag of the held button, the left one before the right, with null in place of a
// mouse position. A held right button counts only with toolMoveRot on, since otherwise it drags
// nothing in this mode.
bool keyDown(CZarelView &view, std::uint32_t key, std::int32_t, std::uint32_t) {
    constexpr std::uint32_t kVirtualEscape = 0x1B;
    if (key != kVirtualEscape)
        return false;
    if ((view.inputFlags & CZarelView::kLeftDown) != 0) {
        view.endButton(CZarelView::kLeft, nullptr);
        return true;
    }
    if ((view.inputFlags & CZarelView::kRightDown) != 0 && moveRot()) {
        view.endButton(CZarelView::kRight, nullptr);
        return true;
    }
    return false;
}

// The guide tool's cursor tells what a press would grab: a guide to move or turn, a grid
// intersection, or nothing.
bool hover(CZarelView &view, const ViewMouse &mouse) {
    // The default hover runs for each sub-mode first; the guide tool then sets its own cursor over
    // it.
    view.defaultHover(&mouse.point);
    if (subOf(view) != ViewSub::kGuide)
        return false;
    std::int32_t number = 0;
    // While the view is hooked and the middle button is up, nothing is looked up under the pointer
    // and the plain guide cursor stays.
    if ((view.inputFlags & CZarelView::kHooked) == 0 ||
        (view.inputFlags & CZarelView::kMiddleDown) != 0) {
        number = ToolCursors::guideCursorAt(view, mouse.point);
        if (number == 0)
            number = ToolCursors::gridCursorAt(view, mouse.point);
    }
    ToolCursors::show(view, number != 0 ? number : ToolCursors::kGuideTool);
    return true;
}

bool overlay(CZarelView &view, QPainter &painter) {
    switch (subOf(view)) {
    case ViewSub::kPenSize:
        ViewTools::drawPenSizeCircle(view, painter);
        return true;
    case ViewSub::kGuide:
        ViewTools::drawGuideDrag(view, painter);
        return true;
    default:
        return false;
    }
}

} // namespace

// Finds the view's state or creates it. The signal is connected only on creation, so once per
// entry. Without the erase, a later view at the same address would take over an old drag state.
// The lambda uses the pointer merely as a key, because by the time destroyed is emitted the
// derived view is already gone.
ViewToolState &ViewToolState::of(CZarelView &view) {
    auto it = gStates.find(&view);
    if (it != gStates.end())
        return *it->second;
    const CZarelView *key = &view;
    QObject::connect(&view, &QObject::destroyed, [key] { gStates.erase(key); });
    return *gStates.emplace(key, std::make_unique<ViewToolState>()).first->second;
}

namespace ViewTools {

// Returns a reference to the stored function, so a caller can assign another runner. A dismissed
// menu gives 0, and so does an item whose data is 0 or no number, so a real choice needs a nonzero
// id.
MenuRunner &menuRunner() {
    static MenuRunner runner = [](QMenu &menu, QPoint screen) {
        const QAction *chosen = menu.exec(screen);
        return chosen != nullptr ? chosen->data().toInt() : 0;
    };
    return runner;
}

void install() {
    ViewModeHandlers row;
    row.leftPress = &press;
    row.leftMove = &move;
    row.leftRelease = &release;
    row.rightPress = &rightPress;
    row.rightMove = &rightMove;
    row.rightRelease = &rightRelease;
    row.hover = &hover;
    row.keyDown = &keyDown;
    row.overlay = &overlay;
    installModeHandlers(Mode::kViewTools, row);
}

// Records the starting angle and the paper pixel under the middle of the viewport. dragViewRotate
// hands that pixel to each setViewAngle call, so it has to be taken before the view first turns.
bool beginViewRotate(CZarelView &view) {
    ViewToolState &s = ViewToolState::of(view);
    s.pressRotation = view.renderer.rotationRad;
    const QSize size = view.viewport()->size();
    const Point centre{size.width() / 2, size.height() / 2};
    s.anchor = view.renderer.paperPointAt(&centre, true, true);
    return true;
}

bool dragViewRotate(CZarelView &view, Point point) {
    ViewToolState &s = ViewToolState::of(view);
    const std::int32_t ignore = CZarelView::settings().toolIgnoreDrag;
    // Small moves around the press point are swallowed until the view has turned once. From then
    // on kRepaintAtEnd is set, and the drag may come back close to the press point without
    // sticking.
    if ((view.inputFlags & CZarelView::kRepaintAtEnd) == 0 &&
        std::abs(point.x - view.pressPoint.x) <= ignore &&
        std::abs(point.y - view.pressPoint.y) <= ignore)
        return true;
    if (point == s.current)
        return true;
    // Each step redraws the whole paper: the smooth display waits for the release.
    view.dropQualityForDrag();
    const QSize size = view.viewport()->size();
    // The integer halves match the centre taken in beginViewRotate: a width of 801 gives 400 in
    // both.
    const double cx = size.width() / 2, cy = size.height() / 2;
    const double ax = view.pressPoint.x - cx, ay = view.pressPoint.y - cy;
    const double bx = point.x - cx, by = point.y - cy;
    // The signed angle from the press to the pointer, seen from the centre. With centre (400,
    // 300), press (500, 300) and pointer (400, 400), the vectors are (100, 0) and (0, 100), the
    // cross product is 10000 and the dot product 0, so theta is a quarter turn. Measuring from the
    // press each time keeps rounding from adding up over the steps.
    const double theta = std::atan2(ax * by - bx * ay, bx * ax + by * ay);
    // Besides ending the threshold test, the flag tells endViewRotate that this was a drag and not
    // a click.
    if (view.setViewAngle(s.pressRotation - theta, nullptr, &s.anchor))
        view.inputFlags |= CZarelView::kRepaintAtEnd;
    s.current = point;
    return true;
}

// With none of the three flags set the press was a plain click, which turns the view back to angle
// 0. After a drag the angle stays and the display quality lowered for the drag is restored.
bool endViewRotate(CZarelView &view, const Point *) {
    const std::uint32_t moved =
        CZarelView::kAtCursor | CZarelView::kRepaintAtEnd | CZarelView::kPressUsedUp;
    if ((view.inputFlags & moved) == 0) {
        if (view.renderer.setRotation(0.0, nullptr, nullptr))
            afterRotationReset(view);
    } else {
        view.applyPendingQuality();
    }
    return true;
}

void cancelViewDrag(CZarelView &view, std::int32_t sub) {
    ViewToolState &s = ViewToolState::of(view);
    if (sub == ViewSub::kRotate || sub == ViewSub::kScroll) {
        // Only a rotation has something to put back, and only if the angle differs from the one at
        // the press. A cancelled scroll stays where it got to.
        if (sub == ViewSub::kRotate && view.renderer.rotationRad != s.pressRotation &&
            view.renderer.setRotation(s.pressRotation, nullptr, nullptr))
            afterRotationReset(view);
        view.applyPendingQuality();
        view.inputFlags &= ~CZarelView::kRepaintAtEnd;
        return;
    }
    if (sub == ViewSub::kGuide)
        cancelGuideDrag(view);
    if (sub == ViewSub::kPenSize) {
        s.outline.clear();
        view.repaintOverlay();
    }
}

} // namespace ViewTools

} // namespace morvane
