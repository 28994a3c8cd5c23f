/*
 * Gives a layer its own grey texture and can burn it into the pixels. setTexture stores the item,
 * loads it into the active texture and wraps both in an ActiveTextureSource, which the compositor
 * reaches through layerTextureLookup. That source holds plain pointers into the layer, so it has
 * to go before the item does. applyTexture multiplies the texture into the alpha plane, and
 * fixLayerTone does this on a duplicate that then takes the row's place.
 */
#include "core/paper/layers/layerTextureAdapter.h"

#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/layerTile.h"
#include "core/blend/blendDispatch.h"
#include "core/materials/materialItem.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/alphaPieces_p.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"

#include <algorithm>
#include <new>

namespace morvane {

bool ActiveTextureSource::enabled() const {
    return item_ != nullptr && texture_ != nullptr;
}

bool ActiveTextureSource::ready() const {
    return enabled() && texture_->isReady();
}

bool ActiveTextureSource::readRow(std::int32_t x, std::int32_t y, std::int32_t n,
                                  std::uint8_t *dst) const {
    return texture_ != nullptr && texture_->readRowA8(x, y, dst, n);
}

bool ActiveTextureSource::prepare() const {
    return texture_ != nullptr && texture_->prepareReads();
}

LayerTextureLookup layerTextureLookup() {
    // Nothing is captured: the layer is asked at each call, so one installed lookup keeps working
    // after a layer's texture changes.
    return [](const LayerBase &layer) { return layer.textureSource(); };
}

namespace {

std::unique_ptr<PatternParams> copyOfGreyItem(const PatternParams &item) {
    std::unique_ptr<PatternParams> copy;
    if (item.kind() == PatternParams::kTexture)
        copy = std::make_unique<TextureItem>();
    else if (item.kind() == PatternParams::kTone)
        copy = std::make_unique<ToneItem>();
    // An item that is neither a texture nor a tone leaves copy null, and the caller gets null just
    // as when copyFrom fails.
    if (copy == nullptr || !copy->copyFrom(item))
        return nullptr;
    return copy;
}

} // namespace

bool LayerBase::setTexture(std::unique_ptr<PatternParams> texture,
                           std::unique_ptr<PatternParams> *previous) {
    // The source points at the item and the active texture, so it is destroyed before either is
    // moved out or replaced.
    textureSource_.reset();
    if (previous != nullptr)
        *previous = std::move(texture_);
    if (texture == nullptr) {
        activeTexture_.reset();
        texture_.reset();
        return true;
    }
    // The item is stored before the steps that can fail. If init fails or memory runs out, the
    // layer holds the item but no source, and the compositor finds no texture to read.
    texture_ = std::move(texture);
    try {
        if (activeTexture_ == nullptr)
            activeTexture_ = std::make_unique<ActiveTexture>();
        if (!activeTexture_->hasItems() && !activeTexture_->init())
            return false;
        textureSource_ =
            std::make_unique<ActiveTextureSource>(texture_.get(), activeTexture_.get());
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return activeTexture_->setFromItem(*texture_);
}

std::unique_ptr<PatternParams> LayerBase::takeTexture() {
    // activeTexture_ is kept, and the next setTexture reuses it without another init if it still
    // has items.
    textureSource_.reset();
    return std::move(texture_);
}

bool LayerBase::copyTextureFrom(const LayerBase &source) {
    if (source.texture_ == nullptr)
        return false;
    std::unique_ptr<PatternParams> copy;
    try {
        copy = copyOfGreyItem(*source.texture_);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return copy != nullptr && setTexture(std::move(copy), nullptr);
}

bool LayerBase::applyTexture(BlkPlanes *image) {
    // An image passed in takes the place of the layer's own, and the layer's type then does not
    // matter.
    BlkPlanes *target = image != nullptr ? image : image_.get();
    if (target == nullptr || (image == nullptr && !isLayerType(type())))
        return false;
    const std::int32_t kind = target->kind();
    if (!isBlkPlaneBGRA8Kind(kind) || target->planeCount != 4)
        return false;
    if (!visible() || attrs_.opacity == 0 || textureSource_ == nullptr ||
        !textureSource_->enabled() || !textureSource_->ready())
        return false;
    if (kind == kBlkPlaneDummyBGRA8Kind)
        return true; // no pixels
    Box area = rect_;
    if (!intersectBox(area, target->box()))
        return false;
    // The texture is read where the pixels lie; a texture that could not be prepared for
    // reading from several threads is read from this one.
    const LayerTextureSource &texture = *textureSource_;
    // The third argument asks for work on this thread alone when prepare fails.
    try {
        return forEachAlphaPiece(
            *target->plane(3), area, !texture.prepare(),
            [&texture](std::uint8_t *row, std::ptrdiff_t step, const Box &piece) {
                std::uint8_t values[kTileSize];
                for (std::int32_t y = 0; y < piece.h; ++y, row += step)
                    for (std::int32_t x = 0; x < piece.w; x += kTileSize) {
                        const std::int32_t n = std::min(kTileSize, piece.w - x);
                        texture.readRow(piece.x + x, piece.y + y, n, values);
                        BlendDispatch::rowMultiply(row + x, values, n);
                    }
            });
    } catch (...) { // a block that cannot be given memory
        return false;
    }
}

bool LayerList::fixLayerTone(std::int32_t index, std::unique_ptr<LayerBase> *old) {
    const LayerBase *layer = at(index);
    if (layer == nullptr || !layer->hasTexture())
        return false;
    // The work is done on a duplicate, so a failure on the way leaves the row as it was.
    std::unique_ptr<LayerBase> copy = duplicateLayerObject(layer, 0, true);
    if (copy == nullptr || !copy->copyTextureFrom(*layer) || !copy->applyTexture(nullptr))
        return false;
    // The texture is now part of the alpha. Left on the copy, it would be multiplied in a second
    // time whenever the layer is composed.
    copy->setTexture(nullptr, nullptr);
    copy->updateThumbnail(copy->rect());
    return replaceAt(index, std::move(copy), old);
}

} // namespace morvane
