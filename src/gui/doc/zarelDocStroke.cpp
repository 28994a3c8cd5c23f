// The stroke senders: a stroke reaches the paper as a begin command with its first point, one
// command per further point and an end command with the last one; the views are redrawn
// during the stroke only when the throttle says so, the changed areas gathering in between.
#include "core/base/appException.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/changeReport.h"
#include "core/cmd/paperIF.h"
#include "core/cmd/strokeBodies.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

namespace morvane {

namespace {

constexpr std::uint32_t kPenMaterialBit = 0x400000;
// Screen pixels under which a brush counts as small for the throttle.
constexpr std::uint32_t kSmallBrush = 32;
constexpr std::int32_t kSmallBrushPoints = 20;
constexpr std::int32_t kLargeBrushPoints = 11;
constexpr std::uint32_t kLargeBrushWaitMs = 125;
// The flags of a redraw during a stroke and of the final one.
constexpr std::uint32_t kStrokeStepFlags = 0x7412;
constexpr std::uint32_t kStrokeEndFlags = 0x8a21;

std::vector<std::uint8_t> pointBody(std::int32_t layer) {
    return StrokeBeginBody::point(layer).encode();
}

// A begin or bleed body with the stroke setting (the body keeps the low bytes of the first
// four values and the low 16 bits of the fifth).
StrokeBeginBody settingBody(std::int32_t layer, const StrokeFilterParams &setting) {
    StrokeBeginBody body;
    body.layer = static_cast<std::uint16_t>(layer);
    body.setting = setting;
    return body;
}

} // namespace

std::uint32_t &CZarelDoc::strokeRedrawInterval() {
    static std::uint32_t interval = kStrokeRedrawMs;
    return interval;
}

bool CZarelDoc::stampStrokeContext() {
    stampLocale();
    DocFrame &f = frame();
    // The brush takes the current layer's protections, which the stroke command records.
    PenRecordSource pen = f.currentPen(&cmdMngr_.paperIF());
    if (!pen.brush.valid || !pen.tip.valid) {
        // Without the brush and pen windows: a round 10-pixel pen of the default brush.
        pen = PenRecordSource{};
        pen.tip.valid = true;
        pen.tip.size = 1000;
        pen.brush.valid = true;
    }
    context_.setPenParams(pen);
    if (cmdMngr_.paperIF().isValid()) {
        // A new paper gives the command manager a new stroke engine: it shares the frame's
        // shapes from its first stroke.
        PenTipEngine &engine = cmdMngr_.penTipEngine();
        if (engine.sharedCache() != f.penShapeCache())
            engine.setSharedCache(f.penShapeCache());
    }
    std::uint32_t neutral = 0;
    LayerInfo info;
    const std::int32_t mode =
        cmdMngr_.paperIF().isValid() &&
                cmdMngr_.paperIF().layerInfo(cmdMngr_.paperIF().activeLayer(), info)
            ? info.attrs.blendMode
            : 0;
    BlendModeTable::neutralColor(neutral, mode);
    context_.setColors(f.foregroundColor(), f.backgroundColor(), neutral);
    return setGradientLine();
}

bool CZarelDoc::setGradientLine() {
    const CmdGradient gradient = frame().gradient();
    const std::int32_t width = cmdMngr_.paperIF().isValid() ? cmdMngr_.paperIF().paperSize().w : 0;
    return context_.setGradient(gradient, gradient, {0, 0},
                                {static_cast<std::int32_t>(std::min(width, 0x7FFF) << 16), 0});
}

bool CZarelDoc::sendStroke(std::uint8_t group, std::uint8_t code,
                           std::span<const std::uint8_t> body, const StrokePoint &point) {
    const auto extra = StrokePointExtra::encode(point);
    return sendCommand(group, code, body, extra);
}

void CZarelDoc::prepareStrokeRedraw(std::int32_t scale) {
    strokeScale = scale;
    strokePointCount = 0;
}

bool CZarelDoc::cmdStrokeBegin(std::int32_t layer, const StrokePoint &point,
                               const StrokeFilterParams &setting) {
    std::int32_t code = 0;
    if (!checkEditable(EditFlag::kDraws | EditFlag::kStroke, &code)) {
        showErrorCode(code);
        return false;
    }
    stampStrokeContext();
    bool texture = frame().secondTextureOn();
    for (int i = 0; i < static_cast<int>(CtxRec::Count) && !texture; ++i) {
        const CtxRecInfo &rec = recordInfo(static_cast<CtxRec>(i));
        if (rec.bit == kPenMaterialBit && (context_.changedBits & kPenMaterialBit) != 0)
            texture = context_.record(static_cast<CtxRec>(i))[rec.size - 1] != 0;
    }
    StrokeBeginBody body = settingBody(layer, setting);
    if (!texture)
        return sendStroke(kGroupStrokeBegin, 0, body.encode(), point);
    // The body carries the span's value where the engine takes the texture's, and the
    // texture's where it takes the span's: the recorded layout crosses them over.
    body.seeds = StrokeSeeds{cmdMngr_.paperIF().spanValue(), cmdMngr_.paperIF().penTextureValue()};
    return sendStroke(kGroupStrokeBegin, 1, body.encode(), point);
}

bool CZarelDoc::strokeRedrawDue(std::uint32_t &time, Box &rect, bool final) {
    Box step;
    if (!strokeStatus_->stepRect(paperIF(), step) || step.isEmpty()) {
        if (final && !strokePending.isEmpty()) {
            time = now();
            rect = strokePending;
            return true;
        }
        return false;
    }
    rect = step;
    const std::uint32_t current = now();
    time = current;
    const std::uint32_t elapsed = current - strokeRedrawTime;
    strokePointCount += strokeStatus_->pointsDrawn(paperIF());
    bool redraw = final;
    if (!final) {
        const std::uint32_t interval = strokeRedrawInterval();
        std::int32_t low = 0;
        std::int32_t high = 0;
        const bool small = !drawingPolyline && strokeStatus_->penSizeRange(paperIF(), low, high) &&
                           static_cast<std::uint32_t>(
                               (static_cast<std::int64_t>(strokeScale) * high) >> 16) < kSmallBrush;
        if (small)
            redraw = elapsed >= interval || strokePointCount >= kSmallBrushPoints;
        else
            redraw = elapsed >= interval &&
                     (strokePointCount >= kLargeBrushPoints || elapsed >= kLargeBrushWaitMs);
    }
    if (redraw) {
        if (!strokePending.isEmpty())
            rect = unionOfBoxes(rect, strokePending);
        return true;
    }
    strokePending = strokePending.isEmpty() ? rect : unionOfBoxes(strokePending, rect);
    return false;
}

bool CZarelDoc::cmdStrokeMove(std::int32_t layer, const StrokePoint &point) {
    if (!sendStroke(kGroupStrokePoints, 0, pointBody(layer), point))
        return false;
    flushStrokeRedraw(layer, false);
    return true;
}

bool CZarelDoc::flushStrokeRedraw(std::int32_t layer, bool final) {
    std::uint32_t time = 0;
    Box rect;
    if (!strokeRedrawDue(time, rect, final)) {
        if (final)
            clearPreview();
        return false;
    }
    strokePending = Box{};
    strokeRedrawTime = time;
    strokePointCount = 0;
    const LayerBase *target = strokeStatus_->strokeTarget(paper());
    if (target != preview.tempLayer) {
        preview.layerIndex = layer;
        preview.strokeLayer = target;
        preview.strokeOn = 1;
    }
    updateViews(rect, kStrokeStepFlags);
    if (final)
        clearPreview();
    return true;
}

void CZarelDoc::clearPreview() {
    preview.reset();
}

void CZarelDoc::showPaintedChange(const ChangeReport &change) {
    flushStrokeRedraw(change.layer, true);
    updateViews(change.rect, kStrokeEndFlags);
    frame().refreshToolWindow(DocFrame::kPrevWnd, 1);
    frame().refreshToolWindow(DocFrame::kLayerWnd, 1);
    strokePending = Box{};
}

bool CZarelDoc::cmdStrokeEnd(std::int32_t layer, const StrokePoint &point) {
    clearPreview();
    if (!sendStroke(kGroupStrokeEnd, 0, pointBody(layer), point)) {
        // A refused stroke leaves the layer as it was (the command manager told the user
        // why): the views drop what they drew of it as it went.
        Box whole;
        if (strokeStatus_->strokeRect(paperIF(), whole) && !whole.isEmpty())
            updateViews(whole, kStrokeEndFlags);
        strokePending = Box{};
        return false;
    }
    return true;
}

bool CZarelDoc::cmdWatercolorBleed(std::int32_t layer) {
    std::int32_t code = 0;
    if (!checkEditable(EditFlag::kDraws, &code)) {
        showErrorCode(code);
        return false;
    }
    const WaitCursor wait;
    const StrokeBeginBody body = settingBody(layer, frame().strokeSetting());
    return sendStroke(kGroupBleed, StrokeCommands::kBleedCode, body.encode(), StrokePoint{0, 0, 0});
}

bool CZarelDoc::cmdStrokePolyline(std::int32_t layer, std::span<const Point> points) {
    if (points.empty())
        return false;
    // The stroke commands take points within a square far wider than any paper. A shape drawn
    // at a low zoom can reach past it: it is refused whole, before its stroke begins, rather
    // than failing at its far end with the stroke begun.
    const auto beyond = [](const Point &p) {
        return std::abs(std::int64_t{p.x}) > StrokeCommands::kPointLimit ||
               std::abs(std::int64_t{p.y}) > StrokeCommands::kPointLimit;
    };
    if (std::ranges::any_of(points, beyond)) {
        QApplication::beep();
        return false;
    }
    const WaitCursor wait;
    // The slower redraw while the whole line is drawn at once, restored on every way out.
    struct PolylineScope {
        CZarelDoc &doc;
        std::uint32_t saved = strokeRedrawInterval();
        explicit PolylineScope(CZarelDoc &d) : doc(d) {
            doc.drawingPolyline = true;
            strokeRedrawInterval() = kPolylineRedrawMs;
        }
        ~PolylineScope() {
            doc.drawingPolyline = false;
            strokeRedrawInterval() = saved;
        }
    } scope(*this);
    auto at = [&](std::size_t i) { return StrokePoint{points[i].x, points[i].y, 0x10000}; };
    if (!cmdStrokeBegin(layer, at(0), {}))
        return false;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // A point that fails is left out; the line goes on.
        if (sendStroke(kGroupStrokePoints, 0, pointBody(layer), at(i)))
            flushStrokeRedraw(layer, false);
    }
    return cmdStrokeEnd(layer, at(points.size() - 1));
}

void CZarelDoc::showStrokeProgress(std::uint16_t layer, bool force) {
    flushStrokeRedraw(layer, force);
}

} // namespace morvane
