/*
 * Checks that a layer's memory size counts the 64 by 64 blocks that hold pixels, in the image and
 * in the extra planes, while uniform blocks and a folder count as 0.
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/layerMemorySize.h"
#include "core/paper/layers/layerList.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(LayerMemorySize, CountsAllocatedBlocksOfImageAndExtraPlanes) {
    PaperLimits limits;
    EXPECT_EQ(limits.minWidth, 8);
    EXPECT_EQ(limits.maxHeight, 12000);
    EXPECT_EQ(limits.maxBrushSize, 500);
    LayerList list(&limits);
    list.setPaperSize({256, 256});
    const std::int32_t row = list.addLayer(0, {0, 0, 256, 256}, 0, 255, kLayerTypeNormal);
    ASSERT_EQ(row, 0);
    LayerBase &layer = *list.at(row);
    EXPECT_EQ(layerMemorySize(layer), 0u) << "uniform blocks hold no pixels";

    // Two pixels in two blocks: two blocks in each of the four planes.
    layer.fillChannels({1, 1, 1, 1}, 0xFF000000, 15);
    // Column 130 lies in block 130 / 64 = 2 and column 1 in block 0, so the two fills can't share
    // a block.
    layer.fillChannels({130, 1, 1, 1}, 0xFF000000, 15);
    const std::uint32_t imageBytes = layerMemorySize(layer);
    // Two blocks in four planes at one byte a pixel give 32768 bytes.
    EXPECT_EQ(imageBytes, 2u * 4u * 64u * 64u);

    ASSERT_TRUE(layer.createExtraPlanes());
    EXPECT_EQ(layerMemorySize(layer), imageBytes) << "fresh extra planes are uniform";
    layer.extraPlanes()->fillBox({0, 0, 1, 1}, 0x0101, 3);
    // Channel mask 3 touches two planes, one block in each, which adds 8192 bytes.
    EXPECT_EQ(layerMemorySize(layer), imageBytes + 2u * 64u * 64u);

    LayerFolder folder(0, &list);
    EXPECT_EQ(layerMemorySize(folder), 0u) << "no image";
}

} // namespace
} // namespace morvane
