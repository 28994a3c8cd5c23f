// Blending dab rows into a stroke target, row operation by row operation, beside a plain
// per-pixel loop doing the same arithmetic and beside the target's own pixel-by-pixel path.
// The paint-over row is also timed on a small dab's short rows (8, 12 and 20 pixels), which
// take its one-pass path, against the plain loop over the same rows, both checked to leave the
// same bytes first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/base/pixelMath.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/strokePenTarget.h"
#include "platform/cpuLevel.h"

namespace morvane {
namespace {

constexpr std::int32_t kWidth = 512;
constexpr std::int32_t kRows = 64;

class BenchEngine : public PenEngineLink {
public:
    bool drawKindDab(PenTarget &) override { return true; }
    bool drawGenericDab(PenTarget &) override { return true; }
    void jitterDabColor() override {}
};

struct RowKind {
    const char *name;
    std::int32_t kind;
    bool keepAlpha;
    bool grey;
};

constexpr RowKind kKinds[] = {
    {"paint-over", 0, false, false}, {"split", 0, true, false},   {"opaque", 2, false, false},
    {"erase", 3, false, false},      {"neutral", 3, true, false}, {"grey", 0, false, true},
    {"curve", 6, false, false},
};

// A target over kWidth x kRows planes of noise, its hooks chosen for one row kind, painting one
// colour with a coverage of noise.
struct Scene {
    explicit Scene(const RowKind &k) {
        initBlendEngine(detectCpuLevel());
        std::mt19937 rng(5);
        planes.create(Box{0, 0, kWidth, kRows}, true);
        for (std::int32_t i = 0; i < 4; ++i)
            for (std::int32_t y = 0; y < kRows; ++y)
                for (std::int32_t x = 0; x < kWidth; ++x)
                    *planes.entryAt(i)->getPixelPtr(x, y) = std::uint8_t(rng());
        curve.resize(PenEngineLink::kCurveTableLength);
        for (std::int32_t i = 0; i < PenEngineLink::kCurveTableLength; ++i)
            curve[std::size_t(i)] = std::int32_t(std::lround(std::sqrt(i / 16383.0) * 65536.0));
        engine.settings.kind = k.kind;
        engine.settings.keepAlpha = k.keepAlpha;
        engine.greyMode = k.grey ? 1 : 0;
        engine.curveTable = curve.data();
        target.setPlaneSource(&planes, &engine, nullptr);
        target.syncFromEngine();
        target.prepareRows();
        target.prepareCurve();
        channels.resize(kWidth);
        coverage.resize(kWidth);
        for (std::int32_t i = 0; i < kWidth; ++i)
            coverage[std::size_t(i)] = std::uint8_t(rng());
        // A dab's colour, written into the channel words and the target's colour rows as the
        // pen kinds do before a dab's first row.
        target.prepareRowBuffers(channels.data(), kWidth, rng() | 0xFF000000u);
    }

    // Every row from its first pixel, width pixels long.
    void blendAllRows(std::int32_t width = kWidth) {
        for (std::int32_t y = 0; y < kRows; ++y) {
            target.rowRequest = {0, y, width};
            target.blendRow(target.beginRow(), 0, y, width, channels.data(), coverage.data());
        }
    }

    BenchEngine engine;
    PlaneArray4 planes;
    StrokePenTarget target;
    std::vector<std::int32_t> curve;
    std::vector<std::uint32_t> channels;
    std::vector<std::uint8_t> coverage;
};

void BM_RowOperation(benchmark::State &state) {
    Scene scene(kKinds[state.range(0)]);
    for (auto _ : state) {
        scene.blendAllRows();
        benchmark::ClobberMemory();
    }
    state.SetLabel(kKinds[state.range(0)].name);
    state.SetItemsProcessed(state.iterations() * kWidth * kRows);
}

// The same target with its row operation removed: the pixel operation for every pixel.
void BM_PixelByPixel(benchmark::State &state) {
    Scene scene(kKinds[state.range(0)]);
    scene.target.rowOp = nullptr;
    for (auto _ : state) {
        scene.blendAllRows();
        benchmark::ClobberMemory();
    }
    state.SetLabel(kKinds[state.range(0)].name);
    state.SetItemsProcessed(state.iterations() * kWidth * kRows);
}

// The paint-over arithmetic written as one plain loop over the planes (alpha union, then each
// colour moved toward the dab colour by the coverage scaled to the new alpha).
void plainPaintOver(Scene &scene, std::int32_t width = kWidth) {
    for (std::int32_t y = 0; y < kRows; ++y) {
        std::uint8_t *p[4];
        for (std::int32_t i = 0; i < 4; ++i)
            p[i] = scene.planes.entryAt(i)->getPixelPtr(0, y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t c = scene.coverage[std::size_t(x)];
            const std::uint32_t colour = scene.channels[std::size_t(x)];
            const std::uint32_t a = p[3][x] + c - div255(p[3][x] * c);
            p[3][x] = std::uint8_t(a);
            if (a == 0)
                continue;
            const std::uint32_t w = a == 255 ? c : c * 255 / a;
            for (std::int32_t i = 0; i < 3; ++i)
                p[i][x] = std::uint8_t(mixToward255(p[i][x], (colour >> (8 * i)) & 0xFF, w));
        }
    }
}

// Whether one pass of the paint-over row operation and one of the plain loop over rows of
// width pixels leave the same bytes in every plane.
bool paintOverAgrees(std::int32_t width = kWidth) {
    Scene rows(kKinds[0]), plain(kKinds[0]);
    rows.blendAllRows(width);
    plainPaintOver(plain, width);
    for (std::int32_t i = 0; i < 4; ++i)
        for (std::int32_t y = 0; y < kRows; ++y)
            if (!std::equal(rows.planes.entryAt(i)->getPixelPtr(0, y),
                            rows.planes.entryAt(i)->getPixelPtr(0, y) + kWidth,
                            plain.planes.entryAt(i)->getPixelPtr(0, y)))
                return false;
    return true;
}

// The peer of the paint-over row: the plain loop, once it gives the row operation's bytes.
void BM_PlainPaintOverLoop(benchmark::State &state) {
    if (!paintOverAgrees()) {
        state.SkipWithError("the plain loop and the paint-over row differ");
        return;
    }
    Scene scene(kKinds[0]);
    for (auto _ : state) {
        plainPaintOver(scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kRows);
}

// The peer of the eraser row: alpha reduced by the coverage in a plain loop.
void BM_PlainEraseLoop(benchmark::State &state) {
    Scene scene(kKinds[3]);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kRows; ++y) {
            std::uint8_t *a = scene.planes.entryAt(3)->getPixelPtr(0, y);
            for (std::int32_t x = 0; x < kWidth; ++x)
                a[x] = std::uint8_t(a[x] - div255(a[x] * scene.coverage[std::size_t(x)]));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kRows);
}

// The argument: the row length. Both sides over the same short rows once they agree: draw
// paints every row of the scene at that length.
template <class Draw> void timeShortRows(benchmark::State &state, Draw draw) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    if (!paintOverAgrees(width)) {
        state.SkipWithError("the plain loop and the paint-over row differ");
        return;
    }
    Scene scene(kKinds[0]);
    for (auto _ : state) {
        draw(scene, width);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * kRows);
}

void BM_ShortPaintOverRows(benchmark::State &state) {
    timeShortRows(state, [](Scene &scene, std::int32_t width) { scene.blendAllRows(width); });
}

void BM_ShortPlainPaintOverLoop(benchmark::State &state) {
    timeShortRows(state, [](Scene &scene, std::int32_t width) { plainPaintOver(scene, width); });
}

BENCHMARK(BM_RowOperation)->DenseRange(0, 6);
BENCHMARK(BM_ShortPaintOverRows)->Arg(8)->Arg(12)->Arg(20);
BENCHMARK(BM_ShortPlainPaintOverLoop)->Arg(8)->Arg(12)->Arg(20);
BENCHMARK(BM_PixelByPixel)->DenseRange(0, 6);
BENCHMARK(BM_PlainPaintOverLoop);
BENCHMARK(BM_PlainEraseLoop);

} // namespace
} // namespace morvane

BENCHMARK_MAIN();
