/*
 * Checks blending and merging of images kept as planes of 64-pixel blocks, where a block holds
 * either one uniform value or its own pixels. Most tests build equal destinations from a fill
 * value and a seeded paint, send them through two routes, and compare snapshots byte by byte;
 * others work out single pixels by hand. Blends mix colours and keep the destination alpha,
 * whereas merges also combine the alphas. GridTexture stands in as an alpha modifier, and
 * textureByHand applies the same formula directly to give the expected picture. Several tests also
 * look at the block storage, since uniform blocks are meant to stay uniform where the result
 * allows it.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/base/blkPlanes.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blkPlanesBlend.h"
#include "core/blend/blkPlanesMerge.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A texture on the 64-pixel grid: coverage times (x * 7 + y * 3) mod 256 at position (x, y).
class GridTexture : public AlphaModifiers {
public:
    // The cast wraps modulo 256, also below zero: x = 64, y = 0 gives 448 - 256 = 192, and x =
    // -20, y = 0 gives -140 + 256 = 116.
    static std::uint8_t value(std::int32_t x, std::int32_t y) {
        return std::uint8_t(x * 7 + y * 3);
    }
    bool hasActive() const override { return true; }
    // The alpha pointer already stands on the first pixel of the piece, so piece.x and piece.y
    // serve just to find the grid position. In block column 1 with piece.x = 6 the first pixel has
    // x = 70 and the factor 490 - 256 = 234.
    std::int32_t apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                       std::ptrdiff_t step) override {
        for (std::int32_t y = 0; y < piece.h; ++y)
            for (std::int32_t x = 0; x < piece.w; ++x) {
                std::uint8_t &a = alpha[y * step + x];
                a = std::uint8_t(
                    div255(a * value(block.col * 64 + piece.x + x, block.row * 64 + piece.y + y)));
            }
        return 1;
    }
};

class BlkPlanesBlend : public ::testing::Test {
protected:
    // A four-plane layer over box, filled with one value.
    static void make(BlkPlaneBGRA8 &set, const Box &box, std::uint32_t fill) {
        // The fill value is packed with plane 0 in the lowest byte: 0x80102030 puts 0x30, 0x20 and
        // 0x10 in the colour planes and 0x80 in the alpha. A failed ASSERT leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(set.create(box, true));
        ASSERT_TRUE(set.fill(fill));
    }
    // Random pixels in area: the colour (value) planes, and the alpha plane when asked.
    static void paint(BlkPlanes &set, const Box &area, std::uint32_t seed, bool alphaToo) {
        // The bytes are drawn pixel by pixel and plane by plane, so two sets get equal pixels if
        // the seed, the area, the plane count and alphaToo agree. The tests rely on this to build
        // identical destinations.
        std::mt19937 rng(seed);
        // The area is in the set's own coordinates and must lie inside its box, because the
        // address is written to without a check.
        for (std::int32_t y = area.y; y < area.y + area.h; ++y)
            for (std::int32_t x = area.x; x < area.x + area.w; ++x)
                for (int p = 0; p < set.planeCount - (alphaToo ? 0 : 1); ++p)
                    *set.plane(p)->pixelAddress(Point{x, y}) = std::uint8_t(rng());
    }
    static std::uint8_t at(const BlkPlanes &set, int p, std::int32_t x, std::int32_t y) {
        // The cast selects the const form of pixelAddress. The non-const form is the one the tests
        // use to give a block its own pixels, and a mere read should not go through it.
        return *static_cast<const BlkImgChannel *>(set.plane(p))->pixelAddress(Point{x, y});
    }
    // A copy of a set with its alpha multiplied by the grid texture, pixel by pixel.
    static void texturedCopy(BlkPlaneBGRA8 &out, const BlkPlaneBGRA8 &set) {
        // The copy has the same box as the original, so a pixel keeps its coordinates and with
        // them its texture value.
        make(out, set.box(), 0);
        Point origin{set.box().x, set.box().y};
        Box all = set.box();
        ASSERT_TRUE(out.copyRectFrom(set, origin, all));
        textureByHand(out);
    }
    // The alpha of a set multiplied by the grid texture, pixel by pixel.
    static void textureByHand(BlkPlanes &set) {
        // Uses the box coordinates directly as grid positions and the same product and div255 as
        // GridTexture::apply, which is why the results can be compared for equality.
        const Box b = set.box();
        for (std::int32_t y = b.y; y < b.y + b.h; ++y)
            for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
                std::uint8_t *a = set.plane(3)->pixelAddress(Point{x, y});
                *a = std::uint8_t(div255(*a * GridTexture::value(x, y)));
            }
    }
    // Reads pixel values and not storage, so a uniform block and a block full of that same value
    // compare equal. Two snapshots match up only if the sets have the same box and plane count.
    static std::vector<std::uint8_t> snapshot(const BlkPlanes &set) {
        std::vector<std::uint8_t> v;
        const Box b = set.box();
        for (int p = 0; p < set.planeCount; ++p)
            for (std::int32_t y = b.y; y < b.y + b.h; ++y)
                for (std::int32_t x = b.x; x < b.x + b.w; ++x)
                    v.push_back(at(set, p, x, y));
        return v;
    }
};

TEST_F(BlkPlanesBlend, ZeroOpacityAndTransparentSourcesChangeNothing) {
    BlkPlaneBGRA8 base, layer;
    make(base, Box{0, 0, 100, 80}, 0xFF336699);
    make(layer, Box{0, 0, 100, 80}, 0xFF000000);
    paint(layer, Box{10, 10, 70, 60}, 1, false);
    BlendParams params;
    // The layer has random colours and alpha 255, so opacity 0 alone has to stop the blend.
    params.opacity = 0;
    Box all = layer.box();
    EXPECT_TRUE(blendFrom(base, layer, Point{0, 0}, all, params));
    // The base was filled but not painted. Zero bytes used means that the call gave no block its
    // own pixels.
    EXPECT_EQ(base.usedBytes(), 0u);
    // A source whose alpha is uniformly 0 changes no pixel in any mode.
    ASSERT_TRUE(layer.plane(3)->fill(0));
    const auto before = snapshot(base);
    for (int mode : {0, 1, 6, 14, 19}) {
        // The blend functions take their parameters by non-const reference, so each mode starts
        // with a new object.
        BlendParams p;
        p.mode = mode;
        EXPECT_TRUE(blendFrom(base, layer, Point{0, 0}, all, p)) << mode;
        EXPECT_EQ(snapshot(base), before) << mode;
    }
}

TEST_F(BlkPlanesBlend, BlendAtAnOffsetKeepsTheDestinationAlpha) {
    BlkPlaneBGRA8 base, layer;
    make(base, Box{0, 0, 160, 140}, 0x80102030);
    make(layer, Box{0, 0, 90, 70}, 0xFFC0B0A0);
    // Default parameters give a normal blend at full strength: an opaque source replaces the
    // colour outright, as the exact values below show.
    BlendParams params;
    // Lands across four destination blocks.
    ASSERT_TRUE(blendFrom(base, layer, Point{40, 30}, layer.box(), params));
    // The layer covers x 40 to 129 and y 30 to 99. The samples hit x = 40 and x = 130, the first
    // column inside and the first one past it; in y they pass from 28 to 35 and from 98 to 105.
    for (std::int32_t y = 0; y < 140; y += 7)
        for (std::int32_t x = 0; x < 160; x += 5) {
            const bool inside = x >= 40 && x < 130 && y >= 30 && y < 100;
            EXPECT_EQ(at(base, 0, x, y), inside ? 0xA0 : 0x30) << x << "," << y;
            EXPECT_EQ(at(base, 2, x, y), inside ? 0xC0 : 0x10);
            // The source alpha of 255 weights the colours but is not written to the destination.
            EXPECT_EQ(at(base, 3, x, y), 0x80);
        }
}

TEST_F(BlkPlanesBlend, BufferedAndPixelFormsGiveTheModesBytes) {
    for (int mode : {kBlendNormal, kBlendMultiply, kBlendBurn, kBlendSoftLight}) {
        BlkPlaneBGRA8 a, b, layer;
        make(a, Box{0, 0, 64, 64}, 0xFF808080);
        paint(a, a.box(), 7, false);
        make(b, Box{0, 0, 64, 64}, 0xFF808080);
        paint(b, b.box(), 7, false);
        make(layer, Box{0, 0, 64, 64}, 0);
        paint(layer, layer.box(), 8, true);
        // The two objects get the same mode and opacity. The scratch memory reserved for one of
        // them is the sole difference.
        BlendParams pixelForm, buffered;
        pixelForm.mode = buffered.mode = mode;
        pixelForm.opacity = buffered.opacity = 200;
        ASSERT_TRUE(reserveScratch(buffered.rowScratch, 3 * 64 * 64));
        // Covers x 3 to 52 and y 5 to 44, so the pixel (10, 10) looked at below lies inside it.
        const Box piece{3, 5, 50, 40};
        for (int p = 0; p < 3; ++p) {
            // Colour planes are blended one at a time, with the layer's alpha plane handed in
            // separately as the weight.
            ASSERT_TRUE(blendPieceFrom(*a.plane(p), Point{3, 5}, piece, *layer.plane(p),
                                       *layer.plane(3), pixelForm));
            ASSERT_TRUE(blendPieceFrom(*b.plane(p), Point{3, 5}, piece, *layer.plane(p),
                                       *layer.plane(3), buffered));
        }
        // Compares the full sets, so pixels outside the piece and the alpha plane must agree as
        // well.
        EXPECT_EQ(snapshot(a), snapshot(b)) << mode;
        // One pixel by the formula: weight = alpha × opacity / 255.
        const std::uint8_t d = at(a, 1, 10, 10), s = at(layer, 1, 10, 10),
                           w = std::uint8_t(at(layer, 3, 10, 10) * 200 / 255);
        // Plane a has been overwritten by now. The same fill, area and seed 7 bring back the pixel
        // as it was before the blend.
        BlkPlaneBGRA8 fresh;
        make(fresh, Box{0, 0, 64, 64}, 0xFF808080);
        paint(fresh, fresh.box(), 7, false);
        std::uint8_t expected = at(fresh, 1, 10, 10);
        // The pixel function works in place: expected goes in as the destination value and comes
        // out as the result. The weight is cut down to a whole number, so alpha 100 gives 20000 /
        // 255 = 78.
        BlendModeTable::entry(mode).pixelFn(&expected, s, w);
        EXPECT_EQ(d, expected) << mode;
    }
}

TEST_F(BlkPlanesBlend, LuminosityOfTheSamePictureGivesItBack) {
    BlkPlaneBGRA8 base, layer;
    make(base, Box{0, 0, 70, 70}, 0xFF000000);
    paint(base, base.box(), 3, false);
    make(layer, Box{0, 0, 70, 70}, 0xFF000000);
    Point origin{0, 0};
    Box all = base.box();
    ASSERT_TRUE(layer.copyRectFrom(base, origin, all));
    const auto before = snapshot(base);
    BlendParams params;
    params.mode = kBlendLuminosity;
    ASSERT_TRUE(blendFrom(base, layer, Point{0, 0}, base.box(), params));
    const auto after = snapshot(base);
    int worst = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        worst = std::max(worst, std::abs(int(before[i]) - int(after[i])));
    // Taking the luminosity of an identical picture should change nothing, but the result goes
    // through rounding, so each byte may be off by up to 3.
    EXPECT_LE(worst, 3);

    // A set constructed with 32 instead of the default must be turned down as a source, with false
    // as the answer.
    BlkPlaneBGRA8 coarse(32);
    make(coarse, Box{0, 0, 70, 70}, 0xFF000000);
    EXPECT_FALSE(blendFrom(base, coarse, Point{0, 0}, base.box(), params));
}

TEST_F(BlkPlanesBlend, NormalMergeAccumulatesAlpha) {
    BlkPlaneBGRA8 dst, src;
    make(dst, Box{0, 0, 128, 64}, 0xC8405060); // alpha 200
    make(src, Box{0, 0, 128, 64}, 0x00000000);
    // Left block: opaque source colour; right block: transparent.
    ASSERT_TRUE(src.fillBox(Box{0, 0, 64, 64}, 0xFF0A0B0C, 0xF));
    *src.plane(0)->pixelAddress(Point{70, 3}) = 1; // gives the right block pixels
    // The destination opacity scales the alpha that is already there: 200 * 128 / 255 = 100. That
    // remains visible only where the source is transparent.
    BlendParams destParams, sourceParams;
    destParams.opacity = 128;
    ASSERT_TRUE(mergeFrom(dst, src, destParams, sourceParams));
    // In the left block the opaque source wins outright: its colours replace the old ones and the
    // alpha becomes 255, whatever the destination opacity was.
    EXPECT_EQ(at(dst, 0, 5, 5), 0x0C);
    EXPECT_EQ(at(dst, 2, 5, 5), 0x0A);
    EXPECT_EQ(at(dst, 3, 5, 5), 255);
    // The source pixel has alpha 0, so the old colour 0x60 stays, although the source block has
    // pixels of its own.
    EXPECT_EQ(at(dst, 0, 100, 5), 0x60);
    EXPECT_EQ(at(dst, 3, 100, 5), 200 * 128 / 255);
}

TEST_F(BlkPlanesBlend, MultiplyMergeMatchesTheMultiplyBlend) {
    BlkPlaneBGRA8 dst, src;
    make(dst, Box{0, 0, 64, 64}, 0xFFC8C8C8);
    make(src, Box{0, 0, 64, 64}, 0xFF646464);
    *dst.plane(0)->pixelAddress(Point{1, 1}) = 200; // one allocated block
    // The pixel written above has the value its block already had (0xC8 = 200). It changes the
    // storage of plane 0 and not the picture, so planes 0 and 1 must give the same 78 from pixels
    // and from a uniform block.
    BlendParams destParams, sourceParams;
    sourceParams.mode = kBlendMultiply;
    ASSERT_TRUE(mergeFrom(dst, src, destParams, sourceParams));
    EXPECT_EQ(at(dst, 0, 1, 1), 78); // 200·100/255
    EXPECT_EQ(at(dst, 1, 40, 40), 78);
    EXPECT_EQ(at(dst, 3, 40, 40), 255);
}

TEST_F(BlkPlanesBlend, UniformBlocksMergeIntoUniformBlocks) {
    for (int mode : {kBlendNormal, kBlendScreen, kBlendSubtract, kBlendHue}) {
        BlkPlaneBGRA8 dst, src;
        // A box of 200 x 130 spans four block columns and three block rows, the last of each being
        // partly covered.
        make(dst, Box{0, 0, 200, 130}, 0x80204060);
        make(src, Box{0, 0, 200, 130}, 0x80A0A0A0);
        BlendParams destParams, sourceParams;
        sourceParams.mode = mode;
        ASSERT_TRUE(mergeFrom(dst, src, destParams, sourceParams)) << mode;
        // Two uniform blocks have one result for all their pixels, so the merge must store it as a
        // value and allocate nothing.
        EXPECT_EQ(dst.usedBytes(), 0u) << mode;
        // Two half-transparent layers together cover more than one of them, so the alpha has to
        // rise above 0x80.
        EXPECT_GT(at(dst, 3, 150, 100), 0x80) << mode;
    }
}

TEST_F(BlkPlanesBlend, MergeRefusesOtherSets) {
    BlkPlaneBGRA8 dst;
    make(dst, Box{0, 0, 64, 64}, 0);
    BlkPlaneA8 mask;
    ASSERT_TRUE(mask.create(Box{0, 0, 64, 64}, true));
    BlkPlaneGA8 pair;
    ASSERT_TRUE(pair.create(Box{0, 0, 64, 64}, true));
    BlendParams a, b;
    // The destination has four planes, the mask one and the pair two. A merge between sets of
    // different kinds returns false, and the plane-list form refuses the pair as well.
    EXPECT_FALSE(mergeFrom(dst, mask, a, b));
    EXPECT_FALSE(mergeFrom(dst, pair, a, b));
    EXPECT_FALSE(mergePlaneLists(dst, pair));
}

TEST_F(BlkPlanesBlend, PlaneListMerge) {
    BlkPlaneGA8 dst, src;
    ASSERT_TRUE(dst.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(src.create(Box{0, 0, 64, 64}, true));
    // In a two-plane set the low byte is the value and the next one the alpha, here 0x30 and 0x50.
    // The paint that follows changes the values of the top eight rows, so the block holds both
    // painted and filled pixels.
    ASSERT_TRUE(dst.fillBox(dst.box(), 0x5030, 3));
    paint(dst, Box{0, 0, 64, 8}, 5, false);
    const auto before = snapshot(dst);
    // A source of 0 in both planes leaves the destination's pixels.
    ASSERT_TRUE(mergePlaneLists(dst, src));
    EXPECT_EQ(snapshot(dst), before);
    // b = 255 over c = 0 and a = 0 makes the alpha 255.
    BlkPlaneGA8 d2, s2;
    ASSERT_TRUE(d2.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(s2.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(d2.fillBox(d2.box(), 0x4000, 3)); // value 0, alpha 0x40
    ASSERT_TRUE(s2.fillBox(s2.box(), 0xFF00, 3)); // value 0, alpha 255
    ASSERT_TRUE(mergePlaneLists(d2, s2));
    // The opaque source lifts the alpha from 0x40 to 255, while a value of 0 merged with 0 stays
    // 0.
    EXPECT_EQ(at(d2, 1, 20, 20), 255);
    EXPECT_EQ(at(d2, 0, 20, 20), 0);
}

TEST_F(BlkPlanesBlend, BorderDarkensMiddleValuesOnly) {
    BlkImgChannel dst, src;
    ASSERT_TRUE(dst.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(src.create(Box{0, 0, 64, 64}, true));
    std::vector<std::uint8_t> scratch(64 * 64);
    // The expected values agree with d * (d * m / 255 + 255 - m) / 255. For d = 128 and m = 255
    // that is 128 * 128 / 255 = 64; with m = 0 it gives d back, and d = 0 and d = 255 come out
    // unchanged for any m.
    const struct {
        std::uint8_t d, m, expected;
    } cases[] = {{255, 255, 255}, {0, 255, 0}, {128, 255, 64}, {128, 0, 128}, {255, 77, 255}};
    for (const auto &c : cases) {
        ASSERT_TRUE(dst.fill(c.d));
        ASSERT_TRUE(src.fill(c.m));
        ASSERT_TRUE(
            borderBlockFrom(dst, BlockPoint{0, 0}, BlockPoint{0, 0}, src, 255, scratch.data()));
        EXPECT_EQ(dst.blocks[0].hasData, false); // uniform stays uniform
        // The block value is wider than a pixel, and just its low byte is compared.
        EXPECT_EQ(dst.blocks[0].value & 0xFF, c.expected) << int(c.d) << "," << int(c.m);
    }
    // A uniform 0 source leaves even allocated pixels untouched.
    ASSERT_TRUE(dst.fill(128));
    *dst.pixelAddress(Point{3, 3}) = 77;
    ASSERT_TRUE(src.fill(0));
    ASSERT_TRUE(borderBlockFrom(dst, BlockPoint{0, 0}, BlockPoint{0, 0}, src, 255, scratch.data()));
    // The pixel that was set and its neighbour are both checked, since the block now has its own
    // pixels around the old fill value.
    EXPECT_EQ(*dst.pixelAddress(Point{3, 3}), 77);
    EXPECT_EQ(*dst.pixelAddress(Point{4, 3}), 128);
}

TEST_F(BlkPlanesBlend, BorderAppliesOnlyWhereThereIsOne) {
    BlkImgChannel border;
    ASSERT_TRUE(border.create(Box{0, 0, 64, 64}, true));
    BlkImgDummyChannel constant;
    ASSERT_TRUE(constant.create(Box{0, 0, 64, 64}, true));
    std::vector<std::uint8_t> colour(64 * 64, 128), out(64 * 64), scratch(64 * 64);
    // Smaller than a block, while the buffers keep a row step of 64. Pixel (x, y) of the result is
    // therefore out[y * 64 + x].
    const Box box{0, 0, 8, 8};
    const BlockPoint b0{0, 0};
    // Nothing to apply: strength 0, a uniform 0 plane, a constant plane, a missing block.
    ASSERT_TRUE(border.fill(200));
    // The plane holds 200 here, so strength 0 is the one reason to return false. The calls after
    // it use strength 255 and vary the plane or the block instead.
    EXPECT_FALSE(
        applyBorder(border, b0, box, colour.data(), 64, 0, out.data(), scratch.data(), 64));
    EXPECT_FALSE(
        applyBorder(constant, b0, box, colour.data(), 64, 255, out.data(), scratch.data(), 64));
    // The border plane has the single block (0, 0), so block (3, 3) does not exist in it.
    EXPECT_FALSE(applyBorder(border, BlockPoint{3, 3}, box, colour.data(), 64, 255, out.data(),
                             scratch.data(), 64));
    ASSERT_TRUE(border.fill(0));
    EXPECT_FALSE(
        applyBorder(border, b0, box, colour.data(), 64, 255, out.data(), scratch.data(), 64));
    // m = 255·128/255 = 128 at half strength: border(128, 128) = 128·(64 + 127)/255 = 95.
    ASSERT_TRUE(border.fill(255));
    ASSERT_TRUE(
        applyBorder(border, b0, box, colour.data(), 64, 128, out.data(), scratch.data(), 64));
    EXPECT_EQ(out[0], 95);
    // The last pixel of the 8 x 8 box, which shows that the result reaches the far corner at the
    // right row step.
    EXPECT_EQ(out[7 * 64 + 7], 95);
    // Pixels of the plane are used as they are at full strength.
    *border.pixelAddress(Point{2, 0}) = 0;
    ASSERT_TRUE(
        applyBorder(border, b0, box, colour.data(), 64, 255, out.data(), scratch.data(), 64));
    // Pixel 1 still has m = 255 and drops to 128 * 128 / 255 = 64. Pixel 2 was set to m = 0 and
    // keeps 128.
    EXPECT_EQ(out[1], 64);
    EXPECT_EQ(out[2], 128);
}

TEST_F(BlkPlanesBlend, CopyWithBorderDarkensTheColourPlanesOnly) {
    BlkPlaneBGRA8 dst, src;
    make(dst, Box{0, 0, 64, 64}, 0);
    make(src, Box{0, 0, 64, 64}, 0x80808080);
    BlkImgChannel border;
    ASSERT_TRUE(border.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(border.fill(255));
    BlendParams params;
    // The parameters hold a plain pointer, so the border plane has to outlive the call.
    params.borderPlane = &border;
    params.borderValue = 255;
    ASSERT_TRUE(copyWithBorderFrom(dst, src, Point{0, 0}, src.box(), params));
    EXPECT_EQ(at(dst, 0, 9, 9), 64);
    EXPECT_EQ(at(dst, 2, 9, 9), 64);
    // The destination started at 0, so 0x80 shows that the alpha was copied, and copied without
    // the darkening that took the colours from 128 to 64.
    EXPECT_EQ(at(dst, 3, 9, 9), 0x80);
}

TEST_F(BlkPlanesBlend, AlignedAndFlatSourcesBlendAsTheBlockWalk) {
    for (int mode : {kBlendNormal, kBlendOverlay, kBlendHue}) {
        BlkPlaneBGRA8 layer, viaWalk, viaRect, viaFlat;
        make(layer, Box{0, 0, 128, 128}, 0x00000000);
        paint(layer, Box{10, 20, 100, 90}, 11, true);
        // The three destinations use the same fill, area and seed, so any difference at the end
        // comes from the route taken.
        for (BlkPlaneBGRA8 *base : {&viaWalk, &viaRect, &viaFlat}) {
            make(*base, Box{0, 0, 200, 200}, 0xFF000000);
            paint(*base, base->box(), 12, false);
        }
        BlendParams p1, p2, p3;
        p1.mode = p2.mode = p3.mode = mode;
        p1.opacity = p2.opacity = p3.opacity = 180;
        const Box srcBox{0, 0, 128, 128};
        // The target x = 64 is a whole block, so source and destination blocks line up. The
        // aligned route and the general walk can then be given the same task.
        ASSERT_TRUE(blendFrom(viaWalk, layer, Point{64, 0}, srcBox, p1)) << mode;
        ASSERT_TRUE(blendRectFrom(viaRect, layer, Point{64, 0}, srcBox, p2)) << mode;
        PlaneArray4 flat;
        ASSERT_TRUE(flat.create(srcBox, true));
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        // Each plane comes with its own first pixel and its own row step, which the copy below
        // must use instead of the width.
        ASSERT_TRUE(flat.getPixelPtrs(Point{0, 0}, rows, 4, steps));
        for (int p = 0; p < 4; ++p)
            for (std::int32_t y = 0; y < 128; ++y)
                for (std::int32_t x = 0; x < 128; ++x)
                    rows[p][std::ptrdiff_t(y) * steps[p] + x] = at(layer, p, x, y);
        // The flat image has no blocks, yet it must give the same bytes as the block source it was
        // copied from.
        ASSERT_TRUE(blendPlanesFrom(viaFlat, flat, Point{64, 0}, srcBox, p3)) << mode;
        EXPECT_EQ(snapshot(viaRect), snapshot(viaWalk)) << mode;
        EXPECT_EQ(snapshot(viaFlat), snapshot(viaWalk)) << mode;
    }
}

TEST_F(BlkPlanesBlend, RectangleMergeMatchesTheBlockMerge) {
    // Normal, the 16-bit neutral and general routes, the hue route, the floating route.
    const struct {
        int destMode, sourceMode;
    } pairs[] = {{0, 0}, {0, 1}, {0, 6}, {0, 19}, {1, 4}, {3, 0}, {19, 5}};
    for (const auto &pair : pairs) {
        BlkPlaneBGRA8 a, b, src;
        make(src, Box{0, 0, 128, 128}, 0x40808080);
        paint(src, Box{5, 5, 100, 100}, 21, true);
        // Both destinations have a painted part from x = 30 on and a strip of plain fill to its
        // left, so painted and filled pixels meet in both sets.
        for (BlkPlaneBGRA8 *d : {&a, &b}) {
            make(*d, Box{0, 0, 128, 128}, 0xC0406080);
            paint(*d, Box{30, 0, 98, 128}, 22, true);
        }
        // Each merge gets its own pair of objects, one for the destination and one for the source,
        // set to equal values.
        BlendParams da, sa, db, sb;
        da.mode = db.mode = pair.destMode;
        sa.mode = sb.mode = pair.sourceMode;
        // Neither opacity is 255, so both alphas are really scaled and a route that skipped one of
        // the steps would give other bytes.
        sa.opacity = sb.opacity = 200;
        da.opacity = db.opacity = 230;
        ASSERT_TRUE(mergeFrom(a, src, da, sa));
        ASSERT_TRUE(mergeRectFrom(b, src, Point{0, 0}, src.box(), db, sb));
        EXPECT_EQ(snapshot(a), snapshot(b)) << pair.destMode << " <- " << pair.sourceMode;
    }
}

TEST_F(BlkPlanesBlend, TexturedBlendsMultiplyTheSourceAlphaFirst) {
    // Each route and source kind against the same blend of a source textured by hand.
    for (int mode : {kBlendNormal, kBlendExclusion, kBlendColor}) {
        BlkPlaneBGRA8 layer, textured;
        // The box starts at x = -20, so texture and blocks are also exercised at negative
        // coordinates.
        make(layer, Box{-20, 0, 128, 128}, 0x00000000);
        paint(layer, Box{-10, 20, 100, 90}, 31, true);
        texturedCopy(textured, layer);
        PlaneArray4 flat;
        // Pixel (x, y) of the flat image is layer pixel (x - 10, y + 20). Its last ten rows come
        // from layer rows 110 to 119, which were not painted and are transparent.
        ASSERT_TRUE(flat.create(Box{0, 0, 100, 100}, true));
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        ASSERT_TRUE(flat.getPixelPtrs(Point{0, 0}, rows, 4, steps));
        for (int p = 0; p < 4; ++p)
            for (std::int32_t y = 0; y < 100; ++y)
                for (std::int32_t x = 0; x < 100; ++x)
                    rows[p][std::ptrdiff_t(y) * steps[p] + x] = at(layer, p, x - 10, y + 20);
        BlkPlaneBGRA8 flatByHand;
        // Holds the same cut-out as the flat image, moved to (0, 0) by the copy, so that it can be
        // textured at its new position.
        make(flatByHand, Box{0, 0, 100, 100}, 0);
        Point from{0, 0};
        Box flatBox{-10, 20, 100, 100};
        ASSERT_TRUE(flatByHand.copyRectFrom(layer, from, flatBox));
        // A flat source lies on the destination's grid: its texture is read there.
        textureByHand(flatByHand);
        // Has no fields and computes its values from the position alone, so one object can serve
        // several blends.
        GridTexture texture;
        struct Way {
            const char *name;
            bool (*blend)(BlkPlanes &, const BlkPlanes &, Point, Box, BlendParams &);
            Point to;
        };
        // The first way moves the layer by 65 and 7 pixels, which no block edge matches. It then
        // reaches x = 172 while the destination ends at 169, so three columns fall outside. The
        // second way leaves the layer where it is.
        const Way ways[] = {{"block walk at an offset", blendFrom, Point{45, 7}},
                            {"aligned blocks", blendRectFrom, Point{-20, 0}}};
        const auto base = [&](BlkPlaneBGRA8 &set) {
            make(set, Box{-30, -10, 200, 160}, 0xFF000000);
            paint(set, set.box(), 32, false);
        };
        for (const Way &way : ways) {
            BlkPlaneBGRA8 got, want;
            base(got);
            base(want);
            BlendParams withTexture, plain;
            withTexture.mode = plain.mode = mode;
            withTexture.opacity = plain.opacity = 190;
            withTexture.mods = &texture;
            ASSERT_TRUE(plain.reserveRow()); // the row routines, as the textured route uses
            ASSERT_TRUE(way.blend(got, layer, way.to, layer.box(), withTexture)) << way.name;
            ASSERT_TRUE(way.blend(want, textured, way.to, textured.box(), plain)) << way.name;
            // The source in want was textured at the layer's own coordinates. Equality therefore
            // shows that the texture is read on the source grid, even when the layer is blended at
            // an offset.
            EXPECT_EQ(snapshot(got), snapshot(want)) << way.name << ", mode " << mode;
        }
        BlkPlaneBGRA8 got, want;
        base(got);
        base(want);
        BlendParams withTexture, plain;
        withTexture.mode = plain.mode = mode;
        withTexture.mods = &texture;
        ASSERT_TRUE(plain.reserveRow());
        // With target (0, 0) and a box starting there, destination and flat coordinates coincide,
        // which makes the texture applied to flatByHand the right one to compare with.
        ASSERT_TRUE(blendPlanesFrom(got, flat, Point{0, 0}, flat.box(), withTexture));
        ASSERT_TRUE(blendRectFrom(want, flatByHand, Point{0, 0}, flatByHand.box(), plain));
        EXPECT_EQ(snapshot(got), snapshot(want)) << "flat source, mode " << mode;
    }
}

TEST_F(BlkPlanesBlend, TexturesApplyToTheAlphaOfCoveredBlocksOnly) {
    BlkPlaneBGRA8 set;
    // Three blocks side by side: the first keeps alpha 0, the second gets a uniform alpha of 0xC0,
    // and the third gets random pixels.
    make(set, Box{0, 0, 192, 64}, 0x00102030);
    ASSERT_TRUE(set.fillBox(Box{64, 0, 64, 64}, 0xC0102030, 0xF)); // uniform, covered
    paint(set, Box{130, 4, 50, 50}, 41, true);                     // pixels
    BlkPlaneBGRA8 byHand;
    texturedCopy(byHand, set);
    BlendParams params;
    // Without a modifier there is nothing to apply and the call returns false. The set is the same
    // one that is textured next.
    EXPECT_FALSE(applyTextures(set, set.box(), params)) << "no texture";
    GridTexture texture;
    params.mods = &texture;
    ASSERT_TRUE(applyTextures(set, set.box(), params));
    EXPECT_EQ(snapshot(set), snapshot(byHand));
    // Alpha 0 times any texture value is 0, so the first block needs no pixels.
    EXPECT_FALSE(set.plane(3)->blocks[0].hasData) << "an uncovered block stays uniform";
    // The alpha of this block now varies from pixel to pixel, but its colour planes must keep
    // their uniform value.
    EXPECT_EQ(set.plane(0)->blocks[1].hasData, false) << "colours are not touched";
}

TEST_F(BlkPlanesBlend, TexturedMergesMultiplyTheSourceAlphaFirst) {
    for (int sourceMode : {kBlendNormal, kBlendMultiply, kBlendHue}) {
        BlkPlaneBGRA8 src, textured;
        make(src, Box{0, 0, 128, 128}, 0x90808080); // uniform blocks get the texture too
        // Paints rows 70 to 119, so the upper blocks of the source stay uniform. The destinations
        // are painted in rows 0 to 59, so pixels meet uniform blocks in both directions.
        paint(src, Box{5, 70, 100, 50}, 51, true);
        texturedCopy(textured, src);
        GridTexture texture;
        BlkPlaneBGRA8 byBlocks, byRect, want;
        for (BlkPlaneBGRA8 *d : {&byBlocks, &byRect, &want}) {
            make(*d, Box{0, 0, 128, 128}, 0xC0406080);
            paint(*d, Box{30, 0, 98, 60}, 52, true);
        }
        BlendParams d1, d2, d3, s1, s2, s3;
        s1.mode = s2.mode = s3.mode = sourceMode;
        s1.opacity = s2.opacity = s3.opacity = 210;
        // The third source gets no modifier because its alpha was already multiplied by hand; a
        // second pass would apply the texture twice.
        s1.mods = s2.mods = &texture;
        ASSERT_TRUE(mergeFrom(byBlocks, src, d1, s1));
        ASSERT_TRUE(mergeRectFrom(byRect, src, Point{0, 0}, src.box(), d2, s2));
        ASSERT_TRUE(mergeFrom(want, textured, d3, s3));
        // The texture has to act on the source alpha before the opacity of 210 and the mode do
        // their work, or the bytes would not match those of the prepared source.
        EXPECT_EQ(snapshot(byBlocks), snapshot(want)) << sourceMode;
        EXPECT_EQ(snapshot(byRect), snapshot(want)) << sourceMode;
    }
}

} // namespace
} // namespace morvane
