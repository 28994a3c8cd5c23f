// Ours: one dab per iteration of every pen kind through the pen-tip engine onto a stroke
// target (stamps of a radius are cached and reused); peer: libmypaint drawing one dab per
// iteration of the same radius with hardness 0.5 (opacity 1 - (d/R)^2 over the whole radius,
// its mask worked out per dab) on a surface of the same size. Equal dab counts at radius 2, 5,
// 20 and 100; the two dab profiles differ, so no pixels are compared.
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/strokePenTarget.h"
#include "platform/cpuLevel.h"

#include <benchmark/benchmark.h>
#include <mypaint-fixed-tiled-surface.h>

#include <cstdint>

namespace {

using namespace morvane;

constexpr std::int32_t kSide = 512;
constexpr float kHardness = 0.5f;

// Positions of successive dabs: they wander over the middle of the surface with changing
// sub-pixel phases, as a stroke's dabs do.
Point dabAt(std::int64_t i) {
    return {(160 << 16) + static_cast<std::int32_t>((i * 0x2A7B3) % (192 << 16)),
            (160 << 16) + static_cast<std::int32_t>((i * 0x1C3D9) % (192 << 16))};
}

struct Surface {
    Surface() {
        static const bool started = [] {
            initBlendEngine(detectCpuLevel());
            return true;
        }();
        (void)started;
        planes.create(Box{0, 0, kSide, kSide}, true);
        planes.fill(0xFF8090A0u);
        layer.create(Box{0, 0, kSide, kSide}, true);
        layer.fill(0xFF8090A0u);
        target.setPlaneSource(&planes, &engine, nullptr);
        target.setLayerPlanes(&layer);
    }
    PlaneArray4 planes;
    BlkPlaneBGRA8 layer;
    PenTipEngine engine;
    StrokePenTarget target;
};

// Args: brush-mode index, radius in pixels.
void BM_PenKindDab(benchmark::State &state) {
    Surface s;
    PenMethodObj method;
    method.loadBuiltin(static_cast<std::int32_t>(state.range(0)));
    method.valid = method.tip.valid = 1;
    const auto radius = static_cast<std::int32_t>(state.range(1));
    method.tip.params.shape = {radius * 100, 1000, 0, 0};
    method.tip.params.curve = {3, static_cast<std::int32_t>(kHardness * 1000), 0};
    s.engine.applyMethod(method);
    s.engine.enableCache(true);
    s.engine.setColors({0x2040C0, 0xFFFFFF, 0xFFFFFF}, true);
    const Point first = dabAt(0);
    if (!s.engine.prepareTarget(&s.target, PenDabPoint::fixed(first.x, first.y, 0x10000))) {
        state.SkipWithError("the kind could not prepare");
        return;
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point at = dabAt(++i);
        benchmark::DoNotOptimize(s.engine.drawDab(&s.target, PenDabPoint::fixed(at.x, at.y, 0xC000),
                                                  radius << 16, 0, 0xFF2040C0u));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(method.name);
}
BENCHMARK(BM_PenKindDab)
    ->ArgsProduct({{0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15}, {2, 5, 20, 100}});

// The same dabs through libmypaint: each dab is queued and rendered (end_atomic) on its own.
void BM_LibMyPaintDab(benchmark::State &state) {
    MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
    MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
    const auto radius = static_cast<float>(state.range(0));
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point at = dabAt(++i);
        mypaint_surface_begin_atomic(surface);
        benchmark::DoNotOptimize(mypaint_surface_draw_dab(
            surface, static_cast<float>(at.x) / 65536.0f, static_cast<float>(at.y) / 65536.0f,
            radius, 0.75f, 0.25f, 0.125f, 0.75f, kHardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    mypaint_surface_unref(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibMyPaintDab)->Arg(2)->Arg(5)->Arg(20)->Arg(100);

} // namespace

BENCHMARK_MAIN();
