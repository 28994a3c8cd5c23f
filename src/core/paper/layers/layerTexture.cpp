/*
 * Binds a layer's grey texture as a modifier of its coverage and multiplies it into alpha rows,
 * one piece of a 64 x 64 block at a time. addForLayer finds and prepares the texture source and
 * stores it in a TextureAlphaMod; hasActive tells whether a stored modifier is in effect, and
 * apply runs them in order. A list serves one row: once bound, it must be cleared before it can
 * take another.
 */
#include "core/paper/layers/layerTexture.h"

#include "core/blend/blendDispatch.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"

#include <cstring>

namespace morvane {

namespace {
constexpr std::int32_t kBlock = 64;
} // namespace

bool TextureAlphaMod::apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                            std::ptrdiff_t step) {
    if (!isActive() || visible == 0 || opacity == 0 || !source_->ready())
        return false;
    if (piece.x < 0 || piece.y < 0 || piece.w <= 0 || piece.h <= 0 || piece.x + piece.w > kBlock ||
        piece.y + piece.h > kBlock)
        return false;
    // One row at a time on the stack: blocks textured on other threads have their own.
    std::uint8_t row[kBlock];
    // With block column 2, shift.x 10 and piece.x 5 the texture is read from x = 128 + 10 + 5 =
    // 143.
    const std::int32_t x = block.col * kBlock + shift.x + piece.x;
    const std::int32_t y = block.row * kBlock + shift.y + piece.y;
    // An unreadable row is filled with 255, which multiplies as one, so the coverage there stays
    // and no leftover stack bytes reach it.
    for (std::int32_t r = 0; r < piece.h; ++r) {
        if (!source_->readRow(x, y + r, piece.w, row))
            std::memset(row, 255, static_cast<std::size_t>(piece.w));
        BlendDispatch::rowMultiply(alpha + r * step, row, piece.w);
    }
    return true;
}

std::int32_t AlphaModList::addForLayer(const LayerList &layers, std::int32_t row,
                                       const ComposeOverrides *overrides,
                                       const LayerTextureLookup &lookup) {
    if (row_ >= 0 && row_ != row)
        return 0;
    // Binding the same row again replaces its texture modifier. The walk runs backwards because
    // each erase moves the later entries down by one.
    for (std::int32_t i = size() - 1; i >= 0; --i)
        if (mods_[static_cast<std::size_t>(i)]->kind() == TextureAlphaMod::kKind)
            removeAt(i);
    const LayerBase *layer = layers.at(row);
    if (layer == nullptr)
        return -1;
    if (!layer->visible() || layer->attrs().opacity == 0 || !lookup)
        return 0;
    const LayerTextureSource *source = lookup(*layer);
    // Prepared here, on the binding thread: the modifier is then read from worker threads.
    if (source == nullptr || !source->enabled() || !source->prepare())
        return 0;
    auto mod = std::make_unique<TextureAlphaMod>(source);
    mod->layerIndex = row;
    mod->visible = 1;
    mod->opacity = layer->attrs().opacity;
    // The texture follows a move preview only when this row is the one being moved and no layers
    // are clipped to it.
    if (overrides != nullptr && overrides->targetLayer == row && overrides->movePreview != 0 &&
        layers.clippedCount(row) == 0) {
        mod->shift.x += overrides->moveDx;
        mod->shift.y += overrides->moveDy;
    }
    mods_.push_back(std::move(mod));
    row_ = row;
    return 1;
}

void AlphaModList::clear() {
    while (!mods_.empty())
        mods_.pop_back();
    row_ = -1;
}

void AlphaModList::removeAt(std::int32_t index) {
    if (index >= 0 && index < size())
        mods_.erase(mods_.begin() + index);
}

bool AlphaModList::hasActive() const {
    if (row_ < 0)
        return false;
    for (const auto &m : mods_)
        if (m->isActive() && m->visible != 0 && m->opacity > 0)
            return true;
    return false;
}

std::int32_t AlphaModList::apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                                 std::ptrdiff_t step) {
    std::int32_t done = 0;
    for (const auto &m : mods_)
        if (m->apply(block, piece, alpha, step))
            ++done;
    return done;
}

} // namespace morvane
