// The View menu's display switches, the grid, the guides and the snap modes of a view.
#include "core/app/commandIds.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/guideDlg.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/childZOrderPins.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>
#include <QMdiSubWindow>

namespace morvane {

namespace {

// The snap handlers turn an id into a mode by its distance from kSnapParallel, so the snap ids
// must stay consecutive: kSnapIntersections has to be kSnapParallel + 2 for the tests on mode 3 to
// match it.
enum GridCommand : int {
    kSnapOff = cmd::kSnapOff,
    kSnapParallel = cmd::kSnapParallel,
    kSnapIntersections = cmd::kSnapIntersections,
    kPinTop = cmd::kPinTop,
};

// Queries the keys as they are held now, not as the last input event left them; both must be down.
bool shiftAndCtrlHeld() {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier) != 0 && (m & Qt::ControlModifier) != 0;
}

} // namespace

void CZarelView::gridAndGuideStyle(GridSettings &grid, bool &gridShown,
                                   GuideHeader &guideStyle) const {
    grid = gridGuides_->gridSettings();
    gridShown = gridGuides_->gridShown();
    guideStyle = gridGuides_->guideHeader();
}

// The function-local static makes one runner for all views. A replacement assigned through the
// reference must return the dialog's result code, since callers compare it with QDialog::Accepted.
ViewDialogRunner &CZarelView::dialogRunner() {
    static ViewDialogRunner runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

void CZarelView::onAntialias(int) {
    setAntialias(!renderer.antialias, renderer.quality);
}

void CZarelView::antialiasRule(int, CommandState &state) {
    state.checked = renderer.antialias;
}

void CZarelView::onQuality(int) {
    // Toggles between 0 and the configured level: with a setting of 2, quality 0 becomes 2 and the
    // next call gives 0. With a setting of 0 the level stays equal and nothing is applied.
    const std::int32_t level = renderer.quality < 1 ? settings().typeAntiAliasHQ : 0;
    if (level != renderer.quality)
        setAntialias(renderer.antialias, level);
}

void CZarelView::qualityRule(int, CommandState &state) {
    state.enabled = renderer.antialias;
    state.checked = renderer.quality > 0;
}

void CZarelView::onDelayedDisplay(int) {
    const bool was = renderer.delayedDisplay;
    // Switching it off costs a full render of the smooth image, so it takes Shift and Ctrl.
    if (was && !shiftAndCtrlHeld())
        return;
    renderer.delayedDisplay = !was;
    // The flag is already cleared here, and the smooth image is rendered before the redraw that
    // both directions share.
    if (was)
        renderer.renderSmoothImage();
    redrawNow(true, false, true);
}

void CZarelView::delayedDisplayRule(int, CommandState &state) {
    state.checked = renderer.delayedDisplay;
    // Switching on is open at any time; switching off shows as enabled only while the keys that
    // onDelayedDisplay() tests again are held.
    state.enabled = !renderer.delayedDisplay || shiftAndCtrlHeld();
}

void CZarelView::onSelectionShown(int) {
    setSelectionShown(!selectionShown_, true);
}

void CZarelView::selectionShownRule(int, CommandState &state) {
    state.checked = selectionShown_;
}

// Does nothing unless the view sits directly in an MDI subwindow; any id other than kPinTop means
// the bottom pin.
void CZarelView::onPin(int id) {
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        childZOrderPins().toggle(id == kPinTop ? ChildZOrderPins::Top : ChildZOrderPins::Bottom,
                                 frame);
}

void CZarelView::pinRule(int id, CommandState &state) {
    const auto *frame = qobject_cast<const QMdiSubWindow *>(parentWidget());
    state.checked = frame != nullptr &&
                    childZOrderPins().contains(
                        id == kPinTop ? ChildZOrderPins::Top : ChildZOrderPins::Bottom, frame);
}

void CZarelView::onGridShown(int) {
    ViewGridGuides &g = *gridGuides_;
    // Hiding skips projectGrid(); showing needs it to succeed, otherwise the grid stays hidden.
    if (!g.gridShown() && !g.projectGrid())
        return;
    g.setGridShown(!g.gridShown());
}

void CZarelView::gridShownRule(int, CommandState &state) {
    state.checked = gridGuides_->gridShown();
}

void CZarelView::onGridDialog(int) {
    ViewGridGuides &g = *gridGuides_;
    GridOptDlg dialog(this, g.gridSettings(), g.guideOpaque(), g.guideColor(),
                      settings().customColors);
    dialog.setCaption(QStringLiteral("この用紙のグリッド・ガイド設定"));
    dialog.setShowApply(false);
    if (dialogRunner()(dialog) != QDialog::Accepted)
        return;
    // Applied before builtKind() is read below, so the snap mode is checked against the new grid.
    // A cancelled dialog never gets here.
    g.applyGridSettings(dialog.gridSettings);
    g.setGuideStyle(dialog.guideDensity, dialog.guideColor);
    // Intersections need both line families.
    if (g.builtKind() != 3 && g.snapMode() == 3)
        g.setSnapMode(0);
}

void CZarelView::onSnap(int id) {
    ViewGridGuides &g = *gridGuides_;
    // For example, kSnapParallel gives 1 and kSnapParallel + 2 gives 3.
    const std::int32_t mode = id == kSnapOff ? 0 : id - kSnapParallel + 1;
    // Choosing the active mode again switches snapping off; a stored mode that is not active is
    // set anew.
    const bool same = g.snapActive() && g.snapMode() == mode;
    if (mode == 0 || same || (mode == 3 && g.builtKind() != 3))
        g.setSnapMode(0);
    else
        g.setSnapMode(mode);
}

void CZarelView::snapRule(int id, CommandState &state) {
    const ViewGridGuides &g = *gridGuides_;
    if (id == kSnapOff) {
        // Tests activity, not the stored mode, so Off can be checked while snapMode() is not 0.
        state.checked = !g.snapActive();
        return;
    }
    const std::int32_t mode = id - kSnapParallel + 1;
    state.checked = g.snapActive() && g.snapMode() == mode;
    if (id == kSnapIntersections)
        state.enabled = g.builtKind() == 3;
}

void CZarelView::onAddGuide(int) {
    AddGuideDlg dialog(this, ViewGridGuides::lastGuide(), paperSize_);
    if (dialogRunner()(dialog) != QDialog::Accepted)
        return;
    const GuideLine guide = dialog.guide();
    // Remembered only on acceptance, and shared by all views: the next dialog starts from this
    // guide.
    ViewGridGuides::lastGuide() = guide;
    gridGuides_->addGuideAndShow(guide);
}

void CZarelView::onGuidesShown(int) {
    ViewGridGuides &g = *gridGuides_;
    g.setGuidesShown(!g.guidesShown());
}

void CZarelView::guidesShownRule(int, CommandState &state) {
    const ViewGridGuides &g = *gridGuides_;
    // The item is disabled until every guide is projected; onGuidesShown() itself does not test
    // this.
    state.enabled = g.guideOverlay.allProjected();
    state.checked = g.guidesShown();
}

} // namespace morvane
