/*
 * Turns noise-filled layers by quarter turns and checks that pixels arrive where the geometry puts
 * them, then drives blitStepped directly with steps of its own. The fixture's list and cache are
 * what quarterTurnLayer works on. A successful turn puts a new layer object in the row, so the
 * tests fetch list->at(row) again afterwards. Expected values are either read before the turn or
 * computed again from the noise function.
 */
#include "core/paper/layers/layerQuarterTurn.h"

#include "core/base/blkImgChannel.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

// Depends on nothing but its arguments, so a test can compute what a pixel held without storing
// it. Neighbours and planes get unrelated values, which makes a pixel one step out of place very
// likely to show.
std::uint8_t noise(int plane, int x, int y) {
    // Canvas coordinates can be negative; the unsigned products wrap around in a defined way.
    std::uint32_t v = static_cast<std::uint32_t>(plane) * 40503u ^
                      static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<std::uint8_t>(v ^ (v >> 15));
}

class QuarterTurns : public ::testing::Test {
protected:
    // A normal layer over the box with noise in every plane and alpha never 0.
    std::int32_t addNoiseLayer(Size paper, const Box &canvas) {
        list->setPaperSize(paper);
        const std::int32_t row = list->addLayer(0, canvas, 0, 255, kLayerTypeNormal);
        EXPECT_GE(row, 0);
        BlkPlanes &img = *list->at(row)->image();
        std::vector<std::uint8_t> line(static_cast<std::size_t>(canvas.w));
        for (int p = 0; p < 4; ++p)
            for (int y = canvas.y; y < canvas.y + canvas.h; ++y) {
                for (int x = 0; x < canvas.w; ++x)
                    line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
                        p == 3 ? noise(p, canvas.x + x, y) | 1 : noise(p, canvas.x + x, y));
                img.plane(p)->writeRow({canvas.x, y}, canvas.w, line.data(),
                                       static_cast<std::uint32_t>(canvas.w));
            }
        return row;
    }

    bool turn(std::int32_t row, std::int32_t k, Box &changed) {
        return quarterTurnLayer(*list, row, k, &cache, changed, nullptr);
    }

    // A failed read is reported with its position, so the 0 left in v does not pass unnoticed for
    // a pixel.
    std::uint32_t pixel(std::int32_t row, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(list->at(row)->getPixel({x, y}, v)) << x << "," << y;
        return v;
    }

    PaperLimits limits;
    // Held by pointer so that each case can start with an empty list, in which the new layer is
    // row 0 again.
    std::unique_ptr<LayerList> list = std::make_unique<LayerList>(&limits);
    LayerCacheCtx cache;
};

// Canvases covering the paper: every turn is about the paper's centre. (A canvas that covers
// only part of the paper turns first about the centre of that part and from then on about the
// paper's, since every turned canvas covers the paper.)
TEST_F(QuarterTurns, FourQuarterTurnsAndTwoHalfTurnsGiveTheOriginalBitForBit) {
    struct Case {
        Size paper;
        Box canvas;
        int k;
        int times;
    };
    // Each case adds up to whole turns: k 1 four times is one, k 3 four times is three, k 2 twice
    // is one. The canvases include odd sides and ones reaching past the paper, where a centre off
    // by half a pixel would shift the result.
    const Case cases[] = {{{100, 80}, {0, 0, 100, 80}, 1, 4},
                          {{100, 80}, {-13, -7, 130, 100}, 3, 4},
                          {{99, 77}, {0, 0, 99, 77}, 2, 2},
                          {{64, 64}, {-5, -20, 130, 100}, 1, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.x << "," << c.canvas.y << " k " << c.k);
        list = std::make_unique<LayerList>(&limits);
        const std::int32_t row = addNoiseLayer(c.paper, c.canvas);
        std::vector<std::uint32_t> before;
        for (int y = c.canvas.y; y < c.canvas.y + c.canvas.h; ++y)
            for (int x = c.canvas.x; x < c.canvas.x + c.canvas.w; ++x)
                before.push_back(pixel(row, x, y));
        Box changed{};
        for (int t = 0; t < c.times; ++t)
            ASSERT_TRUE(turn(row, c.k, changed)) << "turn " << t;
        std::size_t i = 0;
        for (int y = c.canvas.y; y < c.canvas.y + c.canvas.h; ++y)
            for (int x = c.canvas.x; x < c.canvas.x + c.canvas.w; ++x)
                ASSERT_EQ(pixel(row, x, y), before[i++]) << x << "," << y;
    }
}

TEST_F(QuarterTurns, PixelsLandWhereTheTurnPutsThem) {
    struct Case {
        Size paper;
        int k;
        Point from, to;
    };
    // The 40 x 20 paper turns about (19.5, 9.5), from where (39, 10) lies at (19.5, 0.5). With k 1
    // this becomes (0.5, -19.5), so the pixel lands at (20, -10); with k 3 it becomes (-0.5,
    // 19.5), so it lands at (19, 29).
    const Case cases[] = {
        {{4, 2}, 2, {0, 0}, {3, 1}},        {{4, 2}, 2, {3, 1}, {0, 0}},
        {{3, 2}, 2, {0, 0}, {1, 1}},        // odd width: the centre sits half a pixel left
        {{40, 20}, 1, {39, 10}, {20, -10}}, // right of the centre turns to above it
        {{40, 20}, 3, {39, 10}, {19, 29}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper.w << "x" << c.paper.h << " k " << c.k);
        list = std::make_unique<LayerList>(&limits);
        const Box canvas = Box::fromSize(c.paper);
        const std::int32_t row = addNoiseLayer(c.paper, canvas);
        const std::uint32_t value = pixel(row, c.from.x, c.from.y);
        Box changed{};
        ASSERT_TRUE(turn(row, c.k, changed));
        EXPECT_EQ(pixel(row, c.to.x, c.to.y), value);
        // A 40 x 20 canvas turned once is only 20 wide, so the new canvas has to be widened to
        // reach both sides of the paper again.
        const Box &r = list->at(row)->rect();
        EXPECT_LE(r.x, 0);
        EXPECT_LE(r.y, 0);
        EXPECT_GE(r.x + r.w, c.paper.w) << "the canvas always covers the paper";
        EXPECT_GE(r.y + r.h, c.paper.h);
    }
}

TEST_F(QuarterTurns, RefusedTurnsLeaveTheLayerInPlace) {
    const std::int32_t row = addNoiseLayer({20, 10}, {0, 0, 20, 10});
    const LayerBase *before = list->at(row);
    Box changed{};
    // Only the lowest two bits of k count, so 4 is no turn at all, just like 0.
    EXPECT_FALSE(quarterTurnLayer(*list, row, 4, &cache, changed, nullptr));
    EXPECT_FALSE(quarterTurnLayer(*list, row, 0, &cache, changed, nullptr));
    EXPECT_FALSE(quarterTurnLayer(*list, 5, 1, &cache, changed, nullptr));
    EXPECT_FALSE(quarterTurnLayer(*list, row, 1, nullptr, changed, nullptr)) << "no cache";
    EXPECT_EQ(list->at(row), before);
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(quarterTurnLayer(*list, row, 5, &cache, changed, &old)); // 5 & 3 = 1
    EXPECT_EQ(old.get(), before);
    // About (9.5, 4.5) the 20 x 10 canvas turns to 5..15 x -5..15. The changed area joins this
    // with the old 0..20 x 0..10, as pixels vanish from the one and appear in the other: 0..20 x
    // -5..15.
    EXPECT_EQ(changed, (Box{0, -5, 20, 20}));
    EXPECT_EQ(cache.state(), LayerCacheCtx::kStale) << "the cache no longer holds the row's layer";
}

TEST_F(QuarterTurns, ExtraPlanesTurnWithTheLayer) {
    const std::int32_t row = addNoiseLayer({40, 20}, {0, 0, 40, 20});
    LayerBase &layer = *list->at(row);
    ASSERT_TRUE(layer.createExtraPlanes());
    BlkPlaneGA8 &extra = *layer.extraPlanes();
    for (int p = 0; p < extra.planeCount; ++p)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // The 7 keeps these values apart from those of the layer's own planes 0 to 3.
                const std::uint8_t v = noise(p + 7, x, y);
                extra.plane(p)->writeRow({x, y}, 1, &v, 1);
            }
    Box changed{};
    ASSERT_TRUE(turn(row, 1, changed));
    // A counter-clockwise quarter turn about (19.5, 9.5): (39, 10) goes to (20, -10).
    BlkPlaneGA8 *turned = list->at(row)->extraPlanes();
    // layer and extra refer to the object the turn replaced, so the planes are fetched from the
    // row anew.
    ASSERT_NE(turned, nullptr);
    for (int p = 0; p < turned->planeCount; ++p) {
        std::uint8_t v = 0;
        turned->plane(p)->readRow({20, -10}, 1, &v, 1);
        EXPECT_EQ(v, noise(p + 7, 39, 10)) << p;
    }
}

TEST(BlitStepped, RefusesStepsAndRectanglesItCannotFollow) {
    BlkPlaneA8 dst;
    dst.create({0, 0, 10, 10}, true);
    PlaneArray1 src;
    src.create({0, 0, 10, 10}, true);
    const Rect all{0, 0, 10, 10};
    EXPECT_FALSE(blitStepped(dst, src, all, all, {0, 0}, {1, 1}, {0, 1})) << "diagonal";
    EXPECT_FALSE(blitStepped(dst, src, all, all, {0, 0}, {2, 0}, {0, 1})) << "not a unit";
    EXPECT_FALSE(blitStepped(dst, src, {0, 0, 11, 10}, all, {0, 0}, {1, 0}, {0, 1}));
    // Ten columns from x 1 end at x 10, one past the source, in every row. Starting at 9 and
    // stepping back ends at 0, which just fits.
    EXPECT_FALSE(blitStepped(dst, src, all, all, {1, 0}, {1, 0}, {0, 1})) << "row end outside";
    EXPECT_TRUE(blitStepped(dst, src, all, all, {9, 0}, {-1, 0}, {0, 1}));
}

// Turned steps over a target of several bands and tiles, some of whose rows run out of the
// source rectangle: every row is either the stepped source or untouched.
TEST(BlitStepped, MatchesThePixelWalkAcrossBandsAndTiles) {
    const Box srcBox{-3, -2, 150, 140};
    PlaneArray4 src;
    src.create(srcBox, true);
    // getPixelPtr counts from the corner of the box, so the noise does too. The comparison below
    // therefore subtracts srcBox.x and srcBox.y from paper coordinates.
    for (int p = 0; p < 2; ++p)
        for (int y = 0; y < srcBox.h; ++y)
            for (int x = 0; x < srcBox.w; ++x)
                *src.entryAt(p)->getPixelPtr(x, y) = noise(p, x, y);
    struct Case {
        Point start, col, row;
    };
    const Case cases[] = {{{146, -2}, {0, 1}, {-1, 0}},   // turned counter-clockwise
                          {{-3, 137}, {0, -1}, {1, 0}},   // turned clockwise
                          {{146, 137}, {-1, 0}, {0, -1}}, // half turn
                          {{-3, -2}, {1, 0}, {0, 1}}};
    const Rect sourceRect{-3, -2, 147, 138};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.col.x << "," << c.col.y);
        BlkPlaneGA8 dst;
        dst.create({-10, -10, 170, 170}, true);
        dst.fill(0x5A5A5A5A);
        // 140 columns by 154 rows. The quarter turns walk rows along the source's width of 150, so
        // the last 4 rows fall outside; the other two cases walk along its height of 140, so the
        // last 14 do.
        const Rect target{-5, -4, 135, 150};
        ASSERT_TRUE(blitStepped(dst, src, target, sourceRect, c.start, c.col, c.row));
        for (int y = target.top; y < target.bottom; ++y) {
            const int r = y - target.top;
            const Point first{c.start.x + r * c.row.x, c.start.y + r * c.row.y};
            const int w = target.right - target.left;
            const Point last{first.x + (w - 1) * c.col.x, first.y + (w - 1) * c.col.y};
            const auto in = [&](Point p) {
                return p.x >= sourceRect.left && p.x < sourceRect.right && p.y >= sourceRect.top &&
                       p.y < sourceRect.bottom;
            };
            // The steps are straight, so a row whose two ends are inside the source is inside
            // throughout.
            const bool copied = in(first) && in(last);
            for (int x = target.left; x < target.right; x += 7)
                for (int p = 0; p < 2; ++p) {
                    std::uint8_t v = 0;
                    dst.plane(p)->readRow({x, y}, 1, &v, 1);
                    const int i = x - target.left;
                    const Point s{first.x + i * c.col.x, first.y + i * c.col.y};
                    ASSERT_EQ(v, copied ? noise(p, s.x - srcBox.x, s.y - srcBox.y) : 0x5A)
                        << x << "," << y;
                }
        }
    }
}

} // namespace
} // namespace morvane
