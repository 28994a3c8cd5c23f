#include "core/cmd/pixelUndoRecord_p.h"

#include "core/base/planeArray.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

namespace morvane {

namespace {

// Copies the saved planes over the same rectangle of the layer's planes.
bool copyBack(BlkPlanes &planes, const PlaneArrayN &saved) {
    Point at = saved.box().position();
    Box from = saved.box();
    return planes.copyFromPlanes(saved, at, from);
}

// Swaps the saved planes with the same rectangle of the layer's planes. Nothing changes when
// the current pixels cannot be taken first.
bool exchangePlanes(BlkPlanes &planes, std::unique_ptr<PlaneArrayN> &saved) {
    Box area = saved->box();
    std::unique_ptr<PlaneArrayN> current;
    if (!planes.extractPlanes(area, current) || !current || current->box() != saved->box())
        return false;
    if (!copyBack(planes, *saved))
        return false;
    saved = std::move(current);
    return true;
}

bool isPixelLayer(const LayerBase *layer) {
    return layer && layer->type() >= kLayerTypeNormal && layer->type() <= kLayerTypeFolder;
}

} // namespace

PixelUndoRecord::PixelUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindPixel, setup) {}

bool PixelUndoRecord::capture(UndoInfo &info) {
    if (info.op == 0 || info.op > kLast || !paper_ || !info.single())
        return false;
    auto *stroke = std::get_if<undoChange::StrokedPixels>(&info.changes[0]);
    auto *fill = std::get_if<undoChange::FilledPixels>(&info.changes[0]);
    // Strokes and bleeds bring their pixels when they end, the fills with the change.
    const bool strokeLike = info.op == kStroke || info.op == kBleed;
    if (strokeLike ? !stroke : !fill)
        return false;
    const std::int32_t layer = stroke ? stroke->layer : fill->layer;
    if (!isPixelLayer(layers_->at(layer)) || !captureStates(info))
        return false;
    op_ = info.op;
    layer_ = layer;
    if (fill)
        capturePixels(std::move(fill->pixels));
    return true;
}

void PixelUndoRecord::capturePixels(FillUndoData data) {
    data_ = std::move(data);
    data_.layerIndex = layer_;
    if (!intersects())
        data_.rect = Box{};
    captured_ = !intersects() || data_.planes != nullptr;
}

bool PixelUndoRecord::putBack() {
    LayerBase *layer = layers_->at(layer_);
    if (!isPixelLayer(layer))
        return false;
    if (!intersects())
        return true;
    if (!data_.planes || !layer->image() || !copyBack(*layer->image(), *data_.planes))
        return false;
    if (data_.border && layer->extraPlanes())
        copyBack(*layer->extraPlanes(), *data_.border);
    layer->updateThumbnail(data_.rect);
    return true;
}

bool PixelUndoRecord::isValid() const {
    return UndoRecord::isValid() && captured_;
}

bool PixelUndoRecord::apply(std::int32_t) {
    LayerBase *layer = layers_->at(layer_);
    if (!isPixelLayer(layer))
        return false;
    if (intersects()) {
        if (!layer->image() || !exchangePlanes(*layer->image(), data_.planes))
            return false;
        // The border plane goes with the pixels when the layer still has one; its exchange
        // does not decide the outcome.
        if (data_.border && layer->extraPlanes())
            exchangePlanes(*layer->extraPlanes(), data_.border);
        layer->updateThumbnail(data_.rect);
        if (cache_) {
            cache_->markCacheDirty(layer_, data_.rect);
            if (data_.border)
                cache_->invalidate();
        }
    }
    flipState();
    return true;
}

} // namespace morvane
