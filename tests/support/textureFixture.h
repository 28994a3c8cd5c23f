#pragma once

#include "core/base/channel.h"
#include "core/materials/materialItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvane::test {

// A 16 x 8 texture whose values run across the whole range, no two neighbours alike.
inline std::unique_ptr<TextureItem> rampTexture(std::int32_t offsetX = 0, bool inverted = false) {
    Channel image;
    EXPECT_TRUE(image.create(16, 8, true));
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            *image.getPixelPtr(x, y) = static_cast<std::uint8_t>(x * 17 + y * 2);
    auto item = std::make_unique<TextureItem>();
    EXPECT_TRUE(item->assignImage(image, true));
    item->offsetX = offsetX;
    item->setInverted(inverted);
    return item;
}

} // namespace morvane::test
