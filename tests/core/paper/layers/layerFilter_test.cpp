/*
 * Checks applyFilter against a small layer painted in SetUp. The tests give it a fresh copy of row
 * 0 to write into and the planes extracted from that row as its source, so the list's own layer
 * stays unfiltered and serves as the reference. The function takes the copy over and returns it
 * filtered, or returns null when it refuses. The rectangle goes both ways: on success it holds the
 * area filtered, on refusal it keeps its value.
 */
#include "core/paper/layers/layerFilter.h"

#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A 20 x 10 paper; row 0 is opaque 0x10 20 30 with one pixel 0x80 80 80 at (5, 5).
class LayerFilter : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        list.at(0)->setName("色");
        ASSERT_TRUE(list.at(0)->fillChannels({0, 0, 20, 10}, 0xFF302010, 15));
        ASSERT_TRUE(list.at(0)->fillChannels({5, 5, 1, 1}, 0xFF808080, 15));
        Box all = list.at(0)->rect();
        ASSERT_TRUE(list.at(0)->image()->extractPlanes(all, source));
    }
    std::unique_ptr<LayerBase> work() { return list.duplicateLayerObject(list.at(0), 0, false); }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v));
        return v;
    }
    PaperLimits limits;
    LayerList list{&limits};
    std::unique_ptr<PlaneArrayN> source;
    LayerFilterParams params;
};

TEST_F(LayerFilter, NegativeOverTheWholeCanvasOrThePartAsked) {
    struct Case {
        // expect is the rectangle as applyFilter leaves it: {4, 4, 100, 3} keeps 20 - 4 = 16
        // columns. Pixel (5, 5) lies in both areas, so its grey goes from 0x80 to 0xFF - 0x80 =
        // 0x7F in both cases, while alpha stays 0xFF.
        Box rect, expect;
        std::uint32_t at00;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 20, 10}, 0xFFCFDFEF},  // no rect: the whole canvas
        {{4, 4, 100, 3}, {4, 4, 16, 3}, 0xFF302010}, // cut to the canvas; (0, 0) stays
    };
    for (const Case &c : cases) {
        Box rect = c.rect;
        auto w =
            applyFilter(list, kFilterNegativeCode, 0, work(), *source, nullptr, 0, params, rect);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(rect, c.expect);
        EXPECT_EQ(px(*w, 0, 0), c.at00);
        EXPECT_EQ(px(*w, 5, 5), 0xFF7F7F7Fu);
        EXPECT_EQ(w->name(), "色");
    }
}

// The block runner filters whole blocks; the command changes its rectangle and nothing else,
// for every colour filter as for the neighbourhood filters.
TEST_F(LayerFilter, EveryColourFilterChangesExactlyTheRectangle) {
    params.hls = {100, 0, 0};
    params.brightContrast = {50, 0};
    params.gamma = {200, 200, 200};
    params.levels = {0, 0, 200, 255, 0, 255};
    const Box asked{4, 4, 9, 3};
    // One colour everywhere (grey of the grey pixel would be itself).
    ASSERT_TRUE(list.at(0)->fillChannels({5, 5, 1, 1}, 0xFF302010, 15));
    // The grey pixel was painted over after SetUp took the planes, so they are taken again;
    // otherwise source and layer would differ at (5, 5).
    Box all = list.at(0)->rect();
    ASSERT_TRUE(list.at(0)->image()->extractPlanes(all, source));
    for (std::int32_t code : {kFilterHls, kFilterBrightContrast, kFilterGammaCode,
                              kFilterLevelsCode, kFilterGreyscaleCode, kFilterNegativeCode}) {
        SCOPED_TRACE(code);
        Box rect = asked;
        auto w = applyFilter(list, code, 0, work(), *source, nullptr, 0, params, rect);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(rect, asked);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // The rectangle is half open: 4 + 9 = 13 and 4 + 3 = 7 are the first column and
                // row outside. Inside, a pixel that keeps its colour fails too, so the parameters
                // above must change 0x302010 under each filter.
                const bool inside = x >= 4 && x < 13 && y >= 4 && y < 7;
                const bool same = px(*w, x, y) == px(*list.at(0), x, y);
                ASSERT_EQ(same, !inside) << x << "," << y << " " << std::hex << px(*w, x, y);
            }
    }
}

TEST_F(LayerFilter, MirrorMovesThePixelAcrossTheArea) {
    // An empty rectangle mirrors the full width of 20, so column x goes to 19 - x: 5 lands on 14,
    // and 5 receives the plain colour of 14.
    Box rect;
    auto w =
        applyFilter(list, kFilterMirrorHorizontal, 0, work(), *source, nullptr, 0, params, rect);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(px(*w, 14, 5), 0xFF808080u);
    EXPECT_EQ(px(*w, 5, 5), 0xFF302010u);
}

TEST_F(LayerFilter, Refusals) {
    struct Case {
        const char *why;
        // source covers just the 20 x 10 layer, so a margin of 2 around the whole canvas has no
        // planes to read.
        std::int32_t code, row, margin;
        Box rect;
    } cases[] = {
        {"unknown code", 11, 0, 0, {}},
        {"code beyond the table", 18, 0, 0, {}},
        {"no such row", kFilterNegativeCode, 1, 0, {}},
        {"rect misses the canvas", kFilterNegativeCode, 0, 0, {30, 0, 5, 5}},
        {"margin leaves the source", kFilterNegativeCode, 0, 2, {}},
        {"negative margin", kFilterNegativeCode, 0, -1, {}},
    };
    for (const Case &c : cases) {
        Box rect = c.rect;
        EXPECT_EQ(
            applyFilter(list, c.code, c.row, work(), *source, nullptr, c.margin, params, rect),
            nullptr)
            << c.why;
        EXPECT_EQ(rect, c.rect) << c.why;
    }
}

} // namespace
} // namespace morvane
