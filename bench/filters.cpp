// Ours: blur and median of a 4000 x 3000 layer with radius 5 and 50 on the block runner (three
// colour planes, the whole layer). Peer of the blur: a separable box blur of the same three
// flat planes (horizontal then vertical running sums, one rounded division by the area),
// checked to give the same bytes as ours before it is timed.
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/filters/neighbourhoodFilters.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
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

// x / d for the sums of the blur (below 2^24) as a multiply by a reciprocal with 40 fraction
// bits, exact for every x below 2^40 / d.
struct Reciprocal {
    explicit Reciprocal(std::uint64_t d) : inv(((std::uint64_t{1} << 40) + d - 1) / d) {}
    std::uint32_t operator()(std::uint64_t x) const { return std::uint32_t((x * inv) >> 40); }
    std::uint64_t inv;
};

// Separable box blur of one flat plane into out: unrounded horizontal running sums of each row
// (below 2^16 for radii up to 128), then vertical running sums of those, divided once by the
// mask's area with rounding, which is the mean the block filter gives.
void separableBlur(const Channel &src, int m, int r, std::vector<std::uint16_t> &tmp,
                   std::vector<std::uint8_t> &out) {
    const int n = 2 * r + 1;
    const std::uint32_t area = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
    const Reciprocal byArea(area);
    const int tw = kW, th = kH + 2 * r;
    for (int y = 0; y < th; ++y) {
        const std::uint8_t *s = src.getPixelPtr(m - r, m - r + y);
        std::uint32_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s[i];
        std::uint16_t *d = tmp.data() + static_cast<std::size_t>(y) * tw;
        for (int x = 0; x < tw; ++x) {
            d[x] = static_cast<std::uint16_t>(sum);
            sum += static_cast<std::uint32_t>(s[x + n]) - s[x];
        }
    }
    std::vector<std::uint32_t> col(static_cast<std::size_t>(tw), 0);
    for (int j = 0; j < n; ++j)
        for (int x = 0; x < tw; ++x)
            col[static_cast<std::size_t>(x)] += tmp[static_cast<std::size_t>(j) * tw + x];
    for (int y = 0; y < kH; ++y) {
        std::uint8_t *d = out.data() + static_cast<std::size_t>(y) * kW;
        const std::uint16_t *in = tmp.data() + static_cast<std::size_t>(y + n) * tw;
        const std::uint16_t *outRow = tmp.data() + static_cast<std::size_t>(y) * tw;
        for (int x = 0; x < kW; ++x) {
            d[x] = static_cast<std::uint8_t>(byArea(col[static_cast<std::size_t>(x)] + area / 2));
            if (y + 1 < kH)
                col[static_cast<std::size_t>(x)] += static_cast<std::uint32_t>(in[x]) - outRow[x];
        }
    }
}

// True when plane i of the block filter's blur of radius r equals the reference's.
bool sameAsBlocks(Target &t, int r, std::vector<std::uint16_t> &tmp,
                  std::vector<std::uint8_t> &out) {
    FilterWork work;
    Box rect = kLayer;
    if (!filterBlur(t.dst, t.src, nullptr, rect, r, 7, work, &kLayer))
        return false;
    Box box = kLayer;
    std::unique_ptr<PlaneArrayN> ours;
    if (!t.dst.extractPlanes(box, ours) || !ours)
        return false;
    for (int i = 0; i < 3; ++i) {
        separableBlur(*t.src.entryAt(i), 51, r, tmp, out);
        for (int y = 0; y < kH; ++y)
            if (std::memcmp(ours->entryAt(i)->getPixelPtr(0, y),
                            out.data() + static_cast<std::size_t>(y) * kW, kW) != 0)
                return false;
    }
    return true;
}

void BM_BlurSeparableReference(benchmark::State &state) {
    Target &t = target();
    const int r = static_cast<int>(state.range(0));
    std::vector<std::uint16_t> tmp(static_cast<std::size_t>(kW) * (kH + 2 * r + 1));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH);
    if (!sameAsBlocks(t, r, tmp, out)) {
        state.SkipWithError("the reference blur differs from the block filter");
        return;
    }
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
