#include "core/base/blkImgChannel.h"
#include "core/base/paperLimits.h"
#include "core/base/pixelMath.h"
#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include "strokeRun.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 80;
constexpr std::int32_t kH = 64;

// Built-in brush modes by what they composite through.
constexpr std::int32_t kPen = 0;       // stroke buffer, kind 0
constexpr std::int32_t kAirbrush = 1;  // drawn directly
constexpr std::int32_t kBleed = 3;     // stroke buffer, watercolour with bleed
constexpr std::int32_t kBorderPen = 4; // stroke buffer, pen with border
constexpr std::int32_t kWaterLine = 5; // watercolour with border

// Everything a stroke may change: the layer's pixels and its two extra planes.
struct LayerState {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> planes[2];
};

// A paper of one opaque white layer and a stroke engine with a round tip of radius 5 painting
// blue.
struct StrokePaper {
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;
    StrokeContext context{&paper, &cache};

    explicit StrokePaper(std::int32_t mode) {
        EXPECT_TRUE(paper.setup({kW, kH}, 72));
        EXPECT_TRUE(layer().fill(0xFFFFFFFF));
        PenMethodObj &m = context.penMethod();
        m.loadBuiltin(mode);
        m.valid = 1;
        m.tip.valid = 1;
        m.tip.params.shape = {500, 1000, 0, 0};
        m.params.pressureRadius = 0;
        m.params.pressureDensity = 0;
        m.params.spacing = 200;
        EXPECT_TRUE(context.engine().setColors({0x2040C0, 0xFFFFFF, 0xFFFFFF}, true));
    }
    LayerBase &layer() { return *paper.layers().at(0); }
    void select(const Box &r) {
        ASSERT_TRUE(paper.masks().replaceAt(
            0, test::makeMask(paper.masks(), r, [](auto, auto) { return std::uint8_t{255}; }),
            nullptr));
        ASSERT_TRUE(paper.maskRows().bindCurrentMask(true));
        paper.maskRows().selectCallbacks();
    }
    LayerState state() {
        LayerState s;
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x) {
                std::uint32_t v = 0;
                layer().getPixel({x, y}, v);
                s.pixels.push_back(v);
            }
        for (std::int32_t i = 0; i < 2; ++i) {
            s.planes[i].assign(std::size_t(kW) * kH, 0);
            if (BlkImgChannel *plane = layer().planeAt(i))
                for (std::int32_t y = 0; y < kH; ++y)
                    plane->readRow({0, y}, kW, &s.planes[i][std::size_t(y) * kW], kW);
        }
        return s;
    }
};

// The pixels where two states differ lie inside r.
void expectChangesInside(const LayerState &before, const LayerState &after, const Box &r,
                         const char *when) {
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x) {
            const std::size_t i = std::size_t(y) * kW + x;
            const bool changed = before.pixels[i] != after.pixels[i] ||
                                 before.planes[0][i] != after.planes[0][i] ||
                                 before.planes[1][i] != after.planes[1][i];
            const bool inside = x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
            if (changed && !inside)
                ADD_FAILURE() << when << ": (" << x << ", " << y << ") changed outside {" << r.x
                              << ", " << r.y << ", " << r.w << ", " << r.h << "}";
        }
}

const std::vector<StrokePoint> kPath{{px(12.3), px(20.7), 0x10000},
                                     {px(30.6), px(28.2), 0x10000},
                                     {px(52.1), px(24.9), 0x10000},
                                     {px(66.4), px(40.3), 0x10000}};

// Draws a path as one stroke, checking after every call that the layer changed only where the
// stroke commands redraw, then commits it (and runs the bleed after a bleed stroke).
void drawChecked(StrokePaper &p, std::int32_t mode, const std::vector<StrokePoint> &path = kPath) {
    ASSERT_TRUE(p.context.begin(0, path.front(), {1, 0, 0, 0, 0}));
    LayerState last = p.state();
    for (std::size_t i = 1; i < path.size(); ++i) {
        const bool final = i + 1 == path.size();
        ASSERT_GE(p.context.drawPoints(0, path[i], final), 0) << mode << " point " << i;
        LayerState now = p.state();
        const Box redrawn =
            final ? unionOfBoxes(p.context.segmentUpdateRect(), p.context.strokeUpdateRect())
                  : p.context.segmentUpdateRect();
        expectChangesInside(last, now, redrawn, "segment");
        last = std::move(now);
    }
    ASSERT_TRUE(p.context.commitRect(0)) << mode;
    LayerState committed = p.state();
    expectChangesInside(last, committed, p.context.strokeUpdateRect(), "commit");
    if (mode != kBleed)
        return;
    Box result;
    ASSERT_TRUE(p.context.applyBleed(0, p.context.strokeUpdateRect(), result));
    ASSERT_TRUE(p.context.commitRect(0));
    expectChangesInside(committed, p.state(), result, "bleed");
}

TEST(StrokeCompositing, BufferedPenBlendsItsBufferOnceAtTheStrokeOpacity) {
    StrokePaper p(kPen);
    p.context.penMethod().params.density = 500;
    // Dabs twice as dense as their radius: every pixel of the path lies under several dabs.
    p.context.penMethod().params.spacing = 100;
    ASSERT_TRUE(p.context.begin(0, kPath.front(), {1, 0, 0, 0, 0}));
    for (std::size_t i = 1; i < kPath.size(); ++i)
        ASSERT_GE(p.context.drawPoints(0, kPath[i], i + 1 == kPath.size()), 0);
    ASSERT_TRUE(p.context.commitRect(0));
    const PlaneArray1 &buffer = *p.cache.slot(0);
    std::int32_t covered = 0;
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x) {
            const std::uint32_t c =
                buffer.entryAt(0)->getPixelPtr(x - buffer.rect.x, y - buffer.rect.y)[0];
            // At half density no pixel of the buffer goes beyond half coverage, however many
            // dabs lie over it.
            ASSERT_LE(c, 128u) << x << "," << y;
            covered += c > 0;
            std::uint32_t v = 0;
            p.layer().getPixel({x, y}, v);
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t want =
                    static_cast<std::int32_t>(mix255(255, (0x2040C0u >> (8 * k)) & 0xFF, c));
                const std::int32_t got = static_cast<std::int32_t>((v >> (8 * k)) & 0xFF);
                ASSERT_LE(std::abs(got - want), 1) << x << "," << y << " channel " << k;
            }
            ASSERT_EQ(v >> 24, 255u);
        }
    EXPECT_GT(covered, 200);
}

TEST(StrokeCompositing, ChangedRectanglesCoverEveryChangedPixel) {
    // The blur ("にじみ") widens the final commit beyond the dabs.
    const struct {
        std::int32_t mode;
        std::int16_t blur;
    } cases[] = {{kPen, 0},   {kPen, 3},       {kAirbrush, 0},  {kBleed, 0},
                 {kBleed, 2}, {kBorderPen, 0}, {kBorderPen, 4}, {kWaterLine, 0}};
    for (const auto &c : cases) {
        StrokePaper p(c.mode);
        p.context.penMethod().params.modeOptions[0] = c.blur;
        const LayerState before = p.state();
        drawChecked(p, c.mode);
        EXPECT_NE(p.state().pixels, before.pixels) << c.mode;
    }
}

TEST(StrokeCompositing, ScatteredDabsLandWhole) {
    // Scatter of three radii at spacing 200 throws the dabs of a horizontal stroke far off its
    // path; each must land as a whole disc, not cut along the path's own rectangle.
    StrokePaper p(kPen);
    PenMethodObj &m = p.context.penMethod();
    m.tip.params.shape = {1250, 1000, 0, 0};
    m.params.positionJitter = 300;
    m.params.spacing = 200;
    const std::vector<StrokePoint> path{
        {px(8), px(32), 0x10000}, {px(40), px(32), 0x10000}, {px(72), px(32), 0x10000}};
    drawChecked(p, kPen, path);

    // Where the dabs went: the same walk from the same first point and settings, recorded.
    StrokeRun model;
    model.engine.radius = px(12.5);
    model.method = m.params;
    model.run({1, 0, 0, 0, 0}, path, StrokeParams::fromMethod(m.params));
    ASSERT_GT(model.engine.dabs.size(), 5u);
    std::int32_t farOff = 0;
    for (const auto &dab : model.engine.dabs) {
        const double cx = dab.point.x / 65536.0;
        const double cy = dab.point.y / 65536.0;
        farOff += std::abs(cy - 32) > 16;
        // Every pixel well inside the disc is painted: its red is near the stroke's 0x20, far
        // from the white's 0xFF.
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x) {
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                if (dx * dx + dy * dy > 10.0 * 10.0)
                    continue;
                std::uint32_t v = 0;
                p.layer().getPixel({x, y}, v);
                ASSERT_LE((v >> 16) & 0xFF, 0x40u)
                    << "dab at " << cx << "," << cy << ": pixel " << x << "," << y;
            }
    }
    EXPECT_GT(farOff, 0) << "no dab was thrown beyond the path's rectangle";
}

TEST(StrokeCompositing, EveryBrushKeepsWhatTheLayersProtectionsGuard) {
    // A stroke of every built-in brush across opaque green paint on the left half and
    // transparent pixels on the right, with each of the layer's protections in the brush.
    const struct Guard {
        std::uint8_t alpha;
        std::uint8_t colour;
    } guards[] = {{0, 0}, {1, 0}, {0, 255}, {1, 255}};
    const std::vector<StrokePoint> across{
        {px(8), px(30), 0x10000}, {px(40), px(34), 0x10000}, {px(72), px(30), 0x10000}};
    for (std::int32_t mode = 0; mode < kPenMethodModeCount; ++mode)
        for (const Guard g : guards) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", alpha " << int(g.alpha)
                                            << ", colour " << int(g.colour));
            StrokePaper p(mode);
            ASSERT_TRUE(p.layer().fill(0));
            ASSERT_TRUE(p.layer().fillChannels({0, 0, kW / 2, kH}, 0xFF20C040, 15));
            p.context.penMethod().params.alphaProtect = g.alpha;
            p.context.penMethod().params.colourProtect = g.colour;
            const LayerState before = p.state();
            drawChecked(p, mode, across);
            const LayerState after = p.state();
            bool alphaSame = true;
            bool colourSame = true;
            for (std::size_t i = 0; i < before.pixels.size(); ++i) {
                alphaSame &= (before.pixels[i] >> 24) == (after.pixels[i] >> 24);
                colourSame &= (before.pixels[i] & 0xFFFFFF) == (after.pixels[i] & 0xFFFFFF);
            }
            if (g.alpha != 0) {
                EXPECT_TRUE(alphaSame) << "the alpha changed";
            }
            if (g.colour != 0) {
                EXPECT_TRUE(colourSame) << "the colour changed";
            }
            if (g.alpha == 0 && g.colour == 0) {
                EXPECT_FALSE(alphaSame && colourSame) << "the stroke changed nothing";
            }
        }
}

TEST(StrokeCompositing, BleedAndBorderStrokesReplayBitIdentically) {
    for (std::int32_t mode : {kBleed, kBorderPen, kWaterLine}) {
        StrokePaper first(mode);
        StrokePaper second(mode);
        drawChecked(first, mode);
        drawChecked(second, mode);
        const LayerState a = first.state();
        const LayerState b = second.state();
        EXPECT_EQ(a.pixels, b.pixels) << mode;
        EXPECT_EQ(a.planes[0], b.planes[0]) << mode;
        EXPECT_EQ(a.planes[1], b.planes[1]) << mode;
        if (mode != kBleed) {
            EXPECT_NE(a.planes[1], std::vector<std::uint8_t>(std::size_t(kW) * kH, 0))
                << mode << ": the border plane was written";
        }
    }
}

TEST(StrokeCompositing, StrokeInsideASelectionChangesNothingOutsideIt) {
    const Box selected{20, 10, 30, 30};
    for (std::int32_t mode : {kPen, kAirbrush, kBleed, kBorderPen, kWaterLine}) {
        StrokePaper p(mode);
        p.select(selected);
        const LayerState before = p.state();
        drawChecked(p, mode);
        const LayerState after = p.state();
        expectChangesInside(before, after, selected, "selection");
        EXPECT_NE(after.pixels, before.pixels) << mode << ": the selected part is painted";
    }
}

TEST(StrokeCompositing, PaintingOverAWatercolourBorderErasesItUnderTheStroke) {
    const std::vector<StrokePoint> across{{px(10.5), px(30.5), 0x10000},
                                          {px(70.5), px(30.5), 0x10000}};
    const std::vector<StrokePoint> down{{px(40.5), px(8.5), 0x10000},
                                        {px(40.5), px(56.5), 0x10000}};
    // The border a column of the plane holds between rows 20 and 40.
    const auto column = [](const LayerState &s, std::int32_t x) {
        std::int32_t sum = 0;
        for (std::int32_t y = 20; y < 40; ++y)
            sum += s.planes[1][std::size_t(y) * kW + x];
        return sum;
    };
    for (std::int32_t mode : {kAirbrush, kPen}) {
        StrokePaper p(kWaterLine);
        drawChecked(p, kWaterLine, across);
        const LayerState bordered = p.state();
        ASSERT_GT(column(bordered, 40), 0);
        PenMethodObj &m = p.context.penMethod();
        m.loadBuiltin(mode);
        m.tip.params.shape = {500, 1000, 0, 0};
        m.params.spacing = 200;
        m.params.density = 1000;
        drawChecked(p, mode, down);
        const LayerState after = p.state();
        EXPECT_LT(column(after, 40), column(bordered, 40) / 2) << mode;
        EXPECT_EQ(column(after, 20), column(bordered, 20)) << mode;
        EXPECT_TRUE(p.context.captured()) << mode;
        EXPECT_NE(p.context.takePendingUndo(), nullptr) << mode << ": the old border is kept";
    }
}

} // namespace
} // namespace morvane
