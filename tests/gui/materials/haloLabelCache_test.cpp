#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/haloLabelCache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

std::vector<std::uint32_t> pixelsOf(const DibDC32 &image) {
    std::vector<std::uint32_t> v;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            v.push_back(*image.pixel32(x, y));
    return v;
}

// An icon-like background: noise, so that every pixel under a label counts.
void fillNoise(DibDC32 &image, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            *image.pixel32(x, y) = 0xFF000000u | (random() & 0xFFFFFFu);
}

class HaloLabelCacheTest : public ::testing::Test {
protected:
    QApplication &app_ = guiTestApp();
    HaloLabelCache cache;
};

// The labels of the lists, long ones past their box included: a label from the cache is the
// label drawn anew, and no drawing reaches past the kept margin.
TEST_F(HaloLabelCacheTest, CachedLabelsAreTheLabelsDrawnAnew) {
    const struct {
        const char *text;
        Box box;
    } cases[] = {
        {"12.5", {2, 22, 28, 11}},
        {"100%", {2, 38, 44, 11}},
        {"1000%", {2, 14, 20, 11}},
        {"0.7", {0, 0, 28, 11}}, // past the box, at the edge
    };
    for (const auto &c : cases) {
        DibDC32 direct, cached;
        ASSERT_TRUE(direct.create(48, 48, true));
        ASSERT_TRUE(cached.create(48, 48, true));
        fillNoise(direct, 7);
        const std::vector<std::uint32_t> before = pixelsOf(direct);
        drawHaloText(direct, listLabelFont(), 0, c.box, c.text, 0x000000);
        const std::vector<std::uint32_t> after = pixelsOf(direct);
        // Nothing changed above or below the box widened by the margin.
        for (std::int32_t y = 0; y < 48; ++y)
            for (std::int32_t x = 0; x < 48; ++x) {
                const bool inside = y >= c.box.y - HaloLabelCache::kMargin &&
                                    y < c.box.y + c.box.h + HaloLabelCache::kMargin;
                const std::size_t i = static_cast<std::size_t>(y) * 48 + x;
                if (!inside) {
                    ASSERT_EQ(after[i], before[i]) << c.text << " " << x << "," << y;
                }
            }
        for (int round = 0; round < 2; ++round) { // drawn, then from the cache
            fillNoise(cached, 7);
            cache.draw(cached, c.box, c.text, 0x000000);
            EXPECT_EQ(pixelsOf(cached), after) << c.text << " round " << round;
        }
    }
}

// Other pixels under a label, or another colour, draw it anew.
TEST_F(HaloLabelCacheTest, OtherPixelsUnderALabelDrawItAnew) {
    const Box box{2, 22, 28, 11};
    DibDC32 image, expected;
    ASSERT_TRUE(image.create(32, 32, true));
    ASSERT_TRUE(expected.create(32, 32, true));
    image.fillAll(0xFFF8F8F8);
    cache.draw(image, box, "5.0", 0x000000);
    for (const std::uint32_t seed : {1u, 2u}) {
        fillNoise(image, seed);
        fillNoise(expected, seed);
        cache.draw(image, box, "5.0", 0x000000);
        drawHaloText(expected, listLabelFont(), 0, box, "5.0", 0x000000);
        EXPECT_EQ(pixelsOf(image), pixelsOf(expected)) << seed;
    }
    fillNoise(image, 2);
    fillNoise(expected, 2);
    cache.draw(image, box, "5.0", 0x0000FF);
    drawHaloText(expected, listLabelFont(), 0, box, "5.0", 0x0000FF);
    EXPECT_EQ(pixelsOf(image), pixelsOf(expected));
}

} // namespace
} // namespace morvane
