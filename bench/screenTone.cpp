// Tone generation at the largest cells and the speed of reading tone rows over a page.
#include "core/materials/screenTone.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace morvane;

namespace {

ToneParams tone(float dpi, std::int32_t lines, float angle, float density) {
    ToneParams p;
    p.shape = 2;
    p.dpi = dpi;
    p.lines = lines;
    p.border = 10;
    p.density = density;
    p.angle = angle;
    return p;
}

// A full rebuild (spots, sort, levels) of a large rotated cell.
void BM_ToneRebuild(benchmark::State &state) {
    const float angle = static_cast<float>(state.range(0));
    for (auto _ : state) {
        TonePattern t;
        benchmark::DoNotOptimize(t.update(tone(1200.0f, 30, angle, 40.0f)));
    }
}
BENCHMARK(BM_ToneRebuild)->Arg(0)->Arg(15)->Arg(45)->Unit(benchmark::kMillisecond);

// Only the density changes: the stored spots are re-mapped.
void BM_ToneDensityChange(benchmark::State &state) {
    TonePattern t;
    t.update(tone(1200.0f, 30, 15.0f, 40.0f));
    float d = 10.0f;
    for (auto _ : state) {
        d = d >= 90.0f ? 10.0f : d + 1.0f;
        benchmark::DoNotOptimize(t.update(tone(1200.0f, 30, 15.0f, d)));
    }
}
BENCHMARK(BM_ToneDensityChange)->Unit(benchmark::kMicrosecond);

// Rows of a 7000-pixel-wide page.
void BM_ToneReadRow(benchmark::State &state) {
    TonePattern t;
    t.update(tone(600.0f, 60, static_cast<float>(state.range(0)), 30.0f));
    std::vector<std::uint8_t> row(7000);
    std::int32_t y = 0;
    for (auto _ : state) {
        t.readRow(t.cell(), 0, y++, row.data(), 7000);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * 7000);
}
BENCHMARK(BM_ToneReadRow)->Arg(0)->Arg(15)->Arg(45);

} // namespace

BENCHMARK_MAIN();
