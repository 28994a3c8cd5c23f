#include "core/brush/penShapeStamp.h"

#include "core/brush/penShapeObj.h"
#include "core/brush/penTipEngine.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/penTextureSampler.h"
#include "core/materials/textureMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

double coverageSum(const PenShapeStamp &s) {
    double sum = 0;
    for (std::int64_t i = 0; i < std::int64_t{s.width} * s.height; ++i)
        sum += s.coverageData()[i];
    return sum / 65536.0;
}

// Ramanujan's perimeter of an ellipse with half axes a and b.
double perimeter(double a, double b) {
    return std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
}

// A stamp with every option on and the radius taken as given.
struct StampTest : ::testing::Test {
    PenTipEngine engine;
    PenShapeStamp stamp{&engine};
    void SetUp() override {
        stamp.setOptions(1, 1, 1);
        stamp.exactRadius = 1;
    }
    std::uint8_t alpha(std::int32_t x, std::int32_t y) const {
        return stamp.alphaData()[y * stamp.width + x];
    }
};

// Area antialiasing loses a little along the outline (the end pixels of a span take three
// quarters of their covered width), so the error is bounded by a share of the perimeter.
TEST_F(StampTest, DiscsCoverTheirArea) {
    for (const double r :
         {0.5, 0.75, 1.0, 1.5, 2.0, 3.3, 5.0, 7.25, 10.0, 17.6, 33.0, 50.0, 99.9, 150.0, 200.0}) {
        std::int32_t radius = px(r);
        const Point at{px(0.37), px(0.81)};
        ASSERT_TRUE(stamp.setCircle(radius, &at)) << r;
        const double area = std::numbers::pi * r * r;
        EXPECT_NEAR(coverageSum(stamp), area, 0.15 * 2 * std::numbers::pi * r) << r;
        if (r >= 50) {
            EXPECT_NEAR(coverageSum(stamp) / area, 1.0, 0.005) << r;
        }
    }
}

// Every covered pixel of a disc or an ellipse keeps the distance from the centre in 16.16 (for
// an ellipse in its own frame, the minor axis stretched by its flattening), scaled by the larger
// half extent, rounded to the nearest (ties to even) and limited to 65536: the distances the
// density curve reads.
TEST_F(StampTest, DistancesAreRoundedToTheNearest) {
    struct Shape {
        std::int32_t flattening; // 100: a disc
        std::int32_t degrees;
    };
    for (const Shape shape : {Shape{100, 0}, Shape{55, 30}, Shape{10, -60}})
        for (const double r : {1.1, 2.0, 2.7, 4.0, 5.3, 9.0, 20.5}) {
            for (const Point at : {Point{px(0.0), px(0.0)}, Point{px(0.37), px(0.81)},
                                   Point{px(0.5), px(0.25)}, Point{px(0.93), px(0.07)}}) {
                std::int32_t radius = px(r);
                ASSERT_TRUE(shape.flattening == 100
                                ? stamp.setCircle(radius, &at)
                                : stamp.setEllipse(radius, shape.flattening, shape.degrees, &at))
                    << r;
                const float cx = static_cast<float>(stamp.centreX) / 65536.0f;
                const float cy = static_cast<float>(stamp.centreY) / 65536.0f;
                const float n = static_cast<float>(std::max(stamp.halfX, stamp.halfY)) / 65536.0f;
                const float k = 1.0f / (n * n);
                const float c = stamp.ellipse.c, s = stamp.ellipse.s;
                for (std::int32_t y = 0; y < stamp.height; ++y)
                    for (std::int32_t x = 0; x < stamp.width; ++x) {
                        const std::int64_t i = std::int64_t{y} * stamp.width + x;
                        if (stamp.coverageData()[i] == 0)
                            continue;
                        float dx = static_cast<float>(x) - cx + 0.5f;
                        float dy = static_cast<float>(y) - cy + 0.5f;
                        if (shape.flattening != 100) {
                            const float xr = c * dx - s * dy;
                            dy = (s * dx + c * dy) * 100.0f / static_cast<float>(shape.flattening);
                            dx = xr;
                        }
                        const float d = std::sqrt((dx * dx + dy * dy) * k) * 65536.0f;
                        ASSERT_EQ(stamp.distanceData()[i],
                                  static_cast<std::int32_t>(std::min(65536.0f, std::nearbyint(d))))
                            << r << " flattening " << shape.flattening << " at " << x << "," << y;
                    }
            }
        }
}

// The alpha that the walk writes run by run must be the one a pass over the whole box
// (rebuildAlpha) makes of the same distances and coverages, for discs and ellipses, density
// curves, radii and sub-pixel positions.
TEST_F(StampTest, AlphaWrittenAlongTheRunsIsTheWholeBoxAlpha) {
    struct Shape {
        std::int32_t flattening; // 100: a disc
        std::int32_t degrees;
    };
    for (const PenDensityCurve curve : {PenDensityCurve{3, 0, 0}, PenDensityCurve{1, 0, 0}}) {
        ASSERT_TRUE(engine.setDensityCurve(curve));
        for (const Shape shape : {Shape{100, 0}, Shape{40, 25}, Shape{10, 0}, Shape{15, 90}})
            for (const double r : {0.6, 1.3, 2.0, 3.7, 5.0, 5.45, 12.2, 40.0})
                for (const Point at : {Point{px(0.0), px(0.0)}, Point{px(0.37), px(0.81)},
                                       Point{px(0.93), px(0.5)}}) {
                    std::int32_t radius = px(r);
                    ASSERT_TRUE(shape.flattening == 100 ? stamp.setCircle(radius, &at)
                                                        : stamp.setEllipse(radius, shape.flattening,
                                                                           shape.degrees, &at));
                    const std::int64_t n = std::int64_t{stamp.width} * stamp.height;
                    const std::vector<std::uint8_t> walked(stamp.alphaData(),
                                                           stamp.alphaData() + n);
                    ASSERT_TRUE(stamp.rebuildAlpha(&engine));
                    for (std::int64_t i = 0; i < n; ++i)
                        ASSERT_EQ(walked[static_cast<std::size_t>(i)], stamp.alphaData()[i])
                            << r << " flattening " << shape.flattening << " pixel " << i;
                }
    }
}

// A stamp keeps its buffers from dab to dab while they fit: what a large dab left in them
// must not show in a smaller one.
TEST_F(StampTest, AStampAfterALargerOneIsAFreshStamp) {
    const Point at{px(0.3), px(0.6)};
    PenShapeStamp fresh{&engine};
    fresh.setOptions(1, 1, 1);
    fresh.exactRadius = 1;
    for (const double r : {9.0, 8.6, 7.0, 5.2}) {
        std::int32_t big = px(r + 3.0), small = px(r), again = px(r);
        ASSERT_TRUE(stamp.setCircle(big, &at));
        ASSERT_TRUE(stamp.setCircle(small, &at));
        ASSERT_TRUE(fresh.setCircle(again, &at));
        ASSERT_EQ(stamp.width, fresh.width);
        ASSERT_EQ(stamp.height, fresh.height);
        const std::int64_t n = std::int64_t{stamp.width} * stamp.height;
        for (std::int64_t i = 0; i < n; ++i) {
            ASSERT_EQ(stamp.alphaData()[i], fresh.alphaData()[i]) << r << " pixel " << i;
            ASSERT_EQ(stamp.coverageData()[i], fresh.coverageData()[i]) << r << " pixel " << i;
            ASSERT_EQ(stamp.distanceData()[i], fresh.distanceData()[i]) << r << " pixel " << i;
        }
    }
}

TEST_F(StampTest, EllipsesCoverTheirArea) {
    for (const double r : {2.0, 5.0, 10.0, 30.0, 100.0, 200.0})
        for (const std::int32_t flat : {10, 55, 90})
            for (const std::int32_t deg : {0, 30, 90, 135, -60}) {
                std::int32_t radius = px(r);
                const Point at{px(0.25), px(0.5)};
                ASSERT_TRUE(stamp.setEllipse(radius, flat, deg, &at));
                const double b = r * flat / 100.0;
                // Thin ellipses lose more where their outline runs nearly along the rows.
                const double share = flat < 50 ? 0.4 : 0.2;
                EXPECT_NEAR(coverageSum(stamp), std::numbers::pi * r * b, share * perimeter(r, b))
                    << r << " " << flat << " " << deg;
            }
}

TEST_F(StampTest, EllipseBoxFollowsTheTurn) {
    std::int32_t radius = px(30);
    ASSERT_TRUE(stamp.setEllipse(radius, 55, 0, nullptr));
    EXPECT_NEAR(stamp.ellipse.X, 30.0f, 1e-4f);
    EXPECT_NEAR(stamp.ellipse.Y, 16.5f, 1e-4f);
    ASSERT_TRUE(stamp.setEllipse(radius, 55, 90, nullptr));
    EXPECT_NEAR(stamp.ellipse.X, 16.5f, 1e-3f);
    EXPECT_NEAR(stamp.ellipse.Y, 30.0f, 1e-3f);
    EXPECT_EQ(stamp.height, 60);
}

// The coverage of a dab at a sub-pixel position is centred on that position, and a whole
// pixel more only moves the box.
TEST_F(StampTest, SubPixelPositionsShiftTheDab) {
    for (const double r : {1.0, 2.5, 10.0, 40.0})
        for (const double f : {0.0, 0.25, 0.5, 0.8}) {
            std::int32_t radius = px(r);
            const Point at{px(f), px(f / 2)};
            ASSERT_TRUE(stamp.setEllipse(radius, 60, 25, &at));
            double sx = 0, sy = 0, s = 0;
            for (int y = 0; y < stamp.height; ++y)
                for (int x = 0; x < stamp.width; ++x) {
                    const double c = stamp.coverageData()[y * stamp.width + x];
                    s += c;
                    sx += c * (x + 0.5);
                    sy += c * (y + 0.5);
                }
            EXPECT_NEAR(sx / s, stamp.centreX / 65536.0, 0.15) << r << " " << f;
            EXPECT_NEAR(sy / s, stamp.centreY / 65536.0, 0.15) << r << " " << f;
            EXPECT_NEAR(stamp.centreX / 65536.0 - std::floor(stamp.centreX / 65536.0), f, 1e-4);

            const std::vector<std::int32_t> before(
                stamp.coverageData(), stamp.coverageData() + stamp.width * stamp.height);
            const Point moved{at.x + px(3), at.y - px(2)};
            ASSERT_TRUE(stamp.setEllipse(radius, 60, 25, &moved));
            EXPECT_TRUE(std::equal(before.begin(), before.end(), stamp.coverageData()));
        }
}

TEST_F(StampTest, RadiiAreQuantisedUnlessExact) {
    stamp.exactRadius = 0;
    struct Case {
        std::int32_t in, out;
    };
    for (const Case c : {Case{px(2.03), px(2.0)}, Case{px(0.01), 4096}, Case{0, 4096},
                         Case{-5, 4096}, Case{px(7.999), px(7.9375)}}) {
        std::int32_t r = c.in;
        ASSERT_TRUE(stamp.setCircle(r, nullptr)) << c.in;
        EXPECT_EQ(r, c.out) << c.in;
    }
    std::int32_t above = px(1664) + 1;
    EXPECT_TRUE(stamp.setCircle(above, nullptr));
    EXPECT_EQ(above, px(1664));

    stamp.exactRadius = 1;
    std::int32_t limit = px(1664);
    EXPECT_TRUE(stamp.setCircle(limit, nullptr));
    above = px(1664) + 1;
    EXPECT_FALSE(stamp.setCircle(above, nullptr));
    // A radius of 0 from a file or the built-in brushes draws nothing.
    std::int32_t zero = 0;
    EXPECT_FALSE(stamp.setCircle(zero, nullptr));
    EXPECT_FALSE(stamp.setEllipse(zero, 50, 10, nullptr));
}

TEST_F(StampTest, PlacementKeepsTheCentreInsideTheBox) {
    std::int32_t r = px(1.0);
    const Point half{px(0.5), px(0.5)};
    ASSERT_TRUE(stamp.setCircle(r, &half));
    EXPECT_EQ(stamp.width, 3);
    EXPECT_EQ(stamp.height, 3);
    EXPECT_EQ(stamp.centreX, px(1.5));
    EXPECT_EQ(stamp.centreY, px(1.5));
    Point tl, br;
    stamp.bounds(tl, br);
    EXPECT_EQ(tl, (Point{-px(1.5), -px(1.5)}));
    EXPECT_EQ(br, (Point{px(1.5), px(1.5)}));
    EXPECT_TRUE(stamp.containsPoint({px(1.4), -px(1.5)}));
    EXPECT_FALSE(stamp.containsPoint({px(1.5), 0}));

    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    EXPECT_EQ(stamp.width, 2);
    EXPECT_EQ(stamp.centreX, px(1.0));
}

TEST_F(StampTest, AlphaFollowsTheOptions) {
    // Density off: the alpha is the coverage alone, so a fully covered pixel is opaque.
    std::int32_t r = px(6);
    stamp.setOptions(0, 1, 1);
    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    for (std::int32_t i = 0; i < stamp.width * stamp.height; ++i)
        EXPECT_EQ(stamp.alphaData()[i], (stamp.coverageData()[i] * 255) >> 16);
    EXPECT_EQ(alpha(6, 6), 255);

    // Density and curve without coverage: pixels outside the outline keep distance 65536 and
    // take the table's last entry, the curve's added density.
    ASSERT_TRUE(engine.setDensityCurve({3, 0, 500}));
    stamp.setOptions(1, 0, 1);
    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    EXPECT_EQ(stamp.distanceData()[0], 65536);
    EXPECT_EQ(alpha(0, 0), engine.densityTable()[engine.lastIndex()] >> 16);

    // Everything on: the centre is dense, the outside empty.
    ASSERT_TRUE(engine.setDensityCurve({3, 0, 0}));
    stamp.setOptions(1, 1, 1);
    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    // The pixel beside the centre is 0.118 of the radius out on the linear curve.
    EXPECT_NEAR(alpha(6, 6), 255 * (1 - std::sqrt(0.5) / 6), 1.5);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_LT(alpha(6, 1), alpha(6, 3));
}

TEST_F(StampTest, UnchangedInputsAreNotRenderedAgain) {
    std::int32_t r = px(5);
    ASSERT_TRUE(stamp.setEllipse(r, 50, 30, nullptr));
    stamp.alphaData()[0] = 77;
    ASSERT_TRUE(stamp.setEllipse(r, 50, 30, nullptr));
    EXPECT_EQ(stamp.alphaData()[0], 77);
    ASSERT_TRUE(stamp.setEllipse(r, 50, 31, nullptr));
    EXPECT_NE(stamp.alphaData()[0], 77);
}

TEST_F(StampTest, FlatteningBelowOnePercentIsOnePercent) {
    std::int32_t r = px(20);
    ASSERT_TRUE(stamp.setEllipse(r, 0, 45, nullptr));
    EXPECT_EQ(stamp.flattening, 1);
    EXPECT_GT(coverageSum(stamp), 0.0);
}

// Image tips: a grey picture, dark = ink.
struct ImageStampTest : StampTest {
    PenShapeObj tip{nullptr};
    void makeTip(std::int32_t w, std::int32_t h) {
        ASSERT_TRUE(tip.image.create(w, h, true));
        tip.image.fillAll(255);
    }
    void finish() {
        ASSERT_TRUE(tip.makeImageTip());
        ASSERT_TRUE(tip.setZoomClamped(100) || tip.zoom == 100);
    }
};

TEST_F(ImageStampTest, InkBecomesCoverage) {
    makeTip(4, 4);
    const std::uint8_t bytes[4] = {255, 254, 128, 0};
    for (int x = 0; x < 4; ++x)
        *tip.image.getPixelPtr(x, 1) = bytes[x];
    finish();
    ASSERT_TRUE(stamp.setImage(&tip, 0, nullptr));
    EXPECT_EQ(stamp.width, 4);
    const std::int32_t expected[4] = {0, 512, 128 * 256, 65536};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(stamp.coverageData()[stamp.width + x], expected[x]) << x;
    EXPECT_EQ(alpha(3, 1),
              engine.densityTable()[(engine.lastIndex() * stamp.distanceData()[stamp.width + 3]) /
                                    65536] >>
                  16);
}

TEST_F(ImageStampTest, TurnsAboutTheCentre) {
    makeTip(9, 9);
    *tip.image.getPixelPtr(7, 4) = 0; // ink right of the centre
    finish();
    // The stamp turns by the negated angle: -90 turns the ink from the right to the top.
    ASSERT_TRUE(stamp.setImage(&tip, -90, nullptr));
    std::int32_t best = 0, bx = -1, by = -1;
    for (int y = 0; y < stamp.height; ++y)
        for (int x = 0; x < stamp.width; ++x)
            if (stamp.coverageData()[y * stamp.width + x] > best) {
                best = stamp.coverageData()[y * stamp.width + x];
                bx = x;
                by = y;
            }
    const double cx = stamp.centreX / 65536.0, cy = stamp.centreY / 65536.0;
    EXPECT_NEAR(bx + 0.5 - cx, 0.0, 1.0);
    EXPECT_NEAR(by + 0.5 - cy, -3.0, 1.0);
}

TEST_F(ImageStampTest, ZoomAndFlatteningResampleTheImage) {
    makeTip(20, 20);
    tip.image.fillAll(0); // all ink
    finish();
    ASSERT_TRUE(tip.setZoom(50));
    tip.params.shape.flattening = 500;
    ASSERT_TRUE(stamp.setImage(&tip, 0, nullptr));
    // 10 x 5 pixels of ink at the top of the 10 x 10 box; the centre moves up to them.
    EXPECT_NEAR(coverageSum(stamp), 50.0, 1e-9);
    EXPECT_EQ(stamp.coverageData()[4 * stamp.width], 65536);
    EXPECT_EQ(stamp.coverageData()[5 * stamp.width], 0);
    EXPECT_EQ(stamp.centreY, px(3));
}

TEST_F(ImageStampTest, ChecksumDecidesARebuild) {
    makeTip(8, 8);
    finish();
    ASSERT_TRUE(stamp.setImage(&tip, 10, nullptr));
    stamp.alphaData()[0] = 99;
    ASSERT_TRUE(stamp.setImage(&tip, 10, nullptr));
    EXPECT_EQ(stamp.alphaData()[0], 99);
    *tip.image.getPixelPtr(0, 0) = 0;
    tip.updateChecksum();
    ASSERT_TRUE(stamp.setImage(&tip, 10, nullptr));
    EXPECT_NE(stamp.alphaData()[0], 99);
}

TEST_F(ImageStampTest, UnusableTipsDrawNothing) {
    EXPECT_FALSE(stamp.setImage(&tip, 0, nullptr)); // generated tip
    makeTip(8, 8);
    finish();
    tip.zoom = 0; // as a hostile record could leave it
    EXPECT_FALSE(stamp.setImage(&tip, 0, nullptr));
    tip.zoom = 100;
    tip.params.shape.flattening = 0;
    EXPECT_TRUE(stamp.setImage(&tip, 30, nullptr));
    EXPECT_EQ(stamp.flattening, 1);
}

TEST_F(ImageStampTest, NearestInkSearchesTheRowFirst) {
    makeTip(8, 8);
    *tip.image.getPixelPtr(1, 4) = 0; // left in the same row
    *tip.image.getPixelPtr(5, 3) = 0; // right in the row above
    finish();
    ASSERT_TRUE(stamp.setImage(&tip, 0, nullptr));
    ASSERT_EQ(stamp.mapPoint({0, 0}), (Point{4, 4}));
    Point out;
    ASSERT_TRUE(stamp.nearestInk({0, 0}, 4, 4, out));
    EXPECT_EQ(out, (Point{-px(3), 0}));
    // A window that leaves the row's ink out finds the row above.
    ASSERT_TRUE(stamp.nearestInk({0, 0}, 2, 2, out));
    EXPECT_EQ(out, (Point{px(1), -px(1)}));
    EXPECT_FALSE(stamp.nearestInk({0, 0}, 0, 0, out));
}

// A stamp with a texture laid over its alpha: an 8 x 4 texture whose ink grows to the right.
struct TexturedStampTest : StampTest {
    ActiveTexture active;
    TextureItem item;
    Channel image;
    PenTextureSampler sampler{&active};
    void SetUp() override {
        StampTest::SetUp();
        ASSERT_TRUE(active.init());
        greyImage(image, 8, 4, [](std::int32_t x, std::int32_t) {
            return static_cast<std::uint8_t>(10 + 20 * x);
        });
        ASSERT_TRUE(item.assignImage(image, true));
        ASSERT_TRUE(active.setFromItem(item));
        ASSERT_TRUE(active.setEnabled(true));
        ASSERT_TRUE(sampler.prepare(8, 4));
        ASSERT_TRUE(sampler.rebuild());
        stamp.sampler = &sampler;
    }
};

TEST_F(TexturedStampTest, TextureModeOneCombinesEveryRow) {
    std::int32_t r = px(5);
    stamp.setTextureMode(1, 2, false); // multiply
    ASSERT_TRUE(stamp.textureEnabled());
    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    EXPECT_EQ(stamp.appliedSerial, sampler.serial());
    EXPECT_TRUE(stamp.textureCurrent());
    std::vector<std::uint8_t> textured(stamp.alphaData(), stamp.alphaData() + 100);

    stamp.setTextureMode(0, 2, true);
    EXPECT_EQ(stamp.appliedSerial, 0u);
    const Channel &tex = sampler.workImage();
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 10; ++x) {
            const std::uint8_t a = alpha(x, y);
            // Columns past the texture's width are left as they were; rows past its height
            // take the texture from its top again.
            const std::uint8_t expected =
                x < tex.width
                    ? static_cast<std::uint8_t>(a * *tex.getPixelPtr(x, y % tex.height) / 255)
                    : a;
            EXPECT_NEAR(textured[static_cast<std::size_t>(y * 10 + x)], expected, 1)
                << x << "," << y;
        }
    // A texture switched off makes a textured stamp stale.
    stamp.setTextureMode(1, 2, true);
    active.setEnabled(false);
    ASSERT_FALSE(active.isEnabled());
    EXPECT_FALSE(stamp.textureCurrent());
}

TEST_F(TexturedStampTest, PerLookupTexturingCombinesIntoTheScratchRow) {
    std::int32_t r = px(5);
    ASSERT_TRUE(stamp.setCircle(r, nullptr));
    stamp.perLookupTexturing = 1;
    std::int32_t scale = 0;
    const std::uint8_t *row = stamp.alphaAt({-px(5), 0}, 10, scale);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(row, sampler.scratchRow());
    std::uint8_t texture[10];
    ASSERT_TRUE(sampler.readRow(sampler.offsetX(), 5 + sampler.offsetY(), texture, 10));
    for (std::int32_t x = 0; x < 10; ++x) {
        const std::int32_t a = alpha(x, 5);
        const std::int32_t expected = std::max(0, a - (255 - a) * (255 - texture[x]) / 255);
        EXPECT_NEAR(row[x], expected, 1) << x;
    }
    EXPECT_EQ(stamp.alphaAt({px(9), 0}, 1, scale), nullptr); // outside the stamp
}

} // namespace
} // namespace morvane
