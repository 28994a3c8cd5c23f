// Ours: one dab per iteration of every pen kind through the pen-tip engine onto a stroke
// target, with the density curve 1 - (d/R)^2 (its stamp built once per radius and sub-pixel
// phase, then taken from the stamp cache); peer: libmypaint drawing one dab per iteration of
// the same radius with hardness 0.5, which is the same opacity 1 - (d/R)^2 over the whole
// radius, its mask worked out per dab, on a surface of the same size. Equal dab counts at
// radius 2, 5, 20 and 100. Aim: the pen's dab no slower than the peer's at each radius. Before
// timing, one pen dab of each side over the same background must give the same pixels within
// kTolerances (ours is 8 bits, the peer's 15).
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

#include <mypaint-tiled-surface.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace morvane;

constexpr std::int32_t kSide = 512;
constexpr float kHardness = 0.5f;
constexpr std::uint32_t kBackground = 0xFF8090A0u;
constexpr std::uint32_t kColour = 0x2040C0; // B, G, R of the dab: 0.75, 0.25, 0.125
// The brush modes and radii timed, and the pressure of their dabs (16.16).
constexpr std::array<std::int64_t, 14> kKinds{0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15};
constexpr std::array<std::int64_t, 4> kRadii{2, 5, 20, 100};
constexpr std::int32_t kTimedPressure = 0xC000;

// How far the pen's dab may lie from libmypaint's: the largest difference of a colour channel
// in levels and of the ink laid as a share. The profiles agree to rounding from radius 5 on;
// below 3 pixels libmypaint widens the edge by its own antialiasing, which lays up to a
// quarter more ink on the outer ring.
struct DabTolerance {
    std::int32_t radius;
    int levels;
    double ink;
};
constexpr DabTolerance kTolerances[] = {{2, 32, 0.30}, {5, 6, 0.02}, {20, 3, 0.02}, {100, 3, 0.02}};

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
        planes.fill(kBackground);
        layer.create(Box{0, 0, kSide, kSide}, true);
        layer.fill(kBackground);
        target.setPlaneSource(&planes, &engine, nullptr);
        target.setLayerPlanes(&layer);
    }
    PlaneArray4 planes;
    BlkPlaneBGRA8 layer;
    PenTipEngine engine;
    StrokePenTarget target;
};

// The engine set to paint with brush mode `kind` at `radius` pixels; false when the kind
// cannot prepare.
bool preparePen(Surface &s, PenMethodObj &method, std::int32_t kind, std::int32_t radius) {
    method.loadBuiltin(kind);
    method.valid = method.tip.valid = 1;
    method.tip.params.shape = {radius * 100, 1000, 0, 0};
    method.tip.params.curve = {1, 0, 0}; // 1 - (d/R)^2, libmypaint's hardness 0.5
    s.engine.applyMethod(method);
    s.engine.enableCache(true);
    s.engine.setColors({kColour, 0xFFFFFF, 0xFFFFFF}, true);
    const Point first = dabAt(0);
    return s.engine.prepareTarget(&s.target, PenDabPoint::fixed(first.x, first.y, 0x10000));
}

// Args: brush-mode index, radius in pixels.
void BM_PenKindDab(benchmark::State &state) {
    Surface s;
    PenMethodObj method;
    const auto radius = static_cast<std::int32_t>(state.range(1));
    if (!preparePen(s, method, static_cast<std::int32_t>(state.range(0)), radius)) {
        state.SkipWithError("the kind could not prepare");
        return;
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point at = dabAt(++i);
        benchmark::DoNotOptimize(s.engine.drawDab(&s.target,
                                                  PenDabPoint::fixed(at.x, at.y, kTimedPressure),
                                                  radius << 16, 0, 0xFF000000u | kColour));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(method.name);
}
BENCHMARK(BM_PenKindDab)
    ->ArgsProduct({{kKinds.begin(), kKinds.end()}, {kRadii.begin(), kRadii.end()}});

// libmypaint's surface (15-bit premultiplied R, G, B, A; 1 << 15 is full) at one pixel.
std::uint16_t *peerPixel(MyPaintFixedTiledSurface *fixed, std::int32_t x, std::int32_t y,
                         MyPaintTileRequest &request) {
    auto *tiled = reinterpret_cast<MyPaintTiledSurface *>(fixed);
    mypaint_tile_request_init(&request, 0, x / MYPAINT_TILE_SIZE, y / MYPAINT_TILE_SIZE, FALSE);
    mypaint_tiled_surface_tile_request_start(tiled, &request);
    return request.buffer +
           4 * ((y % MYPAINT_TILE_SIZE) * MYPAINT_TILE_SIZE + x % MYPAINT_TILE_SIZE);
}

// A libmypaint surface of our size holding our background.
MyPaintFixedTiledSurface *peerSurface() {
    MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
    auto *tiled = reinterpret_cast<MyPaintTiledSurface *>(fixed);
    for (std::int32_t ty = 0; ty < kSide; ty += MYPAINT_TILE_SIZE)
        for (std::int32_t tx = 0; tx < kSide; tx += MYPAINT_TILE_SIZE) {
            MyPaintTileRequest request;
            std::uint16_t *rgba = peerPixel(fixed, tx, ty, request);
            for (std::int32_t i = 0; i < MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE; ++i)
                for (int c = 0; c < 4; ++c)
                    rgba[4 * i + c] = static_cast<std::uint16_t>(
                        (((kBackground >> (8 * (c == 3 ? 3 : 2 - c))) & 0xFF) * 32768 + 127) / 255);
            mypaint_tiled_surface_tile_request_end(tiled, &request);
        }
    return fixed;
}

// The same dabs through libmypaint: each dab is queued and rendered (end_atomic) on its own.
void BM_LibMyPaintDab(benchmark::State &state) {
    MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(peerSurface());
    const auto radius = static_cast<float>(state.range(0));
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point at = dabAt(++i);
        mypaint_surface_begin_atomic(surface);
        benchmark::DoNotOptimize(mypaint_surface_draw_dab(
            surface, static_cast<float>(at.x) / 65536.0f, static_cast<float>(at.y) / 65536.0f,
            radius, 0.125f, 0.25f, 0.75f, static_cast<float>(kTimedPressure) / 65536.0f, kHardness,
            1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    mypaint_surface_unref(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibMyPaintDab)->Arg(2)->Arg(5)->Arg(20)->Arg(100);

// How one full-pressure pen dab of `radius` at `at` (pixels) compares with libmypaint's over
// the same background: the largest difference of a colour channel in levels, and the ink each
// lays (the summed change of every colour channel), ours over libmypaint's.
struct DabComparison {
    int worst = 256;
    double inkRatio = 0.0;
};

DabComparison compareDabs(std::int32_t radius, float atX, float atY, std::int32_t pressure) {
    Surface s;
    PenMethodObj method;
    if (!preparePen(s, method, 0, radius))
        return {};
    const auto fx = static_cast<std::int32_t>(atX * 65536.0f);
    const auto fy = static_cast<std::int32_t>(atY * 65536.0f);
    if (!s.engine.drawDab(&s.target, PenDabPoint::fixed(fx, fy, pressure), radius << 16, 0,
                          0xFF000000u | kColour))
        return {};
    MyPaintFixedTiledSurface *fixed = peerSurface();
    MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
    mypaint_surface_begin_atomic(surface);
    // The pen's pressure is its dab's opacity.
    mypaint_surface_draw_dab(surface, atX, atY, static_cast<float>(radius), 0.125f, 0.25f, 0.75f,
                             static_cast<float>(pressure) / 65536.0f, kHardness, 1.0f, 1.0f, 0.0f,
                             0.0f, 0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
    DabComparison result{0, 0.0};
    double inkOurs = 0.0, inkTheirs = 0.0;
    const std::int32_t x0 = static_cast<std::int32_t>(atX) - radius - 2;
    const std::int32_t y0 = static_cast<std::int32_t>(atY) - radius - 2;
    const std::int32_t n = 2 * radius + 5;
    std::vector<std::uint8_t> ours(static_cast<std::size_t>(n) * 4);
    for (std::int32_t y = y0; y < y0 + n; ++y) {
        s.planes.readRow(Point{x0, y}, n, ours.data(), n * 4);
        for (std::int32_t x = x0; x < x0 + n; ++x) {
            MyPaintTileRequest request;
            const std::uint16_t *rgba = peerPixel(fixed, x, y, request);
            for (int c = 0; c < 3; ++c) {
                // libmypaint keeps R, G, B; ours is B, G, R.
                const double theirs = rgba[2 - c] / 32768.0 * 255.0;
                const int mine = ours[static_cast<std::size_t>((x - x0) * 4 + c)];
                const double background = (kBackground >> (8 * c)) & 0xFF;
                result.worst =
                    std::max(result.worst, static_cast<int>(std::lround(std::fabs(theirs - mine))));
                inkOurs += std::fabs(mine - background);
                inkTheirs += std::fabs(theirs - background);
            }
            mypaint_tiled_surface_tile_request_end(reinterpret_cast<MyPaintTiledSurface *>(fixed),
                                                   &request);
        }
    }
    mypaint_surface_unref(surface);
    result.inkRatio = inkTheirs > 0.0 ? inkOurs / inkTheirs : 0.0;
    return result;
}

} // namespace

// Whether one dab of the kind at the timed pressure, on a striped background that every kind
// has something to change in (the blurs and smudges too), changes pixels inside its box and
// none outside: a kind that drew nothing, or drew elsewhere, would be timed for no work.
bool kindDabPaints(std::int32_t kind, std::int32_t radius) {
    Surface s;
    const auto side = static_cast<std::size_t>(kSide);
    std::vector<std::uint8_t> before(4 * side * side);
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) {
            const std::uint32_t v = (x / 3 + y / 5) % 2 ? kBackground : 0xFF203040u;
            std::memcpy(&before[4 * (y * side + x)], &v, 4);
        }
        s.planes.writeRow(Point{0, static_cast<std::int32_t>(y)}, kSide, &before[4 * y * side],
                          4 * kSide);
    }
    std::vector<std::uint8_t> row(4 * side);
    PenMethodObj method;
    if (!preparePen(s, method, kind, radius))
        return false;
    const Point at = dabAt(1);
    if (!s.engine.drawDab(&s.target, PenDabPoint::fixed(at.x, at.y, kTimedPressure), radius << 16,
                          0, 0xFF000000u | kColour))
        return false;
    const std::int32_t reach = radius + 2 + s.engine.margin;
    const std::int32_t cx = at.x >> 16, cy = at.y >> 16;
    bool inside = false;
    for (std::int32_t y = 0; y < kSide; ++y) {
        s.planes.readRow(Point{0, y}, kSide, row.data(), 4 * kSide);
        const std::uint8_t *was = &before[4 * static_cast<std::size_t>(y) * side];
        for (std::int32_t x = 0; x < kSide; ++x) {
            if (std::memcmp(&row[4 * static_cast<std::size_t>(x)], was + 4 * x, 4) == 0)
                continue;
            if (std::abs(x - cx) > reach || std::abs(y - cy) > reach)
                return false;
            inside = true;
        }
    }
    return inside;
}

int main(int argc, char **argv) {
    // The pen against libmypaint at full pressure and at the pressure the dabs are timed at.
    for (const DabTolerance &t : kTolerances)
        for (const std::int32_t pressure : {0x10000, kTimedPressure})
            for (const float at : {200.0f, 200.5f, 200.25f}) {
                const DabComparison d = compareDabs(t.radius, at, at + 0.125f, pressure);
                if (d.worst > t.levels || std::fabs(d.inkRatio - 1.0) > t.ink) {
                    std::fprintf(stderr,
                                 "the pen's dab of radius %d at %.3f, pressure %.2f, differs from "
                                 "libmypaint's: %d levels, ink %.3f of libmypaint's\n",
                                 t.radius, static_cast<double>(at), pressure / 65536.0, d.worst,
                                 d.inkRatio);
                    return 1;
                }
            }
    for (const std::int32_t kind : kKinds)
        for (const std::int32_t radius : kRadii)
            if (!kindDabPaints(kind, radius)) {
                std::fprintf(stderr, "kind %d at radius %d paints nothing or outside its dab\n",
                             kind, radius);
                return 1;
            }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
