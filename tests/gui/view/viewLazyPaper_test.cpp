// The display engine over a paper whose composite is made tile by tile as it is read: every
// path of the drawing asks for the tiles it reads first, so the view shows what it shows over a
// paper composited whole, pixel for pixel, and a view at 100 % leaves the tiles it does not show
// alone.
#include "gui/view/viewRenderer.h"

#include "core/base/dib32.h"
#include "core/base/paperLimits.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "recordingViewHost.h"
#include "support/layerStackFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace morvane {
namespace {

constexpr Size kPaper{1100, 900};
constexpr Size kClient{200, 150};
// No composite pixel has this value: alpha 0x5A.
constexpr std::uint32_t kUnset = 0x5A123456;

// The same painted stack on every call; composited whole, or left to its readers with every
// composite pixel marked.
std::unique_ptr<Paper> paintedPaper(const PaperLimits &limits, bool lazily) {
    auto paper = std::make_unique<Paper>(&limits);
    EXPECT_TRUE(paper->setup(kPaper, 72));
    LayerList &list = paper->layers();
    list.removeAt(0);
    std::mt19937 rng(41);
    const test::RowRecipe rows[] = {
        {.name = "bg", .opaque = true},
        {.name = "patch", .mode = kBlendMultiply, .paint = test::Paint::Patches},
        {.name = "top", .opacity = 150, .rect = {-50, 200, 1200, 500}},
    };
    test::buildPaintedStack(list, {std::begin(rows), std::end(rows)}, rng);
    if (lazily) {
        paper->recomposeLazily();
        paper->lazyComposite().fillAll(kUnset);
    } else {
        EXPECT_TRUE(paper->recomposeAll());
    }
    return paper;
}

TEST(ViewLazyPaper, EveryDrawingPathShowsTheWholeCompositesPixels) {
    guiTestApp();
    const struct {
        const char *name;
        std::int32_t level;
        bool antialias;
        std::int32_t quality;
        bool rotated;
        Point centre;
    } cases[] = {
        {"100 %, plain, a corner", 9, true, 0, false, {1050, 860}},
        {"200 %, plain, across tile edges", 11, true, 0, false, {512, 256}},
        {"50 % without antialias", 7, false, 0, false, {700, 500}},
        {"25 % bilinear", 5, true, 0, false, {550, 450}},
        {"33 % cubic", 6, true, 1, false, {300, 700}},
        {"50 % area averaging", 7, true, 2, false, {800, 300}},
        {"150 % area averaging", 10, true, 2, false, {770, 510}},
        {"rotated", 9, true, 0, true, {550, 450}},
    };
    PaperLimits limits;
    std::unique_ptr<Paper> whole = paintedPaper(limits, false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Paper> lazy = paintedPaper(limits, true);
        Dib32 shown[2];
        for (int i = 0; i < 2; ++i) {
            Paper &paper = i == 0 ? *lazy : *whole;
            RecordingHost host;
            ViewRenderer r;
            r.beforePaperRead = [&paper](const Box &rect) { paper.ensureComposed(rect); };
            ASSERT_TRUE(r.bindPaperImage(&paper.lazyComposite(), kPaper));
            ASSERT_TRUE(r.init(&host, 0x00404040));
            r.setSmoothMode(c.antialias, c.quality);
            r.setZoomLevel(c.level, nullptr);
            if (c.rotated)
                r.setRotation(std::numbers::pi / 7, nullptr, nullptr);
            r.relayout();
            r.centreOn(c.centre);
            ASSERT_TRUE(shown[i].create(kClient.w, kClient.h, true));
            shown[i].fillAll(0xFF000000);
            Rect all{0, 0, kClient.w, kClient.h};
            if (!r.drawSmooth(shown[i], all)) {
                Rect plain{0, 0, kClient.w, kClient.h};
                ASSERT_TRUE(r.drawPaper(shown[i], plain));
            }
        }
        for (std::int32_t y = 0; y < kClient.h; ++y)
            ASSERT_EQ(0, std::memcmp(shown[0].getPixelPtr(0, y), shown[1].getPixelPtr(0, y),
                                     4 * static_cast<std::size_t>(kClient.w)))
                << "view row " << y;
        if (c.level == 9 && !c.rotated) {
            EXPECT_EQ(*lazy->lazyComposite().pixel32(10, 10), kUnset)
                << "a tile far from the view was composited";
        }
    }
}

} // namespace
} // namespace morvane
