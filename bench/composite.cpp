// Recompositing a 4000 x 3000 paper of 10 layers (normal at 255 and 128, multiply, screen,
// colour, a folder holding a textured layer, a clipping group, a layer with a watercolour
// border), a 200-row strip of it (one idle step), the same paper with 10 empty layers; beside
// them pixman compositing the same layers with its nearest operators (its generic path for
// the modes it has no fast path for), a copy of the composite's bytes and a copy of every
// painted layer's bytes (the bandwidth limit).
// Then 10 painted normal layers at full opacity, beside pixman OVER over the same layers on as
// many threads (bands of 64 rows; its picture checked against ours) and the read-once floor (every
// layer read once, one image written), and the same layers with three of them textured (a grey
// texture image, a tone, an inverted texture). Last the merges: one painted layer merged down into
// another, and a clipping group baked into one layer.
//
// A whole-paper recomposite of the ten normal layers is 2961 tiles; the least work a thread is
// given (about a millisecond of blending: 52 tiles of ten layers) still spreads them over all
// eight threads, which take them as they come, so it leaves no core idle there. What a thread
// did not fetch ahead was the first layer of each tile: the next draw of a tile is fetched
// toward the cache while one blends, but a thread did not know its next tile. It now takes
// four tiles in a row and fetches the next tile's first layer while the last layer of one
// blends. BM_TenNormalLayersBesidePixman runs pixman's OVER after each run of ours on the same
// threads. Under a load of 13 to 17 (three builds running), the builds before and after
// interleaved, three runs each, ours over pixman: before, 1 thread 0.84, 0.94, 0.80 and 8
// threads 0.89, 0.72, 0.99 (CPU time 0.90, 0.99, 0.92); after, 1 thread 0.92, 0.90, 0.84 and 8
// threads 0.79, 0.80, 0.71 (CPU time 0.83, 0.90, 0.91). At this load the figures swing by more
// than the change. On a quiet machine (load 0.5 to 1.1), after, one run: 1 thread 52.0 / 57.1
// ms (0.91), 8 threads 9.14 / 10.43 ms (0.88; CPU time 0.91).
#include "core/base/blkPlanes.h"
#include "core/base/channel.h"
#include "core/base/paperLimits.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blkPlanesMerge.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/clipGroupMerge.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerTextureAdapter.h"
#include "platform/cpuLevel.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 4000;
constexpr std::int32_t kH = 3000;

struct Recipe {
    std::int32_t type;
    std::int32_t depth;
    bool clipped;
    std::int32_t mode;
    std::uint8_t opacity;
    bool border;
    pixman_op_t pixmanOp; // the nearest operator; folders have none
};

const Recipe kMixedStack[] = {
    {kLayerTypeNormal, 0, false, kBlendNormal, 255, false, PIXMAN_OP_OVER},
    {kLayerTypeNormal, 0, false, kBlendNormal, 128, false, PIXMAN_OP_OVER},
    {kLayerTypeNormal, 0, false, kBlendMultiply, 255, false, PIXMAN_OP_MULTIPLY},
    {kLayerTypeNormal, 0, false, kBlendScreen, 255, false, PIXMAN_OP_SCREEN},
    {kLayerTypeNormal, 0, false, kBlendColor, 255, false, PIXMAN_OP_HSL_COLOR},
    {kLayerTypeFolder, 0, false, kBlendNormal, 200, false, PIXMAN_OP_CLEAR},
    {kLayerTypeNormal, 1, false, kBlendNormal, 255, false, PIXMAN_OP_OVER}, // textured
    {kLayerTypeNormal, 0, false, kBlendNormal, 255, false, PIXMAN_OP_OVER},
    {kLayerTypeNormal, 0, true, kBlendScreen, 255, false, PIXMAN_OP_ATOP},
    {kLayerTypeNormal, 0, false, kBlendNormal, 255, true, PIXMAN_OP_OVER},
};

constexpr Recipe kNormal = {kLayerTypeNormal, 0, false, kBlendNormal, 255, false, PIXMAN_OP_OVER};
const Recipe kNormalStack[] = {kNormal, kNormal, kNormal, kNormal, kNormal,
                               kNormal, kNormal, kNormal, kNormal, kNormal};

// A tiled grey texture, read row by row as a layer's texture image is.
class Grain : public LayerTextureSource {
public:
    static constexpr std::int32_t kSide = 256;
    Grain() {
        for (std::int32_t y = 0; y < kSide; ++y)
            for (std::int32_t x = 0; x < kSide; ++x)
                tile_[y][x] = static_cast<std::uint8_t>(160 + (x ^ y) % 96);
    }
    bool enabled() const override { return true; }
    bool ready() const override { return true; }
    bool readRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *dst) const override {
        const std::uint8_t *row = tile_[y & (kSide - 1)];
        while (n > 0) {
            const std::int32_t at = x & (kSide - 1);
            const std::int32_t run = std::min(n, kSide - at);
            std::memcpy(dst, row + at, static_cast<std::size_t>(run));
            dst += run;
            x += run;
            n -= run;
        }
        return true;
    }

private:
    std::uint8_t tile_[kSide][kSide];
};

// A paper with the stack, painted (soft shapes over the whole paper) or empty, and the same
// layers as premultiplied pixels for pixman.
struct Scene {
    template <std::size_t N> Scene(bool painted, const Recipe (&stack)[N]) {
        initBlendEngine(detectCpuLevel());
        list.setPaperSize({kW, kH});
        std::mt19937 rng(1);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kW) * 4);
        for (const Recipe &s : stack) {
            auto layer = list.createLayer(list.count(), {0, 0, kW, kH}, s.type, s.mode, s.opacity);
            layer->attrs().depth = s.depth;
            layer->attrs().clipping = s.clipped ? 1 : 0;
            if (s.type != kLayerTypeFolder && painted) {
                const std::uint32_t seed = rng();
                std::vector<std::uint32_t> packed(static_cast<std::size_t>(kW) * kH);
                for (std::int32_t y = 0; y < kH; ++y) {
                    for (std::int32_t x = 0; x < kW; ++x) {
                        const std::uint32_t v = (x * 7 + y * 13 + seed) & 0x3FF;
                        const std::uint8_t a = v < 512 ? 255 : static_cast<std::uint8_t>(v);
                        std::uint8_t *p = &row[4 * x];
                        p[0] = static_cast<std::uint8_t>(seed + x);
                        p[1] = static_cast<std::uint8_t>(seed >> 8) ^ static_cast<std::uint8_t>(y);
                        p[2] = static_cast<std::uint8_t>(x + y);
                        p[3] = a;
                        const auto pm = [a](std::uint8_t c) { return c * a / 255; };
                        packed[static_cast<std::size_t>(y) * kW + x] =
                            std::uint32_t(a) << 24 | pm(p[2]) << 16 | pm(p[1]) << 8 | pm(p[0]);
                    }
                    layer->image()->writeRow({0, y}, kW, row.data(), kW * 4);
                }
                pixmanLayers.push_back(std::move(packed));
                pixmanOps.push_back(s.clipped ? PIXMAN_OP_ATOP : s.pixmanOp);
                pixmanOpacity.push_back(s.depth > 0 ? 200 : s.opacity);
            }
            if (s.border) {
                layer->createExtraPlanes();
                layer->extraPlanes()->plane(1)->fill(painted ? 90 : 0);
            }
            list.addTail(std::move(layer));
        }
        list.renumber();
        textured = N > 6 && stack[6].depth > 0 ? list.at(6) : nullptr;
        compositor.setTextureLookup([this](const LayerBase &l) -> const LayerTextureSource * {
            return &l == textured ? &grain : nullptr;
        });
        image.create(kW, kH, true);
    }

    PaperLimits limits;
    LayerList list{&limits};
    LayerCompositor compositor{list};
    XDib32 image;
    Grain grain;
    const LayerBase *textured = nullptr;
    std::vector<std::vector<std::uint32_t>> pixmanLayers;
    std::vector<pixman_op_t> pixmanOps;
    std::vector<std::uint32_t> pixmanOpacity;
};

Scene &painted() {
    static Scene scene(true, kMixedStack);
    return scene;
}

Scene &empty() {
    static Scene scene(false, kMixedStack);
    return scene;
}

Scene &normalLayers() {
    static Scene scene(true, kNormalStack);
    return scene;
}

// A 64 x 64 grey texture image, inverted when asked.
std::unique_ptr<TextureItem> grainTexture(bool inverted) {
    Channel image;
    image.create(64, 64, true);
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            *image.getPixelPtr(x, y) = static_cast<std::uint8_t>(128 + (x * 5 ^ y * 3) % 128);
    auto item = std::make_unique<TextureItem>();
    item->assignImage(image, true);
    item->setInverted(inverted);
    return item;
}

// The ten normal layers with layers 1, 4 and 7 textured as the program textures them.
Scene &texturedLayers() {
    static Scene scene(true, kNormalStack);
    static const bool textured = [] {
        auto tone = std::make_unique<ToneItem>();
        ToneParams tp;
        tp.dpi = 600.0f;
        tp.lines = 60;
        tp.density = 30.0f;
        tp.angle = 45.0f;
        const bool ok = tone->setTone(tp, nullptr, true) &&
                        scene.list.at(1)->setTexture(grainTexture(false), nullptr) &&
                        scene.list.at(4)->setTexture(std::move(tone), nullptr) &&
                        scene.list.at(7)->setTexture(grainTexture(true), nullptr);
        scene.compositor.setTextureLookup(layerTextureLookup());
        return ok;
    }();
    if (!textured)
        std::abort();
    return scene;
}

// The argument "threads": the worker threads the compositor spreads its tiles over.
void compose(benchmark::State &state, Scene &scene, Box rect) {
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    // Once untimed: the first composite also pays for the first touch of the image's memory.
    Box warm = rect;
    scene.compositor.composeRect(scene.image, warm);
    for (auto _ : state) {
        Box r = rect;
        scene.compositor.composeRect(scene.image, r);
        benchmark::DoNotOptimize(scene.image.bits);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{rect.w} * rect.h);
}

void BM_FullRecomposite(benchmark::State &state) {
    compose(state, painted(), {0, 0, kW, kH});
}
void BM_IdleStrip200Rows(benchmark::State &state) {
    compose(state, painted(), {0, 1400, kW, 200});
}
void BM_EmptyLayersFullRecomposite(benchmark::State &state) {
    compose(state, empty(), {0, 0, kW, kH});
}

void BM_TenNormalLayers(benchmark::State &state) {
    compose(state, normalLayers(), {0, 0, kW, kH});
}

void BM_TenLayersThreeTextured(benchmark::State &state) {
    compose(state, texturedLayers(), {0, 0, kW, kH});
}

// Merging layer 1 of the ten normal layers down into a copy of layer 0, the whole paper; the
// copy is merged into again on every run, which is the same work each time.
void BM_MergeDownWholePaper(benchmark::State &state) {
    Scene &scene = normalLayers();
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    std::unique_ptr<LayerBase> target = scene.list.duplicateLayerObject(scene.list.at(0), 0, true);
    if (target == nullptr)
        std::abort();
    BlendParams destParams, sourceParams;
    for (auto _ : state) {
        if (!mergeFrom(*target->image(), *scene.list.at(1)->image(), destParams, sourceParams))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kW} * kH);
}

// Baking the clipping group of the mixed stack (a normal base, a screen layer clipped onto
// it) into a new layer, as merging a clipped layer down does.
void BM_BakeClipGroup(benchmark::State &state) {
    Scene &scene = painted();
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    const std::int32_t rows[] = {8};
    for (auto _ : state) {
        Box bounds;
        std::unique_ptr<LayerBase> merged = mergeClipGroup(scene.list, 7, rows, 1, bounds);
        if (merged == nullptr)
            std::abort();
        benchmark::DoNotOptimize(merged.get());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kW} * kH);
}

// The stack composited by pixman onto the white paper, in bands of rows spread over the worker
// threads (bands of 64 rows, the height of our tiles).
class PixmanStack {
public:
    explicit PixmanStack(Scene &scene) : base_(static_cast<std::size_t>(kW) * kH) {
        dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, base_.data(), kW * 4);
        for (std::size_t i = 0; i < scene.pixmanLayers.size(); ++i) {
            layers_.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH,
                                                       scene.pixmanLayers[i].data(), kW * 4));
            const pixman_color_t c = {0, 0, 0, std::uint16_t(scene.pixmanOpacity[i] * 257)};
            masks_.push_back(scene.pixmanOpacity[i] < 255 ? pixman_image_create_solid_fill(&c)
                                                          : nullptr);
            ops_.push_back(scene.pixmanOps[i]);
        }
    }
    ~PixmanStack() {
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            pixman_image_unref(layers_[i]);
            if (masks_[i] != nullptr)
                pixman_image_unref(masks_[i]);
        }
        pixman_image_unref(dst_);
    }
    PixmanStack(const PixmanStack &) = delete;
    PixmanStack &operator=(const PixmanStack &) = delete;

    // One composite of the whole paper on the pool's threads (a plain loop on one).
    void compose() {
        constexpr std::int32_t kBand = 64;
        const auto band = [&](std::size_t b) {
            const std::int32_t y = static_cast<std::int32_t>(b) * kBand;
            const std::int32_t h = std::min(kBand, kH - y);
            std::fill_n(base_.begin() + std::ptrdiff_t{y} * kW, std::size_t(h) * kW, 0xFFFFFFFFu);
            for (std::size_t i = 0; i < layers_.size(); ++i)
                pixman_image_composite32(ops_[i], layers_[i], masks_[i], dst_, 0, y, 0, y, 0, y, kW,
                                         h);
        };
        const std::size_t bands = (kH + kBand - 1) / kBand;
        if (WorkerPool::instance().threadCount() == 1)
            for (std::size_t b = 0; b < bands; ++b)
                band(b);
        else
            parallelFor(bands, 1, band);
        benchmark::DoNotOptimize(base_.data());
    }
    const std::vector<std::uint32_t> &pixels() const { return base_; }

private:
    std::vector<std::uint32_t> base_;
    pixman_image_t *dst_ = nullptr;
    std::vector<pixman_image_t *> layers_, masks_;
    std::vector<pixman_op_t> ops_;
};

// The stack composited by pixman on threadCount threads, timed by the benchmark. Returns the
// last composite.
std::vector<std::uint32_t> pixmanStack(benchmark::State &state, Scene &scene,
                                       std::size_t threadCount) {
    const ScopedThreadCount threads(threadCount);
    PixmanStack pixman(scene);
    for (auto _ : state)
        pixman.compose();
    state.SetItemsProcessed(state.iterations() * std::int64_t{kW} * kH);
    return pixman.pixels();
}

// The largest difference of a channel between our composite and pixman's.
int worstChannelDiff(const XDib32 &image, const std::vector<std::uint32_t> &theirs) {
    int worst = 0;
    for (std::int32_t y = 0; y < kH; ++y) {
        const auto *ours = reinterpret_cast<const std::uint8_t *>(image.getPixelPtr(0, y));
        const auto *peer = reinterpret_cast<const std::uint8_t *>(&theirs[std::size_t(y) * kW]);
        for (std::int32_t i = 0; i < 4 * kW; ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(peer[i])));
    }
    return worst;
}

// pixman's nearest operators; most modes take its generic path, so its picture differs from
// ours and is not compared.
void BM_PixmanSameStack(benchmark::State &state) {
    pixmanStack(state, painted(), 1);
}

// The peer of the ten normal layers: one pixman OVER per layer onto the white paper. Its
// picture is checked against our composite of the same layers (rounding apart).
void BM_PixmanOverTenLayers(benchmark::State &state) {
    Scene &scene = normalLayers();
    const std::vector<std::uint32_t> theirs =
        pixmanStack(state, scene, static_cast<std::size_t>(state.range(0)));
    Box all{0, 0, kW, kH};
    scene.compositor.composeRect(scene.image, all);
    const int worst = worstChannelDiff(scene.image, theirs);
    state.counters["max_channel_diff"] = worst;
    // Each of the ten blends may round a level apart.
    if (worst > 10)
        state.SkipWithError("pixman's composite differs from ours");
}

// The CPU seconds of every thread of the process so far: on a loaded machine, where the clock
// also counts the waits for a processor, the work itself.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Ours and pixman's OVER of the ten normal layers one after the other in every iteration, on
// the same threads, each timed by the clock, so that both meet the same load: the time is
// ours, pixman_ms pixman's mean and vs_pixman ours over it, cpu_vs_pixman the same ratio of
// the CPU time of all threads. Both pictures are checked alike.
void BM_TenNormalLayersBesidePixman(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    Scene &scene = normalLayers();
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    PixmanStack pixman(scene);
    const Box all{0, 0, kW, kH};
    // Once untimed each: the first composites also pay for the first touch of their memory.
    Box warm = all;
    scene.compositor.composeRect(scene.image, warm);
    pixman.compose();
    double ours = 0, theirs = 0, ourCpu = 0, theirCpu = 0;
    for (auto _ : state) {
        double cpu = processCpuSeconds();
        Clock::time_point start = Clock::now();
        Box r = all;
        scene.compositor.composeRect(scene.image, r);
        benchmark::DoNotOptimize(scene.image.bits);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        ours += wall;
        ourCpu += processCpuSeconds() - cpu;
        cpu = processCpuSeconds();
        start = Clock::now();
        pixman.compose();
        theirs += std::chrono::duration<double>(Clock::now() - start).count();
        theirCpu += processCpuSeconds() - cpu;
    }
    const int worst = worstChannelDiff(scene.image, pixman.pixels());
    state.counters["max_channel_diff"] = worst;
    if (worst > 10)
        state.SkipWithError("pixman's composite differs from ours");
    state.counters["pixman_ms"] = 1000 * theirs / static_cast<double>(state.iterations());
    state.counters["vs_pixman"] = ours / theirs;
    state.counters["cpu_vs_pixman"] = ourCpu / theirCpu;
    state.SetItemsProcessed(state.iterations() * std::int64_t{kW} * kH);
}

// The floor of any composite of the ten layers: each layer's bytes read once and one image
// written, in bands that stay in the cache.
void BM_ReadOnceFloorTenLayers(benchmark::State &state) {
    const Scene &scene = normalLayers();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
    constexpr std::size_t kBand = 4096;
    for (auto _ : state) {
        for (std::size_t at = 0; at < out.size(); at += kBand) {
            const std::size_t n = std::min(kBand, out.size() - at);
            std::uint32_t *o = out.data() + at;
            std::memcpy(o, scene.pixmanLayers[0].data() + at, n * 4);
            for (std::size_t l = 1; l < scene.pixmanLayers.size(); ++l) {
                const std::uint32_t *p = scene.pixmanLayers[l].data() + at;
                for (std::size_t i = 0; i < n; ++i)
                    o[i] |= p[i];
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kW} * kH);
}

// The bandwidth floor: the composite's bytes copied once.
void BM_MemcpyCompositeBytes(benchmark::State &state) {
    const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The bandwidth limit of the recomposite: every painted layer's bytes copied once.
void BM_MemcpyStackBytes(benchmark::State &state) {
    Scene &scene = painted();
    const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 4;
    std::vector<std::uint8_t> to(bytes);
    for (auto _ : state) {
        for (const auto &layer : scene.pixmanLayers)
            std::memcpy(to.data(), layer.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(bytes * scene.pixmanLayers.size()));
}

BENCHMARK(BM_FullRecomposite)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IdleStrip200Rows)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EmptyLayersFullRecomposite)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PixmanSameStack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyCompositeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyStackBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenNormalLayers)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TenLayersThreeTextured)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PixmanOverTenLayers)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TenNormalLayersBesidePixman)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_MergeDownWholePaper)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BakeClipGroup)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadOnceFloorTenLayers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvane

BENCHMARK_MAIN();
