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

namespace {

std::int32_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}

std::int32_t high16(std::int32_t v) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
}

} // namespace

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

LayerUndoRecord::Capture LayerUndoRecord::captureOf(std::uint8_t op) {
    switch (op) {
    case kLayerOpNew:
    case kLayerOpDuplicate:
    case kLayerOpOffsetCopy:
    case kLayerOpColorFromMask:
    case kLayerOpFromImage:
    case kLayerOpNewFromMask:
        return &LayerUndoRecord::captureAdded;
    case kLayerOpDelete:
        return &LayerUndoRecord::captureRemoved;
    case kLayerOpMove:
    case kLayerOpMoveToLevel:
        return &LayerUndoRecord::captureMoved;
    case kLayerOpOffsetMask:
    case kLayerOpOffsetPart:
    case kLayerOpMatrixMask:
    case kLayerOpCornersMask:
        return &LayerUndoRecord::captureReplacedWithMask;
    case kLayerOpOffsetMaskCopy:
        return &LayerUndoRecord::captureAddedWithMask;
    case kLayerOpColor:
        return &LayerUndoRecord::captureRecoloured;
    case kLayerOpTexture:
        return &LayerUndoRecord::captureRetextured;
    case kLayerOpMoveFolder:
        return &LayerUndoRecord::captureMovedFolder;
    case kLayerOpFolderLevel:
        return &LayerUndoRecord::captureShiftedDepths;
    case kLayerOpReleaseFolder:
        return &LayerUndoRecord::captureRemovedFolder;
    case kLayerOpDeleteFolder:
        return &LayerUndoRecord::captureRemovedRun;
    case kLayerOpOffsetFolder:
        return &LayerUndoRecord::captureExchangedRun;
    case kLayerOpOffsetFolderMask:
        return &LayerUndoRecord::captureExchangedRunWithMask;
    case kLayerOpDuplicateFolder:
        return &LayerUndoRecord::captureInsertedRun;
    case kLayerOpMergeFolder:
    case kLayerOpMergeClipGroup:
    case kLayerOpMergeAll:
        return &LayerUndoRecord::captureCollapsed;
    case kLayerOpFolderMatrix:
    case kLayerOpFolderCorners:
        return &LayerUndoRecord::captureExchangedStored;
    case kLayerOpFolderMatrixMask:
    case kLayerOpFolderCornersMask:
        return &LayerUndoRecord::captureExchangedStoredWithMask;
    case kLayerOpMergeRemove:
        return &LayerUndoRecord::captureMerged;
    case kLayerOpMergeEmpty:
        return &LayerUndoRecord::captureReplacedPair;
    case kLayerOpSplitByMask:
        return &LayerUndoRecord::captureSplit;
    case kLayerOpDropPlanes:
        return &LayerUndoRecord::captureExtraPlanes;
    case kLayerOpMaskIntoPlane:
    case kLayerOpFillPlane:
    case kLayerOpInvertPlane:
        return &LayerUndoRecord::captureAlphaPlane;
    case kLayerOpAttributes:
        return &LayerUndoRecord::captureAttributes;
    default:
        break;
    }
    // Every other replacement of one layer (an offset in place, the filters) included.
    if (op == kLayerOpOffset || (op >= kLayerOpResample && op <= kLayerOpFilterLast))
        return &LayerUndoRecord::captureReplaced;
    return nullptr;
}

bool LayerUndoRecord::capture(UndoInfo &info) {
    const Capture take = captureOf(info.op);
    // Each capture checks everything before it takes anything from the block: a refused
    // block keeps its objects for the handler.
    if (!take || !paper_ || !captureStates(info) || !(this->*take)(info))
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

bool LayerUndoRecord::canHoldMask(const UndoInfo &info) const {
    return info.obj2.get<Mask>() && masks_->at(info.mask);
}

void LayerUndoRecord::holdMask(HeldMask &mask, UndoInfo &info) {
    mask.index = info.mask;
    mask.listed = masks_->at(info.mask);
    mask.owned = info.obj2.take<Mask>();
}

bool LayerUndoRecord::captureAdded(UndoInfo &info) {
    const std::int32_t index = info.op == kLayerOpDuplicate ? info.second
                               : (info.op == kLayerOpOffsetCopy || info.op == kLayerOpNewFromMask)
                                   ? info.layer + 1
                                   : info.layer;
    AddedLayer s{index, {}};
    if (!rememberAt(s.layer, index))
        return false;
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureAddedWithMask(UndoInfo &info) {
    AddedLayerAndMask s{info.layer + 1, {}, {}};
    if (!rememberAt(s.layer, s.index) || !canHoldMask(info))
        return false;
    holdMask(s.mask, info);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureRemoved(UndoInfo &info) {
    if (info.layer < 0 || info.layer > layers_->count() || !info.obj1.get<LayerBase>())
        return false;
    RemovedLayer s{info.layer, {info.obj1.take<LayerBase>(), nullptr}};
    s.layer.listed = s.layer.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureRemovedFolder(UndoInfo &info) {
    if (info.layer < 0 || info.layer > layers_->count() || !info.obj1.get<LayerBase>())
        return false;
    RemovedFolder s{info.layer, {info.obj1.take<LayerBase>(), nullptr}, info.count};
    s.layer.listed = s.layer.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureReplaced(UndoInfo &info) {
    // A merge that keeps the upper layer replaced only the lower one.
    const bool lowerOnly = info.op == kLayerOpMergeKeep;
    UndoObject &old = lowerOnly ? info.obj2 : info.obj1;
    ReplacedLayer s{lowerOnly ? info.second : info.layer, {}};
    if (!rememberAt(s.layer, s.index) || !old.get<LayerBase>())
        return false;
    s.layer.owned = old.take<LayerBase>();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureReplacedWithMask(UndoInfo &info) {
    ReplacedLayerAndMask s{info.layer, {}, {}};
    if (!rememberAt(s.layer, s.index) || !info.obj1.get<LayerBase>() || !canHoldMask(info))
        return false;
    s.layer.owned = info.obj1.take<LayerBase>();
    holdMask(s.mask, info);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureMoved(UndoInfo &info) {
    // A layer moved to another level keeps its depth before and after.
    if (!listedAt(info.second))
        return false;
    step_ = MovedLayer{info.layer, info.second, info.op == kLayerOpMoveToLevel, info.oldValue,
                       info.value};
    return true;
}

bool LayerUndoRecord::captureMovedFolder(UndoInfo &info) {
    if (!listedAt(info.second))
        return false;
    step_ =
        MovedFolder{info.layer, info.second, info.count, low16(info.depths), high16(info.depths)};
    return true;
}

bool LayerUndoRecord::captureShiftedDepths(UndoInfo &info) {
    if (info.layer < 0 || info.count < 0 || info.layer + info.count > layers_->count() - 1)
        return false;
    step_ = ShiftedDepths{info.layer, info.count + 1, high16(info.depths) - low16(info.depths)};
    return true;
}

bool LayerUndoRecord::captureRemovedRun(UndoInfo &info) {
    const std::int32_t cacheRow = std::min(info.layer, layers_->count() - 1);
    if (cacheRow < 0 || !info.obj1.get<LayerPtrList>())
        return false;
    step_ = RemovedRun{info.layer, info.count, cacheRow, info.obj1.take<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::captureInsertedRun(UndoInfo &info) {
    if (!listedAt(info.layer))
        return false;
    // The new layers are in the list now: the held set starts empty.
    step_ = InsertedRun{info.second, info.count, std::make_unique<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::captureExchangedRun(UndoInfo &info) {
    if (!listedAt(info.layer) || !info.obj1.get<LayerPtrList>())
        return false;
    step_ = ExchangedRun{info.layer, info.obj1.take<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::captureExchangedRunWithMask(UndoInfo &info) {
    if (!listedAt(info.layer) || !info.obj1.get<LayerPtrList>() || !canHoldMask(info))
        return false;
    ExchangedRunAndMask s{info.layer, info.count, info.obj1.take<LayerPtrList>(), {}};
    holdMask(s.mask, info);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureExchangedStored(UndoInfo &info) {
    if (!listedAt(info.layer) || !info.obj1.get<LayerPtrList>())
        return false;
    step_ = ExchangedStored{info.layer, info.obj1.take<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::captureExchangedStoredWithMask(UndoInfo &info) {
    if (!listedAt(info.layer) || !info.obj1.get<LayerPtrList>() || !canHoldMask(info))
        return false;
    ExchangedStoredAndMask s{info.layer, info.obj1.take<LayerPtrList>(), {}};
    holdMask(s.mask, info);
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureMerged(UndoInfo &info) {
    // obj2 is the lower layer as it was, obj1 the upper layer the merge removed.
    MergedLayers s{info.second, {}, info.layer, {}};
    if (!rememberAt(s.layer, s.index) || !info.obj1.get<LayerBase>() || !info.obj2.get<LayerBase>())
        return false;
    s.layer.owned = info.obj2.take<LayerBase>();
    s.upper.owned = info.obj1.take<LayerBase>();
    s.upper.listed = s.upper.owned.get();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureReplacedPair(UndoInfo &info) {
    ReplacedPair s{info.second, {}, info.layer, {}};
    if (!rememberAt(s.layer, s.index) || !info.obj1.get<LayerBase>() ||
        !info.obj2.get<LayerBase>() || !rememberAt(s.upper, s.upperIndex))
        return false;
    s.layer.owned = info.obj2.take<LayerBase>();
    s.upper.owned = info.obj1.take<LayerBase>();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureSplit(UndoInfo &info) {
    SplitLayer s{info.layer, {}, {}};
    if (!rememberAt(s.layer, s.index) || !rememberAt(s.added, s.index + 1) ||
        !info.obj1.get<LayerBase>())
        return false;
    s.layer.owned = info.obj1.take<LayerBase>();
    step_ = std::move(s);
    return true;
}

bool LayerUndoRecord::captureCollapsed(UndoInfo &info) {
    // Merging everything starts at row 0; its count is the number of layers it merged.
    const bool all = info.op == kLayerOpMergeAll;
    const std::int32_t first = all ? 0 : info.layer;
    const std::int32_t cacheRow = std::min(first, layers_->count() - 1);
    if (cacheRow < 0 || !info.obj1.get<LayerPtrList>())
        return false;
    step_ = CollapsedRun{first, all ? info.count - 1 : info.count, cacheRow,
                         info.obj1.take<LayerPtrList>()};
    return true;
}

bool LayerUndoRecord::captureRecoloured(UndoInfo &info) {
    LayerBase *layer = listedAt(info.layer);
    if (!layer)
        return false;
    step_ = Recoloured{info.layer, layer, static_cast<std::uint32_t>(info.oldValue),
                       static_cast<std::uint32_t>(info.value)};
    return true;
}

bool LayerUndoRecord::captureRetextured(UndoInfo &info) {
    LayerBase *layer = listedAt(info.layer);
    if (!layer)
        return false;
    // No texture in the block: the command took the layer's texture away.
    step_ = Retextured{info.layer, layer, info.obj1.take<PatternParams>()};
    return true;
}

bool LayerUndoRecord::captureExtraPlanes(UndoInfo &info) {
    LayerBase *layer = listedAt(info.layer);
    if (!layer || !info.obj1.get<BlkPlaneGA8>())
        return false;
    step_ = ReplacedExtraPlanes{info.layer, layer, info.obj1.take<BlkPlaneGA8>()};
    return true;
}

bool LayerUndoRecord::captureAlphaPlane(UndoInfo &info) {
    LayerBase *layer = listedAt(info.layer);
    if (!layer || !info.obj1.get<BlkImgChannel>())
        return false;
    step_ = ReplacedAlphaPlane{info.layer, layer, info.obj1.take<BlkImgChannel>()};
    return true;
}

bool LayerUndoRecord::captureAttributes(UndoInfo &info) {
    LayerBase *layer = listedAt(info.layer);
    if (!layer || !info.obj1.get<LayerAttrs>())
        return false;
    step_ = ChangedAttributes{info.layer, layer, *info.obj1.get<LayerAttrs>(),
                              info.obj2.take<std::string>()};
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
