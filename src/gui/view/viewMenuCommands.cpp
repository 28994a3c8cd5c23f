// The View menu of a paper window, run on its view.
#include "gui/view/viewMenuCommands.h"

#include "core/app/commandIds.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/guideDlg.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/childZOrderPins.h"
#include "gui/view/paperPrint.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/viewScrollZoom.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>
#include <QMdiSubWindow>

#include <numbers>

namespace morvane {

namespace {

// Asks the window system for the keys down at this moment. The modifiers of the last Qt event
// could be out of date when a menu entry's state is worked out between events.
bool shiftAndCtrlHeld() {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier) != 0 && (m & Qt::ControlModifier) != 0;
}

} // namespace

const CommandTable<ViewMenuCommands> &ViewMenuCommands::table() {
    // Each row gives the first and last id of a range, the handler and, where the entry can be
    // greyed or checked, its rule. Several handlers compute with the distance of an id from the
    // start of its range, so the ids of such a range must stay consecutive and in the order the
    // handler expects.
    static const CommandTable<ViewMenuCommands> table = {
        {cmd::kZoomIn, cmd::kZoomOut, &ViewMenuCommands::onZoomStep,
         &ViewMenuCommands::zoomStepRule},
        {cmd::kZoom100, cmd::kZoom100, &ViewMenuCommands::onZoom100,
         &ViewMenuCommands::zoom100Rule},
        {cmd::kFitToWindow, cmd::kFitToWindow, &ViewMenuCommands::onFit},
        {cmd::kResetAndFit, cmd::kResetAt100, &ViewMenuCommands::onResetView},
        {cmd::kRotateView0, cmd::kRotateView270, &ViewMenuCommands::onQuarterTurn},
        {cmd::kRotateStepPlus, cmd::kRotateStepMinus, &ViewMenuCommands::onUnitRotate},
        {cmd::kScrollUp, cmd::kScrollRight, &ViewMenuCommands::onScrollCommand},
        {cmd::kFlipView, cmd::kFlipView, &ViewMenuCommands::onFlip, &ViewMenuCommands::flipRule},
        {cmd::kAntialias, cmd::kAntialias, &ViewMenuCommands::onAntialias,
         &ViewMenuCommands::antialiasRule},
        {cmd::kHighQuality, cmd::kHighQuality, &ViewMenuCommands::onQuality,
         &ViewMenuCommands::qualityRule},
        {cmd::kDelayedDisplay, cmd::kDelayedDisplay, &ViewMenuCommands::onDelayedDisplay,
         &ViewMenuCommands::delayedDisplayRule},
        {cmd::kShowSelection, cmd::kShowSelection, &ViewMenuCommands::onSelectionShown,
         &ViewMenuCommands::selectionShownRule},
        {cmd::kPinTop, cmd::kPinBottom, &ViewMenuCommands::onPin, &ViewMenuCommands::pinRule},
        {cmd::kShowGrid, cmd::kShowGrid, &ViewMenuCommands::onGridShown,
         &ViewMenuCommands::gridShownRule},
        {cmd::kGridDialog, cmd::kGridDialog, &ViewMenuCommands::onGridDialog},
        {cmd::kSnapOff, cmd::kSnapIntersections, &ViewMenuCommands::onSnap,
         &ViewMenuCommands::snapRule},
        {cmd::kAddGuide, cmd::kAddGuide, &ViewMenuCommands::onAddGuide},
        {cmd::kShowGuides, cmd::kShowGuides, &ViewMenuCommands::onGuidesShown,
         &ViewMenuCommands::guidesShownRule},
        {cmd::kPrint, cmd::kPrintPreview, &ViewMenuCommands::onPrint, &ViewMenuCommands::printRule},
    };
    return table;
}

bool ViewMenuCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool ViewMenuCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

void ViewMenuCommands::onZoomStep(int id) {
    view_.stepZoom(id == cmd::kZoomIn ? 1 : -1);
}

// A fit can leave a scale between two zoom levels, so the rule goes by the nearest one. Zooming in
// ends at kZoomLevelCount - 1 and zooming out at level 0.
void ViewMenuCommands::zoomStepRule(int id, CommandState &state) {
    const std::int32_t level = view_.renderer.nearestZoomLevel();
    state.enabled = id == cmd::kZoomIn ? level < kZoomLevelCount - 1 : level > 0;
}

void ViewMenuCommands::onZoom100(int) {
    view_.setZoomLevel(kZoomLevel100);
}

void ViewMenuCommands::zoom100Rule(int, CommandState &state) {
    state.enabled = view_.renderer.zoomIndex != kZoomLevel100;
}

void ViewMenuCommands::onFit(int) {
    view_.fitToWindow(false, false);
}

// Both reset commands take off the flip and the rotation first and differ in the scale they end
// at. bits gathers what really changed on the way, for the notification at the end.
void ViewMenuCommands::onResetView(int id) {
    if (view_.isFlipped())
        view_.setFlip(false);
    std::uint32_t bits = 0;
    // setRotation runs only on a rotated view, and the bit is set only when it reports success.
    if (view_.renderer.isRotated() && view_.renderer.setRotation(0.0, nullptr, nullptr))
        bits |= ModeNotify::kRotationBit;
    if (id == cmd::kResetAndFit) {
        // The whole paper, never enlarged beyond 100 %; the mode hears of a scale change
        // whether or not the fit moved anything.
        view_.renderer.fitToWindow(true, false);
        bits |= ModeNotify::kScaleBit;
        view_.applyViewChange(bits);
        view_.updateStatusText();
        view_.invalidateView();
        view_.notifyViewChange(bits);
        return;
    }
    // Must be taken before setZoomLevel, which replaces renderer.scale; afterwards the old scale
    // would be lost.
    view_.scaleBeforeZoom = view_.renderer.scale;
    if (view_.renderer.setZoomLevel(kZoomLevel100, nullptr))
        bits |= ModeNotify::kScaleBit;
    // bits may hold the rotation alone: a turned view already at 100 % arrives here with 2,
    // provided setZoomLevel answers false for an unchanged level.
    view_.scrollZoom().afterViewChange(bits != 0, bits);
}

void ViewMenuCommands::onQuarterTurn(int id) {
    // The distance from kRotateView0 is the number of quarter turns, so the ids of this range must
    // follow the angle.
    view_.applyQuarterTurns(id - cmd::kRotateView0);
}

void ViewMenuCommands::onUnitRotate(int id) {
    // One command turns the view by pi / 12, which is 15 degrees, and the plus command lowers the
    // angle. The turn is added to the current angle, so repeated commands add up: four of them
    // make 60 degrees.
    double sign = id == cmd::kRotateStepPlus ? -1.0 : 1.0;
    // Mirroring makes a turn appear the other way round; with prevRotFlipLR set, the sign is
    // reversed for a flipped view.
    if (view_.isFlipped() && CZarelView::settings().prevRotFlipLR)
        sign = -sign;
    view_.setViewAngle(view_.renderer.rotationRad + sign * std::numbers::pi / 12.0);
}

void ViewMenuCommands::onScrollCommand(int id) {
    // Indexed by the distance from kScrollUp: up is entry 0 with {0, 20}, right is entry 3 with
    // {-20, 0}. The table row ends at kScrollRight, which keeps the index inside the array; a
    // longer range needs more entries here.
    static constexpr Point kDeltas[] = {{0, 20}, {0, -20}, {20, 0}, {-20, 0}};
    view_.scrollByDelta(kDeltas[id - cmd::kScrollUp], true);
}

void ViewMenuCommands::onFlip(int) {
    view_.setFlip(!view_.isFlipped());
}

void ViewMenuCommands::flipRule(int, CommandState &state) {
    state.checked = view_.isFlipped();
}

void ViewMenuCommands::onAntialias(int) {
    view_.setAntialias(!view_.renderer.antialias, view_.renderer.quality);
}

void ViewMenuCommands::antialiasRule(int, CommandState &state) {
    state.checked = view_.renderer.antialias;
}

void ViewMenuCommands::onQuality(int) {
    // Switches between 0 and the level in the settings. If that setting is 0 as well, the level
    // equals the current quality and nothing is redrawn.
    const std::int32_t level =
        view_.renderer.quality < 1 ? CZarelView::settings().typeAntiAliasHQ : 0;
    if (level != view_.renderer.quality)
        view_.setAntialias(view_.renderer.antialias, level);
}

void ViewMenuCommands::qualityRule(int, CommandState &state) {
    // The renderer picks its nearest scaler before it looks at quality when antialias is off, so
    // the choice would have no effect then.
    state.enabled = view_.renderer.antialias;
    state.checked = view_.renderer.quality > 0;
}

void ViewMenuCommands::onDelayedDisplay(int) {
    const bool was = view_.renderer.delayedDisplay;
    // Switching it off costs a full render of the smooth image, so it takes Shift and Ctrl.
    if (was && !shiftAndCtrlHeld())
        return;
    // The flag has to change before renderSmoothImage, which reads it: while it is set only the
    // client area is rendered, and once cleared the whole smooth image is.
    view_.renderer.delayedDisplay = !was;
    if (was)
        view_.renderer.renderSmoothImage();
    view_.redrawNow(true, false, true);
}

void ViewMenuCommands::delayedDisplayRule(int, CommandState &state) {
    state.checked = view_.renderer.delayedDisplay;
    // Switching on is open to everyone; while the mode is on, the entry is grey unless both keys
    // are down when the state is asked for. onDelayedDisplay tests the keys again, as they may
    // have been released in between.
    state.enabled = !view_.renderer.delayedDisplay || shiftAndCtrlHeld();
}

void ViewMenuCommands::onSelectionShown(int) {
    view_.setSelectionShown(!view_.selectionShown(), true);
}

void ViewMenuCommands::selectionShownRule(int, CommandState &state) {
    state.checked = view_.selectionShown();
}

void ViewMenuCommands::onPin(int id) {
    // The cast gives null when the view has no parent or sits in another kind of widget; the
    // command then does nothing and pinRule shows the entry unchecked.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(view_.parentWidget()))
        childZOrderPins().toggle(
            id == cmd::kPinTop ? ChildZOrderPins::Top : ChildZOrderPins::Bottom, frame);
}

void ViewMenuCommands::pinRule(int id, CommandState &state) {
    const auto *frame = qobject_cast<const QMdiSubWindow *>(view_.parentWidget());
    state.checked = frame != nullptr &&
                    childZOrderPins().contains(
                        id == cmd::kPinTop ? ChildZOrderPins::Top : ChildZOrderPins::Bottom, frame);
}

void ViewMenuCommands::onGridShown(int) {
    ViewGridGuides &g = view_.gridGuides();
    // Hiding needs no projection, so projectGrid is called only when the grid is about to be
    // shown. If it fails, the grid stays hidden.
    if (!g.gridShown() && !g.projectGrid())
        return;
    g.setGridShown(!g.gridShown());
}

void ViewMenuCommands::gridShownRule(int, CommandState &state) {
    state.checked = view_.gridGuides().gridShown();
}

void ViewMenuCommands::onGridDialog(int) {
    ViewGridGuides &g = view_.gridGuides();
    GridOptDlg dialog(&view_, g.gridSettings(), g.guideOpaque(), g.guideColor(),
                      CZarelView::settings().customColors);
    dialog.setCaption(QStringLiteral("この用紙のグリッド・ガイド設定"));
    dialog.setShowApply(false);
    // Nothing is written to the grid or the guides unless the dialog is accepted.
    if (CZarelView::dialogRunner()(dialog) != QDialog::Accepted)
        return;
    g.applyGridSettings(dialog.gridSettings);
    g.setGuideStyle(dialog.guideDensity, dialog.guideColor);
    // Intersections need both line families.
    if (g.builtKind() != 3 && g.snapMode() == 3)
        g.setSnapMode(0);
}

void ViewMenuCommands::onSnap(int id) {
    ViewGridGuides &g = view_.gridGuides();
    // kSnapOff gives 0 and kSnapParallel gives 1, and the later ids count on from there up to 3
    // for intersections. snapRule uses the same sum, so change both together.
    const std::int32_t mode = id == cmd::kSnapOff ? 0 : id - cmd::kSnapParallel + 1;
    // A mode that is stored but not active does not count as the same, so choosing it turns
    // snapping on. Choosing the active mode again turns it off.
    const bool same = g.snapActive() && g.snapMode() == mode;
    if (mode == 0 || same || (mode == 3 && g.builtKind() != 3))
        g.setSnapMode(0);
    else
        g.setSnapMode(mode);
}

void ViewMenuCommands::snapRule(int id, CommandState &state) {
    const ViewGridGuides &g = view_.gridGuides();
    // Off is checked whenever snapping is inactive, whatever mode is still stored.
    if (id == cmd::kSnapOff) {
        state.checked = !g.snapActive();
        return;
    }
    const std::int32_t mode = id - cmd::kSnapParallel + 1;
    state.checked = g.snapActive() && g.snapMode() == mode;
    // The other snap entries leave state.enabled as the caller set it.
    if (id == cmd::kSnapIntersections)
        state.enabled = g.builtKind() == 3;
}

void ViewMenuCommands::onAddGuide(int) {
    // lastGuide belongs to the class and not to one view, so the dialog opens with the guide last
    // accepted in any paper window.
    AddGuideDlg dialog(&view_, ViewGridGuides::lastGuide(), view_.paperSize_);
    if (CZarelView::dialogRunner()(dialog) != QDialog::Accepted)
        return;
    const GuideLine guide = dialog.guide();
    ViewGridGuides::lastGuide() = guide;
    view_.gridGuides().addGuideAndShow(guide);
}

void ViewMenuCommands::onGuidesShown(int) {
    ViewGridGuides &g = view_.gridGuides();
    g.setGuidesShown(!g.guidesShown());
}

void ViewMenuCommands::guidesShownRule(int, CommandState &state) {
    const ViewGridGuides &g = view_.gridGuides();
    // The entry is grey until every guide is projected, yet its check mark still follows the shown
    // flag.
    state.enabled = g.guideOverlay.allProjected();
    state.checked = g.guidesShown();
}

// The view prints; whether its paper can be printed now is the document's to say.
void ViewMenuCommands::printRule(int id, CommandState &state) {
    if (CZarelDoc *doc = view_.document())
        doc->commandState(id, state);
    else
        state.enabled = false;
}

void ViewMenuCommands::onPrint(int id) {
    CZarelDoc *doc = view_.document();
    if (doc == nullptr)
        return;
    // Preview is sorted out first; of the other ids in the row, only kPrint passes true as the
    // last argument.
    if (id == cmd::kPrintPreview)
        previewDocument(*doc, view_.window());
    else
        printDocument(*doc, view_.window(), id == cmd::kPrint);
}

} // namespace morvane
