/*
 * Turns layers by multiples of 90 degrees and checks where pixels land, that full circles restore
 * them exactly, and which calls are refused. addNoiseLayer() fills a canvas with reproducible
 * bytes, and turn() flattens the row's present pixels and passes them to quarterTurnLayer(), which
 * replaces the layer in the list. Pixels are therefore read back through the list and not through
 * a layer pointer taken earlier. The last test drives the stepping copy on planes of its own.
 */
#include "core/paper/layerQuarterTurn.h"

#include "core/base/blkImgChannel.h"
#include "core/paper/paperLimits.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

// The same input gives the same byte, so failures repeat. The plane number takes part too, so
// swapped planes show up. Negative coordinates are converted to unsigned, where wrap-around is
// defined.
std::uint8_t noise(int plane, int x, int y) {
    std::uint32_t v = static_cast<std::uint32_t>(plane) * 40503u ^
                      static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<std::uint8_t>(v ^ (v >> 15));
}

class QuarterTurns : public ::testing::Test {
protected:
    void SetUp() override { BlendModeTable::init(); }

    // A normal layer over the box with noise in every plane and alpha never 0.
    std::int32_t addNoiseLayer(Size paper, const Box &canvas) {
        list->setPaperSize(paper);
        const std::int32_t row = list->addLayer(0, canvas, 0, 255, kLayerTypeNormal);
        EXPECT_GE(row, 0);
        BlkPlanes &img = *list->at(row)->image();
        std::vector<std::uint8_t> line(static_cast<std::size_t>(canvas.w));
        for (int p = 0; p < 4; ++p)
            for (int y = canvas.y; y < canvas.y + canvas.h; ++y) {
                // Plane 3 gets its lowest bit set, which lifts a 0 to 1. x counts from the canvas
                // edge, while the hash and writeRow() use paper coordinates.
                for (int x = 0; x < canvas.w; ++x)
                    line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
                        p == 3 ? noise(p, canvas.x + x, y) | 1 : noise(p, canvas.x + x, y));
                img.plane(p)->writeRow({canvas.x, y}, canvas.w, line.data(),
                                       static_cast<std::uint32_t>(canvas.w));
            }
        return row;
    }

    std::unique_ptr<PlaneArrayN> flatOf(std::int32_t row) {
        Box all = list->at(row)->rect();
        std::unique_ptr<PlaneArrayN> flat;
        EXPECT_TRUE(list->at(row)->image()->extractPlanes(all, flat));
        return flat;
    }

    // Flattened anew on each call, so a second turn starts from the result of the first.
    bool turn(std::int32_t row, std::int32_t k, Box &changed) {
        auto flat = flatOf(row);
        return flat && quarterTurnLayer(*list, row, k, *flat, changed, nullptr);
    }

    std::uint32_t pixel(std::int32_t row, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(list->at(row)->getPixel({x, y}, v)) << x << "," << y;
        return v;
    }

    PaperLimits limits;
    // Held by pointer so that a case can start with a fresh list; declared after limits, whose
    // address it takes.
    std::unique_ptr<LayerList> list = std::make_unique<LayerList>(&limits);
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
    // The turns add up to whole circles: four times k = 1 and twice k = 2 make one, four times k =
    // 3 make three.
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
        // Reading in the same row order as before keeps i in step. Only the former canvas is
        // compared, as the turned one may be larger.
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
    // With paper 40 x 20 the centre is (20, 10). Pixel (39, 10) spans 19..20 right of it and 0..1
    // below; k = 1 turns that to 0..1 right and 19..20 above, which is pixel (20, -10). For 3 x 2
    // the centre is taken at x = 1, so x becomes 1 - x.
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
        // Turning 3 x 2 by k = 2 puts the old columns at -1..1, so the canvas must reach on to
        // column 2.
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
    auto flat = flatOf(row);
    Box changed{};
    // Both 4 and 0 leave no turn once reduced by & 3, and row 5 does not exist.
    EXPECT_FALSE(quarterTurnLayer(*list, row, 4, *flat, changed, nullptr));
    EXPECT_FALSE(quarterTurnLayer(*list, row, 0, *flat, changed, nullptr));
    EXPECT_FALSE(quarterTurnLayer(*list, 5, 1, *flat, changed, nullptr));
    EXPECT_EQ(list->at(row), before);
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(quarterTurnLayer(*list, row, 5, *flat, changed, &old)); // 5 & 3 = 1
    EXPECT_EQ(old.get(), before);
    // Around (10, 5) the 20 x 10 canvas becomes 10 x 20 at 5..15 x -5..15; joined with the paper
    // 0..20 x 0..10 this is the expected box.
    EXPECT_EQ(changed, (Box{0, -5, 20, 20}));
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
    // Ten reads from column 1 end at column 10, one past the last; starting at 9 with step -1 they
    // end at 0.
    EXPECT_FALSE(blitStepped(dst, src, all, all, {1, 0}, {1, 0}, {0, 1})) << "row end outside";
    EXPECT_TRUE(blitStepped(dst, src, all, all, {9, 0}, {-1, 0}, {0, 1}));
}

} // namespace
} // namespace morvane
