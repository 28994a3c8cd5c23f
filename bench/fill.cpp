// Flood fill of a 4000 x 3000 layer through the block engine: one large region (mostly uniform
// blocks) and a maze of small regions (every block scanned pixel by pixel). Reports Mpixel/s
// of the layer.
#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"
#include "core/tools/seedFillEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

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
            r[x] = (y % 500 == 250 && x % 1000 >= 150 && x % 1000 < 850) || (x % 777 == 100 && y % 1000 < 800) ? 0xFF000000 : 0xFFFFFFFF;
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

} // namespace

BENCHMARK_MAIN();
