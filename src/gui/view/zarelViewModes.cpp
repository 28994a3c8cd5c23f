#include "gui/view/zarelView.h"

#include "gui/base/toolModes.h"
#include "gui/modes/modifierState.h"
#include "gui/view/viewTemporaryTool.h"

#include <QCursor>

namespace morvane {

namespace {

// The modes whose windows take double clicks are the last view's choice for all views, as
// they share one window class.
bool gDoubleClicks = false;

} // namespace

bool CZarelView::takesDoubleClicks() {
    return gDoubleClicks;
}

ViewInputHost &viewInputHost() {
    static ViewInputHost none;
    ViewInputHost *h = CZarelView::services().host;
    return h != nullptr ? *h : none;
}

ViewServices &CZarelView::services() {
    static ViewServices values;
    return values;
}

void CZarelView::setMode(std::int32_t m) {
    currentMode = m >= 0 && m < kModeCount ? m : 0;
    modeHandlers = &modeHandlersOf(currentMode);
    gDoubleClicks = modeHandlers->doubleClicks;
}

bool CZarelView::callNotify(std::int32_t code, std::uint32_t bits, const ModeChange *change) {
    if (modeHandlers == nullptr || modeHandlers->notify == nullptr)
        return false;
    return modeHandlers->notify(*this, code, bits, change);
}

std::uint32_t CZarelView::applyModeChange(const ModeChange &change) {
    // Another tool chosen while keys hold a temporary one: the held tool ends below and the
    // chosen tool, not the one it had replaced, follows.
    temporaryTool().forgetKeyHook();
    if (change.endFirst != 0 && modeHandlers != nullptr)
        callAtCursor(modeHandlers->endReset);
    const bool differs =
        change.newSub == -1 || change.newMode != change.prevMode || change.newSub != change.prevSub;
    if (differs)
        callNotify(ModeNotify::kLeft, 0, &change);
    setMode(change.newMode);
    if (differs)
        callNotify(ModeNotify::kEntered, 0, &change);
    if (!viewInputHost().pointerOverMainFrame()) {
        inputFlags |= kCursorPending;
    } else {
        cursor = cursorForMode(false);
        if (viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
            viewport()->setCursor(cursor);
            // A tool chosen by key over the paper shows its own cursor before the pointer moves.
            if (differs)
                cursorAtPointer();
        }
    }
    return 1;
}

std::uint32_t CZarelView::syncModeOnActivate() {
    ModeMngr *modes = services().modes;
    if (modes == nullptr)
        return 1;
    ModeChange change;
    change.prevMode = currentMode;
    change.prevSub = modes->rememberedSub(currentMode);
    change.newMode = modes->currentMode();
    change.newSub = modes->rememberedSub(change.newMode);
    change.endFirst = 1;
    if (currentMode == Mode::kLayerTools && change.newMode == Mode::kLayerTools) {
        switch (change.newSub) {
        case LayerSub::kKeyMoveLayer:
        case LayerSub::kKeyMoveSelection:
        case LayerSub::kKeyMoveLayerAndSelection:
        case LayerSub::kKeySplit:
        case LayerSub::kRectTracker:
            // The key moves, the key split and the tracker keep their state across views.
            return 1;
        case LayerSub::kTransform:
            // The transform is left and entered again so that it takes this view's target.
            change.prevSub = -1;
            break;
        default:
            break;
        }
    }
    return applyModeChange(change);
}

void CZarelView::leaveActivation() {
    if (ViewToolCommands *tools = services().toolCommands)
        tools->viewDeactivated(*this);
    if (modeHandlers != nullptr)
        callAtCursor(modeHandlers->endReset);
}

bool CZarelView::callAtCursor(ViewModeHandlers::ResetHandler handler) {
    if (handler == nullptr)
        return false;
    inputFlags |= kAtCursor;
    try {
        handler(*this, nullptr);
    } catch (...) {
        inputFlags &= ~kAtCursor;
        throw;
    }
    inputFlags &= ~kAtCursor;
    return true;
}

QCursor CZarelView::cursorForMode(bool useModifiers) {
    ModeMngr *modes = services().modes;
    if (modes == nullptr)
        return QCursor(Qt::ArrowCursor);
    ToolPair tool = modes->currentTool();
    ToolPair temporary;
    if (useModifiers && temporaryTool_->query(temporary, false))
        tool = temporary;
    if (tool.mode > Mode::kText)
        tool = {Mode::kNone, 0};
    // The tool families that draw their own cursors (brush ghost, guides, frames, selection)
    // replace these through their handlers; here is the cursor of the tool table.
    const ToolEntry *entry = modes->toolEntry(tool);
    return entry != nullptr ? entry->toolCursor : QCursor(Qt::ArrowCursor);
}

bool CZarelView::updateCursor(bool useModifiers) {
    if (!viewInputHost().pointerOverMainFrame()) {
        inputFlags |= kCursorPending;
        return false;
    }
    cursor = cursorForMode(useModifiers);
    viewport()->setCursor(cursor);
    return true;
}

void CZarelView::refreshCursor(bool useModifiers) {
    updateCursor(useModifiers);
}

bool CZarelView::cursorAtPointer() {
    updateCursor(true);
    // Only the tools whose cursor tells what the keys make of a press (how a selection
    // combines, a guide turned, a layer copied) run their hover step; the others keep the cursor
    // just shown.
    ModeMngr *modes = services().modes;
    const ToolPair tool = modes != nullptr ? modes->currentTool() : ToolPair{};
    const bool keysPickCursor = tool.mode == Mode::kSelection ||
                                tool == ToolPair{Mode::kBucket, BucketSub::kAutoSelect} ||
                                tool == ToolPair{Mode::kViewTools, ViewSub::kGuide} ||
                                tool == ToolPair{Mode::kLayerTools, LayerSub::kMoveSelectedLayer} ||
                                tool == ToolPair{Mode::kLayerTools, LayerSub::kKeySplit};
    if (!keysPickCursor)
        return false;
    if ((inputFlags & (kLeftDown | kRightDown | kMiddleDown | kHooked)) != 0 ||
        modeHandlers == nullptr || modeHandlers->hover == nullptr ||
        !viewInputHost().pointerOverMainFrame())
        return false;
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(at))
        return false;
    const ViewMouse mouse{
        Qt::NoButton, {}, ModifierState::current().modifiers(), mirrored(Point{at.x(), at.y()})};
    modeHandlers->hover(*this, mouse);
    return true;
}

bool CZarelView::defaultHover(const Point *point) {
    viewInputHost().showToolHint();
    if (point == nullptr || (strokeInProgress && !settings().infoUpdtPainting) ||
        !viewInputHost().infoVisible())
        return false;
    showCursorInfo(point, false);
    return false;
}

bool CZarelView::showCursorInfo(const Point *point, bool onlyWhenVisible) {
    if (point == nullptr || (strokeInProgress && !settings().infoUpdtPainting) ||
        (onlyWhenVisible && !viewInputHost().infoVisible()) || !renderer.isReady())
        return false;
    const Point paper = renderer.viewToPaper(Point{point->x << 16, point->y << 16});
    viewInputHost().showCursorPosition(*point, paper);
    return true;
}

bool CZarelView::showDragInfo(Point from, Point to) {
    if (!renderer.isReady())
        return false;
    const Point a = renderer.viewToPaper(Point{from.x << 16, from.y << 16});
    const Point b = renderer.viewToPaper(Point{to.x << 16, to.y << 16});
    // The extent is rounded down after adding an eighth of a pixel.
    const Point extent{static_cast<std::int32_t>((std::int64_t{b.x} + 8192 - a.x) >> 16),
                       static_cast<std::int32_t>((std::int64_t{b.y} + 8192 - a.y) >> 16)};
    return viewInputHost().showDrag(Point{a.x >> 16, a.y >> 16}, extent);
}

bool CZarelView::constrainKeyDown() const {
    const Qt::KeyboardModifiers m = ModifierState::current().modifiers();
    // A tool hooked from the brush keeps Ctrl, as the brush's own straight lines do.
    const bool ctrlKey = temporaryTool_->hookedFromBrush() || !settings().toolAltSpuit;
    return (m & (ctrlKey ? Qt::ControlModifier : Qt::ShiftModifier)) != 0;
}

} // namespace morvane
