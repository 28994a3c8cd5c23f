#include "gui/view/zarelView.h"

#include <numbers>

namespace morvane {

namespace {

enum ViewCommand : int {
    kZoomIn = 32771,
    kZoomOut = 32772,
    kZoom100 = 32894,
    kFitToWindow = 32895,
    kResetAndFit = 33004,
    kResetAt100 = 33005,
    kQuarterTurn0 = 32776,
    kQuarterTurn3 = 32779,
    kRotateStepPlus = 33052,
    kRotateStepMinus = 33053,
    kScrollUp = 33000,
    kScrollRight = 33003,
    kFlip = 32857,
    kPrint = 57607,
    kPrintPreview = 57609,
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
        {32774, 32774, &CZarelView::onAntialias, &CZarelView::antialiasRule},
        {32890, 32890, &CZarelView::onQuality, &CZarelView::qualityRule},
        {32775, 32775, &CZarelView::onDelayedDisplay, &CZarelView::delayedDisplayRule},
        {32834, 32834, &CZarelView::onSelectionShown, &CZarelView::selectionShownRule},
        {32896, 32897, &CZarelView::onPin, &CZarelView::pinRule},
        {33331, 33331, &CZarelView::onGridShown, &CZarelView::gridShownRule},
        {33332, 33332, &CZarelView::onGridDialog},
        {33335, 33338, &CZarelView::onSnap, &CZarelView::snapRule},
        {33344, 33344, &CZarelView::onAddGuide},
        {33345, 33345, &CZarelView::onGuidesShown, &CZarelView::guidesShownRule},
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
