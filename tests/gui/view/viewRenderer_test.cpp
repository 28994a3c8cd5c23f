// The display engine's drawing decisions: which path draws, what a changed paper rectangle
// repaints, and the quality switches of the smooth image.
#include "gui/view/viewRenderer.h"

#include "core/base/dib32.h"
#include "gui/base/guiTestApp.h"
#include "recordingViewHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <vector>

namespace morvane {
namespace {

class ViewRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        ASSERT_TRUE(paper.create(400, 300, true));
        paper.fillAll(0xFFFFFFFF);
        ASSERT_TRUE(renderer.bindPaperImage(&paper, {400, 300}));
        ASSERT_TRUE(renderer.init(&host, 0x00404040));
        ASSERT_TRUE(target.create(200, 150, true));
    }

    Dib32 paper;
    RecordingHost host;
    ViewRenderer renderer;
    Dib32 target;
};

TEST_F(ViewRendererTest, SmoothPathDrawsOnlyWhereItIsNeeded) {
    struct Case {
        bool antialias;
        std::int32_t level;
        bool rotated;
        bool smooth;
    };
    const Case cases[] = {
        {true, 9, false, false},  // 100 %: plain
        {true, 11, false, false}, // 200 %, a whole scale: plain
        {false, 7, false, false}, // 50 % without antialias: plain stretching
        {true, 7, false, true},   // 50 % smoothed
        {true, 10, false, true},  // 150 %, a fractional scale, smoothed
        {false, 9, true, true},   // rotated: always the smooth image
    };
    for (const Case &c : cases) {
        renderer.setQuarterTurns(0, nullptr);
        renderer.setSmoothMode(c.antialias, 0);
        renderer.setZoomLevel(c.level, nullptr);
        if (c.rotated)
            renderer.setRotation(std::numbers::pi / 6, nullptr, nullptr);
        Rect update{0, 0, 200, 150};
        EXPECT_EQ(renderer.drawSmooth(target, update), c.smooth)
            << c.antialias << " " << c.level << " " << c.rotated;
    }
}

TEST_F(ViewRendererTest, ChangedRectangleRepaintsItsScaledReach) {
    renderer.setSmoothMode(true, 2);
    renderer.setZoomLevel(5, nullptr); // 25 %
    renderer.relayout();
    ASSERT_EQ(renderer.paperPos, (Point{50, 38}));
    Rect all{0, 0, 200, 150};
    ASSERT_TRUE(renderer.drawSmooth(target, all));
    // Smooth pixels 25..30 x 15..18, grown by the filters' reach of 4 to 21..34 x 11..22; back
    // in paper pixels 84..136 x 44..88, grown by 4 before and 5 after.
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 2));
    ASSERT_EQ(host.painted.size(), 1u);
    EXPECT_EQ(host.painted[0], (Rect{70, 48, 86, 62}));
    renderer.delayedDisplay = true;
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 0));
    ASSERT_EQ(host.invalidated.size(), 1u);
    // While delayed nothing is rendered or widened: paper pixels 100..120 x 60..72 grown.
    EXPECT_EQ(host.invalidated[0], (Rect{74, 52, 82, 58}));
    host.flipped = true;
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 2));
    EXPECT_EQ(host.painted.back(), (Rect{114, 48, 130, 62})) << "mirrored in the client";
}

TEST_F(ViewRendererTest, OutsideBandsSurroundTheVisiblePaper) {
    renderer.setZoomLevel(5, nullptr);
    renderer.relayout();
    Rect bands[4];
    EXPECT_EQ(renderer.fillOutsidePaper(target, {60, 40, 100, 80}, bands), 0);
    EXPECT_EQ(renderer.fillOutsidePaper(target, {0, 0, 200, 150}, bands), 4);
    EXPECT_EQ(bands[0], (Rect{0, 0, 200, 38}));
    // 0x4000 has a fractional part: the visible paper is 74 rows, not 75.
    EXPECT_EQ(bands[2], (Rect{0, 38, 50, 112}));
    EXPECT_EQ(*reinterpret_cast<std::uint32_t *>(target.getPixelPtr(10, 10)), 0xFF404040u);
}

TEST_F(ViewRendererTest, QualitySwitches) {
    EXPECT_TRUE(renderer.setSmoothMode(true, 2));
    EXPECT_FALSE(renderer.setSmoothMode(true, 2)) << "the same mode keeps the smooth image";
    EXPECT_TRUE(renderer.dropSmoothImage());
    EXPECT_TRUE(renderer.antialias);
    EXPECT_EQ(renderer.quality, 0);
    EXPECT_TRUE(renderer.dropSmoothImage());
    EXPECT_FALSE(renderer.antialias);
    EXPECT_FALSE(renderer.dropSmoothImage());
}

// A turned paper shows the background around it, opaque, whatever samples the smooth image:
// the window shows the drawing's alpha, so a pixel beside the paper without any would let the
// black behind the window through along the paper's edges.
TEST_F(ViewRendererTest, ATurnedPaperHasTheOpaqueBackgroundAroundIt) {
    struct Case {
        const char *name;
        bool antialias;
        std::int32_t quality;
        bool delayed;
    };
    const Case cases[] = {
        {"nearest", false, 0, false},
        {"bilinear", true, 0, false},
        {"cubic", true, 1, false},
        {"area averaging", true, 2, false},
        {"nearest, delayed", false, 0, true},
        {"bilinear, delayed", true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renderer.delayedDisplay = c.delayed;
        renderer.setSmoothMode(c.antialias, c.quality);
        renderer.setZoomLevel(7, nullptr); // 50 %: the whole turned paper inside the target
        renderer.setRotation(std::numbers::pi / 12, nullptr, nullptr);
        renderer.relayout();
        target.fillAll(0);
        Rect all{0, 0, 200, 150};
        Rect bands[4];
        renderer.fillOutsidePaper(target, all, bands);
        ASSERT_TRUE(renderer.drawSmooth(target, all));
        std::int32_t paperPixels = 0, clear = 0;
        for (std::int32_t y = 0; y < target.height; ++y)
            for (std::int32_t x = 0; x < target.width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, target.getPixelPtr(x, y), 4);
                if (v == 0xFFFFFFFFu)
                    ++paperPixels;
                else if (v >> 24 != 0xFF || (v & 0xFFFFFF) == 0)
                    ++clear;
            }
        EXPECT_GT(paperPixels, 150 * 100) << "the paper is shown";
        EXPECT_EQ(clear, 0) << "pixels without the background's colour or alpha";
    }
}

// A pixel of the smooth image, from its block's pixels or its uniform value.
std::uint32_t smoothPixel(const BlkImgDC32 &image, std::int32_t x, std::int32_t y) {
    const ImgBlock *block = image.findBlock(image.blockOfPixel(x, y));
    if (block == nullptr)
        return 0xDEADBEEF;
    if (!block->hasData || block->image == nullptr)
        return block->value;
    const Point at = image.offsetInBlock({x, y});
    std::uint32_t v;
    std::memcpy(&v, block->image->getPixelPtr(at.x, at.y), 4);
    return v;
}

// Pixels that differ from their neighbours in every channel, so any pixel taken from the
// wrong place or left from before a change shows.
void paintPattern(Dib32 &paper, const Box &area, std::uint32_t seed) {
    Box b = area;
    if (!intersectBox(b, Box{0, 0, paper.width, paper.height}))
        return;
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
            std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                              (static_cast<std::uint32_t>(y) * 0x85EBCA77u) ^ seed;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            const std::uint32_t v = h | 0xFF000000u;
            std::memcpy(paper.getPixelPtr(x, y), &v, 4);
        }
}

// A stroke's changes rendered at once, each into the changed part of the smooth image only,
// must leave the smooth image and the repainted view exactly as a render of the finished paper
// from scratch: at reduced, enlarged and rotated displays, with every scaler.
TEST(ViewRendererPartial, ChangedRectanglesMatchAFullRender) {
    guiTestApp();
    struct Case {
        const char *name;
        std::int32_t level;
        bool rotated;
        bool antialias;
        std::int32_t quality;
        std::uint32_t flags; // besides the paint-now bit
        bool delayed;
    };
    const Case cases[] = {
        {"33% bilinear", 6, false, true, 0, 0, false},
        {"33% cubic", 6, false, true, 1, 0, false},
        {"33% area averaging", 6, false, true, 2, 0, false},
        {"33% area averaging, fast", 6, false, true, 2, 4, false},
        {"50% bilinear", 7, false, true, 0, 0, false},
        {"50% cubic", 7, false, true, 1, 0, false},
        {"50% area averaging", 7, false, true, 2, 0, false},
        {"150% bilinear", 10, false, true, 0, 0, false},
        {"150% cubic", 10, false, true, 1, 0, false},
        {"150% area averaging", 10, false, true, 2, 0, false},
        {"rotated nearest", 9, true, false, 0, 0, false},
        {"rotated bilinear", 9, true, true, 0, 0, false},
        {"rotated cubic", 9, true, true, 1, 0, false},
        {"rotated area averaging", 9, true, true, 2, 0, false},
        {"rotated area averaging, fast", 9, true, true, 2, 4, false},
        {"rotated 33% bilinear", 6, true, true, 0, 0, false},
        {"rotated 33% area averaging", 6, true, true, 2, 0, false},
        {"33% bilinear, delayed", 6, false, true, 0, 0, true},
        {"rotated bilinear, delayed", 9, true, true, 0, 0, true},
    };
    // Across block edges (64 smooth pixels are 192 paper pixels at 33 %, 128 at 50 %), over
    // the paper's edges, one pixel, and one rectangle changed twice.
    const Box changes[] = {{180, 120, 30, 20}, {120, 60, 20, 90}, {370, 270, 60, 50},
                           {-10, -5, 25, 40},  {255, 191, 1, 1},  {180, 120, 30, 20},
                           {0, 0, 400, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dib32 paper;
        ASSERT_TRUE(paper.create(400, 300, true));
        paintPattern(paper, {0, 0, 400, 300}, 1);
        const auto setUp = [&](ViewRenderer &r, RecordingHost &host) {
            ASSERT_TRUE(r.bindPaperImage(&paper, {400, 300}));
            ASSERT_TRUE(r.init(&host, 0x00404040));
            r.setSmoothMode(c.antialias, c.quality);
            r.setZoomLevel(c.level, nullptr);
            if (c.rotated)
                r.setRotation(std::numbers::pi / 6, nullptr, nullptr);
            r.relayout();
        };
        RecordingHost host;
        ViewRenderer partial;
        setUp(partial, host);
        partial.delayedDisplay = c.delayed;
        partial.invalidateSmoothImage();
        Dib32 shown;
        ASSERT_TRUE(shown.create(200, 150, true));
        Rect all{0, 0, 200, 150};
        ASSERT_TRUE(partial.drawSmooth(shown, all));
        // The fast scaler of a drag differs from the chosen quality: the whole paper is
        // changed under it first, so that the finished image is all its work.
        if ((c.flags & 4) != 0) {
            ASSERT_TRUE(partial.paperRectChanged(&paper, {0, 0, 400, 300}, 2 | c.flags));
        }
        // Delayed, every other change is only marked, so that a later change rendered at once
        // meets blocks that are stale beyond it.
        std::uint32_t seed = 2;
        for (const Box &change : changes) {
            const std::uint32_t now = c.delayed && seed % 2 == 1 ? 0 : 2;
            paintPattern(paper, change, seed++);
            ASSERT_TRUE(partial.paperRectChanged(&paper, change, now | c.flags));
        }
        // The view repaints what it was told to, as its paint routine would.
        for (Rect r : host.painted)
            partial.drawSmooth(shown, r);
        // Delayed, blocks the view never showed are still stale: rendering what is stale must
        // bring them up to date as well, and leave alone what is current.
        if (c.delayed) {
            Box whole = partial.smoothImage.rect;
            ASSERT_TRUE(partial.renderSmoothBlocks(whole, 0));
        }

        RecordingHost freshHost;
        ViewRenderer fresh;
        setUp(fresh, freshHost);
        if ((c.flags & 4) != 0)
            fresh.setSmoothMode(true, 0); // the fast scaler everywhere
        Dib32 expected;
        ASSERT_TRUE(expected.create(200, 150, true));
        Rect again{0, 0, 200, 150};
        ASSERT_TRUE(fresh.drawSmooth(expected, again));

        const Box area = fresh.smoothImage.rect;
        ASSERT_EQ(partial.smoothImage.rect, area);
        std::int32_t wrong = 0;
        for (std::int32_t y = area.y; y < area.y + area.h; ++y)
            for (std::int32_t x = area.x; x < area.x + area.w; ++x) {
                if (smoothPixel(partial.smoothImage, x, y) !=
                        smoothPixel(fresh.smoothImage, x, y) &&
                    wrong++ == 0) {
                    ADD_FAILURE() << "smooth pixel " << x << ", " << y << " differs";
                }
            }
        EXPECT_EQ(wrong, 0) << "smooth pixels that differ";
        if (!c.delayed) {
            const Rect in = partial.visibleWindowRect();
            for (std::int32_t y = in.top; y < in.bottom; ++y)
                EXPECT_EQ(std::memcmp(shown.getPixelPtr(in.left, y),
                                      expected.getPixelPtr(in.left, y),
                                      4 * static_cast<std::size_t>(in.right - in.left)),
                          0)
                    << "view row " << y;
        }
    }
}

// A change that arrives after a zoom, before the view painted at the new zoom, must not pass
// the old zoom's smooth image off as the new one: the next paint shows what a render at the
// new zoom from scratch shows.
TEST(ViewRendererPartial, AChangeAfterAZoomLeavesTheNewImageToThePaint) {
    guiTestApp();
    Dib32 paper;
    ASSERT_TRUE(paper.create(400, 300, true));
    paintPattern(paper, {0, 0, 400, 300}, 1);
    const auto setUp = [&](ViewRenderer &r, RecordingHost &host, std::int32_t level) {
        ASSERT_TRUE(r.bindPaperImage(&paper, {400, 300}));
        ASSERT_TRUE(r.init(&host, 0x00404040));
        r.setSmoothMode(true, 0);
        r.setZoomLevel(level, nullptr);
        r.relayout();
    };
    RecordingHost host;
    ViewRenderer zoomed;
    setUp(zoomed, host, 6);
    Dib32 shown;
    ASSERT_TRUE(shown.create(200, 150, true));
    Rect all{0, 0, 200, 150};
    ASSERT_TRUE(zoomed.drawSmooth(shown, all));
    zoomed.setZoomLevel(7, nullptr);
    zoomed.relayout();
    paintPattern(paper, {100, 80, 40, 30}, 2);
    ASSERT_TRUE(zoomed.paperRectChanged(&paper, {100, 80, 40, 30}, 2));
    Rect again{0, 0, 200, 150};
    ASSERT_TRUE(zoomed.drawSmooth(shown, again));

    RecordingHost freshHost;
    ViewRenderer fresh;
    setUp(fresh, freshHost, 7);
    Dib32 expected;
    ASSERT_TRUE(expected.create(200, 150, true));
    Rect whole{0, 0, 200, 150};
    ASSERT_TRUE(fresh.drawSmooth(expected, whole));
    ASSERT_EQ(zoomed.smoothImage.rect, fresh.smoothImage.rect);
    const Rect in = fresh.visibleWindowRect();
    for (std::int32_t y = in.top; y < in.bottom; ++y)
        ASSERT_EQ(std::memcmp(shown.getPixelPtr(in.left, y), expected.getPixelPtr(in.left, y),
                              4 * static_cast<std::size_t>(in.right - in.left)),
                  0)
            << "view row " << y;
}

} // namespace
} // namespace morvane
