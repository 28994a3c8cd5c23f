// The levels histograms against a plain count of the same pixels, with and without a
// selection, for colour and single-colour layers.
#include "core/filters/levelHistograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace morvane {
namespace {

// Planes blue, green, red, alpha over rect, each pixel from a formula of its position.
std::unique_ptr<PlaneArrayN> pattern(const Box &rect) {
    auto planes = std::make_unique<PlaneArrayN>(4);
    // EXPECT is used because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(planes->create(rect, true));
    for (std::int32_t y = 0; y < rect.h; ++y)
        for (std::int32_t x = 0; x < rect.w; ++x) {
            // x and y count from the corner of rect, not in layer coordinates. The cast lets
            // values wrap: x = 39 and y = 29 give 302, stored as 46.
            planes->entryAt(0)->getPixelPtr(x, y)[0] = static_cast<std::uint8_t>(x * 7 + y);
            planes->entryAt(1)->getPixelPtr(x, y)[0] = static_cast<std::uint8_t>(x ^ y);
            planes->entryAt(2)->getPixelPtr(x, y)[0] = static_cast<std::uint8_t>(255 - x);
            // Alpha is 0 wherever x + y is a multiple of 3, which gives the colour count
            // transparent pixels to skip.
            planes->entryAt(3)->getPixelPtr(x, y)[0] =
                static_cast<std::uint8_t>((x + y) % 3 ? 200 : 0);
        }
    return planes;
}

std::unique_ptr<PlaneArrayN> selection(const Box &rect) {
    auto planes = std::make_unique<PlaneArrayN>(1);
    EXPECT_TRUE(planes->create(rect, true));
    for (std::int32_t y = 0; y < rect.h; ++y)
        for (std::int32_t x = 0; x < rect.w; ++x)
            planes->entryAt(0)->getPixelPtr(x, y)[0] = static_cast<std::uint8_t>(x < y ? 255 : 0);
    return planes;
}

std::uint8_t at(const PlaneArrayN &p, int plane, std::int32_t x, std::int32_t y) {
    // Takes layer coordinates and does no range check, so callers test the box first.
    return p.entryAt(plane)->getPixelPtr(x - p.rect.x, y - p.rect.y)[0];
}

TEST(LevelHistogramsTest, CountsMatchAPlainCount) {
    const Box area{-4, 3, 40, 30};
    auto source = pattern(area);
    auto mask = selection({0, 0, 30, 30});
    // Reaches beyond the source on the left and at the top, so the function has to clip. The
    // common part is x from -4 to 24 and y from 3 to 27, which makes 725 pixels without a
    // selection.
    const Box rect{-10, 0, 35, 28};
    struct Case {
        bool masked, single;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.masked << c.single);
        std::array<std::array<std::uint32_t, 256>, 3> expected{};
        std::uint32_t pixels = 0;
        for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y)
            for (std::int32_t x = rect.x; x < rect.x + rect.w; ++x) {
                const bool inSource =
                    x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
                const bool inMask = x >= 0 && y >= 0 && x < 30 && y < 30;
                // The box tests come before the call to at, so the selection is never read outside
                // its planes. A selected pixel counts once whatever its weight; the weight is just
                // compared with 0.
                if (!inSource || (c.masked && (!inMask || at(*mask, 0, x, y) == 0)))
                    continue;
                if (c.single) {
                    // A single-colour layer has its alpha counted in the three histograms alike,
                    // alpha 0 included, while the colour branch skips such pixels.
                    for (auto &h : expected)
                        ++h[at(*source, 3, x, y)];
                } else {
                    if (at(*source, 3, x, y) == 0)
                        continue;
                    // The histograms are in red, green, blue order, the reverse of the planes.
                    ++expected[0][at(*source, 2, x, y)];
                    ++expected[1][at(*source, 1, x, y)];
                    ++expected[2][at(*source, 0, x, y)];
                }
                ++pixels;
            }
        LevelHistogram h[4];
        EXPECT_EQ(countLayerHistograms(*source, c.masked ? mask.get() : nullptr, rect, c.single, h),
                  pixels);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(h[i].total, pixels);
            for (int v = 0; v < 256; ++v) {
                ASSERT_EQ(h[i].counts[v], expected[i][v]) << i << " level " << v;
                // The fourth histogram is the sum of the other three level by level, so its total
                // is three times the pixel count.
                EXPECT_EQ(h[3].counts[v], expected[0][v] + expected[1][v] + expected[2][v]);
            }
            EXPECT_EQ(h[i].maxCount, *std::max_element(expected[i].begin(), expected[i].end()));
        }
        EXPECT_EQ(h[3].total, 3 * pixels);
    }
}

TEST(LevelHistogramsTest, NothingCountedOutsideOrWithTheWrongPlanes) {
    auto source = pattern({0, 0, 10, 10});
    LevelHistogram h[4];
    // Three ways to count nothing: a rectangle outside the source, a selection that does not meet
    // the rectangle, and a source with one plane instead of four.
    EXPECT_EQ(countLayerHistograms(*source, nullptr, {20, 20, 5, 5}, false, h), 0u);
    auto mask = selection({50, 50, 4, 4});
    EXPECT_EQ(countLayerHistograms(*source, mask.get(), {0, 0, 10, 10}, false, h), 0u);
    EXPECT_EQ(countLayerHistograms(*mask, nullptr, {50, 50, 4, 4}, false, h), 0u);
    // The histograms must be cleared even when the source is refused, or a caller would go on
    // showing old counts.
    EXPECT_EQ(h[3].total, 0u);
}

} // namespace
} // namespace morvane
