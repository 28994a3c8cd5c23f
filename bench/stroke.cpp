// Ours: a 2000-point stroke with the airbrush on a 4000 x 3000 layer, from the stroke
// context's begin to the write-back of the stroke's rectangle; peer: libmypaint drawing the
// same path with a brush of the same radius onto a fixed tiled surface of the same size. Both
// lay dabs with the opacity 1 - (d/R)^2 times the pressure (our density curve 1 at full
// density, libmypaint's hardness 0.5 with no opacity linearisation), a dab every half radius,
// at radius 2, 5, 20 and 100; each side counts the dabs it lays and the comparison is per dab
// (per_dab), since the two spacings differ slightly. Before timing, one stroke of each side
// must ink the same pixels and lay the same alpha within kTolerances. Aim: per dab no slower
// than libmypaint at each radius.
//
// The first-stroke rows (below) time one stroke of radius 20 on a new layer, begin to
// write-back, beside libmypaint's first stroke on a cleared surface; each of our strokes meets
// fresh pages (see BM_MorvaneFirstStroke for how). Measured (Release, 8-core machine, ours /
// libmypaint, 4000 x 3000 and 12000 x 12000):
//   the layer copied whole into a flat cache before the first dab, load 10 to 7: 12.5 / 12.2 ms
//   (1.02), 593 / 12.6 ms (47);
//   the flat cache filled tile by tile as the dabs reach it, its pages made as first written,
//   quiet machine (load under 2): 5.8 / 10.8 ms, 186 / 11.5 ms (16); every row the stroke
//   crosses wrote a fresh page of a 12000-byte row in each plane;
//   the stroke's copy kept in 64-pixel tiles made when a dab first reaches them, four runs at
//   load 13 to 14: 4000 x 3000 12.0-16.5 / 16.2-23.1 ms (0.52-1.02 run by run), 12000 x 12000
//   13.7-17.7 / 16.5-23.3 ms (0.60-0.87); the last run 12.4 / 22.1 and 13.7 / 22.9 ms. About
//   1500 pages are made a stroke where there were 16000, and the 12000 x 12000 row is 0.98,
//   0.87, 1.48 and 1.10 of the 4000 x 3000 one run by run (30 strokes of each, one after the
//   other: 0.75; that paper's thumbnail takes more of the stroke's pixels). The whole program
//   runs in about 22 seconds. On a quiet machine (load 0.02 to 0.3), three repetitions, mean:
//   10.3 / 15.0 ms (0.69) and 10.9 / 15.6 ms (0.70); the 12000 x 12000 row is 1.06 of the
//   4000 x 3000 one.
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-tiled-surface.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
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

// The airbrush of the given radius in pixels (drawn directly into the layer cache), each dab as
// opaque as the pressure, as the peer's.
void useAirbrush(PenMethodObj &m, double radius) {
    m.loadBuiltin(1);
    m.valid = 1;
    m.tip.valid = 1;
    m.tip.params.shape = {static_cast<std::int32_t>(radius * 100), 1000, 0, 0};
    m.tip.params.curve = {1, 0, 0};
    m.params.spacing = 500;
    m.params.pressureDensity = 1;
    m.params.density = 1000;
}

// The wave in 16.16 stroke points.
std::vector<StrokePoint> strokePoints() {
    std::vector<StrokePoint> points;
    for (const PathPoint &p : wavePath())
        points.push_back({static_cast<std::int32_t>(p.x * 65536.0),
                          static_cast<std::int32_t>(p.y * 65536.0),
                          static_cast<std::int32_t>(p.pressure * 65536.0)});
    return points;
}

// One stroke along the points on layer row of the context's paper, written back into the
// layer; the dabs laid, or -1.
std::int64_t drawStroke(StrokeContext &context, const std::vector<StrokePoint> &points,
                        std::int32_t row) {
    if (!context.begin(row, points.front(), {1, 0, 0, 0, 0}))
        return -1;
    for (int i = 1; i < kPoints; ++i)
        context.drawPoints(row, points[static_cast<std::size_t>(i)], i == kPoints - 1);
    const std::int64_t dabs = context.pipeline().state().dabsDrawn;
    return context.commitRect(row) ? dabs : -1;
}

// Our side: a paper, its layer cache and the stroke engine with the airbrush at `radius`.
struct OurStroke {
    explicit OurStroke(double radius) : points(strokePoints()) {
        // The row routines the program installs at start-up for this processor.
        initBlendEngine(detectCpuLevel());
        ready = paper.setup({kWidth, kHeight}, 72);
        useAirbrush(context.penMethod(), radius);
    }
    std::int64_t draw() { return drawStroke(context, points, 0); }
    // The layer's alpha at a pixel.
    std::uint8_t alphaAt(std::int32_t x, std::int32_t y) {
        std::uint8_t a = 0;
        paper.layers().at(0)->image()->plane(3)->readRow(Point{x, y}, 1, &a, 1);
        return a;
    }

    std::vector<StrokePoint> points;
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;
    StrokeContext context{&paper, &cache};
    bool ready = false;
};

// The argument: the radius in pixels.
void BM_MorvaneStroke(benchmark::State &state) {
    OurStroke ours(static_cast<double>(state.range(0)));
    if (!ours.ready) {
        state.SkipWithError("paper");
        return;
    }
    std::int64_t dabs = 0;
    for (auto _ : state) {
        dabs = ours.draw();
        if (dabs < 0) {
            state.SkipWithError("stroke");
            return;
        }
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

// The peer's side: libmypaint's brush at `radius` over a fixed tiled surface of our size, its
// dabs counted on their way to the surface.
struct PeerStroke {
    explicit PeerStroke(double radius, int width = kWidth, int height = kHeight)
        : path(wavePath()), fixed(mypaint_fixed_tiled_surface_new(width, height)),
          surface(mypaint_fixed_tiled_surface_interface(fixed)) {
        mypaint_brush_from_defaults(brush);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                     static_cast<float>(std::log(radius)));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 0.5f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 2.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
        // Each dab as opaque as the pressure, however many overlap.
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE_LINEARIZE, 0.0f);
        // The surface's tiles start as all ones bits, no pixel value: clear to transparent, as
        // our layer starts.
        clear({0, 0, width, height});
        libDrawDab = surface->draw_dab;
        surface->draw_dab = countedDrawDab;
    }
    ~PeerStroke() {
        mypaint_brush_unref(brush);
        mypaint_surface_unref(surface);
    }
    std::int64_t draw() {
        libDabs = 0;
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(surface);
        for (const PathPoint &p : path)
            mypaint_brush_stroke_to(brush, surface, static_cast<float>(p.x),
                                    static_cast<float>(p.y), static_cast<float>(p.pressure), 0.0f,
                                    0.0f, 0.01);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
        benchmark::DoNotOptimize(roi);
        painted = {roi.x, roi.y, roi.width, roi.height};
        return libDabs;
    }
    // Clears the tiles that meet r to transparent.
    void clear(const Box &r) {
        if (r.w <= 0 || r.h <= 0)
            return;
        auto *tiled = reinterpret_cast<MyPaintTiledSurface *>(fixed);
        const int t = MYPAINT_TILE_SIZE;
        for (std::int32_t ty = std::max(0, r.y) / t; ty <= (r.y + r.h - 1) / t; ++ty)
            for (std::int32_t tx = std::max(0, r.x) / t; tx <= (r.x + r.w - 1) / t; ++tx) {
                MyPaintTileRequest request;
                mypaint_tile_request_init(&request, 0, tx, ty, FALSE);
                mypaint_tiled_surface_tile_request_start(tiled, &request);
                if (request.buffer)
                    std::memset(request.buffer, 0, sizeof(std::uint16_t) * 4 * t * t);
                mypaint_tiled_surface_tile_request_end(tiled, &request);
            }
    }
    // The surface's alpha at a pixel in 8 bits (it keeps 1 << 15 as full).
    std::uint8_t alphaAt(std::int32_t x, std::int32_t y) {
        auto *tiled = reinterpret_cast<MyPaintTiledSurface *>(fixed);
        MyPaintTileRequest request;
        mypaint_tile_request_init(&request, 0, x / MYPAINT_TILE_SIZE, y / MYPAINT_TILE_SIZE, FALSE);
        mypaint_tiled_surface_tile_request_start(tiled, &request);
        const std::uint16_t a =
            request
                .buffer[4 * ((y % MYPAINT_TILE_SIZE) * MYPAINT_TILE_SIZE + x % MYPAINT_TILE_SIZE) +
                        3];
        mypaint_tiled_surface_tile_request_end(tiled, &request);
        return static_cast<std::uint8_t>((a * 255 + 16384) / 32768);
    }

    std::vector<PathPoint> path;
    // The box the last stroke painted.
    Box painted{};
    MyPaintBrush *brush = mypaint_brush_new();
    MyPaintFixedTiledSurface *fixed;
    MyPaintSurface *surface;
};

void BM_LibmypaintStroke(benchmark::State &state) {
    PeerStroke peer(static_cast<double>(state.range(0)));
    std::int64_t dabs = 0;
    for (auto _ : state)
        dabs = peer.draw();
    state.SetItemsProcessed(state.iterations() * kPoints);
    perDab(state, dabs);
}
BENCHMARK(BM_LibmypaintStroke)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// A paper of each size the first-stroke rows ask for, made once: its composite alone takes
// longer to clear than a first stroke.
Paper &paperOfSize(Size size) {
    struct Made {
        Size size;
        PaperLimits limits;
        Paper paper{&limits};
    };
    static std::vector<std::unique_ptr<Made>> made;
    for (const auto &m : made)
        if (m->size == size)
            return m->paper;
    made.push_back(std::make_unique<Made>());
    made.back()->size = size;
    if (!made.back()->paper.setup(size, 72))
        std::abort();
    return made.back()->paper;
}

// The first stroke on a new layer (arguments: the paper's width and height), radius 20, the
// same path as above in the paper's top-left 4000 x 3000: what a user waits for on the first
// pen-down. Before each stroke, untimed: a new empty layer on a paper of that size (the paper
// is made once for the run), and a new layer cache and stroke engine; after it, untimed, the
// layer and the engine are dropped and the freed memory goes back to the system, so that each
// stroke meets fresh pages, as the first stroke of a new document does. The clock covers begin
// to write-back, as above. The peer draws the same path on a surface of the paper's size,
// made once and cleared before the clock where the stroke before painted: its pages are warm.
// A desktop pen takes this path on the first pen-down on a layer, and again after a pen-down on
// another layer (the cache holds one layer) or after a command that drops the cache (a filter,
// a layer attribute, a paper change); every other pen-down finds the layer's tiles read.
void BM_MorvaneFirstStroke(benchmark::State &state) {
    initBlendEngine(detectCpuLevel());
    const Size size{static_cast<std::int32_t>(state.range(0)),
                    static_cast<std::int32_t>(state.range(1))};
    Paper &paper = paperOfSize(size);
    const std::vector<StrokePoint> points = strokePoints();
    std::int64_t dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LayerDesc desc;
        desc.rect = Box::fromSize(size);
        desc.color = 0xFFFFFF;
        const std::int32_t row = paper.layers().addLayerFromDesc(desc);
        auto cache = std::make_unique<LayerCacheCtx>();
        auto context = std::make_unique<StrokeContext>(&paper, cache.get());
        useAirbrush(context->penMethod(), 20.0);
        if (row < 0) {
            state.SkipWithError("layer");
            return;
        }
        state.ResumeTiming();
        dabs = drawStroke(*context, points, row);
        state.PauseTiming();
        context.reset();
        cache.reset();
        paper.layers().removeAt(row);
        malloc_trim(0);
        state.ResumeTiming();
        if (dabs < 0) {
            state.SkipWithError("stroke");
            return;
        }
    }
    perDab(state, dabs);
}
BENCHMARK(BM_MorvaneFirstStroke)
    ->Args({4000, 3000})
    ->Args({12000, 12000})
    ->Unit(benchmark::kMillisecond);

void BM_LibmypaintFirstStroke(benchmark::State &state) {
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    PeerStroke peer(20.0, width, height);
    std::int64_t dabs = 0;
    for (auto _ : state) {
        dabs = peer.draw();
        state.PauseTiming();
        peer.clear(peer.painted);
        state.ResumeTiming();
    }
    perDab(state, dabs);
}
BENCHMARK(BM_LibmypaintFirstStroke)
    ->Args({4000, 3000})
    ->Args({12000, 12000})
    ->Unit(benchmark::kMillisecond);

// How one stroke of each side compares, over every third pixel of every third row: the
// share of the pixels either side inked (alpha 32 or more) that both inked, and the alpha
// ours lays over libmypaint's.
struct StrokeComparison {
    double shared = 0.0;
    double alphaRatio = 0.0;
};

StrokeComparison compareStrokes(double radius) {
    OurStroke ours(radius);
    PeerStroke peer(radius);
    if (!ours.ready || ours.draw() < 0)
        return {};
    peer.draw();
    std::int64_t both = 0, either = 0, sumOurs = 0, sumPeer = 0;
    for (std::int32_t y = 0; y < kHeight; y += 3)
        for (std::int32_t x = 0; x < kWidth; x += 3) {
            const std::uint8_t a = ours.alphaAt(x, y), b = peer.alphaAt(x, y);
            sumOurs += a;
            sumPeer += b;
            both += a >= 32 && b >= 32;
            either += a >= 32 || b >= 32;
        }
    return {either ? static_cast<double>(both) / static_cast<double>(either) : 0.0,
            sumPeer ? static_cast<double>(sumOurs) / static_cast<double>(sumPeer) : 0.0};
}

} // namespace

// How far the strokes may differ: below 3 pixels libmypaint widens each dab's edge by its own
// antialiasing; from radius 5 on the dabs agree to rounding and the paths to their spacing.
struct StrokeTolerance {
    double radius;
    double shared; // at least
    double alpha;  // the ratio's largest distance from 1
};
constexpr StrokeTolerance kTolerances[] = {
    {2.0, 0.70, 0.25}, {5.0, 0.95, 0.03}, {20.0, 0.95, 0.03}, {100.0, 0.95, 0.03}};

int main(int argc, char **argv) {
    for (const StrokeTolerance &t : kTolerances) {
        const StrokeComparison c = compareStrokes(t.radius);
        if (c.shared < t.shared || std::fabs(c.alphaRatio - 1.0) > t.alpha) {
            std::fprintf(stderr,
                         "the strokes of radius %.0f differ: %.3f of the inked pixels shared, "
                         "alpha %.3f of libmypaint's\n",
                         t.radius, c.shared, c.alphaRatio);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
