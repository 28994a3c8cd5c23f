// Masks on a 4000 x 3000 paper: growing and shrinking a selection by radius 1, 10 and 50,
// tracing the border of a complex selection for the marching ants, and the coverage rows the
// drawing code reads through the mask row source (computed rows and cached lookups).
#include "core/base/blockAdapters.h"
#include "core/base/paperLimits.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/maskRowSource.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace morvane {
namespace {

constexpr Size kPaper{4000, 3000};

// Soft-edged discs of varied size on a grid, with scattered single pixels between them: many
// short runs in both directions, grey edges, and areas far from any content.
std::uint8_t selectionAt(std::int32_t x, std::int32_t y) {
    const std::int32_t cx = (x / 120) * 120 + 60, cy = (y / 120) * 120 + 60;
    const double radius = 15 + ((x / 120 * 7 + y / 120 * 13) % 40);
    const double d = std::hypot(x - cx, y - cy);
    if (d < radius)
        return 255;
    if (d < radius + 3)
        return static_cast<std::uint8_t>(255 * (radius + 3 - d) / 3);
    const std::uint32_t h =
        static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
    return (h >> 7) % 997 == 0 ? 200 : 0;
}

// A paper-sized selection filled with the pattern (made once per benchmark).
void fillSelection(MaskList &list) {
    const Box rect = Box::fromSize(kPaper);
    auto mask = list.createMask(0, 1, &rect);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kPaper.w));
    for (std::int32_t y = 0; y < kPaper.h; ++y) {
        for (std::int32_t x = 0; x < kPaper.w; ++x)
            row[static_cast<std::size_t>(x)] = selectionAt(x, y);
        mask->plane()->writeRow(Point{0, y}, kPaper.w, row.data(),
                                static_cast<std::uint32_t>(kPaper.w));
    }
    mask->setName(MaskList::kSelectionName);
    list.replaceAt(0, std::move(mask), nullptr);
}

void BM_GrowShrink(benchmark::State &state) {
    const auto radius = static_cast<std::int32_t>(state.range(0));
    const bool grow = state.range(1) != 0;
    MaskList list;
    list.setPaperSize(kPaper);
    list.createSelectionMask();
    fillSelection(list);
    for (auto _ : state) {
        auto result = list.growShrink(0, radius, radius, grow);
        if (!result)
            state.SkipWithError("growShrink failed");
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kPaper.w} * kPaper.h);
    state.SetLabel(grow ? "grow" : "shrink");
}
BENCHMARK(BM_GrowShrink)
    ->ArgsProduct({{1, 10, 50}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole outline load: the mask copied into the scratch slot, then both traces.
void BM_OutlineLoad(benchmark::State &state) {
    MaskList list;
    list.setPaperSize(kPaper);
    list.createSelectionMask();
    fillSelection(list);
    LayerCacheCtx ctx;
    for (auto _ : state) {
        if (!list.loadDrawMask(0, ctx, nullptr))
            state.SkipWithError("loadDrawMask failed");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kPaper.w} * kPaper.h);
    state.counters["points"] = static_cast<double>(list.outline().points().total());
}
BENCHMARK(BM_OutlineLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The traces alone over the prepared scratch image.
void BM_OutlineTrace(benchmark::State &state) {
    MaskList list;
    list.setPaperSize(kPaper);
    list.createSelectionMask();
    fillSelection(list);
    LayerCacheCtx ctx;
    list.loadDrawMask(0, ctx, nullptr);
    BMPIFProxy image(ctx.slot(0));
    const Rect area{0, 0, kPaper.w, kPaper.h};
    OutlinePoints points;
    for (auto _ : state) {
        points.reset();
        if (!points.traceRowEdges(image, &area) || !points.traceColumnEdges(image, &area))
            state.SkipWithError("trace failed");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kPaper.w} * kPaper.h);
}
BENCHMARK(BM_OutlineTrace)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RowSourceSetup {
    RowSourceSetup() {
        paper.setup(kPaper, 72);
        masks.createSelectionMask();
        fillSelection(masks);
        source.attach(&paper, &masks);
        source.bindCurrentMask(true);
        source.prepareRows(true);
        source.selectCallbacks();
    }
    PaperLimits limits;
    Paper paper{&limits};
    MaskList masks{[this] { return paper.size(); }};
    MaskRowSource source;
};

// Rows computed from the mask image: every row of the area once, the cache emptied first.
void BM_RowSourceComputedRows(benchmark::State &state) {
    RowSourceSetup s;
    for (auto _ : state) {
        s.source.clearRows();
        s.source.bindCurrentMask(true);
        for (std::int32_t y = 0; y < kPaper.h; ++y)
            benchmark::DoNotOptimize(s.source.row(Point{0, y}));
    }
    state.SetItemsProcessed(state.iterations() * kPaper.h);
    state.SetLabel("rows");
}
BENCHMARK(BM_RowSourceComputedRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// A brush-sized band of rows read pixel by pixel through the value callback, as a stroke does.
void BM_RowSourceScaleValue(benchmark::State &state) {
    RowSourceSetup s;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (std::int32_t y = 1000; y < 1100; ++y)
            for (std::int32_t x = 1000; x < 1100; ++x)
                sum += s.source.value(Point{x, y}, 255);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_RowSourceScaleValue)->UseRealTime();

} // namespace
} // namespace morvane

BENCHMARK_MAIN();
