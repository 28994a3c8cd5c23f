#include "core/base/blkImgChannel.h"
#include "core/base/paperLimits.h"
#include "core/brush/penKind.h"
#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

// Several 64-pixel cache tiles each way, the last ones cut short.
constexpr std::int32_t kW = 300;
constexpr std::int32_t kH = 200;

constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

// Everything a stroke may change: the layer's pixels and its two extra planes.
struct LayerState {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> planes[2];
    bool operator==(const LayerState &) const = default;
};

// The border planes' undo snapshot a stroke leaves with its context.
struct UndoSnapshot {
    bool captured = false;
    Box rect;
    std::vector<std::uint8_t> bytes;
    bool operator==(const UndoSnapshot &) const = default;
};

// A paper of one layer of random pixels (so that every tile the cache loads matters) and a
// stroke engine with a round tip of radius 12 painting in one of the built-in modes. The
// preloaded paper copies the whole layer into its cache before every stroke, as every stroke
// did before the cache filled on demand; the other leaves its cache to fill as the dabs go.
struct StrokePaper {
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;
    StrokeContext context{&paper, &cache};
    bool preload;

    StrokePaper(std::int32_t mode, bool preloaded) : preload(preloaded) {
        EXPECT_TRUE(paper.setup({kW, kH}, 72));
        test::Lcg g(7);
        std::vector<std::uint8_t> row(std::size_t(kW) * 4);
        for (std::int32_t y = 0; y < kH; ++y) {
            for (auto &b : row)
                b = g.byte();
            layer().image()->writeRow({0, y}, kW, row.data(), kW * 4);
        }
        PenMethodObj &m = context.penMethod();
        m.loadBuiltin(mode);
        m.valid = 1;
        m.tip.valid = 1;
        m.tip.params.shape = {1200, 1000, 0, 0};
        m.params.spacing = 300;
        EXPECT_TRUE(context.engine().setColors({0x2040C0, 0xFFFFFF, 0xFFFFFF}, true));
    }
    LayerBase &layer() { return *paper.layers().at(0); }

    // One stroke along path, committed, with the bleed of a bleeding mode after it.
    void stroke(const std::vector<StrokePoint> &path, bool bleed) {
        if (preload) {
            ASSERT_TRUE(cache.cacheLayer(0, &layer()));
        }
        ASSERT_TRUE(context.begin(0, path.front(), {1, 0, 0, 0, 0}));
        for (std::size_t i = 1; i < path.size(); ++i)
            ASSERT_GE(context.drawPoints(0, path[i], i + 1 == path.size()), 0) << i;
        ASSERT_TRUE(context.commitRect(0));
        if (!bleed)
            return;
        Box result;
        ASSERT_TRUE(context.applyBleed(0, context.strokeUpdateRect(), result));
        ASSERT_TRUE(context.commitRect(0));
    }
    LayerState state() {
        LayerState s;
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x) {
                std::uint32_t v = 0;
                layer().getPixel({x, y}, v);
                s.pixels.push_back(v);
            }
        for (std::int32_t i = 0; i < 2; ++i)
            if (BlkImgChannel *plane = layer().planeAt(i)) {
                s.planes[i].assign(std::size_t(kW) * kH, 0);
                for (std::int32_t y = 0; y < kH; ++y)
                    plane->readRow({0, y}, kW, &s.planes[i][std::size_t(y) * kW], kW);
            }
        return s;
    }
    UndoSnapshot undo() {
        UndoSnapshot u{context.captured(), context.captureRect(), {}};
        if (std::unique_ptr<PlaneArrayN> planes = context.takePendingUndo()) {
            u.rect = planes->rect;
            for (std::int32_t i = 0; i < planes->planeCount; ++i)
                for (std::int32_t y = 0; y < planes->rect.h; ++y) {
                    const std::uint8_t *at = planes->entryAt(i)->getPixelPtr(0, y);
                    u.bytes.insert(u.bytes.end(), at, at + planes->rect.w);
                }
        }
        return u;
    }
};

// Strokes across tile edges, off the paper's right and bottom edges, over tiles an earlier
// stroke loaded and painted, and after the cache was dropped as a whole.
const std::vector<StrokePoint> kPaths[] = {
    {{px(20.5), px(30.2), 0x10000},
     {px(90.3), px(70.8), 0xA000},
     {px(170.6), px(50.1), 0x10000},
     {px(310.0), px(120.4), 0x8000}},
    {{px(150.2), px(10.7), 0xC000},
     {px(140.9), px(130.3), 0x10000},
     {px(60.1), px(215.5), 0x10000}},
    {{px(250.4), px(190.2), 0x10000}, {px(100.8), px(100.6), 0x9000}},
};

// Every built-in mode (pens, airbrush, watercolours with bleed and border, blur, erasers,
// pull and finger, burn and dodge, filter, channel replace) paints the same pixels and leaves
// the same undo snapshot whether the layer was copied whole before the stroke or comes into
// the cache as the dabs reach it.
TEST(StrokeOnDemandCache, StrokesMatchAPreloadedCacheInEveryMode) {
    for (std::int32_t mode = 0; mode < 16; ++mode) {
        SCOPED_TRACE(mode);
        StrokePaper preloaded(mode, true);
        StrokePaper onDemand(mode, false);
        const bool bleed = preloaded.context.penMethod().params.kind == kPenKindBleed;
        for (std::size_t i = 0; i < std::size(kPaths); ++i) {
            SCOPED_TRACE(i);
            if (i == 2) {
                preloaded.cache.invalidate();
                onDemand.cache.invalidate();
            }
            preloaded.stroke(kPaths[i], bleed);
            onDemand.stroke(kPaths[i], bleed);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(onDemand.state() == preloaded.state());
            ASSERT_TRUE(onDemand.undo() == preloaded.undo());
        }
    }
}

} // namespace
} // namespace morvane
