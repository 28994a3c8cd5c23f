#include "core/cmd/layerUndoRecord.h"

#include "core/base/blkPlanes.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

namespace {

std::int32_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}

std::int32_t high16(std::int32_t v) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
}

} // namespace

namespace {

// Moves the block's object into a holder of the record; false when the object is not a T.
template <class T> bool takeObject(UndoObject &object, std::unique_ptr<T> &into) {
    if (!object.get<T>())
        return false;
    into = object.take<T>();
    return true;
}

} // namespace

LayerUndoRecord::LayerUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindLayer, setup) {}

LayerUndoRecord::~LayerUndoRecord() = default;

LayerUndoRecord::Pattern LayerUndoRecord::patternOf(std::uint8_t op) {
    switch (op) {
    case kLayerOpNew:
    case kLayerOpDuplicate:
    case kLayerOpOffsetCopy:
    case kLayerOpColorFromMask:
    case kLayerOpFromImage:
    case kLayerOpNewFromMask:
        return Pattern::Toggle;
    case kLayerOpDelete:
        return Pattern::ReverseToggle;
    case kLayerOpMove:
    case kLayerOpMoveToLevel:
        return Pattern::Move;
    case kLayerOpOffset:
        return Pattern::SwapBoth;
    case kLayerOpOffsetMask:
    case kLayerOpOffsetPart:
    case kLayerOpMatrixMask:
    case kLayerOpCornersMask:
        return Pattern::SwapMask;
    case kLayerOpOffsetMaskCopy:
        return Pattern::ToggleMask;
    case kLayerOpColor:
        return Pattern::Color;
    case kLayerOpTexture:
        return Pattern::Texture;
    case kLayerOpMoveFolder:
        return Pattern::MoveRun;
    case kLayerOpFolderLevel:
        return Pattern::DepthShift;
    case kLayerOpReleaseFolder:
        return Pattern::FolderRemoval;
    case kLayerOpDeleteFolder:
        return Pattern::RunRemoval;
    case kLayerOpOffsetFolder:
        return Pattern::RunExchange;
    case kLayerOpOffsetFolderMask:
        return Pattern::RunExchangeMask;
    case kLayerOpDuplicateFolder:
        return Pattern::RunInsertion;
    case kLayerOpMergeFolder:
    case kLayerOpMergeClipGroup:
    case kLayerOpMergeAll:
        return Pattern::Collapse;
    case kLayerOpFolderMatrix:
    case kLayerOpFolderCorners:
        return Pattern::StoredExchange;
    case kLayerOpFolderMatrixMask:
    case kLayerOpFolderCornersMask:
        return Pattern::StoredExchangeMask;
    case kLayerOpMergeRemove:
        return Pattern::MergePair;
    case kLayerOpMergeEmpty:
        return Pattern::DoubleExchange;
    case kLayerOpSplitByMask:
        return Pattern::ReplaceAndAdd;
    case kLayerOpDropPlanes:
        return Pattern::ExtraPlanes;
    case kLayerOpMaskIntoPlane:
    case kLayerOpFillPlane:
    case kLayerOpInvertPlane:
        return Pattern::Channel;
    case kLayerOpAttributes:
        return Pattern::Attributes;
    default:
        break;
    }
    // Every other replacement of one layer, the filters included.
    if (op >= kLayerOpResample && op <= kLayerOpFilterLast)
        return Pattern::Swap;
    return Pattern::None;
}

bool LayerUndoRecord::rememberAt(Slot &slot, std::int32_t index) {
    slot.listed = layers_->at(index);
    return slot.listed != nullptr;
}

bool LayerUndoRecord::holdAt(Slot &slot, UndoObject &object, std::int32_t index) {
    if (!object.get<LayerBase>() || (slot.listed == nullptr && layers_->at(index) == nullptr))
        return false;
    slot.owned = object.take<LayerBase>();
    return true;
}

bool LayerUndoRecord::holdMask(UndoObject &object, std::int32_t index) {
    listedMask_ = masks_->at(index);
    if (!listedMask_ || !object.get<Mask>())
        return false;
    index2_ = index;
    mask_ = object.take<Mask>();
    return true;
}

bool LayerUndoRecord::capture(UndoInfo &info) {
    const Pattern pattern = patternOf(info.op);
    if (pattern == Pattern::None || !paper_ || !captureStates(info))
        return false;
    const std::int32_t layer = info.layer, second = info.second, mask = info.mask;
    const std::int32_t last = layers_->count() - 1;
    // Everything is checked before anything is taken from the block: a refused block keeps
    // its objects for the handler.
    bool ok = true;
    switch (pattern) {
    case Pattern::Toggle:
        index_ = info.op == kLayerOpDuplicate                                        ? second
                 : (info.op == kLayerOpOffsetCopy || info.op == kLayerOpNewFromMask) ? layer + 1
                                                                                     : layer;
        ok = rememberAt(first_, index_);
        break;
    case Pattern::ToggleMask:
        index_ = layer + 1;
        ok = rememberAt(first_, index_) && info.obj2.get<Mask>() && holdMask(info.obj2, mask);
        break;
    case Pattern::ReverseToggle:
    case Pattern::FolderRemoval:
        index_ = layer;
        p1_ = info.count;
        ok = layer >= 0 && layer <= last + 1 && info.obj1.get<LayerBase>();
        if (ok) {
            first_.owned = info.obj1.take<LayerBase>();
            first_.listed = first_.owned.get();
        }
        break;
    case Pattern::Swap:
    case Pattern::SwapBoth:
        // A merge that keeps the upper layer replaced only the lower one.
        index_ = info.op == kLayerOpMergeKeep ? second : layer;
        ok = rememberAt(first_, index_) &&
             holdAt(first_, info.op == kLayerOpMergeKeep ? info.obj2 : info.obj1, index_);
        break;
    case Pattern::SwapMask:
        index_ = layer;
        ok = rememberAt(first_, layer) && info.obj1.get<LayerBase>() && info.obj2.get<Mask>() &&
             masks_->at(mask) && holdAt(first_, info.obj1, layer) && holdMask(info.obj2, mask);
        break;
    case Pattern::Move:
    case Pattern::MoveRun: {
        // The row before and after; a layer moved to another level keeps its depth before and
        // after, a folder its depths and its members.
        const bool run = pattern == Pattern::MoveRun;
        index_ = std::min(layer, second);
        p0_ = layer;
        p1_ = second;
        p2_ = run ? info.depths : info.oldValue;
        p3_ = run ? info.count : info.value;
        ok = rememberAt(first_, second);
        break;
    }
    case Pattern::DepthShift:
        index_ = layer;
        p0_ = layer;
        p1_ = info.depths;
        p2_ = info.count;
        ok = layer >= 0 && info.count >= 0 && layer + info.count <= last;
        break;
    case Pattern::RunRemoval:
    case Pattern::Collapse:
        // Merging everything keeps its flag and the number of layers it merged.
        p0_ = info.op == kLayerOpMergeAll ? 0 : layer;
        p1_ = info.op == kLayerOpMergeAll ? info.count - 1 : info.count;
        p2_ = info.op == kLayerOpMergeAll ? info.value : 0;
        index_ = std::min(p0_, last);
        ok = index_ >= 0 && takeObject(info.obj1, set_);
        break;
    case Pattern::RunInsertion:
        index_ = layer;
        p0_ = layer;
        p1_ = second;
        p2_ = info.count;
        ok = rememberAt(first_, layer);
        if (ok)
            set_ = std::make_unique<LayerPtrList>();
        break;
    case Pattern::RunExchange:
    case Pattern::StoredExchange:
        index_ = layer;
        ok = rememberAt(first_, layer) && takeObject(info.obj1, set_);
        break;
    case Pattern::RunExchangeMask:
    case Pattern::StoredExchangeMask:
        index_ = layer;
        p0_ = info.count;
        ok = rememberAt(first_, index_) && info.obj1.get<LayerPtrList>() && info.obj2.get<Mask>() &&
             masks_->at(mask) && holdMask(info.obj2, mask) && takeObject(info.obj1, set_);
        break;
    case Pattern::MergePair:
    case Pattern::DoubleExchange:
        index_ = second;
        index2_ = layer;
        ok = rememberAt(first_, second) && info.obj1.get<LayerBase>() && info.obj2.get<LayerBase>();
        if (ok && pattern == Pattern::DoubleExchange)
            ok = rememberAt(second_, layer);
        if (ok) {
            first_.owned = info.obj2.take<LayerBase>();
            second_.owned = info.obj1.take<LayerBase>();
            if (pattern == Pattern::MergePair)
                second_.listed = second_.owned.get();
        }
        break;
    case Pattern::ReplaceAndAdd:
        index_ = layer;
        index2_ = layer + 1;
        ok = rememberAt(first_, layer) && rememberAt(second_, layer + 1) &&
             holdAt(first_, info.obj1, layer);
        break;
    case Pattern::Color:
        index_ = layer;
        p0_ = info.value;
        p1_ = info.oldValue;
        ok = rememberAt(first_, layer);
        break;
    case Pattern::Texture:
        index_ = layer;
        ok = rememberAt(first_, layer);
        if (ok)
            texture_ = info.obj1.take<PatternParams>();
        break;
    case Pattern::ExtraPlanes:
        index_ = layer;
        ok = rememberAt(first_, layer) && takeObject(info.obj1, planeList_);
        break;
    case Pattern::Channel:
        index_ = layer;
        ok = rememberAt(first_, layer) && takeObject(info.obj1, plane_);
        break;
    case Pattern::Attributes:
        index_ = layer;
        ok = rememberAt(first_, layer) && info.obj1.get<LayerAttrs>();
        if (ok) {
            attrs_ = *info.obj1.get<LayerAttrs>();
            name_ = info.obj2.take<std::string>();
        }
        break;
    case Pattern::None:
        ok = false;
        break;
    }
    if (!ok)
        return false;
    op_ = info.op;
    // These redraw the whole paper.
    const bool whole = info.op == kLayerOpMergeAll ||
                       (info.op >= kLayerOpMaskIntoPlane && info.op <= kLayerOpCropToPaper);
    rect_ = whole ? Box{} : info.rect;
    return true;
}

bool LayerUndoRecord::unlink(Slot &slot, std::int32_t index) {
    if (slot.owned || layers_->at(index) == nullptr || layers_->at(index) != slot.listed)
        return false;
    return layers_->detachAt(index, &slot.owned);
}

bool LayerUndoRecord::insert(Slot &slot, std::int32_t index) {
    if (!slot.owned || index < 0 || index > layers_->count())
        return false;
    return layers_->insertAt(index, std::move(slot.owned)) == index;
}

bool LayerUndoRecord::swap(Slot &slot, std::int32_t index) {
    LayerBase *there = layers_->at(index);
    if (!slot.owned || there == nullptr || there != slot.listed)
        return false;
    LayerBase *incoming = slot.owned.get();
    layers_->swapAt(index, slot.owned);
    incoming->setIndex(index);
    slot.listed = incoming;
    return true;
}

bool LayerUndoRecord::swapMask() {
    Mask *there = masks_->at(index2_);
    if (!mask_ || there == nullptr || there != listedMask_)
        return false;
    Mask *incoming = mask_.get();
    std::unique_ptr<Mask> old;
    if (!masks_->replaceAt(index2_, std::move(mask_), &old))
        return false;
    mask_ = std::move(old);
    listedMask_ = incoming;
    return true;
}

bool LayerUndoRecord::toggle(Slot &slot, std::int32_t index, bool in) {
    return in ? insert(slot, index) : unlink(slot, index);
}

bool LayerUndoRecord::shiftDepths(std::int32_t first, std::int32_t count, std::int32_t delta) {
    if (first < 0 || count < 0 || first + count > layers_->count())
        return false;
    for (std::int32_t i = first; i < first + count; ++i)
        layers_->at(i)->setDepth(layers_->at(i)->depth() + delta);
    return true;
}

bool LayerUndoRecord::moveRun(bool redo) {
    const std::int32_t from = p0_, to = p1_, count = p3_;
    const std::int32_t oldDepth = low16(p2_), newDepth = high16(p2_);
    if (redo)
        return layers_->moveLayers(from, to, newDepth, count) == to;
    if (to < from)
        return layers_->moveLayers(to, from + count, oldDepth, count) == from + count;
    return layers_->moveLayers(to - count, from, oldDepth, count) == from;
}

bool LayerUndoRecord::collapse(bool redo) {
    // The held set is a queue: its head goes into the row, the row's layer to its tail.
    if (!set_ || set_->empty() || layers_->at(p0_) == nullptr || p1_ < 0)
        return false;
    if (redo ? p1_ > layers_->count() - 1 - p0_ : set_->count() < p1_ + 1)
        return false;
    std::unique_ptr<LayerBase> head = set_->takeHead();
    head->setIndex(p0_);
    layers_->swapAt(p0_, head);
    set_->append(std::move(head));
    for (std::int32_t k = 0; k < p1_; ++k) {
        if (redo) {
            std::unique_ptr<LayerBase> removed;
            if (!layers_->detachAt(p0_ + 1, &removed))
                return false;
            set_->append(std::move(removed));
        } else if (layers_->insertAt(p0_ + 1 + k, set_->takeHead()) != p0_ + 1 + k) {
            return false;
        }
    }
    return true;
}

bool LayerUndoRecord::exchangeChannel() {
    LayerBase *layer = layers_->at(index_);
    if (!plane_ || !plane_->isValid() || layer != first_.listed || !layer->image())
        return false;
    std::unique_ptr<BlkImgChannel> old;
    if (!layer->image()->replacePlane(layer->alphaPlaneIndex(), plane_, &old))
        return false;
    plane_ = std::move(old);
    layer->updateThumbnail(layer->rect());
    return true;
}

bool LayerUndoRecord::exchangeAttributes() {
    LayerBase *layer = layers_->at(index_);
    if (layer != first_.listed)
        return false;
    std::swap(layer->attrs(), attrs_);
    if (name_) {
        std::string previous = layer->name();
        layer->setName(std::move(*name_));
        *name_ = std::move(previous);
    }
    return true;
}

bool LayerUndoRecord::run(Pattern pattern, bool redo, UndoResult &result) {
    switch (pattern) {
    case Pattern::Toggle:
        return toggle(first_, index_, redo);
    case Pattern::ReverseToggle:
        return toggle(first_, index_, !redo);
    case Pattern::Swap:
    case Pattern::SwapBoth:
        return swap(first_, index_);
    case Pattern::SwapMask:
        if (!swap(first_, index_) || !swapMask())
            return false;
        result.flags |= kUndoDrawMask;
        return true;
    case Pattern::ToggleMask:
        if (!toggle(first_, index_, redo) || !swapMask())
            return false;
        result.flags |= kUndoDrawMask;
        return true;
    case Pattern::Move: {
        const std::int32_t from = redo ? p0_ : p1_, to = redo ? p1_ : p0_;
        if (layers_->at(from) == nullptr || layers_->moveLayer(from, to) != to)
            return false;
        if (op_ == kLayerOpMoveToLevel)
            layers_->at(to)->setDepth(redo ? p3_ : p2_);
        return true;
    }
    case Pattern::MoveRun:
        return moveRun(redo);
    case Pattern::DepthShift: {
        const std::int32_t delta = high16(p1_) - low16(p1_);
        return shiftDepths(p0_, p2_ + 1, redo ? delta : -delta);
    }
    case Pattern::FolderRemoval:
        if (redo)
            return unlink(first_, index_) && shiftDepths(index_, p1_, -1);
        return insert(first_, index_) && shiftDepths(index_ + 1, p1_, 1);
    case Pattern::RunRemoval:
        if (redo)
            return set_->empty() && layers_->removeLayers(p0_, p1_ + 1, *set_);
        return set_->count() == p1_ + 1 && layers_->insertLayers(p0_, p1_ + 1, *set_);
    case Pattern::RunInsertion:
        if (redo)
            return set_->count() == p2_ + 1 && layers_->insertLayers(p1_, p2_ + 1, *set_);
        return set_->empty() && layers_->removeLayers(p1_, p2_ + 1, *set_);
    case Pattern::RunExchange:
        return layers_->swapLayerRun(index_, *set_) == set_->count();
    case Pattern::RunExchangeMask:
        if (layers_->swapLayerRun(index_ + 1, *set_) != p0_ || !swapMask())
            return false;
        result.flags |= kUndoDrawMask;
        return true;
    case Pattern::StoredExchange:
        return layers_->swapStoredLayers(*set_) == set_->count();
    case Pattern::StoredExchangeMask:
        if (layers_->swapStoredLayers(*set_) != set_->count() || !swapMask())
            return false;
        result.flags |= kUndoDrawMask;
        return true;
    case Pattern::MergePair:
        return swap(first_, index_) && toggle(second_, index2_, !redo);
    case Pattern::DoubleExchange:
        return swap(first_, index_) && swap(second_, index2_);
    case Pattern::ReplaceAndAdd:
        return swap(first_, index_) && toggle(second_, index2_, redo);
    case Pattern::Collapse:
        return collapse(redo);
    case Pattern::Color: {
        LayerBase *layer = layers_->at(index_);
        if (layer != first_.listed)
            return false;
        layer->setColor(static_cast<std::uint32_t>(redo ? p0_ : p1_));
        return true;
    }
    case Pattern::Texture: {
        LayerBase *layer = layers_->at(index_);
        if (layer != first_.listed)
            return false;
        std::unique_ptr<PatternParams> previous;
        layer->setTexture(std::move(texture_), &previous);
        texture_ = std::move(previous);
        return true;
    }
    case Pattern::ExtraPlanes: {
        LayerBase *layer = layers_->at(index_);
        if (layer != first_.listed)
            return false;
        layer->swapExtraPlanes(planeList_);
        return true;
    }
    case Pattern::Channel:
        return exchangeChannel();
    case Pattern::Attributes:
        return exchangeAttributes();
    case Pattern::None:
        break;
    }
    return false;
}

bool LayerUndoRecord::apply(UndoResult &result, std::int32_t direction) {
    const Pattern pattern = patternOf(op_);
    const bool redo = direction == kRedo;
    if (!run(pattern, redo, result))
        return false;
    flipState();
    switch (pattern) {
    case Pattern::Move:
    case Pattern::MoveRun:
        markCache(CacheRule::From, std::min(p0_, p1_));
        break;
    case Pattern::RunInsertion:
        markCache(CacheRule::From, p1_);
        break;
    case Pattern::Swap:
    case Pattern::SwapBoth:
    case Pattern::SwapMask:
    case Pattern::ExtraPlanes:
    case Pattern::Channel:
        markCache(CacheRule::Same, index_);
        break;
    case Pattern::DepthShift:
    case Pattern::Color:
    case Pattern::Texture:
    case Pattern::Attributes:
        break;
    default:
        markCache(CacheRule::From, index_);
        break;
    }
    finishLayerOp(result, direction, rect_);
    if (result.flags & kUndoDrawMask)
        finishMaskOp(result, direction, nullptr);
    return true;
}

} // namespace morvane
