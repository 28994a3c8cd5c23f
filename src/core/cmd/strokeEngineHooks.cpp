#include "core/cmd/strokeEngineHooks.h"

#include "core/brush/penSizeLimits.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/penRecords.h"
#include "core/cmd/strokeCommands.h"

#include <algorithm>

namespace morvane {

namespace {

StrokeContext &engineOf(CmdMngr &mngr) {
    return mngr.strokes().engine();
}

PenColors colorsOf(const ColourBody &colours) {
    return {colours.foreground, colours.background, colours.neutral};
}

} // namespace

StrokeEngineHooks &StrokeEngineHooks::instance() {
    static StrokeEngineHooks hooks;
    return hooks;
}

void StrokeEngineHooks::penTextureChanged(CmdMngr &mngr) {
    PenTipEngine &engine = engineOf(mngr).engine();
    if (PenShapeStamp *stamp = engine.currentStamp(); stamp && stamp->ready)
        stamp->rebuildAlpha(&engine);
}

bool StrokeEngineHooks::applyLayerState(CmdMngr &mngr, const LayerStateBody &state) {
    PenTipEngine &engine = engineOf(mngr).engine();
    // A textured stamp that is ready rebuilds its alpha for the new combine mode.
    engine.ownStamp().setCombine(std::min<std::int32_t>(state.combineMode, 2), true);
    // On a single-colour layer the pen paints in greys of the colours.
    engine.greyMode = state.singleColour ? 1 : 0;
    engine.setColors(colorsOf(mngr.context().read<ColourBody>()), true);
    return true;
}

bool StrokeEngineHooks::applyColor(CmdMngr &mngr, const ColourBody &colours) {
    engineOf(mngr).engine().setColors(colorsOf(colours), true);
    return true;
}

bool StrokeEngineHooks::applyGradient(CmdMngr &mngr, const GradientBody &gradient) {
    StrokeContext &engine = engineOf(mngr);
    GradSettings settings;
    settings.type = gradient.type;
    settings.map = gradient.backAndForth;
    settings.rep = gradient.repeatMethod;
    settings.repCount = gradient.repeatCount;
    // The record carries the stops only when they changed; the recorded context keeps them
    // all. Stops that cannot be mapped leave the mapper with what it had; settings out of
    // range keep the mapper's previous ones.
    const CmdGradient &recorded = mngr.context().gradient();
    if (!engine.bindGradient(recorded.stops.data(), recorded.last + 1, settings))
        return true;
    engine.gradient().setLine(gradient.start, gradient.end);
    return true;
}

bool StrokeEngineHooks::applyPenTip(CmdMngr &mngr, CtxRec rec) {
    if (rec == CtxRec::TipSize) {
        // A recording may carry any radius; one the engine cannot draw is refused rather
        // than painted wrong. The largest is the largest side any tip may be drawn at.
        const std::int64_t radius = mngr.context().read<TipSizeBody>().size;
        const PenSizeLimits limits{mngr.paperLimits().maxBrushSize};
        if (radius <= 0 || radius > std::int64_t{limits.largestSize()} * 100)
            return false;
    }
    return readTipRecord(mngr.context(), rec, engineOf(mngr).penMethod().tip);
}

bool StrokeEngineHooks::applyPenShape(CmdMngr &mngr, const PenShapeBody &shape) {
    PenShapeObj &tip = engineOf(mngr).penMethod().tip;
    if (!shape.isImageTip()) {
        mngr.lastPenShape = -1;
        if (tip.type == PenShapeObj::Image) {
            // Back to a generated tip of the same parameters.
            const PenShapeDesc params = tip.params;
            tip.image.release();
            tip.setParams(params);
            tip.zoom = tip.zoomMin = tip.zoomMax = 100;
        }
        return true;
    }
    const std::uint32_t id = shape.serial;
    const CmdMapEntry *entry = mngr.context().penShapes().find(id);
    if (!entry || entry->state != CmdMapEntry::kDecoded || !entry->image)
        return false;
    if (mngr.lastPenShape != static_cast<std::int32_t>(id) || !tip.hasImage()) {
        if (!tip.image.copyFrom(*entry->image)) {
            // Whatever the tip holds now is no longer the image of any id.
            mngr.lastPenShape = -1;
            return false;
        }
        tip.makeImageTip();
    }
    tip.setZoomClamped(shape.zoom);
    mngr.lastPenShape = static_cast<std::int32_t>(id);
    return true;
}

bool StrokeEngineHooks::applyBrush(CmdMngr &mngr, CtxRec rec) {
    PenMethodObj &method = engineOf(mngr).penMethod();
    if (!readBrushRecord(mngr.context(), rec, method.params))
        return false;
    method.valid = 1;
    return true;
}

void StrokeEngineHooks::finalRefresh(CmdMngr &mngr) {
    StrokeContext &engine = engineOf(mngr);
    // The stroke engine draws the manager's pen texture (the matiere tone) over each dab as
    // the dab is read; an engine made anew for a new paper is given it too.
    PenTipEngine &tip = engine.engine();
    if (tip.textureSampler() != &mngr.penTexture()) {
        tip.setTexture(&mngr.penTexture(), 2, tip.ownStamp().combineIndex);
        // An engine made anew for a new paper has not seen the layer state either: the tone's
        // combine scope and the single-colour layer's grey colours.
        if (mngr.context().holds(CtxRec::LayerState))
            applyLayerState(mngr, mngr.context().read<LayerStateBody>());
    }
    engine.span().setPatternSource(&mngr.activePattern());
    // An engine made anew for a new paper has not seen the gradient the context holds.
    if (!engine.gradient().valid() && mngr.context().holds(CtxRec::Gradient))
        applyGradient(mngr, mngr.context().read<GradientBody>());
    engine.span().selectRowOps();
}

} // namespace morvane
