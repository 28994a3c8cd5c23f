#include "core/app/commandIds.h"
#include "gui/view/zarelView.h"

#include <numbers>

namespace morvane {

namespace {

enum ViewCommand : int {
    kZoomIn = cmd::kZoomIn,
    kZoomOut = cmd::kZoomOut,
    kZoom100 = cmd::kZoom100,
    kFitToWindow = cmd::kFitToWindow,
    kResetAndFit = cmd::kResetAndFit,
    kResetAt100 = cmd::kResetAt100,
    kQuarterTurn0 = cmd::kRotateView0,
    kQuarterTurn3 = cmd::kRotateView270,
    kRotateStepPlus = cmd::kRotateStepPlus,
    kRotateStepMinus = cmd::kRotateStepMinus,
    kScrollUp = cmd::kScrollUp,
    kScrollRight = cmd::kScrollRight,
    kFlip = cmd::kFlipView,
    kPrint = cmd::kPrint,
    kPrintPreview = cmd::kPrintPreview,
};

} // namespace

const CommandTable<CZarelView> &CZarelView::commandTable() {
    static const CommandTable<CZarelView> table = {
        {kZoomIn, kZoomOut, &CZarelView::onZoomStep, &CZarelView::zoomStepRule},
        {kZoom100, kZoom100, &CZarelView::onZoom100, &CZarelView::zoom100Rule},
        {kFitToWindow, kFitToWindow, &CZarelView::onFit},
        {kResetAndFit, kResetAt100, &CZarelView::onResetView},
        {kQuarterTurn0, kQuarterTurn3, &CZarelView::onQuarterTurn},
        {kRotateStepPlus, kRotateStepMinus, &CZarelView::onUnitRotate},
        {kScrollUp, kScrollRight, &CZarelView::onScrollCommand},
        {kFlip, kFlip, &CZarelView::onFlip, &CZarelView::flipRule},
        {cmd::kAntialias, cmd::kAntialias, &CZarelView::onAntialias, &CZarelView::antialiasRule},
        {cmd::kHighQuality, cmd::kHighQuality, &CZarelView::onQuality, &CZarelView::qualityRule},
        {cmd::kDelayedDisplay, cmd::kDelayedDisplay, &CZarelView::onDelayedDisplay,
         &CZarelView::delayedDisplayRule},
        {cmd::kShowSelection, cmd::kShowSelection, &CZarelView::onSelectionShown,
         &CZarelView::selectionShownRule},
        {cmd::kPinTop, cmd::kPinBottom, &CZarelView::onPin, &CZarelView::pinRule},
        {cmd::kShowGrid, cmd::kShowGrid, &CZarelView::onGridShown, &CZarelView::gridShownRule},
        {cmd::kGridDialog, cmd::kGridDialog, &CZarelView::onGridDialog},
        {cmd::kSnapOff, cmd::kSnapIntersections, &CZarelView::onSnap, &CZarelView::snapRule},
        {cmd::kAddGuide, cmd::kAddGuide, &CZarelView::onAddGuide},
        {cmd::kShowGuides, cmd::kShowGuides, &CZarelView::onGuidesShown,
         &CZarelView::guidesShownRule},
        {kPrint, kPrintPreview, &CZarelView::onPrint},
    };
    return table;
}

bool CZarelView::runCommand(int id) {
    ViewToolCommands *tools = services().toolCommands;
    return (tools != nullptr && tools->run(*this, id)) || commandTable().run(*this, id);
}

bool CZarelView::commandState(int id, CommandState &state) {
    ViewToolCommands *tools = services().toolCommands;
    return (tools != nullptr && tools->state(*this, id, state)) ||
           commandTable().state(*this, id, state);
}

void CZarelView::onZoomStep(int id) {
    stepZoom(id == kZoomIn ? 1 : -1);
}

void CZarelView::zoomStepRule(int id, CommandState &state) {
    const std::int32_t level = renderer.nearestZoomLevel();
    state.enabled = id == kZoomIn ? level < kZoomLevelCount - 1 : level > 0;
}

void CZarelView::onZoom100(int) {
    setZoomLevel(kZoomLevel100);
}

void CZarelView::zoom100Rule(int, CommandState &state) {
    state.enabled = renderer.zoomIndex != kZoomLevel100;
}

void CZarelView::onFit(int) {
    fitToWindow(false, false);
}

void CZarelView::onResetView(int id) {
    if (flipped_)
        setFlip(false);
    std::uint32_t bits = 0;
    if (renderer.isRotated() && renderer.setRotation(0.0, nullptr, nullptr))
        bits |= ModeNotify::kRotationBit;
    if (id == kResetAndFit) {
        // The whole paper, never enlarged beyond 100 %; the mode hears of a scale change
        // whether or not the fit moved anything.
        renderer.fitToWindow(true, false);
        bits |= ModeNotify::kScaleBit;
        applyViewChange(bits);
        updateStatusText();
        invalidateView();
        notifyViewChange(bits);
        return;
    }
    scaleBeforeZoom = renderer.scale;
    if (renderer.setZoomLevel(kZoomLevel100, nullptr))
        bits |= ModeNotify::kScaleBit;
    scrollZoom_.afterViewChange(bits != 0, bits);
}

void CZarelView::onQuarterTurn(int id) {
    applyQuarterTurns(id - kQuarterTurn0);
}

void CZarelView::onUnitRotate(int id) {
    double sign = id == kRotateStepPlus ? -1.0 : 1.0;
    if (flipped_ && settings().prevRotFlipLR)
        sign = -sign;
    setViewAngle(renderer.rotationRad + sign * std::numbers::pi / 12.0);
}

void CZarelView::onScrollCommand(int id) {
    static constexpr Point kDeltas[] = {{0, 20}, {0, -20}, {20, 0}, {-20, 0}};
    scrollByDelta(kDeltas[id - kScrollUp], true);
}

void CZarelView::onFlip(int) {
    setFlip(!flipped_);
}

void CZarelView::flipRule(int, CommandState &state) {
    state.checked = flipped_;
}

} // namespace morvane
