#pragma once

#include "core/paper/layers/layerTexture.h"

namespace morvane {

class ActiveTexture;
class PatternParams;

// A layer's texture as the compositor reads it: rows of the layer's active texture (the image
// at its offset, inverted when the item is, or the tone), 255 where a row cannot be read.
class ActiveTextureSource : public LayerTextureSource {
public:
    ActiveTextureSource(const PatternParams *item, ActiveTexture *texture)
        : item_(item), texture_(texture) {}

    bool enabled() const override;
    bool ready() const override;
    bool readRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *dst) const override;
    bool prepare() const override;

private:
    const PatternParams *item_;
    ActiveTexture *texture_;
};

// The lookup that finds each layer's own texture; install it in every compositor.
LayerTextureLookup layerTextureLookup();

} // namespace morvane
