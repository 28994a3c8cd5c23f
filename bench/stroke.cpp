// Ours: a 2000-point stroke with the airbrush on a 4000 x 3000 layer, from the stroke
// context's begin to the write-back of the stroke's rectangle; peer: libmypaint drawing the
// same path with a brush of the same radius onto a fixed tiled surface of the same size, both
// dabs with the opacity 1 - (d/R)^2 (our density curve 1, libmypaint's hardness 0.5; the
// pen-kind benchmark checks that one such dab gives the same pixels on both sides). Both are
// asked for a dab every half radius, at radius 2, 5, 20 and 100; each side counts the dabs it
// lays and the comparison is per dab (per_dab), since the two spacings differ. Aim: per dab no
// slower than libmypaint at each radius.
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace morvane;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPoints = 2000;

struct PathPoint {
    double x;
    double y;
    double pressure;
};

// A wave across the layer with a varying pressure.
std::vector<PathPoint> wavePath() {
    std::vector<PathPoint> path;
    for (int i = 0; i < kPoints; ++i) {
        const double t = static_cast<double>(i) / (kPoints - 1);
        path.push_back({100.0 + 3800.0 * t, 1500.0 + 1200.0 * std::sin(t * 12.0),
                        0.5 + 0.5 * std::sin(t * 40.0)});
    }
    return path;
}

void perDab(benchmark::State &state, std::int64_t dabs) {
    state.counters["dabs"] = static_cast<double>(dabs);
    state.counters["per_dab"] =
        benchmark::Counter(static_cast<double>(state.iterations() * dabs),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The argument: the radius in pixels.
void BM_MorvaneStroke(benchmark::State &state) {
    const double radius = static_cast<double>(state.range(0));
    // The row routines the program installs at start-up for this processor.
    initBlendEngine(detectCpuLevel());
    const auto path = wavePath();
    std::vector<StrokePoint> points;
    for (const PathPoint &p : path)
        points.push_back({static_cast<std::int32_t>(p.x * 65536.0),
                          static_cast<std::int32_t>(p.y * 65536.0),
                          static_cast<std::int32_t>(p.pressure * 65536.0)});
    PaperLimits limits;
    Paper paper(&limits);
    if (!paper.setup({kWidth, kHeight}, 72)) {
        state.SkipWithError("paper");
        return;
    }
    LayerCacheCtx cache;
    StrokeContext context(&paper, &cache);
    PenMethodObj &m = context.penMethod();
    m.loadBuiltin(1); // the airbrush: drawn directly into the layer cache
    m.valid = 1;
    m.tip.valid = 1;
    m.tip.params.shape = {static_cast<std::int32_t>(radius * 100), 1000, 0, 0};
    m.tip.params.curve = {1, 0, 0};
    m.params.spacing = 500;
    m.params.pressureDensity = 1;
    std::int64_t dabs = 0;
    for (auto _ : state) {
        if (!context.begin(0, points.front(), {1, 0, 0, 0, 0})) {
            state.SkipWithError("begin");
            return;
        }
        for (int i = 1; i < kPoints; ++i)
            context.drawPoints(0, points[static_cast<std::size_t>(i)], i == kPoints - 1);
        dabs = context.pipeline().state().dabsDrawn;
        benchmark::DoNotOptimize(context.commitRect(0));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    perDab(state, dabs);
}
BENCHMARK(BM_MorvaneStroke)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// libmypaint's dabs, counted on their way to the surface.
MyPaintSurfaceDrawDabFunction libDrawDab = nullptr;
std::int64_t libDabs = 0;
int countedDrawDab(MyPaintSurface *self, float x, float y, float radius, float r, float g, float b,
                   float opaque, float hardness, float eraser, float aspect, float angle,
                   float lockAlpha, float colorize) {
    ++libDabs;
    return libDrawDab(self, x, y, radius, r, g, b, opaque, hardness, eraser, aspect, angle,
                      lockAlpha, colorize);
}

void BM_LibmypaintStroke(benchmark::State &state) {
    const double radius = static_cast<double>(state.range(0));
    const auto path = wavePath();
    MyPaintFixedTiledSurface *surface = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintBrush *brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 static_cast<float>(std::log(radius)));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 0.5f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 2.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    MyPaintSurface *s = mypaint_fixed_tiled_surface_interface(surface);
    libDrawDab = s->draw_dab;
    s->draw_dab = countedDrawDab;
    std::int64_t dabs = 0;
    for (auto _ : state) {
        libDabs = 0;
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(s);
        for (const PathPoint &p : path)
            mypaint_brush_stroke_to(brush, s, static_cast<float>(p.x), static_cast<float>(p.y),
                                    static_cast<float>(p.pressure), 0.0f, 0.0f, 0.01);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(s, &roi);
        benchmark::DoNotOptimize(roi);
        dabs = libDabs;
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    perDab(state, dabs);
    mypaint_brush_unref(brush);
    mypaint_surface_unref(s);
}
BENCHMARK(BM_LibmypaintStroke)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
