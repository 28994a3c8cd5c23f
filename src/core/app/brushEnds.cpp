/*
 * Holds the brush that strokes use, one for each end of the tablet pen, and moves settings between
 * it, a remembered brush per mode and the attached brush set. Mode and blend changes edit
 * current(), which follows the active end, then tell the listener and the set link if there are
 * any. setCurrentBrush and selectEnd first save the outgoing brush under its mode and afterwards
 * drop both shortcut toggles. While a toggle is in force the brush is only a temporary variation,
 * so rememberMode stores nothing.
 */
#include "core/app/brushEnds.h"

#include "core/base/percentTables.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/mtdParamDesc.h"
#include "core/brush/penMethodEntry.h"
#include "core/brush/penMethodSet.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kEraserMode = 7;

} // namespace

bool copyBrush(PenMethodObj &target, const PenMethodObj &source) {
    if (!source.valid)
        return false;
    return target.assignWhole(source);
}

// currentMode_ is still -1 afterwards, so rememberMode has no slot to write until a mode has been
// recorded.
BrushEnds::BrushEnds() {
    for (std::int32_t m = 0; m < kPenMethodModeCount; ++m)
        memory_[static_cast<std::size_t>(m)].loadBuiltin(m);
    // A plain brush: kind 0, pen flag 0, the parameter block's defaults.
    penEnd_.params = PenMethodParams{};
    penEnd_.valid = 1;
    eraserEnd_.loadBuiltin(kEraserMode);
}

// Pulls the tip being edited into the current brush. Without a listener, or when it has no edited
// tip, the brush keeps the tip it has.
void BrushEnds::syncTip() {
    if (listener_ == nullptr)
        return;
    if (const PenShapeObj *tip = listener_->editedTip())
        current().tip.assign(*tip);
}

void BrushEnds::create() {
    if (currentMode_ == 0)
        return;
    // Must come before slot 0 is copied over the current brush, or the outgoing settings would be
    // lost. On the first use currentMode_ is -1 and nothing is saved.
    rememberMode();
    copyBrush(current(), memory_[0]);
    currentMode_ = 0;
    if (listener_ != nullptr)
        listener_->showBrush(current(), true);
    if (set_ != nullptr)
        set_->commitEdits(true, true);
}

void BrushEnds::rememberMode() {
    if (currentMode_ < 0 || currentMode_ >= kPenMethodModeCount || modeToggle_.inForce() ||
        blendToggle_.inForce())
        return;
    PenMethodObj &slot = memory_[static_cast<std::size_t>(currentMode_)];
    if (!copyBrush(slot, current()))
        return;
    // The memory never carries a pen tone.
    slot.textureOn = 0;
}

// A quiet change only refreshes the set window. Otherwise the edit is committed, and asked to be
// stored only when keep is false, because with keep the brush itself has not changed.
void BrushEnds::refreshAfterMode(bool quiet, bool keep) {
    if (listener_ != nullptr)
        listener_->showBrush(current(), true);
    if (set_ == nullptr)
        return;
    if (quiet)
        set_->refresh(true);
    else
        set_->commitEdits(!keep, true);
}

// With keep, the brush already holds its settings and only the mode number is recorded. Without it
// the remembered brush of that mode is applied, either whole or, with modeOnly, just the kind,
// variant, pen flag and mode options, so density, blend and tip stay. Returns false for a mode out
// of range and, without keep, for the mode already current.
bool BrushEnds::selectMode(std::int32_t mode, bool keep, bool modeOnly, bool quiet) {
    if (mode < 0 || mode >= kPenMethodModeCount)
        return false;
    if (!keep) {
        if (mode == currentMode_)
            return false;
        const PenMethodObj &slot = memory_[static_cast<std::size_t>(mode)];
        PenMethodObj &brush = current();
        if (modeOnly) {
            // A kind of -1 in the slot is not copied, so the brush keeps its own kind.
            if (slot.params.kind != -1)
                brush.params.kind = slot.params.kind;
            brush.params.variant = slot.params.variant;
            brush.params.penFlag = slot.params.penFlag;
            std::copy(std::begin(slot.params.modeOptions), std::end(slot.params.modeOptions),
                      brush.params.modeOptions);
            brush.valid = 1;
        } else {
            // Writes the slot of the old mode, which differs from the one read here, so the copy
            // below still gets the remembered brush.
            rememberMode();
            copyBrush(brush, slot);
        }
    }
    currentMode_ = mode;
    refreshAfterMode(quiet, keep);
    return true;
}

void BrushEnds::afterBrushChange() {
    const std::int32_t mode = current().modeIndex();
    if (mode >= 0)
        selectMode(mode, true, false, false);
    if (listener_ != nullptr) {
        listener_->applyBrushPenTone(current(), isPenEnd_);
        listener_->showBrush(current(), false);
    }
    // Dropped last: callers run rememberMode before this method, and it needs the toggles to know
    // that the outgoing brush was a temporary one.
    modeToggle_ = ModeToggle{};
    blendToggle_ = BlendToggle{};
}

bool BrushEnds::setCurrentBrush(const PenMethodObj &brush) {
    if (!brush.valid)
        return false;
    rememberMode();
    if (!copyBrush(current(), brush))
        return false;
    afterBrushChange();
    return true;
}

// The active end goes through setCurrentBrush, with its saving and notices, while the other end is
// just copied. A missing entry or brush leaves that end as it was, and the result is still true.
bool BrushEnds::loadBrushPair(PenMethodSet &set) {
    const PenMethodEntry *brushEntry = set.at(set.brushIndex);
    const PenMethodEntry *eraserEntry = set.at(set.eraserIndex);
    const PenMethodObj *brush = brushEntry != nullptr ? brushEntry->current() : nullptr;
    const PenMethodObj *eraser = eraserEntry != nullptr ? eraserEntry->current() : nullptr;
    if (isPenEnd_) {
        if (brush != nullptr)
            setCurrentBrush(*brush);
        if (eraser != nullptr)
            copyBrush(eraserEnd_, *eraser);
    } else {
        if (brush != nullptr)
            copyBrush(penEnd_, *brush);
        if (eraser != nullptr)
            setCurrentBrush(*eraser);
    }
    return true;
}

bool BrushEnds::selectEnd(bool pen) {
    if (pen == isPenEnd_)
        return true;
    // Has to run before isPenEnd_ flips, since current() would otherwise already be the other
    // end's brush.
    rememberMode();
    isPenEnd_ = pen;
    afterBrushChange();
    if (set_ != nullptr)
        set_->refresh(true);
    return true;
}

const PenMethodObj *BrushEnds::validSetBrush(std::int32_t &setIndex) const {
    const PenMethodObj *brush =
        set_ != nullptr ? set_->activeSetBrush(isPenEnd_, setIndex) : nullptr;
    return brush != nullptr && brush->valid ? brush : nullptr;
}

bool BrushEnds::toggleMode(std::int32_t mode) {
    std::int32_t setIndex = -1;
    const PenMethodObj *setBrush = validSetBrush(setIndex);
    if (setBrush == nullptr)
        return false;
    const auto id = static_cast<std::int32_t>(setBrush->id);
    // The toggle belongs to one set brush. If the active set brush has another id, the press
    // starts a new toggle instead.
    if (modeToggle_.inForce() && modeToggle_.brushId == id) {
        if (mode == modeToggle_.requestedMode) {
            modeToggle_.undoing = true;
            selectMode(modeToggle_.priorMode, false, true, true);
            modeToggle_ = ModeToggle{};
            return true;
        }
        modeToggle_.requestedMode = mode;
    } else {
        // The prior mode comes from the stored set brush. With that brush in mode 0, pressing 7
        // records prior 0 and requested 7; pressing 3 changes only the request to 3; pressing 3
        // again returns to 0.
        modeToggle_ = {true, false, setIndex, id, setBrush->modeIndex(), mode};
    }
    selectMode(mode, false, true, true);
    return true;
}

bool BrushEnds::toggleBlend(std::int32_t blendMode, std::int32_t variant) {
    std::int32_t setIndex = -1;
    const PenMethodObj *setBrush = validSetBrush(setIndex);
    if (setBrush == nullptr)
        return false;
    const auto id = static_cast<std::int32_t>(setBrush->id);
    if (blendToggle_.inForce() && blendToggle_.brushId == id) {
        // Both mode and variant must match to go back; the same blend mode with another variant is
        // a new request and keeps the prior blend.
        if (blendMode == blendToggle_.requestedBlend && variant == blendToggle_.requestedVariant) {
            blendToggle_.undoing = true;
            setBlend(blendToggle_.priorBlend, blendToggle_.priorVariant, true);
            blendToggle_ = BlendToggle{};
            return true;
        }
        blendToggle_.requestedBlend = blendMode;
        blendToggle_.requestedVariant = variant;
    } else {
        // The prior blend is the one stored in the set, not the one being edited.
        blendToggle_ = {true,
                        false,
                        setIndex,
                        id,
                        setBrush->params.blendMode,
                        setBrush->params.blendVariant,
                        blendMode,
                        variant};
    }
    setBlend(blendMode, variant, true);
    return true;
}

// The unsigned comparison refuses negative modes along with those above 22, since -1 becomes
// 4294967295. A brush whose description is missing or takes no blend is refused too, before
// anything changes.
bool BrushEnds::setBlend(std::int32_t blendMode, std::int32_t variant, bool quiet) {
    PenMethodObj &brush = current();
    const MtdParamDesc *desc = MtdParamDesc::find(brush.params);
    if (desc == nullptr || !desc->blendApplies || static_cast<std::uint32_t>(blendMode) > 22)
        return false;
    brush.params.blendMode = blendMode;
    // A variant outside 0 to 2 leaves the brush's present variant in place.
    if (variant >= 0 && variant < 3)
        brush.params.blendVariant = variant;
    brush.valid = 1;
    if (listener_ != nullptr)
        listener_->showBrush(brush, false);
    if (set_ != nullptr) {
        if (quiet)
            set_->refresh(true);
        else
            set_->commitEdits(true, true);
    }
    return true;
}

bool BrushEnds::setExtMode(std::int32_t value) {
    PenMethodObj &brush = current();
    const MtdParamDesc *desc = MtdParamDesc::find(brush.params);
    if (desc == nullptr || !desc->selectChoice(brush.params, value))
        return false;
    brush.valid = 1;
    if (listener_ != nullptr)
        listener_->showBrush(brush, !desc->choiceRows.empty());
    if (set_ != nullptr)
        set_->commitEdits(true, true);
    return true;
}

PenMethodObj &BrushEnds::prepareStrokeBrush(PaperIF *paper) {
    syncTip();
    PenMethodObj &brush = current();
    // Cleared first, so that a null or invalid paper, or a layer whose info cannot be read, does
    // not leave the flags of an earlier stroke in the brush.
    brush.params.alphaProtect = 0;
    brush.params.colourProtect = 0;
    LayerInfo info;
    if (paper != nullptr && paper->isValid() && paper->layerInfo(paper->activeLayer(), info)) {
        brush.params.alphaProtect = info.attrs.alphaProtect;
        brush.params.colourProtect = info.attrs.colorProtect;
    }
    brush.valid = 1;
    syncTip();
    return brush;
}

std::uint8_t BrushEnds::densityByte() {
    syncTip();
    // Density counts tenths of a percent: 455 becomes 45 and 1000 becomes 100. The clamp keeps the
    // table index within 0 to 100.
    const std::int32_t percent = std::clamp(current().params.density / 10, 0, 100);
    return kByteOfPercent[static_cast<std::size_t>(percent)];
}

// The quotient picks the command list and the remainder the entry in it: kSelectModeFirst +
// kRangeSize + 2 gives list 1, entry 2, so toggleMode(2). This relies on the lists following each
// other without gaps, each kRangeSize long.
bool BrushEnds::runCommand(std::int32_t id) {
    if (id < kSelectModeFirst)
        return false;
    const std::int32_t n = (id - kSelectModeFirst) % kRangeSize;
    switch ((id - kSelectModeFirst) / kRangeSize) {
    case 0:
        return selectMode(n, false, true, false);
    case 1:
        return toggleMode(n);
    case 2:
    case 3: {
        // The low byte is the blend mode and the bits above it the variant, so 0x105 means mode 5,
        // variant 1. A negative value means that the entry has no blend.
        const std::int32_t packed = BlendModeTable::shortcutMode(n);
        if (packed < 0)
            return false;
        const bool toggle = id >= kToggleBlendFirst;
        return toggle ? toggleBlend(packed & 0xFF, packed >> 8)
                      : setBlend(packed & 0xFF, packed >> 8, false);
    }
    default:
        return false;
    }
}

// Also false when brush is not valid, because copyBrush refuses it and leaves the eraser brush
// alone.
bool BrushEnds::holdEraserBrush(const PenMethodObj &brush) {
    return isPenEnd_ && copyBrush(eraserEnd_, brush);
}

} // namespace morvane
