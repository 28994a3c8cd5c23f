/*
 * Lays one tool over another and puts the first one back. query only reads the keys, the settings
 * and the current tool and names a candidate; hook stores the current tool with the display's
 * scale and rotation, then switches the mode manager; unhook switches back and compares the
 * display with those values. The kHooked bit in the view's inputFlags ties them together: unhook
 * or forgetKeyHook must clear it before another hook is accepted.
 */
#include "gui/view/viewTemporaryTool.h"

#include "core/base/messageSink.h"
#include "gui/base/toolModes.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modifierState.h"
#include "gui/view/zarelView.h"

#include <QCursor>

namespace morvane {

bool ViewTemporaryTool::hookedFromBrush() const {
    return (view_.inputFlags & CZarelView::kHooked) != 0 && saved_.mode == Mode::kBrush;
}

bool ViewTemporaryTool::hook(ToolPair tool) {
    ModeMngr *modes = CZarelView::services().modes;
    // A second hook would store the temporary tool in saved_, and the release would then give back
    // the wrong tool.
    if ((view_.inputFlags & CZarelView::kHooked) != 0) {
        viewInputHost().beep();
        threadSink().info("CZarelView::hookSysMode: already hooked.\n");
        return false;
    }
    if (modes == nullptr)
        return false;
    // A playing script owns the paper: no tool that edits it comes in between.
    if (modeEditsPaper(tool.mode) && view_.doc_ != nullptr && view_.doc_->isPlaying())
        return false;
    // Taken before the switch, so that a change of scale or rotation made by the new tool counts
    // in unhook's comparison.
    scale_ = view_.renderer.scale;
    rotation_ = view_.renderer.rotationRad;
    saved_ = modes->currentTool();
    modes->setModeValue(&view_, tool, false, true);
    view_.inputFlags |= CZarelView::kHooked;
    return true;
}

bool ViewTemporaryTool::hookForKeys(ToolPair tool) {
    if (!hook(tool))
        return false;
    keys_ = true;
    return true;
}

// Clears the bit without calling setModeValue, so a later unhook finds nothing hooked and does not
// put saved_ over the newly chosen tool.
void ViewTemporaryTool::forgetKeyHook() {
    if (!keys_)
        return;
    keys_ = false;
    view_.inputFlags &= ~CZarelView::kHooked;
}

bool ViewTemporaryTool::unhook(bool notify) {
    ModeMngr *modes = CZarelView::services().modes;
    keys_ = false;
    if ((view_.inputFlags & CZarelView::kHooked) == 0)
        return false;
    view_.inputFlags &= ~CZarelView::kHooked;
    if (modes != nullptr)
        modes->setModeValue(&view_, saved_, false, true);
    view_.inputFlags &= ~CZarelView::kOverlayDrawn;
    // A press that took the scale from 65536 to 131072 and left the angle alone reports kScaleBit
    // only; with neither changed, the notification still goes out with bits 0.
    std::uint32_t bits = 0;
    if (view_.renderer.scale != scale_)
        bits |= ModeNotify::kScaleBit;
    if (view_.renderer.rotationRad != rotation_)
        bits |= ModeNotify::kRotationBit;
    if (notify)
        view_.callNotify(ModeNotify::kViewChanged, bits, nullptr);
    return true;
}

bool ViewTemporaryTool::hookMiddleButton(std::int32_t index) {
    ToolPair tool;
    return middleButtonTool(index, tool) && hook(tool);
}

// The rules run from top to bottom and the first match wins, so their order is the priority among
// key combinations: Shift with Space over the brush gives the Shift tool, because Shift is tested
// first. tool is written only when the answer is true.
bool ViewTemporaryTool::query(ToolPair &tool, bool skipSelectionTest) {
    ModeMngr *modes = CZarelView::services().modes;
    if (modes == nullptr)
        return false;
    const ViewSettings &s = CZarelView::settings();
    const ModifierState &keys = ModifierState::current();
    const Qt::KeyboardModifiers m = keys.modifiers();
    const bool shift = (m & Qt::ShiftModifier) != 0;
    const bool ctrl = (m & Qt::ControlModifier) != 0;
    const bool alt = (m & Qt::AltModifier) != 0;
    const bool space = keys.spaceDown();
    const ToolPair cur = modes->currentTool();
    const bool selection = viewInputHost().hasSelection(view_.doc_);
    const bool plainMove =
        cur.mode == Mode::kLayerTools &&
        (cur.sub == LayerSub::kMoveLayer || cur.sub == LayerSub::kMoveSelection ||
         cur.sub == LayerSub::kMoveSelectedLayer || cur.sub == LayerSub::kSplit);
    // The comparison relies on the enumerators from kKeyMoveLayer to kTransform staying in
    // sequence. kSplit still counts, through plainMove; kRectTracker does not.
    const bool moveOrTransform =
        plainMove || (cur.mode == Mode::kLayerTools &&
                      (cur.sub >= LayerSub::kKeyMoveLayer && cur.sub <= LayerSub::kTransform &&
                       cur.sub != LayerSub::kSplit && cur.sub != LayerSub::kRectTracker));
    const bool autoSelectWithSelection =
        cur == ToolPair{Mode::kBucket, BucketSub::kAutoSelect} && selection;

    // Reverses the zoom tool: zooming in becomes zooming out, and any other sub becomes zooming
    // in. Standing ahead of the Space rule, it also decides Ctrl with Space while the zoom tool is
    // current.
    if (cur.mode == Mode::kZoom && (ctrl || (alt && s.toolAltSpuit))) {
        tool = {Mode::kZoom, cur.sub == ZoomSub::kZoomIn ? ZoomSub::kZoomOut : ZoomSub::kZoomIn};
        return true;
    }
    const bool shiftRules = cur.mode != Mode::kSelection &&
                            !(cur.mode == Mode::kLayerTools &&
                              (cur.sub == LayerSub::kTrim || cur.sub == LayerSub::kRectTracker)) &&
                            !autoSelectWithSelection && !moveOrTransform;
    if (shift && !alt && shiftRules) {
        if (cur.mode == Mode::kBrush) {
            const std::int32_t id = s.toolIDLBtnShiftPaint;
            tool = toolPairOfId(id >= 0 && id < kToolIdCount ? id : 0);
            return true;
        }
        if (!s.toolAltSpuit && !hookedFromBrush()) {
            tool = {Mode::kEyedropper, EyedropperSub::kPick};
            return true;
        }
    }
    if (space) {
        if (ctrl)
            tool = {Mode::kZoom, alt ? ZoomSub::kZoomOut : ZoomSub::kZoomIn};
        else
            tool = {Mode::kViewTools, alt ? ViewSub::kRotate : ViewSub::kScroll};
        return true;
    }
    // Narrower than moveOrTransform: the subs of that range other than the plain moves and
    // kTransform still let Alt through.
    const bool altRefused = autoSelectWithSelection || cur.mode == Mode::kSelection || plainMove ||
                            (cur.mode == Mode::kLayerTools && cur.sub == LayerSub::kTransform);
    if (alt && !ctrl && !altRefused) {
        tool = s.toolAltSpuit ? ToolPair{Mode::kEyedropper, EyedropperSub::kPickWhileHeld}
                              : ToolPair{Mode::kViewTools, ViewSub::kRotate};
        return true;
    }
    if (ctrl && alt && s.toolCtrlAltPenSize && !altRefused) {
        tool = {Mode::kViewTools, ViewSub::kPenSize};
        return true;
    }
    if (ctrl && !shift && !alt &&
        ((cur.mode == Mode::kBrush && s.toolPaintCtrlMove) || cur.mode == Mode::kSelection ||
         cur == ToolPair{Mode::kBucket, BucketSub::kAutoSelect})) {
        tool = {Mode::kLayerTools, LayerSub::kMoveSelectedLayer};
        return true;
    }
    // The pointer is read live from the screen and mirrored in a flipped view, so that the test
    // gets the point in the same coordinates as the back buffer.
    if (!skipSelectionTest && cur.mode == Mode::kSelection) {
        const QPoint at = view_.viewport()->mapFromGlobal(QCursor::pos());
        if (viewInputHost().pressMovesSelection(view_, view_.mirrored(Point{at.x(), at.y()}))) {
            tool = {Mode::kLayerTools, LayerSub::kMoveSelection};
            return true;
        }
    }
    return false;
}

} // namespace morvane
