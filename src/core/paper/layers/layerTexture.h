#pragma once

#include "core/base/blendParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace morvane {

class LayerBase;
class LayerList;
struct ComposeOverrides;

// The texture a layer carries, as the compositor reads it: grey rows in paper coordinates
// (255 leaves the layer's coverage as it is, 0 hides the layer).
class LayerTextureSource {
public:
    virtual ~LayerTextureSource() = default;
    // The layer's texture is switched on.
    virtual bool enabled() const = 0;
    // The texture can deliver rows.
    virtual bool ready() const = 0;
    // n bytes of row y from x; false when the row cannot be read there.
    virtual bool readRow(std::int32_t x, std::int32_t y, std::int32_t n,
                         std::uint8_t *dst) const = 0;
    // Builds whatever the reads would build on first use, so that rows can then be read from
    // several threads at once. False when it cannot be built.
    virtual bool prepare() const { return true; }
};

// Finds the texture of a layer, or null. Layers do not hold their texture themselves yet, so
// whoever owns the textures installs the lookup in the compositor.
using LayerTextureLookup = std::function<const LayerTextureSource *(const LayerBase &)>;

// One modifier of a layer's coverage.
class AlphaMod {
public:
    virtual ~AlphaMod() = default;
    virtual bool isActive() const = 0;
    virtual std::int32_t kind() const = 0;
    // Multiplies the coverage rows of a piece of one 64 x 64 block.
    virtual bool apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                       std::ptrdiff_t step) = 0;

    std::int32_t layerIndex = -1;
    std::uint8_t visible = 0;
    std::uint32_t opacity = 0;
    Point shift{};
};

// The layer texture: coverage times texture / 255, the texture read at the layer position
// plus the shift. Its source is prepared when it is bound, and apply keeps no state, so
// different blocks may be textured on several threads at once.
class TextureAlphaMod : public AlphaMod {
public:
    static constexpr std::int32_t kKind = 2;
    explicit TextureAlphaMod(const LayerTextureSource *source) : source_(source) {}

    bool isActive() const override { return source_ != nullptr && source_->enabled(); }
    std::int32_t kind() const override { return kKind; }
    bool apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
               std::ptrdiff_t step) override;

private:
    const LayerTextureSource *source_;
};

// The modifiers bound to the layer being drawn.
class AlphaModList : public AlphaModifiers {
public:
    // Binds the list to a row: 1 bound with a texture modifier, 0 nothing to add (hidden,
    // opacity 0, no enabled texture, a texture that cannot be prepared for reading, or the
    // list is bound to another row), -1 no such layer.
    std::int32_t addForLayer(const LayerList &layers, std::int32_t row,
                             const ComposeOverrides *overrides, const LayerTextureLookup &lookup);
    // Deletes every modifier, last first, and unbinds the list.
    void clear();
    void removeAt(std::int32_t index);
    std::int32_t boundRow() const { return row_; }
    std::int32_t size() const { return static_cast<std::int32_t>(mods_.size()); }

    bool hasActive() const override;
    // Runs every modifier in order; the number that succeeded.
    std::int32_t apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                       std::ptrdiff_t step) override;

private:
    std::int32_t row_ = -1;
    std::vector<std::unique_ptr<AlphaMod>> mods_;
};

} // namespace morvane
