// Flood fill of a 4000 x 3000 layer through the block engine: one large region (mostly uniform
// blocks) and a maze of small regions (every block scanned pixel by pixel); and the fill of a
// full-paper selection into the layer's planes with a colour and with a tiled pattern. Reports
// Mpixel/s of the layer.
#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"
#include "core/paper/shapes/areaFill.h"
#include "core/tools/seedFillEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace morvane;

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

struct Layer {
    Layer() {
        source.create({kWidth, kHeight});
        mask.create8u({kWidth, kHeight});
    }
    std::uint32_t *row(std::int32_t y) { return reinterpret_cast<std::uint32_t *>(source.row(y)); }
    void clearMask() {
        for (std::int32_t y = 0; y < kHeight; ++y)
            std::memset(mask.row(y), 0, kWidth);
    }
    AlignedImage source{4};
    AlignedImage mask{1};
};

void run(benchmark::State &state, Layer &layer, Point seed) {
    AlignedImageBMPIF src(&layer.source), dst(&layer.mask);
    Box box;
    for (auto _ : state) {
        state.PauseTiming();
        layer.clearMask();
        state.ResumeTiming();
        SeedFillEngine engine(src, dst, nullptr);
        if (engine.fill(seed, 16) != 1)
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(engine.box());
        box = engine.box();
    }
    state.counters["boxMpixel"] = double(box.w) * box.h * 1e-6;
    state.counters["Mpixel/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// White paper with a few long black lines: one region around them.
void BM_FloodFillLargeRegion(benchmark::State &state) {
    Layer layer;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint32_t *r = layer.row(y);
        for (std::int32_t x = 0; x < kWidth; ++x)
            r[x] = (y % 500 == 250 && x % 1000 >= 150 && x % 1000 < 850) ||
                           (x % 777 == 100 && y % 1000 < 800)
                       ? 0xFF000000
                       : 0xFFFFFFFF;
    }
    run(state, layer, {1, 1});
}
BENCHMARK(BM_FloodFillLargeRegion)->Unit(benchmark::kMillisecond);

// 40 % black pixels at random: one winding region with holes everywhere, no uniform block.
void BM_FloodFillMaze(benchmark::State &state) {
    Layer layer;
    std::mt19937 rng(1);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint32_t *r = layer.row(y);
        for (std::int32_t x = 0; x < kWidth; ++x)
            r[x] = rng() % 10 < 4 ? 0xFF000000 : 0xFFFFFFFF;
    }
    layer.row(0)[0] = 0xFFFFFFFF;
    run(state, layer, {0, 0});
}
BENCHMARK(BM_FloodFillMaze)->Unit(benchmark::kMillisecond);

// The layer's B, G, R, A planes and a selection that covers the whole paper.
struct Planes {
    Planes() : planes(4, std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight, 0x40)) {
        selection.assign(std::size_t(kWidth) * kHeight, 255);
    }
    std::vector<std::vector<std::uint8_t>> planes;
    std::vector<std::uint8_t> selection;
};

// A 64 x 64 pattern tiled from the layer's origin.
class TiledPattern final : public SpanProcessor {
public:
    TiledPattern() : tile(64 * 64) {
        for (std::size_t i = 0; i < tile.size(); ++i)
            tile[i] = std::uint32_t(i * 2654435761u) | 0x80000000u;
    }
    bool mayChangeRows() const override { return true; }
    void processRow(std::int32_t, std::int32_t, std::int32_t, std::uint8_t *,
                    std::uint32_t *) override {}
    bool readPatternRow(std::int32_t x, std::int32_t y, std::uint8_t *const rows[4],
                        std::int32_t n) override {
        const std::uint32_t *t = tile.data() + (y & 63) * 64;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t p = t[(x + i) & 63];
            for (int k = 0; k < 4; ++k)
                rows[k][i] = std::uint8_t(p >> (8 * k));
        }
        return true;
    }
    std::vector<std::uint32_t> tile;
};

void fillSelection(benchmark::State &state, SpanProcessor *processor) {
    Planes p;
    LayerAreaFill fill(FillRoutine::Normal, 0xFF336699, 200, processor);
    if (!fill.prepare(kWidth))
        state.SkipWithError("prepare failed");
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kHeight; ++y) {
            const std::size_t o = std::size_t(y) * kWidth;
            std::uint8_t *const rows[4] = {p.planes[0].data() + o, p.planes[1].data() + o,
                                           p.planes[2].data() + o, p.planes[3].data() + o};
            fill.fillRow(rows, p.selection.data() + o, nullptr, 0, y, kWidth);
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillSelectionColour(benchmark::State &state) {
    fillSelection(state, nullptr);
}
BENCHMARK(BM_FillSelectionColour)->Unit(benchmark::kMillisecond);

void BM_FillSelectionPattern(benchmark::State &state) {
    TiledPattern pattern;
    fillSelection(state, &pattern);
}
BENCHMARK(BM_FillSelectionPattern)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
