/*
 * Exercises the shrunken copies of a paper, a layer and a mask. An image is first configured with,
 * or attached to, its pixel source, which settles a whole-number factor and the size; update then
 * brings over a changed box, and drawTo scales the copy onto a target. Attaching alone does not
 * bring pixels over, so the tests call update before they read any. Expected pixels are worked out
 * by hand or made by scaling each block separately.
 */
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/view/reducedBlockImage.h"
#include "core/view/reducedImage.h"
#include "platform/imageResize.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

TEST(ReducedPaper, FactorAndSizeFollowThePaper) {
    struct Case {
        Size paper;
        std::int32_t factor;
        Size reduced;
    };
    // The cases agree with the longer side divided by 512 in whole numbers, plus one: 511 gives 1,
    // 512 gives 2, 1100 gives 3 and 1536 gives 4. Each side is then divided and rounded down, so
    // 1100 / 3 is 366 and 10 / 4 is 2.
    const Case cases[] = {{{511, 300}, 1, {511, 300}},
                          {{512, 300}, 2, {256, 150}},
                          {{1000, 800}, 2, {500, 400}},
                          {{1100, 1100}, 3, {366, 366}},
                          {{1536, 10}, 4, {384, 2}}};
    for (const Case &c : cases) {
        Dib32 composite;
        ASSERT_TRUE(composite.create(c.paper.w, c.paper.h, true));
        ReducedPaperImage reduced;
        ASSERT_TRUE(reduced.configure(ReducedImage::kTarget, Box::fromSize(c.paper), &composite));
        EXPECT_TRUE(reduced.isReady());
        EXPECT_EQ(reduced.factor(), c.factor) << c.paper.w;
        EXPECT_EQ(reduced.pixels().size(), c.reduced) << c.paper.w;
    }
}

TEST(ReducedPaper, SameSourceWithANewSizeIsLeftNotReady) {
    Dib32 composite;
    ASSERT_TRUE(composite.create(600, 400, true));
    ReducedPaperImage reduced;
    ASSERT_TRUE(reduced.configure(ReducedImage::kTarget, {0, 0, 600, 400}, &composite));
    ASSERT_TRUE(reduced.isReady());
    // The call returns true here and yet leaves the image not ready, so a caller has to ask
    // isReady as well as look at the return value.
    EXPECT_TRUE(reduced.configure(ReducedImage::kTarget, {0, 0, 700, 400}, &composite));
    EXPECT_FALSE(reduced.isReady());
}

TEST(ReducedPaper, UnscaledUpdatesCopyPixels) {
    Dib32 composite;
    ASSERT_TRUE(composite.create(100, 50, true));
    // Opaque black differs from the cleared 0 of the reduced image, which lets the checks tell a
    // copied pixel from one that was never updated.
    composite.fillAll(0xFF000000);
    ReducedPaperImage reduced;
    ASSERT_TRUE(reduced.configure(ReducedImage::kTarget, {0, 0, 100, 50}, &composite));
    composite.fillBox({10, 10, 5, 5}, 0xFF112233);
    // The box takes in columns and rows 8 to 17: both the painted square at 10 to 14 and some
    // black around it. Pixel (30, 30) lies outside it.
    Box changed{8, 8, 10, 10};
    ASSERT_TRUE(reduced.update(changed));
    EXPECT_EQ(*reduced.pixels().pixel32(12, 12), 0xFF112233u);
    EXPECT_EQ(*reduced.pixels().pixel32(9, 9), 0xFF000000u);
    EXPECT_EQ(*reduced.pixels().pixel32(30, 30), 0u) << "untouched: still cleared";
    Box outside{200, 0, 10, 10};
    EXPECT_FALSE(reduced.update(outside));
}

TEST(ReducedPaper, DrawsBlendLevelsOnlyWhereTheirScalerInterpolates) {
    // A dark row over a light one, each row uniform: a horizontal average keeps a row's level,
    // so levels in between come only from vertical interpolation.
    Dib32 composite;
    ASSERT_TRUE(composite.create(8, 2, true));
    composite.fillBox({0, 0, 8, 1}, 0xFF000000);
    composite.fillBox({0, 1, 8, 1}, 0xFFC8C8C8);
    ReducedPaperImage reduced;
    ASSERT_TRUE(reduced.configure(ReducedImage::kTarget, {0, 0, 8, 2}, &composite));
    Box changed{0, 0, 8, 2};
    ASSERT_TRUE(reduced.update(changed));
    struct Case {
        std::int32_t quality;
        Size box;
        bool between;
    };
    // Quality 2 drawn larger averages areas (whole source rows); drawn narrower it takes the
    // super-sampling resize, which is linear along the enlarged axis.
    const Case cases[] = {
        {2, {32, 8}, false}, {2, {4, 8}, true}, {0, {4, 8}, false}, {1, {32, 8}, true}};
    for (const Case &c : cases) {
        // The second argument is the quality drawTo uses; the first is the one that governs
        // scaling in update.
        reduced.setQuality(-1, c.quality);
        Dib32 out;
        ASSERT_TRUE(out.create(c.box.w, c.box.h, true));
        DibBMPIF target(&out, true);
        ASSERT_TRUE(reduced.drawTo({0, 0, 8, 2}, target, Box::fromSize(c.box), true));
        // The first and last pixels belong to the dark and the light row, and whichever scaler
        // runs must keep those two levels exact.
        EXPECT_EQ(*out.pixel32(0, 0), 0xFF000000u) << c.quality << " " << c.box.w;
        EXPECT_EQ(*out.pixel32(c.box.w - 1, c.box.h - 1), 0xFFC8C8C8u);
        bool between = false;
        for (std::int32_t y = 0; y < c.box.h; ++y) {
            // One byte of column 0 is enough: the rows are uniform and the levels are grey.
            const std::uint8_t b = out.getPixelPtr(0, y)[0];
            between = between || (b != 0 && b != 0xC8);
        }
        EXPECT_EQ(between, c.between) << c.quality << " " << c.box.w;
    }
}

class ReducedLayer : public ::testing::Test {
protected:
    // The planes start one 64-pixel block left of the paper, so grid and paper origins differ. A
    // fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(planes.create({-64, 0, 700, 300}, true)); }
    BlkPlaneBGRA8 planes{64};
};

TEST_F(ReducedLayer, GridOriginTruncatesTowardZero) {
    ReducedLayerImage reduced(ReducedImage::kTarget, {0, 0, 1100, 300}, 1);
    ASSERT_TRUE(reduced.attach(&planes));
    EXPECT_EQ(reduced.factor(), 3);
    // -64 / 3 is -21.33, which truncates to -21; rounding down would give -22 and move every later
    // column by one.
    EXPECT_EQ(reduced.origin().x, -21);
    // map answers in reduced paper coordinates, not in columns of the image, so paper 0 stays 0.
    EXPECT_EQ(reduced.map({0, 0, 3, 3}).x, 0);
}

TEST_F(ReducedLayer, UniformBlocksBecomeOneFill) {
    // The last argument picks the planes by bit, and 15 takes all four. The box is exactly block
    // (0, 0), so each plane has one value there when compact runs.
    planes.fillBox({0, 0, 64, 64}, 0xFF302010, 15);
    planes.compact();
    ReducedLayerImage reduced(ReducedImage::kTarget, {0, 0, 1100, 300}, 1);
    ASSERT_TRUE(reduced.attach(&planes));
    Box changed{0, 0, 64, 64};
    ASSERT_TRUE(reduced.update(changed));
    // Block (0, 0) covers paper 0..63, reduced 0..20, which is pixel 21..41 of the image
    // (its first column is the origin, -21).
    EXPECT_EQ(*reduced.pixels().pixel32(21, 0), 0xFF302010u);
    // The last pixel of the block and its neighbours on either side pin the edges. The neighbours
    // lie in blocks the update did not touch and keep the image's initial 0x00FFFFFF.
    EXPECT_EQ(*reduced.pixels().pixel32(41, 20), 0xFF302010u);
    EXPECT_EQ(*reduced.pixels().pixel32(42, 0), 0x00FFFFFFu);
    EXPECT_EQ(*reduced.pixels().pixel32(20, 0), 0x00FFFFFFu);
    Box outside{2000, 0, 10, 10};
    EXPECT_FALSE(reduced.update(outside));
}

TEST_F(ReducedLayer, MixedBlocksAreScaled) {
    planes.fillBox({0, 0, 32, 64}, 0xFF0000FF, 15); // left half opaque red, right half empty
    ReducedLayerImage reduced(ReducedImage::kTarget, {0, 0, 1100, 300}, 1);
    ASSERT_TRUE(reduced.attach(&planes));
    reduced.setQuality(0, 2);
    Box changed{0, 0, 64, 64};
    ASSERT_TRUE(reduced.update(changed));
    // The colour ends at paper x 32, about column 31 of the image. Columns 23 and 39 stand for
    // paper 6 and 54, well away from that edge. The empty half reads as 0 because the block is
    // scaled from its real pixels.
    EXPECT_EQ(*reduced.pixels().pixel32(23, 5), 0xFF0000FFu);
    EXPECT_EQ(*reduced.pixels().pixel32(39, 5), 0u);
}

// Every block of a layer reduced as a tile of its joined pixels, scaled by the platform resize
// onto the block's box of the reduced image (the corners mapped by the factor, clipped).
void reducedByTiles(BlkPlaneBGRA8 &planes, const ReducedLayerImage &reduced, int interpolation,
                    Dib32 &out) {
    // Works as an independent reference with one plain resize per block. The assertions need a
    // void function, and a fatal one leaves only this helper, not the test that called it.
    ASSERT_TRUE(out.create(reduced.pixels().width, reduced.pixels().height, true));
    out.fillAll(0x00FFFFFF);
    const Box frame = reduced.getFrameRect();
    const std::int32_t f = reduced.factor(), bs = planes.grid.blockSize;
    Dib32 tile;
    ASSERT_TRUE(tile.create(bs, bs, true));
    for (std::int32_t by = 0; by < frame.h; by += bs)
        for (std::int32_t bx = 0; bx < frame.w; bx += bs) {
            for (std::int32_t y = 0; y < bs; ++y)
                ASSERT_EQ(planes.readRow({frame.x + bx, frame.y + by + y}, bs,
                                         tile.getPixelPtr(0, y), bs * 4),
                          bs * 4);
            // Width and height are differences of mapped corners, so neighbours meet without gap
            // or overlap. With a factor of 3 the corners 0, 64, 128 and 192 map to 0, 21, 42 and
            // 64, which gives widths of 21, 21 and 22.
            Box dst{bx / f, by / f, (bx + bs) / f - bx / f, (by + bs) / f - by / f};
            if (!clipBoxToSize(dst, out.size()))
                continue;
            // The scales come from the box after clipping, so the whole tile is fitted into
            // whatever part of its box remains.
            EXPECT_EQ(resize8u(tile.getPixelPtr(0, 0), {bs, bs}, tile.stride, {0, 0, bs, bs},
                               out.getPixelPtr(dst.x, dst.y), out.stride, {dst.w, dst.h},
                               static_cast<double>(dst.w) / bs, static_cast<double>(dst.h) / bs,
                               interpolation, 4),
                      imageOk);
        }
}

TEST(ReducedLayerBlocks, JoinedPlanesGiveTheBytesOfScalingEachBlocksPixels) {
    // Random pixels over parts of many blocks, one block with only its alpha uniform and one
    // with only its colour uniform; the blocks beyond stay uniform.
    BlkPlaneBGRA8 planes{64};
    ASSERT_TRUE(planes.create({0, 0, 640, 320}, true));
    // A fixed seed gives the same pixels on each run.
    std::mt19937 rng(11);
    std::vector<std::uint32_t> row(300);
    // The noise covers x 40 to 339 and y 30 to 229, which are not block borders, so the outer
    // blocks are only partly filled.
    for (std::int32_t y = 30; y < 230; ++y) {
        for (std::uint32_t &p : row)
            p = rng();
        ASSERT_GT(planes.writeRow({40, y}, 300, reinterpret_cast<const std::uint8_t *>(row.data()),
                                  300 * 4),
                  0);
    }
    // Bit 8 writes alpha alone in block (2, 1), and 7 writes the three colour planes in block (3,
    // 2). Each then mixes uniform and noisy planes, the case where joining them could go wrong.
    planes.fillBox({128, 64, 64, 64}, 0xFF000000, 8);
    planes.fillBox({192, 128, 64, 64}, 0x00204060, 7);
    planes.compact();
    struct Case {
        Size paper;
        std::int32_t quality, interpolation;
    };
    // Factors 3, 2 and 4: blocks of 21 or 22, 32 and 16 reduced pixels.
    const Case cases[] = {{{1100, 300}, 0, interNearest}, {{1100, 300}, 1, interLinear},
                          {{1100, 300}, 2, interSuper},   {{640, 320}, 0, interNearest},
                          {{1600, 600}, 0, interNearest}, {{1600, 600}, 2, interSuper}};
    // Each case names the resize its update quality should amount to: 0 is nearest, 1 linear and 2
    // super-sampling. The planes stay the same, and the paper size alone changes the factor.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper.w << " quality " << c.quality);
        ReducedLayerImage reduced(ReducedImage::kTarget, Box::fromSize(c.paper), 1);
        ASSERT_TRUE(reduced.attach(&planes));
        reduced.setQuality(c.quality, 2);
        Box all = planes.box();
        ASSERT_TRUE(reduced.update(all));
        Dib32 expected;
        reducedByTiles(planes, reduced, c.interpolation, expected);
        const Dib32 &got = reduced.pixels();
        ASSERT_EQ(got.size(), expected.size());
        // Differences are counted and reported once, so a wrong scaler does not print a line per
        // pixel.
        std::int32_t differ = 0;
        for (std::int32_t y = 0; y < got.height; ++y)
            for (std::int32_t x = 0; x < got.width; ++x)
                differ += *got.pixel32(x, y) != *expected.pixel32(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(ReducedLayer, UnscaledUpdatesCopyEachPlane) {
    planes.fillBox({5, 6, 1, 1}, 0x80405060, 15);
    // The factor follows the paper's 500 pixels and stays 1, although the planes are 700 wide.
    ReducedLayerImage reduced(ReducedImage::kTarget, {0, 0, 500, 300}, 1);
    ASSERT_TRUE(reduced.attach(&planes));
    ASSERT_EQ(reduced.factor(), 1);
    Box changed{0, 0, 10, 10};
    ASSERT_TRUE(reduced.update(changed));
    // The grid starts at -64, so paper (5, 6) is reduced (69, 6).
    EXPECT_EQ(*reduced.pixels().pixel32(69, 6), 0x80405060u);
    EXPECT_EQ(*reduced.pixels().pixel32(70, 6), 0u) << "a plain pixel of the planes";
}

TEST_F(ReducedLayer, CopyNeedsTheSamePixelSize) {
    ReducedLayerImage layer(ReducedImage::kTarget, {0, 0, 500, 300}, 1);
    ASSERT_TRUE(layer.attach(&planes));
    ReducedLayerImage twin(ReducedImage::kTarget, {0, 0, 500, 300}, 1);
    // The twin has planes of the same shape but with nothing in them, so red in the twin can only
    // have come from copyFrom.
    BlkPlaneBGRA8 other{64};
    ASSERT_TRUE(other.create({-64, 0, 700, 300}, true));
    ASSERT_TRUE(twin.attach(&other));
    planes.fillBox({0, 0, 1, 1}, 0xFF0000FF, 15);
    Box changed{0, 0, 1, 1};
    layer.update(changed);
    EXPECT_TRUE(twin.copyFrom(layer));
    EXPECT_EQ(*twin.pixels().pixel32(64, 0), 0xFF0000FFu);

    BlkImgChannel maskPlane(64);
    ASSERT_TRUE(maskPlane.create({0, 0, 500, 300}, true));
    ReducedMaskImage mask({0, 0, 500, 300});
    ASSERT_TRUE(mask.attach(&maskPlane));
    // A mask pixel is one byte and a layer pixel four, so the copy is refused in both directions.
    EXPECT_FALSE(mask.copyFrom(layer));
    EXPECT_FALSE(layer.copyFrom(mask));
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST(ReducedMask, PointAndLinearDraws) {
    // Two dark columns beside two light ones, drawn four times larger. The linear draw may
    // read past the right edge of the mask into the rest of its grid, so the check stays inside.
    BlkImgChannel plane(64);
    ASSERT_TRUE(plane.create({0, 0, 4, 2}, true));
    ASSERT_TRUE(plane.fill(0));
    // Written after the fill, so columns 0 and 1 stay 0 while 2 and 3 become 200. Both rows are
    // alike, which means vertical blending cannot add levels of its own.
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 2; x < 4; ++x)
            *plane.pixelAddress(Point{x, y}) = 200;
    ReducedMaskImage mask({0, 0, 4, 2});
    ASSERT_TRUE(mask.attach(&plane));
    Box changed{0, 0, 4, 2};
    ASSERT_TRUE(mask.update(changed));
    // At a factor of 1 the update is a plain copy; checking it first keeps a wrong source from
    // passing for a wrong draw.
    ASSERT_EQ(*mask.pixels().getPixelPtr(3, 1), 200);
    for (std::int32_t quality : {0, 1}) {
        mask.setQuality(-1, quality);
        Channel out;
        ASSERT_TRUE(out.create(16, 8, true));
        DibBMPIF target(&out, true);
        ASSERT_TRUE(mask.drawTo({0, 0, 4, 2}, target, {0, 0, 16, 8}, true)) << quality;
        // Four output columns stand for one mask column, so the step falls between columns 7 and
        // 8. Columns 0 and 11 lie far enough from it to keep their level in both qualities.
        EXPECT_EQ(*out.getPixelPtr(0, 3), 0);
        EXPECT_EQ(*out.getPixelPtr(11, 3), 200);
        bool between = false;
        for (std::int32_t x = 0; x < 12; ++x) {
            const std::uint8_t v = *out.getPixelPtr(x, 3);
            between = between || (v != 0 && v != 200);
        }
        EXPECT_EQ(between, quality == 1) << "only the linear draw blends the edge";
    }
}

} // namespace
} // namespace morvane
