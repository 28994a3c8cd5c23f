/*
 * Tests blur, median, sharpen, the coded kernels, mosaic and flip against direct calculations on
 * the unfiltered copy. Neighbouring pixels are read from src, so the tests give it a margin around
 * the layer where a filter reaches outwards. Block edges lie at multiples of 64 and the layer
 * starts at a negative x, so neighbourhoods, cells and mirrored areas cross blocks and the origin.
 * Most filters take the layer as clip box; flip takes none and mirrors about its rectangle, or
 * about that of the selection.
 */
#include "core/filters/neighbourhoodFilters.h"

#include "core/filters/filterRunner.h"
#include "filterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane {
namespace {

using test::FilterImages;
using test::maskMix;
using test::noiseAt;

const Box kLayer{-10, 5, 150, 90};
// Spans 20 to 89 across and 30 to 79 down, so the block edges at 64 cut through it both ways.
const Box kMaskBox{20, 30, 70, 50};

bool inBox(const Box &b, int x, int y) {
    // The right and bottom edges are exclusive, so a box of width 0 contains nothing.
    return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

// Brute-force square neighbourhoods over the unfiltered copy.
int squareMean(const FilterImages &img, int p, int x, int y, int r) {
    // There is no clamping here, so the image's margin must be at least r for pixels at the
    // layer's edge. Radius 0 returns the pixel itself.
    int sum = 0;
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            sum += img.srcAt(p, x + i, y + j);
    const int n = (2 * r + 1) * (2 * r + 1);
    return (sum + n / 2) / n;
}
int squareMedian(const FilterImages &img, int p, int x, int y, int r) {
    std::vector<int> v;
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            v.push_back(img.srcAt(p, x + i, y + j));
    // The count (2r + 1) squared is odd, so there is one middle value and no averaging: radius 4
    // gives 81 values and picks index 40. nth_element puts that value in place without sorting the
    // rest.
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

TEST(NeighbourhoodFilters, BlurAndMedianMatchBruteForceAcrossBlocksAndUnderTheMask) {
    struct Case {
        bool median;
        int radius;
        std::uint32_t channels;
        bool masked;
    };
    // The channel masks cover colour alone (7), four planes (0xF) and alpha alone (8). Median
    // radius 0 must return the image unchanged.
    const Case cases[] = {{false, 1, 7, false},
                          {false, 6, 0xF, true},
                          {true, 2, 7, false},
                          {true, 4, 8, true},
                          {true, 0, 7, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.median ? "median r" : "blur r") << c.radius
                                        << (c.masked ? " masked" : ""));
        // The margin is one more than the radius, so the squares of the outermost pixels are
        // complete.
        FilterImages img(kLayer, c.radius + 1,
                         [](int p, int x, int y) { return noiseAt(31, p, x, y); });
        auto mask = test::makeMask(kMaskBox, [](int x, int y) { return noiseAt(32, 0, x, y); });
        const PlaneArrayN *m = c.masked ? mask.get() : nullptr;
        FilterWork work;
        Box rect = kLayer;
        const bool ok =
            c.median ? filterMedian(*img.dst, img.src, m, rect, c.radius, c.channels, work, &kLayer)
                     : filterBlur(*img.dst, img.src, m, rect, c.radius, c.channels, work, &kLayer);
        ASSERT_TRUE(ok);
        for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
            for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x)
                for (int p = 0; p < 4; ++p) {
                    const int u = img.srcAt(p, x, y);
                    int f = u;
                    // Bit p of the mask selects plane p. Planes that are not selected keep f equal
                    // to u, and blending then gives u again.
                    if ((c.channels >> p) & 1)
                        f = c.median ? squareMedian(img, p, x, y, c.radius)
                                     : squareMean(img, p, x, y, c.radius);
                    int expected = f;
                    if (c.masked)
                        expected = inBox(kMaskBox, x, y)
                                       ? maskMix(static_cast<std::uint8_t>(u),
                                                 static_cast<std::uint8_t>(f), noiseAt(32, 0, x, y))
                                       : u;
                    ASSERT_EQ(img.dstAt(p, x, y), expected)
                        << "plane " << p << " at " << x << "," << y;
                }
    }
}

TEST(NeighbourhoodFilters, BlurAndMedianRefuseRadiiAndShortSources) {
    FilterImages img(kLayer, 3, [](int p, int x, int y) { return noiseAt(33, p, x, y); });
    FilterWork work;
    struct Case {
        bool median;
        int radius;
        Box rect;
        bool ok;
    };
    // Starts at (-5, 10). A radius of 5 reaches back to (-10, 5), still inside the source, which
    // starts at (-13, 2); from the layer's own corner it would reach (-15, 0).
    const Box inner{kLayer.x + 5, kLayer.y + 5, kLayer.w - 10, kLayer.h - 10};
    // A blur radius of 101 and a median radius of 51 are refused, as are negative ones. With 1 <<
    // 30 the side 2r + 1 no longer fits a 32-bit int, so the radius has to be checked before it is
    // used in a calculation.
    const Case cases[] = {
        {false, 5, kLayer, false},     // the source copy reaches only 3 beyond the layer
        {false, 5, inner, true},       // far enough inside it runs
        {false, -1, inner, false},     // radii from a recording are checked
        {false, 101, inner, false},    //
        {true, 51, inner, false},      //
        {true, 1 << 30, inner, false}, //
    };
    for (const auto &c : cases) {
        Box rect = c.rect;
        const bool ok =
            c.median ? filterMedian(*img.dst, img.src, nullptr, rect, c.radius, 7, work, &kLayer)
                     : filterBlur(*img.dst, img.src, nullptr, rect, c.radius, 7, work, &kLayer);
        EXPECT_EQ(ok, c.ok) << c.radius;
    }
    // Both protections on: nothing to filter, reported as done.
    FilterImages fresh(kLayer, 3, [](int p, int x, int y) { return noiseAt(34, p, x, y); });
    Box rect = kLayer;
    // Radius 50 reaches far beyond the margin of 3, yet the call succeeds: with no channel to
    // filter, the reach of the source does not matter.
    EXPECT_TRUE(filterBlur(*fresh.dst, fresh.src, nullptr, rect, 50, 0, work, &kLayer));
    EXPECT_EQ(fresh.dstAt(0, 0, 10), fresh.srcAt(0, 0, 10));
}

TEST(NeighbourhoodFilters, BlurNeverReadsBeyondTheSourceWithoutAClipBox) {
    // Without a clip box the blocks reach past the layer: pixels whose square would leave
    // the source keep their values instead of reading outside it.
    FilterImages img({0, 0, 70, 70}, 0, [](int p, int x, int y) { return noiseAt(35, p, x, y); });
    FilterWork work;
    // Lies in block (0, 0), and without a clip box the whole block is filtered. Pixel (10, 10) is
    // therefore blurred although it is outside the rectangle, while (0, 0) keeps its value because
    // its square would start at -2. Pixel (69, 69) belongs to a block that was not chosen.
    Box rect{20, 20, 30, 30};
    ASSERT_TRUE(filterBlur(*img.dst, img.src, nullptr, rect, 2, 7, work, nullptr));
    EXPECT_EQ(img.dstAt(0, 0, 0), img.srcAt(0, 0, 0));
    EXPECT_EQ(img.dstAt(0, 69, 69), img.srcAt(0, 69, 69));
    EXPECT_EQ(img.dstAt(0, 10, 10), squareMean(img, 0, 10, 10, 2));
}

TEST(NeighbourhoodFilters, KernelFiltersOnFlatAreasAndPoints) {
    FilterWork work;
    // Edge extraction of a flat area: white on a colour layer, transparent on a single-colour
    // layer (whose alpha is filtered).
    struct Case {
        std::uint32_t channels;
        int plane;
        int expected;
    };
    // The flat value 120 has no edges, so the result is the filter's background: 255 in the colour
    // planes and 0 in alpha.
    for (const Case c : {Case{7, 0, 255}, Case{0x8008, 3, 0}}) {
        FilterImages flat(kLayer, 2, [](int, int, int) { return 120; });
        Box rect = kLayer;
        ASSERT_TRUE(
            filterKernelCode(*flat.dst, flat.src, nullptr, rect, 6, c.channels, work, &kLayer));
        // The two points lie on either side of the block edge at x = 64, so their neighbours come
        // from different blocks.
        EXPECT_EQ(flat.dstAt(c.plane, 63, 63), c.expected);
        EXPECT_EQ(flat.dstAt(c.plane, 64, 20), c.expected);
    }
    // Sharpen of one bright point: it saturates and its four neighbours go to 0.
    FilterImages dot(kLayer, 2, [](int, int x, int y) { return x == 64 && y == 64 ? 255 : 0; });
    Box rect = kLayer;
    ASSERT_TRUE(filterKernelCode(*dot.dst, dot.src, nullptr, rect, 8, 7, work, &kLayer));
    EXPECT_EQ(dot.dstAt(1, 64, 64), 255);
    EXPECT_EQ(dot.dstAt(1, 63, 64), 0);
    EXPECT_EQ(dot.dstAt(1, 64, 65), 0);
    // Kernel code 11 is refused through the return value.
    EXPECT_FALSE(filterKernelCode(*dot.dst, dot.src, nullptr, rect, 11, 7, work, &kLayer));
}

TEST(NeighbourhoodFilters, SharpenByStrength) {
    struct Case {
        int strength, d;
    };
    // Strengths above 100 give the same weight as 100, and zero or less gives 0. At the top weight
    // of 240 the divisor 999 - 4 * 240 is 39, so it stays positive.
    const Case cases[] = {{1, 11},    {10, 51},   {25, 95}, {50, 151}, {75, 198},
                          {100, 240}, {150, 240}, {0, 0},   {-5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(sharpenWeight(c.strength), c.d) << c.strength;

    FilterImages img(kLayer, 2, [](int p, int x, int y) { return noiseAt(36, p, x, y); });
    FilterWork work;
    Box rect = kLayer;
    ASSERT_TRUE(filterSharpen(*img.dst, img.src, nullptr, rect, 50, 7, work, &kLayer));
    // The weight the table above gives for strength 50.
    const int d = 151;
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; y += 3)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; x += 3) {
            // The centre counts 999 and the four neighbours -d each, divided by their sum 999 - 4
            // * 151 = 395, so flat areas keep their value. A pixel of 100 among neighbours of 90
            // gives (99900 - 54360) / 395 = 115.3, rounded to 115. The margin supplies the
            // neighbours of pixels on the layer's edge.
            const int sum =
                999 * img.srcAt(2, x, y) - d * (img.srcAt(2, x - 1, y) + img.srcAt(2, x + 1, y) +
                                                img.srcAt(2, x, y - 1) + img.srcAt(2, x, y + 1));
            const int expected =
                std::clamp(static_cast<int>(std::lround(sum / double(999 - 4 * d))), 0, 255);
            ASSERT_EQ(img.dstAt(2, x, y), expected) << x << "," << y;
            ASSERT_EQ(img.dstAt(3, x, y), img.srcAt(3, x, y));
        }
    // Strength 0 is the identity kernel.
    FilterImages same(kLayer, 2, [](int p, int x, int y) { return noiseAt(37, p, x, y); });
    rect = kLayer;
    // With weight 0 the result is 999 * u / 999, so the call succeeds and leaves the pixels as
    // they were.
    ASSERT_TRUE(filterSharpen(*same.dst, same.src, nullptr, rect, 0, 7, work, &kLayer));
    EXPECT_EQ(same.dstAt(0, 30, 30), same.srcAt(0, 30, 30));
}

TEST(NeighbourhoodFilters, MosaicCellsTakeTheMeanOfTheirPixelsInsideTheSource) {
    struct Case {
        int cw, ch;
        std::uint32_t channels;
    };
    // Cells of 1 by 1 must return the image unchanged, and 64 by 64 makes cells as large as a
    // block.
    for (const Case c : {Case{7, 5, 7}, Case{1, 2, 0xF}, Case{64, 64, 8}, Case{1, 1, 0xF}}) {
        SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
        FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(38, p, x, y); });
        FilterWork work;
        Box rect = kLayer;
        ASSERT_TRUE(filterMosaic(*img.dst, img.src, nullptr, rect, {c.channels, c.cw, c.ch, 0, 0},
                                 work, &kLayer));
        for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
            for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x)
                for (int p = 0; p < 4; ++p) {
                    int expected = img.srcAt(p, x, y);
                    if ((c.channels >> p) & 1) {
                        // Integer division would round towards zero and go wrong left of the
                        // origin. For x = -10 and width 7, floor gives -2 and a cell from -14 to
                        // -8, while integer division would give -1 and a cell starting at -7, to
                        // the right of the pixel.
                        const int cx = static_cast<int>(std::floor(double(x) / c.cw)) * c.cw;
                        const int cy = static_cast<int>(std::floor(double(y) / c.ch)) * c.ch;
                        long sum = 0, n = 0;
                        for (int j = cy; j < cy + c.ch; ++j)
                            for (int i = cx; i < cx + c.cw; ++i)
                                if (inBox(kLayer, i, j)) {
                                    sum += img.srcAt(p, i, j);
                                    ++n;
                                }
                        // The mean is cut off here, not rounded as in squareMean.
                        expected = static_cast<int>(sum / n);
                    }
                    ASSERT_EQ(img.dstAt(p, x, y), expected)
                        << "plane " << p << " at " << x << "," << y;
                }
    }
}

TEST(NeighbourhoodFilters, MosaicRefusesCellSizesFromOutsideTheRange) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(39, p, x, y); });
    FilterWork work;
    // Widths of 0 and 201 and a height of -3 are refused, and the pixel checked after the loop
    // shows that nothing was written.
    for (const MosaicSetting s : {MosaicSetting{7, 0, 5, 0, 0}, MosaicSetting{7, 5, -3, 0, 0},
                                  MosaicSetting{7, 201, 5, 0, 0}}) {
        Box rect = kLayer;
        EXPECT_FALSE(filterMosaic(*img.dst, img.src, nullptr, rect, s, work, &kLayer));
    }
    EXPECT_EQ(img.dstAt(0, 3, 30), img.srcAt(0, 3, 30));
}

// The pixels of dst become the unfiltered copy of a new target, for a second run.
FilterImages again(const FilterImages &img) {
    // The constructor calls the lambda right away for each pixel, so img is needed just during the
    // call. Margin 0 keeps the positions inside the layer, the area that dst covers.
    return FilterImages(img.layer, 0, [&](int p, int x, int y) { return img.dstAt(p, x, y); });
}

TEST(NeighbourhoodFilters, FlipsTwiceGiveTheOriginalAndMirrorAboutTheAreaCentre) {
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "left to right" : "top to bottom");
        FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(40, p, x, y); });
        FilterWork work;
        Box rect = kLayer;
        ASSERT_TRUE(filterFlip(*img.dst, img.src, nullptr, rect, {0xF, horizontal}, work));
        for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
            for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
                // The mirror of x is 2 * left + width - 1 - x, here 129 - x, so -10 and 139 change
                // places. Vertically it is 99 - y, which swaps rows 5 and 94.
                const int mx = horizontal ? 2 * kLayer.x + kLayer.w - 1 - x : x;
                const int my = horizontal ? y : 2 * kLayer.y + kLayer.h - 1 - y;
                ASSERT_EQ(img.dstAt(1, x, y), img.srcAt(1, mx, my)) << x << "," << y;
            }
        FilterImages second = again(img);
        rect = kLayer;
        // The second flip reads the first result as its source, so any pixel lost or shifted in
        // either pass shows up against the original.
        ASSERT_TRUE(filterFlip(*second.dst, second.src, nullptr, rect, {0xF, horizontal}, work));
        for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
            for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x)
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ(second.dstAt(p, x, y), img.srcAt(p, x, y));
    }
}

TEST(NeighbourhoodFilters, FlipOfASmallAreaKeepsTheRestOfItsBlocks) {
    // An odd-width area inside the layer: its middle column stays; pixels around it in the
    // same blocks keep their values.
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(41, p, x, y); });
    FilterWork work;
    const Box area{50, 40, 21, 9};
    Box rect = area;
    ASSERT_TRUE(filterFlip(*img.dst, img.src, nullptr, rect, {0xF, true}, work));
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
            // Within the area the mirror of x is 120 - x: column 60 maps to itself, and column 50
            // takes its value from column 70, beyond the block edge at 64.
            const int mx = inBox(area, x, y) ? 2 * area.x + area.w - 1 - x : x;
            ASSERT_EQ(img.dstAt(0, x, y), img.srcAt(0, mx, y)) << x << "," << y;
        }
    EXPECT_EQ(img.dstAt(2, 60, 44), img.srcAt(2, 60, 44));
}

TEST(NeighbourhoodFilters, FlipUnderTheMaskUsesItsRectangleAndWeights) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(42, p, x, y); });
    // Every third column has weight 0 and must keep its value, while its mirrored partner may
    // still change.
    auto mask = test::makeMask(kMaskBox, [](int x, int) { return x % 3 == 0 ? 0 : 200; });
    FilterWork work;
    Box rect = kLayer;
    // Alpha protected: only colour planes in the channel mask.
    ASSERT_TRUE(filterFlip(*img.dst, img.src, mask.get(), rect, {7, true}, work));
    // With a selection the rectangle comes back as the selection's box, and the mirror axis is the
    // centre of that box, not of the layer.
    EXPECT_EQ(rect, kMaskBox);
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
            ASSERT_EQ(img.dstAt(3, x, y), img.srcAt(3, x, y));
            const int u = img.srcAt(0, x, y);
            int expected = u;
            if (inBox(kMaskBox, x, y)) {
                // The value comes from column 109 - x, but the weight is the one at x itself: the
                // selection stays where it is and is not mirrored along with the pixels.
                const int f = img.srcAt(0, 2 * kMaskBox.x + kMaskBox.w - 1 - x, y);
                expected = maskMix(static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(f),
                                   x % 3 == 0 ? 0 : 200);
            }
            ASSERT_EQ(img.dstAt(0, x, y), expected) << x << "," << y;
        }
}

TEST(NeighbourhoodFilters, FlipWorksOnAOnePlaneMaskTarget) {
    auto target = std::make_unique<BlkPlaneA8>();
    const Box box{0, 0, 100, 70};
    target->create(box, true);
    PlaneArray1 src;
    src.create(box, true);
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            *src.entryAt(0)->getPixelPtr(x, y) = noiseAt(43, 0, x, y);
    FilterWork work;
    Box rect = box;
    // Flip does run on a one-plane target, with bit 0 of the mask selecting its single plane.
    // filterNegative, by contrast, reports success on such a target and leaves it unchanged.
    ASSERT_TRUE(filterFlip(*target, src, nullptr, rect, {1, false}, work));
    for (int y = 0; y < box.h; y += 7)
        for (int x = 0; x < box.w; x += 5) {
            std::uint8_t v = 0;
            target->plane(0)->readRow({x, y}, 1, &v, 1);
            // The direction flag is false, so rows are swapped: row y shows source row 69 - y, and
            // the columns stay in place.
            ASSERT_EQ(v, noiseAt(43, 0, x, box.h - 1 - y));
        }
}

} // namespace
} // namespace morvane
