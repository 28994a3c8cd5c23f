// Blur and median of a 4000 x 3000 layer with radius 5 and 50 on the block runner (three
// colour planes, the whole layer), and beside the blur a straightforward separable box blur
// of the same three planes (a horizontal then a vertical running sum over flat planes).
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/filters/neighbourhoodFilters.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace morvane;

constexpr int kW = 4000, kH = 3000;
const Box kLayer{0, 0, kW, kH};

// The unfiltered copy grown by the largest margin, and the layer's block planes.
struct Target {
    PlaneArray4 src;
    BlkPlaneBGRA8 dst;
    Target() {
        const int m = 51;
        const Box grown{-m, -m, kW + 2 * m, kH + 2 * m};
        src.create(grown, true);
        std::mt19937 rng(3);
        for (int i = 0; i < 4; ++i)
            for (int y = 0; y < grown.h; ++y) {
                std::uint8_t *row = src.entryAt(i)->getPixelPtr(0, y);
                for (int x = 0; x < grown.w; ++x)
                    row[x] = ((x / 300 + y / 200) % 2) ? std::uint8_t(rng()) : std::uint8_t(x);
            }
        dst.create(kLayer, true);
        Point p{0, 0};
        Box b = kLayer;
        dst.copyFromPlanes(src, p, b);
    }
};

Target &target() {
    static Target t;
    return t;
}

// The arguments: the radius and the worker threads the block rows are spread over.
void blockFilter(benchmark::State &state, bool median) {
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    Target &t = target();
    FilterWork work;
    const int r = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Box rect = kLayer;
        const bool ok = median ? filterMedian(t.dst, t.src, nullptr, rect, r, 7, work, &kLayer)
                               : filterBlur(t.dst, t.src, nullptr, rect, r, 7, work, &kLayer);
        if (!ok)
            state.SkipWithError("filter failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kW * kH);
}

void BM_BlurBlocks(benchmark::State &state) {
    blockFilter(state, false);
}
void BM_MedianBlocks(benchmark::State &state) {
    blockFilter(state, true);
}

// x / d for the sums of the blur (below 2^32 / 2^8) as a multiply by a reciprocal with 40
// fraction bits, exact for every x below 2^40 / d.
struct Reciprocal {
    explicit Reciprocal(std::uint64_t d) : inv(((std::uint64_t{1} << 40) + d - 1) / d) {}
    std::uint32_t operator()(std::uint64_t x) const { return std::uint32_t((x * inv) >> 40); }
    std::uint64_t inv;
};

// Separable box blur of one flat plane into out (running sums divided through reciprocal
// multiplies), rounding like the block filter.
void separableBlur(const Channel &src, int m, int r, std::vector<std::uint8_t> &tmp,
                   std::vector<std::uint8_t> &out) {
    const int n = 2 * r + 1;
    const Reciprocal byRow(static_cast<std::uint64_t>(n));
    const Reciprocal byArea(static_cast<std::uint64_t>(n) * n);
    const int tw = kW, th = kH + 2 * r;
    for (int y = 0; y < th; ++y) {
        const std::uint8_t *s = src.getPixelPtr(m - r, m - r + y);
        std::uint32_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s[i];
        std::uint8_t *d = tmp.data() + static_cast<std::size_t>(y) * tw;
        for (int x = 0; x < tw; ++x) {
            d[x] = static_cast<std::uint8_t>(byRow(sum + n / 2));
            sum += static_cast<std::uint32_t>(s[x + n]) - s[x];
        }
    }
    std::vector<std::uint32_t> col(static_cast<std::size_t>(tw), 0);
    for (int j = 0; j < n; ++j)
        for (int x = 0; x < tw; ++x)
            col[static_cast<std::size_t>(x)] += tmp[static_cast<std::size_t>(j) * tw + x];
    for (int y = 0; y < kH; ++y) {
        std::uint8_t *d = out.data() + static_cast<std::size_t>(y) * kW;
        const std::uint8_t *in = tmp.data() + static_cast<std::size_t>(y + n) * tw;
        const std::uint8_t *outRow = tmp.data() + static_cast<std::size_t>(y) * tw;
        for (int x = 0; x < kW; ++x) {
            d[x] = static_cast<std::uint8_t>(byArea(col[static_cast<std::size_t>(x)] + n * n / 2));
            if (y + 1 < kH)
                col[static_cast<std::size_t>(x)] += static_cast<std::uint32_t>(in[x]) - outRow[x];
        }
    }
}

void BM_BlurSeparableReference(benchmark::State &state) {
    Target &t = target();
    const int r = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> tmp(static_cast<std::size_t>(kW) * (kH + 2 * r + 1));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            separableBlur(*t.src.entryAt(i), 51, r, tmp, out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kW * kH);
}

BENCHMARK(BM_BlurBlocks)
    ->ArgNames({"radius", "threads"})
    ->ArgsProduct({{5, 50}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurSeparableReference)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianBlocks)
    ->ArgNames({"radius", "threads"})
    ->ArgsProduct({{5}, {1, 8}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MedianBlocks)
    ->ArgNames({"radius", "threads"})
    ->ArgsProduct({{50}, {1, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
