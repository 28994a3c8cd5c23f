#include "core/cmd/paperUndoRecord.h"

#include "core/base/appException.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/paper.h"

namespace morvane {

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

} // namespace

PaperUndoRecord::PaperUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindPaper, setup) {}

PaperUndoRecord::~PaperUndoRecord() = default;

bool PaperUndoRecord::capture(UndoInfo &info) {
    if (!paper_)
        return false;
    bool ok = false;
    switch (info.op) {
    case kResolution:
    case kColour:
    case kBackground:
        ok = info.op != kBackground || info.layer >= 0;
        break;
    case kVisibility:
        ok = info.obj1.get<std::vector<std::uint8_t>>() &&
             info.obj2.get<std::vector<std::uint8_t>>();
        break;
    case kResize:
    case kResample:
    case kTrim:
        ok = info.obj2.get<LayerPtrList>() != nullptr;
        break;
    case kCropAll:
        ok = info.obj1.get<LayerPtrList>() != nullptr;
        break;
    case kLayerToMask:
        ok = info.obj1.get<LayerBase>() && info.obj2.get<MaskSlotChange>();
        break;
    case kMaskToLayer:
        ok = layers_->at(info.layer) && info.obj2.get<MaskSlotChange>();
        break;
    default:
        break;
    }
    if (!ok || !captureStates(info))
        return false;
    op_ = info.op;
    index_ = info.layer;
    p0_ = info.oldValue;
    p1_ = info.value;
    switch (op_) {
    case kVisibility:
        visibleBefore_ = std::move(*info.obj1.take<std::vector<std::uint8_t>>());
        visibleAfter_ = std::move(*info.obj2.take<std::vector<std::uint8_t>>());
        break;
    case kResize:
    case kResample:
    case kTrim:
        layerSet_ = info.obj2.take<LayerPtrList>();
        maskSet_ = info.obj3.take<OwnedMaskList>();
        offset_ = info.offset;
        oldSize_ = info.oldSize;
        newSize_ = info.newSize;
        break;
    case kCropAll:
        layerSet_ = info.obj1.take<LayerPtrList>();
        break;
    case kLayerToMask:
        layer_ = info.obj1.take<LayerBase>();
        maskChange_ = std::move(*info.obj2.take<MaskSlotChange>());
        break;
    case kMaskToLayer:
        maskChange_ = std::move(*info.obj2.take<MaskSlotChange>());
        break;
    default:
        break;
    }
    return true;
}

bool PaperUndoRecord::getTransform(std::int32_t direction, double matrix[6]) const {
    if (op_ != kResize && op_ != kResample && op_ != kTrim)
        return false;
    if (direction != 1)
        return true;
    const bool scale = op_ == kResample && oldSize_.w > 0 && oldSize_.h > 0;
    const double values[6] = {scale ? double(newSize_.w) / oldSize_.w : 1.0,
                              0.0,
                              scale ? 0.0 : double(offset_.x),
                              0.0,
                              scale ? double(newSize_.h) / oldSize_.h : 1.0,
                              scale ? 0.0 : double(offset_.y)};
    for (int i = 0; i < 6; ++i)
        matrix[i] = values[i];
    return true;
}

bool PaperUndoRecord::takeLayer() {
    if (layer_ || !layers_->detachAt(index_, &layer_))
        return false;
    layers_->renumber();
    return true;
}

bool PaperUndoRecord::putLayer() {
    if (!layer_ || index_ < 0 || index_ > layers_->count())
        return false;
    if (layers_->insertAt(index_, std::move(layer_)) != index_)
        return false;
    layers_->renumber();
    return true;
}

void PaperUndoRecord::reloadSelection() {
    if (!cache_)
        return;
    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    paper_->loadDrawMask(paper_->currentMask(), *cache_, &whole);
}

bool PaperUndoRecord::exchangeGeometry(UndoResult &result, bool redo) {
    if (!layerSet_ || layerSet_->count() != layers_->count())
        return false;
    if (maskSet_ && maskSet_->count() != masks_->count())
        return false;
    if (layers_->swapLayerRun(0, *layerSet_) != layers_->count())
        return false;
    // Swapping is its own inverse: a later step that fails swaps back, so the paper keeps
    // the canvases of its present size and the record can be taken again.
    if (maskSet_ && !masks_->exchangeAll(*maskSet_)) {
        layers_->swapLayerRun(0, *layerSet_);
        return false;
    }
    if (!failOnMemoryFailure(false, [&] { return paper_->setSize(redo ? newSize_ : oldSize_); })) {
        if (maskSet_)
            masks_->exchangeAll(*maskSet_);
        layers_->swapLayerRun(0, *layerSet_);
        return false;
    }
    result.flags |= kUndoReplaced;
    return true;
}

bool PaperUndoRecord::applyOp(UndoResult &result, bool redo) {
    switch (op_) {
    case kResolution:
        paper_->setResolution(redo ? p1_ : p0_);
        return true;
    case kColour:
        paper_->setPaperColor(static_cast<std::uint32_t>(redo ? p1_ : p0_));
        return true;
    case kBackground:
        paper_->setPaperColor(redo ? kWhite : static_cast<std::uint32_t>(p0_));
        return redo ? putLayer() : takeLayer();
    case kVisibility: {
        const std::vector<std::uint8_t> &flags = redo ? visibleAfter_ : visibleBefore_;
        // Another number of layers means the flags no longer fit: nothing to change.
        if (static_cast<std::int32_t>(flags.size()) == layers_->count())
            for (std::int32_t i = 0; i < layers_->count(); ++i)
                layers_->at(i)->attrs().visible = flags[static_cast<std::size_t>(i)];
        return !flags.empty();
    }
    case kResize:
    case kResample:
    case kTrim:
        return exchangeGeometry(result, redo);
    case kCropAll:
        return layerSet_ && layers_->swapStoredLayers(*layerSet_) == layerSet_->count();
    case kLayerToMask:
        return (redo ? takeLayer() : putLayer()) && maskChange_.apply(*masks_, redo);
    case kMaskToLayer:
        return (redo ? putLayer() : takeLayer()) && maskChange_.apply(*masks_, redo);
    default:
        return false;
    }
}

bool PaperUndoRecord::apply(UndoResult &result, std::int32_t direction) {
    const bool redo = direction == kRedo;
    if (!applyOp(result, redo))
        return false;
    flipState();
    if (op_ == kResolution)
        return true;
    layers_->buildRows();
    restoreCurrentLayer(direction);
    restoreMasks(direction);
    if (cache_)
        cache_->invalidate();
    std::uint32_t &flags = result.flags;
    const std::uint32_t replaced =
        kUndoMaskList | kUndoDrawMask | kUndoWholePaper | kUndoLayerPixels | kUndoLayerList;
    switch (op_) {
    case kColour:
        flags = (flags & ~std::uint32_t{kUndoRect}) | replaced;
        break;
    case kResize:
    case kResample:
    case kTrim:
    case kLayerToMask:
    case kMaskToLayer:
        reloadSelection();
        flags = (flags & ~std::uint32_t{kUndoRect}) | replaced;
        break;
    case kBackground:
        flags &= ~std::uint32_t{kUndoRect | kUndoWholePaper};
        flags |= (index_ == 0 ? 0u : std::uint32_t{kUndoWholePaper}) | kUndoLayerList;
        break;
    case kVisibility:
        flags = (flags & ~std::uint32_t{kUndoRect}) | kUndoWholePaper | kUndoLayerPixels |
                kUndoLayerList;
        break;
    case kCropAll:
        flags |= kUndoLayerList;
        break;
    default:
        break;
    }
    return true;
}

} // namespace morvane
