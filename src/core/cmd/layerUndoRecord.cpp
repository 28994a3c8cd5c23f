#include "core/cmd/layerUndoRecord_p.h"

#include "core/base/blkPlanes.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

using namespace layerUndo;

LayerUndoRecord::LayerUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindLayer, setup) {}

LayerUndoRecord::~LayerUndoRecord() = default;

bool LayerUndoRecord::ownsLayer() const {
    return std::visit(
        [](const auto &s) {
            if constexpr (requires { s.layer.owned; })
                return s.layer.owned != nullptr;
            else
                return false;
        },
        step_);
}

bool LayerUndoRecord::capture(UndoInfo &info) {
    // Each take checks everything before it takes anything from the change: a refused change
    // keeps its objects for the handler.
    if (info.op == 0 || info.op > kLayerOpFilterLast || !paper_ || !captureStates(info) ||
        !std::visit([this](auto &change) { return take(change); }, info.change))
        return false;
    op_ = info.op;
    // These redraw the whole paper.
    const bool whole = info.op == kLayerOpMergeAll ||
                       (info.op >= kLayerOpMaskIntoPlane && info.op <= kLayerOpCropToPaper);
    rect_ = whole ? Box{} : info.rect;
    return true;
}

bool LayerUndoRecord::rememberAt(Slot &slot, std::int32_t index) {
    slot.listed = layers_->at(index);
    return slot.listed != nullptr;
}

LayerBase *LayerUndoRecord::listedAt(std::int32_t index) const {
    return layers_->at(index);
}

bool LayerUndoRecord::canHoldMask(const undoChange::OldMask &mask) const {
    return mask.mask && masks_->at(mask.index);
}

void LayerUndoRecord::holdMask(HeldMask &held, undoChange::OldMask &mask) {
    held.index = mask.index;
    held.listed = masks_->at(mask.index);
    held.owned = std::move(mask.mask);
}

bool LayerUndoRecord::take(undoChange::AddedLayer &c) {
    AddedLayer s{c.index, {}};
    if (!rememberAt(s.layer, s.index))
        return false;
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::AddedLayerAndMask &c) {
    AddedLayerAndMask s{c.index, {}, {}};
    if (!rememberAt(s.layer, s.index) || !canHoldMask(c.mask))
        return false;
    holdMask(s.mask, c.mask);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::RemovedLayer &c) {
    if (c.index < 0 || c.index > layers_->count() || !c.layer)
        return false;
    RemovedLayer s{c.index, {std::move(c.layer), nullptr}};
    s.layer.listed = s.layer.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::RemovedFolder &c) {
    if (c.index < 0 || c.index > layers_->count() || !c.folder)
        return false;
    RemovedFolder s{c.index, {std::move(c.folder), nullptr}, c.members};
    s.layer.listed = s.layer.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::ReplacedLayer &c) {
    ReplacedLayer s{c.index, {}};
    if (!rememberAt(s.layer, s.index) || !c.old)
        return false;
    s.layer.owned = std::move(c.old);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::ReplacedLayerAndMask &c) {
    ReplacedLayerAndMask s{c.index, {}, {}};
    if (!rememberAt(s.layer, s.index) || !c.old || !canHoldMask(c.mask))
        return false;
    s.layer.owned = std::move(c.old);
    holdMask(s.mask, c.mask);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::MovedLayer &c) {
    if (!listedAt(c.to))
        return false;
    step_ = c;
    return true;
}

bool LayerUndoRecord::take(undoChange::MovedFolder &c) {
    if (!listedAt(c.to))
        return false;
    step_ = c;
    return true;
}

bool LayerUndoRecord::take(undoChange::ShiftedDepths &c) {
    if (c.first < 0 || c.rows < 1 || c.first + c.rows > layers_->count())
        return false;
    step_ = c;
    return true;
}

bool LayerUndoRecord::take(undoChange::RemovedRun &c) {
    const std::int32_t cacheRow = std::min(c.first, layers_->count() - 1);
    if (cacheRow < 0 || !c.removed)
        return false;
    step_ = RemovedRun{c.first, c.extra, cacheRow, std::move(c.removed)};
    return true;
}

bool LayerUndoRecord::take(undoChange::InsertedRun &c) {
    if (!listedAt(c.first))
        return false;
    // The new layers are in the list now: the held set starts empty.
    step_ = InsertedRun{c.first, c.extra, std::make_unique<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::take(undoChange::ExchangedRun &c) {
    if (!listedAt(c.index) || !c.old)
        return false;
    step_ = ExchangedRun{c.index, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::ExchangedRunAndMask &c) {
    if (!listedAt(c.index) || !c.old || !canHoldMask(c.mask))
        return false;
    ExchangedRunAndMask s{c.index, c.rows, std::move(c.old), {}};
    holdMask(s.mask, c.mask);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::ExchangedStored &c) {
    if (!listedAt(c.index) || !c.old)
        return false;
    step_ = ExchangedStored{c.index, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::ExchangedStoredAndMask &c) {
    if (!listedAt(c.index) || !c.old || !canHoldMask(c.mask))
        return false;
    ExchangedStoredAndMask s{c.index, std::move(c.old), {}};
    holdMask(s.mask, c.mask);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::MergedLayers &c) {
    MergedLayers s{c.index, {}, c.upperIndex, {}};
    if (!rememberAt(s.layer, s.index) || !c.upper || !c.old)
        return false;
    s.layer.owned = std::move(c.old);
    s.upper.owned = std::move(c.upper);
    s.upper.listed = s.upper.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::ReplacedPair &c) {
    ReplacedPair s{c.index, {}, c.upperIndex, {}};
    if (!rememberAt(s.layer, s.index) || !c.upperOld || !c.old ||
        !rememberAt(s.upper, s.upperIndex))
        return false;
    s.layer.owned = std::move(c.old);
    s.upper.owned = std::move(c.upperOld);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::SplitLayer &c) {
    SplitLayer s{c.index, {}, {}};
    if (!rememberAt(s.layer, s.index) || !rememberAt(s.added, s.index + 1) || !c.old)
        return false;
    s.layer.owned = std::move(c.old);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::take(undoChange::CollapsedRun &c) {
    const std::int32_t cacheRow = std::min(c.first, layers_->count() - 1);
    if (cacheRow < 0 || !c.old)
        return false;
    step_ = CollapsedRun{c.first, c.extra, cacheRow, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::Recoloured &c) {
    LayerBase *layer = listedAt(c.index);
    if (!layer)
        return false;
    step_ = Recoloured{c.index, layer, c.colourBefore, c.colourAfter};
    return true;
}

bool LayerUndoRecord::take(undoChange::Retextured &c) {
    LayerBase *layer = listedAt(c.index);
    if (!layer)
        return false;
    // No texture in the change: the command took the layer's texture away.
    step_ = Retextured{c.index, layer, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::ReplacedExtraPlanes &c) {
    LayerBase *layer = listedAt(c.index);
    if (!layer || !c.old)
        return false;
    step_ = ReplacedExtraPlanes{c.index, layer, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::ReplacedAlphaPlane &c) {
    LayerBase *layer = listedAt(c.index);
    if (!layer || !c.old)
        return false;
    step_ = ReplacedAlphaPlane{c.index, layer, std::move(c.old)};
    return true;
}

bool LayerUndoRecord::take(undoChange::ChangedAttributes &c) {
    LayerBase *layer = listedAt(c.index);
    if (!layer)
        return false;
    step_ = ChangedAttributes{c.index, layer, c.old, std::move(c.oldName)};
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

bool LayerUndoRecord::swapMask(HeldMask &mask, UndoResult &result) {
    Mask *there = masks_->at(mask.index);
    if (!mask.owned || there == nullptr || there != mask.listed)
        return false;
    Mask *incoming = mask.owned.get();
    std::unique_ptr<Mask> old;
    if (!masks_->replaceAt(mask.index, std::move(mask.owned), &old))
        return false;
    mask.owned = std::move(old);
    mask.listed = incoming;
    result.flags |= kUndoDrawMask;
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

bool LayerUndoRecord::restore(AddedLayer &s, bool redo, UndoResult &) {
    if (!toggle(s.layer, s.index, redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(AddedLayerAndMask &s, bool redo, UndoResult &result) {
    if (!toggle(s.layer, s.index, redo) || !swapMask(s.mask, result))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(RemovedLayer &s, bool redo, UndoResult &) {
    if (!toggle(s.layer, s.index, !redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(RemovedFolder &s, bool redo, UndoResult &) {
    const bool ok = redo ? unlink(s.layer, s.index) && shiftDepths(s.index, s.members, -1)
                         : insert(s.layer, s.index) && shiftDepths(s.index + 1, s.members, 1);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedLayer &s, bool, UndoResult &) {
    if (!swap(s.layer, s.index))
        return false;
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedLayerAndMask &s, bool, UndoResult &result) {
    if (!swap(s.layer, s.index) || !swapMask(s.mask, result))
        return false;
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(MovedLayer &s, bool redo, UndoResult &) {
    const std::int32_t from = redo ? s.from : s.to, to = redo ? s.to : s.from;
    if (layers_->at(from) == nullptr || layers_->moveLayer(from, to) != to)
        return false;
    if (s.setsDepth)
        layers_->at(to)->setDepth(redo ? s.depthAfter : s.depthBefore);
    markCache(CacheRule::From, std::min(s.from, s.to));
    return true;
}

bool LayerUndoRecord::restore(MovedFolder &s, bool redo, UndoResult &) {
    bool ok = false;
    if (redo)
        ok = layers_->moveLayers(s.from, s.to, s.depthAfter, s.members) == s.to;
    else if (s.to < s.from)
        ok = layers_->moveLayers(s.to, s.from + s.members, s.depthBefore, s.members) ==
             s.from + s.members;
    else
        ok = layers_->moveLayers(s.to - s.members, s.from, s.depthBefore, s.members) == s.from;
    if (!ok)
        return false;
    markCache(CacheRule::From, std::min(s.from, s.to));
    return true;
}

bool LayerUndoRecord::restore(ShiftedDepths &s, bool redo, UndoResult &) {
    return shiftDepths(s.first, s.rows, redo ? s.delta : -s.delta);
}

bool LayerUndoRecord::restore(RemovedRun &s, bool redo, UndoResult &) {
    const bool ok = redo ? s.held->empty() && layers_->removeLayers(s.first, s.extra + 1, *s.held)
                         : s.held->count() == s.extra + 1 &&
                               layers_->insertLayers(s.first, s.extra + 1, *s.held);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.cacheRow);
    return true;
}

bool LayerUndoRecord::restore(InsertedRun &s, bool redo, UndoResult &) {
    const bool ok = redo ? s.held->count() == s.extra + 1 &&
                               layers_->insertLayers(s.first, s.extra + 1, *s.held)
                         : s.held->empty() && layers_->removeLayers(s.first, s.extra + 1, *s.held);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.first);
    return true;
}

bool LayerUndoRecord::restore(ExchangedRun &s, bool, UndoResult &) {
    if (layers_->swapLayerRun(s.index, *s.held) != s.held->count())
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ExchangedRunAndMask &s, bool, UndoResult &result) {
    if (layers_->swapLayerRun(s.index + 1, *s.held) != s.rows || !swapMask(s.mask, result))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ExchangedStored &s, bool, UndoResult &) {
    if (layers_->swapStoredLayers(*s.held) != s.held->count())
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ExchangedStoredAndMask &s, bool, UndoResult &result) {
    if (layers_->swapStoredLayers(*s.held) != s.held->count() || !swapMask(s.mask, result))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(MergedLayers &s, bool redo, UndoResult &) {
    if (!swap(s.layer, s.index) || !toggle(s.upper, s.upperIndex, !redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedPair &s, bool, UndoResult &) {
    if (!swap(s.layer, s.index) || !swap(s.upper, s.upperIndex))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(SplitLayer &s, bool redo, UndoResult &) {
    if (!swap(s.layer, s.index) || !toggle(s.added, s.index + 1, redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(CollapsedRun &s, bool redo, UndoResult &) {
    LayerPtrList &held = *s.held;
    if (held.empty() || layers_->at(s.first) == nullptr || s.extra < 0)
        return false;
    if (redo ? s.extra > layers_->count() - 1 - s.first : held.count() < s.extra + 1)
        return false;
    // The held set's head goes into the row, the row's layer to its tail.
    std::unique_ptr<LayerBase> head = held.takeHead();
    head->setIndex(s.first);
    layers_->swapAt(s.first, head);
    held.append(std::move(head));
    for (std::int32_t k = 0; k < s.extra; ++k) {
        if (redo) {
            std::unique_ptr<LayerBase> removed;
            if (!layers_->detachAt(s.first + 1, &removed))
                return false;
            held.append(std::move(removed));
        } else if (layers_->insertAt(s.first + 1 + k, held.takeHead()) != s.first + 1 + k) {
            return false;
        }
    }
    markCache(CacheRule::From, s.cacheRow);
    return true;
}

bool LayerUndoRecord::restore(Recoloured &s, bool redo, UndoResult &) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    layer->setColor(redo ? s.colourAfter : s.colourBefore);
    return true;
}

bool LayerUndoRecord::restore(Retextured &s, bool, UndoResult &) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    std::unique_ptr<PatternParams> previous;
    layer->setTexture(std::move(s.texture), &previous);
    s.texture = std::move(previous);
    return true;
}

bool LayerUndoRecord::restore(ReplacedExtraPlanes &s, bool, UndoResult &) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    layer->swapExtraPlanes(s.planes);
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedAlphaPlane &s, bool, UndoResult &) {
    LayerBase *layer = layers_->at(s.index);
    if (!s.plane || !s.plane->isValid() || layer != s.listed || !layer->image())
        return false;
    std::unique_ptr<BlkImgChannel> old;
    if (!layer->image()->replacePlane(layer->alphaPlaneIndex(), s.plane, &old))
        return false;
    s.plane = std::move(old);
    layer->updateThumbnail(layer->rect());
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(ChangedAttributes &s, bool, UndoResult &) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    std::swap(layer->attrs(), s.attrs);
    if (s.name) {
        std::string previous = layer->name();
        layer->setName(std::move(*s.name));
        *s.name = std::move(previous);
    }
    return true;
}

bool LayerUndoRecord::apply(UndoResult &result, std::int32_t direction) {
    const bool redo = direction == kRedo;
    if (!std::visit([&](auto &s) { return restore(s, redo, result); }, step_))
        return false;
    flipState();
    finishLayerOp(result, direction, rect_);
    if (result.flags & kUndoDrawMask) {
        const std::int32_t mask = std::visit(
            [](const auto &s) {
                if constexpr (requires { s.mask.index; })
                    return s.mask.index;
                else
                    return std::int32_t{-1};
            },
            step_);
        finishMaskOp(result, direction, mask, nullptr);
    }
    return true;
}

} // namespace morvane
