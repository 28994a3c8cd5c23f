// The idle steps draw a queued preview in slices of rows; the slices together must give the
// preview a drawing of the whole paper gives, or a thumbnail saved would depend on when the
// save came.
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/paper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace morvane {
namespace {

TEST(PaperPreviewSlices, SlicesGiveThePreviewOfTheWhole) {
    PaperLimits limits;
    Paper paper{&limits};
    ASSERT_TRUE(paper.setup({1200, 900}, 72));
    ASSERT_TRUE(paper.previewImage().create(200, 150, true));
    // Noise, where every filter that reads a row its slice does not draw shows.
    LayerList &list = paper.layers();
    const Box all{0, 0, 1200, 900};
    const std::int32_t at =
        list.addLayer(list.count() - 1, all, kBlendNormal, 255, kLayerTypeNormal);
    ASSERT_GE(at, 0);
    list.renumber();
    std::mt19937 rng(5);
    std::vector<std::uint8_t> row(all.w * 4);
    for (std::int32_t y = 0; y < all.h; ++y) {
        for (auto &b : row)
            b = static_cast<std::uint8_t>(rng());
        list.at(at)->image()->writeRow({0, y}, all.w, row.data(), all.w * 4);
    }
    ASSERT_TRUE(paper.recomposeAll());
    ASSERT_TRUE(paper.layoutPreview());
    const Dib32 &preview = paper.previewImage();
    std::vector<std::uint32_t> whole;
    for (std::int32_t y = 0; y < preview.height; ++y)
        for (std::int32_t x = 0; x < preview.width; ++x)
            whole.push_back(*preview.pixel32(x, y));

    paper.previewImage().fillAll(0);
    ASSERT_TRUE(paper.updatePreview(all, true));
    int steps = 0;
    while (paper.previewIdleStep())
        ++steps;
    ASSERT_GT(steps, 2) << "drawn in slices";
    int differing = 0;
    int worst = 0;
    for (std::int32_t y = 0; y < preview.height; ++y)
        for (std::int32_t x = 0; x < preview.width; ++x) {
            const std::uint32_t a = *preview.pixel32(x, y);
            const std::uint32_t b = whole[static_cast<std::size_t>(y * preview.width + x)];
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                               static_cast<int>((b >> shift) & 0xFF)));
            differing += most > 1 ? 1 : 0;
            worst = std::max(worst, most);
        }
    EXPECT_EQ(differing, 0) << "worst difference " << worst;
}

} // namespace
} // namespace morvane
