#include "core/cmd/undoRecord.h"

#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

UndoRecord::UndoRecord(std::int32_t kind, const UndoRecordSetup &setup)
    : kind_(kind), serial_(setup.serial), owner_(setup.owner), paper_(setup.paper),
      layers_(setup.paper ? &setup.paper->layers() : nullptr),
      masks_(setup.paper ? &setup.paper->masks() : nullptr), cache_(setup.cache) {}

bool UndoRecord::isValid() const {
    return bound && owner_ != nullptr && op_ != 0;
}

bool UndoRecord::undo(UndoResult &result) {
    if (!isValid() || state_ != 0)
        return false;
    const Chosen before = chosen();
    if (!apply(kUndo))
        return false;
    restoreNameCounters(kUndo);
    fillResult(result, change_.reversed(), before);
    return true;
}

bool UndoRecord::redo(UndoResult &result) {
    if (!isValid() || state_ != 1)
        return false;
    const Chosen before = chosen();
    if (!apply(kRedo))
        return false;
    restoreNameCounters(kRedo);
    fillResult(result, change_, before);
    return true;
}

UndoRecord::Chosen UndoRecord::chosen() const {
    if (!paper_)
        return {};
    return {paper_->currentLayer(), paper_->currentMask(), paper_->secondMask()};
}

void UndoRecord::fillResult(UndoResult &result, const ChangeReport &change, const Chosen &before) {
    result.change = change;
    // The layer or masks the record chooses may not be those the command left chosen: others
    // were chosen in between (the second mask in the mask window, without a command).
    const Chosen now = chosen();
    if (now.layer != before.layer)
        result.change.parts |= ChangeReport::kCurrentLayer;
    if (now.mask != before.mask || now.secondMask != before.secondMask)
        result.change.parts |= ChangeReport::kMaskList;
    result.record = this;
    result.kind = kind_;
    result.op = op_;
}

bool UndoRecord::captureStates(const UndoInfo &info) {
    if (info.kind() != static_cast<std::uint32_t>(kind_))
        return false;
    before_ = info.before;
    after_ = info.after;
    change_ = changeReportOf(info);
    return true;
}

void UndoRecord::restoreCurrentLayer(std::int32_t direction) {
    const UndoState &s = direction == kRedo ? after_ : before_;
    const std::int32_t count = layers_->count();
    paper_->setCurrentLayer(count <= 0 ? 0 : std::clamp(s.currentLayer, 0, count - 1), false);
}

void UndoRecord::restoreMasks(std::int32_t direction) {
    const UndoState &s = direction == kRedo ? after_ : before_;
    paper_->setCurrentMask(s.currentMask);
    paper_->setSecondMask(s.secondMask);
}

// A command that drew a default name gives its number back when undone, so the next new
// layer or mask is named as it would be had the command never run (a replayed recording,
// which holds no undone commands, names it so too).
void UndoRecord::restoreNameCounters(std::int32_t direction) {
    const UndoState &s = direction == kRedo ? after_ : before_;
    if (!paper_)
        return;
    if (s.layerNames >= 0 && s.folderNames >= 0)
        layers_->setNameCounters(s.layerNames, s.folderNames);
    if (s.maskNames >= 0)
        masks_->setNameCounter(s.maskNames);
}

void UndoRecord::finishLayerOp(std::int32_t direction) {
    restoreCurrentLayer(direction);
    layers_->renumber();
}

void UndoRecord::finishMaskOp(std::int32_t direction, std::int32_t mask, const Box *rect,
                              bool drawMaskChanged) {
    restoreMasks(direction);
    // The selection draws from the current mask: it follows when that mask changed.
    if (drawMaskChanged && paper_->currentMask() == mask && cache_)
        paper_->loadDrawMask(mask, *cache_, rect);
    masks_->renumber();
}

void UndoRecord::markCache(CacheRule rule, std::int32_t index) {
    if (!cache_)
        return;
    const std::int32_t cached = cache_->cachedLayer();
    if (cached < 0)
        return;
    bool affected = false;
    switch (rule) {
    case CacheRule::From:
        affected = cached >= index;
        break;
    case CacheRule::Same:
        affected = cached == index || index < 0;
        break;
    case CacheRule::All:
        affected = true;
        break;
    }
    if (affected)
        cache_->invalidate();
}

} // namespace morvane
