#pragma once

#include "paperFileFixture.h"
#include "support/textureFixture.h"

namespace morvane::test {

// What a copy of a layer has to carry: a layer over a canvas larger than the 64 x 48 paper,
// named, blended and faded, with painted colours and extra planes and a texture. Its row, or
// -1 with a test failure.
inline std::int32_t addCopySource(Paper &paper, const char *name, std::int32_t seed) {
    LayerDesc desc;
    desc.rect = Box{-4, -2, 72, 52};
    desc.name = name;
    desc.opacity = static_cast<std::uint8_t>(150 + seed);
    desc.blendMode = static_cast<std::uint8_t>(seed);
    const std::int32_t row = paper.layers().addLayerFromDesc(desc);
    LayerBase *layer = paper.layers().at(row);
    EXPECT_TRUE(layer != nullptr);
    if (!layer)
        return -1;
    paintPlanes(*layer->image(), Box{0, 0, 50, 40}, seed);
    EXPECT_TRUE(layer->createExtraPlanes());
    paintPlanes(*layer->extraPlanes(), Box{2, 3, 40, 30}, seed + 6);
    EXPECT_TRUE(layer->setTexture(rampTexture(seed), nullptr));
    return row;
}

// A pasted copy of a layer from addCopySource equals it: name with the copy's suffix,
// attributes, rectangle, texture, pixels and extra planes.
inline void expectSameCopy(const LayerBase &copy, const LayerBase &original) {
    EXPECT_EQ(copy.name(), original.name() + " (コピー)");
    EXPECT_EQ(copy.attrs(), original.attrs());
    EXPECT_EQ(copy.rect(), original.rect());
    ASSERT_TRUE(copy.hasTexture());
    EXPECT_TRUE(copy.texture()->equals(*original.texture()));
    expectSamePlanes(*original.image(), *copy.image());
    ASSERT_TRUE(copy.hasExtraPlanes());
    expectSamePlanes(*original.extraPlanes(), *copy.extraPlanes());
}

} // namespace morvane::test
