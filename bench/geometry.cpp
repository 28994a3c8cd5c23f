// Geometry of a 4000 x 3000 four-plane layer: rotation by 15 degrees and scaling to 50 % and
// 200 % through the block warps (linear), beside pixman's affine transform of the same pixels
// as one 32-bit image (bilinear filter), each into fresh memory and into memory rendered into
// before, and the scales moved off the pixel grid; the rotation of an empty layer of that size; and
// a quarter turn by stepped row blits. Each warp of the pixels is checked against pixman's
// picture of the same matrix over the smooth parts of the picture (the mean difference of a
// channel is a counter).
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "core/tools/transformRender.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace morvane;

constexpr int kW = 4000, kH = 3000;

struct Source {
    PlaneArray4 planes;
    std::vector<std::uint32_t> packed; // the same pixels as a8r8g8b8
    Source() : packed(static_cast<std::size_t>(kW) * kH) {
        planes.create({0, 0, kW, kH}, true);
        std::mt19937 rng(5);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool noisy = (x / 500 + y / 400) % 2;
                std::uint8_t px[4];
                for (int i = 0; i < 4; ++i) {
                    px[i] = noisy ? std::uint8_t(rng()) : std::uint8_t(x / 16 + 40 * i);
                    *planes.entryAt(i)->getPixelPtr(x, y) = px[i];
                }
                packed[static_cast<std::size_t>(y) * kW + x] =
                    px[0] | px[1] << 8 | px[2] << 16 | std::uint32_t(px[3]) << 24;
            }
    }
};

Source &source() {
    static Source s;
    return s;
}

// The matrix of a rotation by degrees about the image centre, or of a scale about the origin.
void rotation(double degrees, Matrix3 &m) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = kW / 2.0, cy = kH / 2.0;
    const Matrix3 r = {c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy, 0, 0, 1};
    std::copy(r, r + 9, m);
}

void checkAgainstPixman(benchmark::State &state, BlkPlaneBGRA8 &ours, const Matrix3 &m, Box target);

// Fresh: every render goes into a new block set, made (and the last one dropped) outside the
// timing; otherwise one set is rendered into again and again. The blocks are warped on
// `threads` worker threads. A new set takes its blocks from the block pool, which keeps the
// slabs the last set gave back, so fresh here measures the program's own cost of a new layer,
// not first-touch page faults: against pixman, whose fresh image is new memory, only the
// rows rendered into memory used before compare the same work.
void warp(benchmark::State &state, const PlaneArray4 &planes, const Matrix3 &m, Box target,
          bool fresh, std::int64_t threads = 1) {
    const ScopedThreadCount workers(static_cast<std::size_t>(threads));
    auto dst = std::make_unique<BlkPlaneBGRA8>();
    dst->create(target, true);
    // Memory rendered into before: its blocks are allocated and written once outside the
    // timing, as pixman's reused image is filled before its loop.
    if (!fresh) {
        Box rect{0, 0, kW, kH}, result{};
        renderLayerByMatrix(*dst, planes, rect, result, m, kInterLinear, nullptr);
    }
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            dst = std::make_unique<BlkPlaneBGRA8>();
            dst->create(target, true);
            state.ResumeTiming();
        }
        Box rect{0, 0, kW, kH}, result{};
        if (!renderLayerByMatrix(*dst, planes, rect, result, m, kInterLinear, nullptr))
            state.SkipWithError("render failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kW * kH);
    if (&planes == &source().planes)
        checkAgainstPixman(state, *dst, m, target);
}

// The source as a pixman image transformed by m into target's coordinates (bilinear filter).
pixman_image_t *pixmanSource(const Matrix3 &m, Box target) {
    pixman_image_t *s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, source().packed.data(), kW * 4);
    // pixman wants the inverse: destination to source.
    Matrix3 inv;
    invertAffine(m, inv);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            t.matrix[r][c] = pixman_double_to_fixed(
                inv[r * 3 + c] +
                (c == 2 ? inv[r * 3] * target.x + inv[r * 3 + 1] * target.y : 0.0));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    return s;
}

void pixmanRender(pixman_image_t *s, Box target, std::uint32_t *out) {
    pixman_image_t *d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, target.w, target.h, out, target.w * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, target.w, target.h);
    pixman_image_unref(d);
}

// Untimed after a block warp: its pixels against pixman's render of the same matrix, as the
// mean difference of a channel in levels over the pixels that sample the smooth parts of the
// source away from their edges (in the noisy parts any other sampling position, as the two
// place pixel centres differently, gives another value).
void checkAgainstPixman(benchmark::State &state, BlkPlaneBGRA8 &ours, const Matrix3 &m,
                        Box target) {
    std::vector<std::uint32_t> theirs(static_cast<std::size_t>(target.w) * target.h);
    pixman_image_t *s = pixmanSource(m, target);
    pixmanRender(s, target, theirs.data());
    pixman_image_unref(s);
    Matrix3 inv;
    invertAffine(m, inv);
    const auto smooth = [](double sx, double sy) {
        const auto x = static_cast<int>(sx), y = static_cast<int>(sy);
        return sx >= 3 && sy >= 3 && x < kW - 3 && y < kH - 3 && (x / 500 + y / 400) % 2 == 0 &&
               x % 500 >= 3 && x % 500 < 497 && y % 400 >= 3 && y % 400 < 397;
    };
    std::vector<std::uint8_t> row(static_cast<std::size_t>(target.w) * 4);
    std::uint64_t sum = 0, counted = 0;
    for (int y = 0; y < target.h; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        ours.readRow({target.x, target.y + y}, target.w, row.data(), target.w * 4);
        const auto *peer =
            reinterpret_cast<const std::uint8_t *>(&theirs[static_cast<std::size_t>(y) * target.w]);
        for (int x = 0; x < target.w; ++x) {
            const double px = target.x + x + 0.5, py = target.y + y + 0.5;
            if (!smooth(inv[0] * px + inv[1] * py + inv[2], inv[3] * px + inv[4] * py + inv[5]))
                continue;
            for (int c = 0; c < 4; ++c)
                sum += static_cast<std::uint64_t>(
                    std::abs(int(row[4 * x + c]) - int(peer[4 * x + c])));
            counted += 4;
        }
    }
    const double mean = counted ? static_cast<double>(sum) / static_cast<double>(counted) : 0;
    state.counters["mean_diff_vs_pixman"] = mean;
    if (counted == 0 || mean > 2.0)
        state.SkipWithError("the warp differs from pixman's");
}

// The same with pixman into one 32-bit image: fresh, a new allocation each time, its pages
// untouched until the transform writes them; otherwise one image again and again.
void pixmanWarp(benchmark::State &state, const Matrix3 &m, Box target, bool fresh) {
    const std::size_t count = static_cast<std::size_t>(target.w) * target.h;
    std::unique_ptr<std::uint32_t[]> out(new std::uint32_t[count]);
    std::fill_n(out.get(), count, 0u);
    pixman_image_t *s = pixmanSource(m, target);
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            out.reset();
            out.reset(new std::uint32_t[count]);
            state.ResumeTiming();
        }
        pixmanRender(s, target, out.get());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kW * kH);
}

Box rotatedTarget() {
    // The bounds of the image turned by 15 degrees about its centre.
    const double a = 15.0 * std::numbers::pi / 180.0;
    const int w = static_cast<int>(kW * std::cos(a) + kH * std::sin(a)) + 4;
    const int h = static_cast<int>(kW * std::sin(a) + kH * std::cos(a)) + 4;
    return {(kW - w) / 2, (kH - h) / 2, w, h};
}

void BM_Rotate15Blocks(benchmark::State &state) {
    Matrix3 m;
    rotation(15.0, m);
    warp(state, source().planes, m, rotatedTarget(), state.range(0) != 0, state.range(1));
}
void BM_Rotate15EmptyBlocks(benchmark::State &state) {
    static PlaneArray4 empty;
    if (!empty.isValid())
        empty.create({0, 0, kW, kH}, true);
    for (int i = 0; i < 4; ++i)
        empty.entryAt(i)->fillAll(0);
    Matrix3 m;
    rotation(15.0, m);
    warp(state, empty, m, rotatedTarget(), true, state.range(0));
}
void BM_Rotate15Pixman(benchmark::State &state) {
    Matrix3 m;
    rotation(15.0, m);
    pixmanWarp(state, m, rotatedTarget(), state.range(0) != 0);
}

void BM_ScaleBlocks(benchmark::State &state) {
    const double f = static_cast<double>(state.range(0)) / 100.0;
    const Matrix3 m = {f, 0, 0, 0, f, 0, 0, 0, 1};
    warp(state, source().planes, m, {0, 0, static_cast<int>(kW * f), static_cast<int>(kH * f)},
         state.range(1) != 0);
}
void BM_ScalePixman(benchmark::State &state) {
    const double f = static_cast<double>(state.range(0)) / 100.0;
    const Matrix3 m = {f, 0, 0, 0, f, 0, 0, 0, 1};
    pixmanWarp(state, m, {0, 0, static_cast<int>(kW * f), static_cast<int>(kH * f)},
               state.range(1) != 0);
}

// The same scales moved by a third of a pixel, so that no destination row or column falls on
// the source's pixel grid and every sample blends four pixels; into memory rendered before.
constexpr double kThird = 1.0 / 3.0;
void BM_ScaleShiftedBlocks(benchmark::State &state) {
    const double f = static_cast<double>(state.range(0)) / 100.0;
    const Matrix3 m = {f, 0, kThird, 0, f, kThird, 0, 0, 1};
    warp(state, source().planes, m, {0, 0, static_cast<int>(kW * f), static_cast<int>(kH * f)},
         false);
}
void BM_ScaleShiftedPixman(benchmark::State &state) {
    const double f = static_cast<double>(state.range(0)) / 100.0;
    const Matrix3 m = {f, 0, kThird, 0, f, kThird, 0, 0, 1};
    pixmanWarp(state, m, {0, 0, static_cast<int>(kW * f), static_cast<int>(kH * f)}, false);
}

void BM_QuarterTurnBlit(benchmark::State &state) {
    Source &src = source();
    // A quarter turn counter-clockwise: destination (x, y) reads source (W - 1 - y, x).
    const Rect target{0, 0, kH, kW};
    const Rect sourceRect{0, 0, kW, kH};
    for (auto _ : state) {
        state.PauseTiming();
        BlkPlaneBGRA8 dst;
        dst.create({0, 0, kH, kW}, true);
        state.ResumeTiming();
        if (!blitStepped(dst, src.planes, target, sourceRect, {kW - 1, 0}, {0, 1}, {-1, 0}))
            state.SkipWithError("blit failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kW * kH);
}

// The argument "fresh": 1 renders into new memory every time, 0 into the same again;
// "threads": the worker threads of the block warps.
BENCHMARK(BM_Rotate15Blocks)
    ->ArgNames({"fresh", "threads"})
    ->ArgsProduct({{1, 0}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Rotate15Pixman)
    ->ArgName("fresh")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Rotate15EmptyBlocks)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScaleBlocks)
    ->ArgNames({"percent", "fresh"})
    ->ArgsProduct({{50, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScalePixman)
    ->ArgNames({"percent", "fresh"})
    ->ArgsProduct({{50, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScaleShiftedBlocks)
    ->ArgName("percent")
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScaleShiftedPixman)
    ->ArgName("percent")
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QuarterTurnBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
