#include "core/cmd/paperUndoRecord.h"

#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/paper.h"

namespace morvane {

PaperUndoRecord::PaperUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                                 const UndoPaperState &before)
    : StateUndoRecord(paper, cache, op, before) {}

PaperUndoRecord::~PaperUndoRecord() = default;

void PaperUndoRecord::setValues(std::uint32_t before, std::uint32_t after) {
    before_ = before;
    after_ = after;
}

void PaperUndoRecord::setBackground(std::int32_t row, std::uint32_t colourBefore) {
    row_ = row;
    before_ = colourBefore;
}

void PaperUndoRecord::setVisibility(std::vector<std::uint8_t> before,
                                    std::vector<std::uint8_t> after) {
    visibleBefore_ = std::move(before);
    visibleAfter_ = std::move(after);
}

void PaperUndoRecord::setGeometry(std::unique_ptr<LayerPtrList> layers,
                                  std::unique_ptr<OwnedMaskList> masks, Size oldSize, Size newSize,
                                  Point offset) {
    layers_ = std::move(layers);
    masks_ = std::move(masks);
    oldSize_ = oldSize;
    newSize_ = newSize;
    offset_ = offset;
}

void PaperUndoRecord::setCropped(std::unique_ptr<LayerPtrList> layers) {
    layers_ = std::move(layers);
}

void PaperUndoRecord::setLayerAndMask(std::int32_t row, std::unique_ptr<LayerBase> removed,
                                      MaskSlotChange mask) {
    row_ = row;
    layer_ = std::move(removed);
    maskChange_ = std::move(mask);
}

bool PaperUndoRecord::getTransform(std::int32_t direction, float matrix[9]) const {
    if (op() != kResize && op() != kResample && op() != kTrim)
        return false;
    if (direction != 1)
        return true;
    const bool scale = op() == kResample && oldSize_.w > 0 && oldSize_.h > 0;
    const float values[9] = {scale ? float(newSize_.w) / float(oldSize_.w) : 1.0f,
                             0.0f,
                             scale ? 0.0f : float(offset_.x),
                             0.0f,
                             scale ? float(newSize_.h) / float(oldSize_.h) : 1.0f,
                             scale ? 0.0f : float(offset_.y),
                             0.0f,
                             0.0f,
                             1.0f};
    for (int i = 0; i < 9; ++i)
        matrix[i] = values[i];
    return true;
}

bool PaperUndoRecord::setColour(std::uint32_t colour) {
    paper_.setPaperColor(colour);
    return true;
}

bool PaperUndoRecord::takeLayer() {
    if (layer_ || !paper_.layers().detachAt(row_, &layer_))
        return false;
    paper_.layers().renumber();
    return true;
}

bool PaperUndoRecord::putLayer() {
    if (!layer_ || row_ < 0 || row_ > paper_.layers().count())
        return false;
    if (paper_.layers().insertAt(row_, std::move(layer_)) != row_)
        return false;
    paper_.layers().renumber();
    return true;
}

void PaperUndoRecord::reloadSelection() {
    const Box whole{0, 0, paper_.size().w, paper_.size().h};
    paper_.loadDrawMask(paper_.currentMask(), cache_, &whole);
}

bool PaperUndoRecord::exchangeGeometry(UndoResult &result, bool redo) {
    LayerList &layers = paper_.layers();
    if (!layers_ || layers_->count() != layers.count())
        return false;
    if (masks_ && masks_->count() != paper_.masks().count())
        return false;
    if (layers.swapLayerRun(0, *layers_) != layers.count())
        return false;
    if (masks_ && !paper_.masks().exchangeAll(*masks_))
        return false;
    if (!paper_.setSize(redo ? newSize_ : oldSize_))
        return false;
    reloadSelection();
    result.updateFlags |= kUndoGeometry;
    return true;
}

bool PaperUndoRecord::applyOp(UndoResult &result, bool redo) {
    switch (op()) {
    case kResolution:
        paper_.setResolution(static_cast<std::int32_t>(redo ? after_ : before_));
        return true;
    case kColour:
        return setColour(redo ? after_ : before_);
    case kBackground:
        if (redo) {
            setColour(0x00FFFFFF);
            return putLayer();
        }
        setColour(before_);
        return takeLayer();
    case kVisibility: {
        const std::vector<std::uint8_t> &flags = redo ? visibleAfter_ : visibleBefore_;
        LayerList &layers = paper_.layers();
        if (flags.empty())
            return false;
        // Another number of layers means the flags no longer fit: nothing to change.
        if (static_cast<std::int32_t>(flags.size()) == layers.count())
            for (std::int32_t i = 0; i < layers.count(); ++i)
                layers.at(i)->attrs().visible = flags[static_cast<std::size_t>(i)];
        return true;
    }
    case kResize:
    case kResample:
    case kTrim:
        return exchangeGeometry(result, redo);
    case kCropAll:
        return layers_ && paper_.layers().swapStoredLayers(*layers_) == layers_->count();
    case kLayerToMask:
        if (!(redo ? takeLayer() : putLayer()))
            return false;
        return maskChange_.apply(paper_.masks(), redo);
    case kMaskToLayer:
        if (!(redo ? putLayer() : takeLayer()))
            return false;
        return maskChange_.apply(paper_.masks(), redo);
    default:
        return false;
    }
}

bool PaperUndoRecord::apply(UndoResult &result, bool redo) {
    if (!applyOp(result, redo))
        return false;
    if (op() == kResolution)
        return true;
    const UndoPaperState &state = stateFor(redo);
    paper_.layers().buildRows();
    state.restoreLayer(paper_);
    state.restoreMasks(paper_);
    cache_.invalidate();
    std::uint32_t &bits = result.updateFlags;
    const std::uint32_t geometryBits =
        kUndoMasks | kUndoSelection | kUndoWhole | kUndoLayerPixels | kUndoLayers;
    switch (op()) {
    case kColour:
    case kResize:
    case kResample:
    case kTrim:
        bits = (bits & ~std::uint32_t{kUndoRect}) | geometryBits;
        break;
    case kBackground:
        bits &= ~std::uint32_t{kUndoRect | kUndoWhole};
        bits |= (row_ == 0 ? 0u : std::uint32_t{kUndoWhole}) | kUndoLayers;
        break;
    case kVisibility:
        bits = (bits & ~std::uint32_t{kUndoRect}) | kUndoWhole | kUndoLayerPixels | kUndoLayers;
        break;
    case kCropAll:
        bits |= kUndoLayers;
        break;
    case kLayerToMask:
    case kMaskToLayer:
        reloadSelection();
        bits = (bits & ~std::uint32_t{kUndoRect}) | geometryBits;
        break;
    default:
        break;
    }
    return true;
}

} // namespace morvane
