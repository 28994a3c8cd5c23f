// Dabs per second of the pen-shape stamp: rendered anew (a cache miss) or found in the
// pen-shape cache (a hit), beside pixman rasterising the same antialiased disc into an 8-bit
// mask.
#include "core/brush/penDabShape.h"
#include "core/brush/penShapeCache.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeStamp.h"
#include "core/brush/penTipEngine.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace morvane;

// Pixels to 16.16 fixed point, cut toward zero: px(2) is 131072. The argument must stay below
// 32768 or the result leaves 32 bits.
constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

// Sub-pixel positions of successive dabs along a stroke.
Point dabPosition(std::int64_t i) {
    // The masks keep only the fraction of a pixel, so both coordinates lie in [0, 1): at i = 5, x
    // is 74855 & 0xFFFF = 9319, about 0.14. Both factors are odd, so a position comes back only
    // after 65536 steps.
    return {static_cast<std::int32_t>((i * 0x3A7B) & 0xFFFF),
            static_cast<std::int32_t>((i * 0x1C3D) & 0xFFFF)};
}

void BM_DiscMiss(benchmark::State &state) {
    PenTipEngine engine;
    PenShapeStamp stamp(&engine);
    stamp.setOptions(1, 1, 1);
    stamp.exactRadius = 1;
    std::int64_t i = 0;
    for (auto _ : state) {
        // The low byte of i widens the radius by at most 255/65536 of a pixel, so successive dabs
        // differ in radius while the work per dab stays nearly the same.
        std::int32_t r = px(static_cast<double>(state.range(0))) + (i & 0xFF);
        const Point at = dabPosition(i++);
        benchmark::DoNotOptimize(stamp.setCircle(r, &at));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscMiss)->Arg(2)->Arg(10)->Arg(50)->Arg(200);

void BM_EllipseMiss(benchmark::State &state) {
    PenTipEngine engine;
    PenShapeStamp stamp(&engine);
    stamp.setOptions(1, 1, 1);
    stamp.exactRadius = 1;
    std::int64_t i = 0;
    for (auto _ : state) {
        std::int32_t r = px(static_cast<double>(state.range(0)));
        const Point at = dabPosition(i);
        // The radius is fixed here, so the angle, stepping one unit per dab and wrapping at 360,
        // and the position make the dabs differ. The position was taken from i before this
        // increment.
        benchmark::DoNotOptimize(
            stamp.setEllipse(r, 55, static_cast<std::int32_t>(i++ % 360), &at));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EllipseMiss)->Arg(2)->Arg(10)->Arg(50)->Arg(200);

// Lookups of dabs whose positions quantise to stamps already in the cache.
void BM_DiscHit(benchmark::State &state) {
    PenTipEngine engine;
    PenShapeCache &cache = engine.cache();
    cache.configure(engine.densityCurve(), {}, {}, -1, 0);
    const double r = static_cast<double>(state.range(0));
    // Fills the cache before timing with the 64 positions that the timed loop cycles through by
    // its & 63.
    for (std::int64_t i = 0; i < 64; ++i) {
        const Point at = dabPosition(i);
        PenDabShape shape(px(r), 0, &at, 0, 0, nullptr);
        std::uint32_t key = 0;
        // A position that finds an earlier one's stamp adds nothing, and a key left at 0 means no
        // entry is made for this shape.
        if (!cache.find(shape, key) && key) {
            PenShapeEntry *entry = makePenShapeEntry(key, &engine, {}, nullptr, 0, 1);
            // The entry is still ours when the insertion fails, so it is deleted here.
            if (!engine.renderAndInsert(&cache, shape, entry, key))
                delete entry;
        }
    }
    std::int64_t i = 0, hits = 0;
    for (auto _ : state) {
        const Point at = dabPosition(i++ & 63);
        PenDabShape shape(px(r), 0, &at, 0, 0, nullptr);
        std::uint32_t key = 0;
        hits += cache.find(shape, key) != nullptr;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(i);
}
// Radius 2 is below the cached sizes: the hit rate shows 0.
BENCHMARK(BM_DiscHit)->Arg(2)->Arg(10)->Arg(50)->Arg(200);

// The peer: pixman rasterises a disc of 64 triangles into an 8-bit mask of the stamp's size.
void BM_DiscPixman(benchmark::State &state) {
    const double r = static_cast<double>(state.range(0));
    // The centre lies between r + 1 and r + 2, so the disc spans at least 1 and less than 2r + 2,
    // which fits the side: 22 for r = 10.
    const int side = static_cast<int>(std::ceil(2 * r)) + 2;
    // Rows are padded to whole 32-bit words, as pixman's stride requires: a side of 22 takes 6
    // words, or 24 bytes.
    std::vector<std::uint32_t> bits(static_cast<std::size_t>((side + 3) / 4 * side));
    pixman_image_t *mask =
        pixman_image_create_bits(PIXMAN_a8, side, side, bits.data(), (side + 3) / 4 * 4);
    constexpr int kSegments = 64;
    std::vector<pixman_triangle_t> fan(kSegments);
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point at = dabPosition(i++);
        const double cx = r + 1 + at.x / 65536.0, cy = r + 1 + at.y / 65536.0;
        for (int k = 0; k < kSegments; ++k) {
            const double a0 = 2 * std::numbers::pi * k / kSegments;
            const double a1 = 2 * std::numbers::pi * (k + 1) / kSegments;
            fan[static_cast<std::size_t>(k)] = {
                {pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)},
                {pixman_double_to_fixed(cx + r * std::cos(a0)),
                 pixman_double_to_fixed(cy + r * std::sin(a0))},
                {pixman_double_to_fixed(cx + r * std::cos(a1)),
                 pixman_double_to_fixed(cy + r * std::sin(a1))}};
        }
        // The triangles add to what the mask holds, so the previous disc must be cleared first;
        // that clearing is part of the timed work.
        std::fill(bits.begin(), bits.end(), 0u);
        pixman_add_triangles(mask, 0, 0, kSegments, fan.data());
        benchmark::DoNotOptimize(bits.data());
    }
    // Frees only the image; the pixels belong to bits, which must outlive it.
    pixman_image_unref(mask);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscPixman)->Arg(2)->Arg(10)->Arg(50)->Arg(200);

} // namespace

BENCHMARK_MAIN();
