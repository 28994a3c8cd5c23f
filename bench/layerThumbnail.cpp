// A layer's thumbnail after a 256 x 256 change of the layer on a 4000 x 3000 paper: the
// reduced preview of the changed blocks, then the whole 32 x 32 thumbnail drawn from it (a
// part drawn alone would leave seams that the same layer opened from a file does not show),
// beside the area-average scaler alone reducing that rectangle to its box of the reduced
// preview. The pair is checked once, before timing, to give the same pixels. With the
// thumbnail drawn whole it takes about 2.7 times the scaler (104 us against 38 us; drawing only
// the changed part took 5 us): the price of one whole thumbnail per command or stroke.
#include "core/base/blockAdapters.h"
#include "core/base/dib32.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/view/reducedBlockImage.h"
#include "platform/cpuLevel.h"
#include "platform/imageResize.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using namespace morvane;

void init() {
    static const bool done = [] {
        initBlendEngine(detectCpuLevel());
        return true;
    }();
    (void)done;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_layerThumbnail: %s\n", what);
    std::abort();
}

constexpr Size kPaper{4000, 3000};
constexpr Box kChange{1024, 768, 256, 256};

// The changed rectangle's pixels: opaque 8 x 8 cells of random colours, so that the reduction
// by 8 gives every cell's colour whatever the scaler.
void changePixels(Dib32 &image) {
    if (!image.create(kChange.w, kChange.h, true))
        fail("no change image");
    std::mt19937 rng(7);
    for (int cy = 0; cy < kChange.h; cy += 8)
        for (int cx = 0; cx < kChange.w; cx += 8) {
            const std::uint32_t c = rng() | 0xFF000000u;
            for (int y = cy; y < cy + 8; ++y)
                for (int x = cx; x < cx + 8; ++x)
                    std::memcpy(image.getPixelPtr(x, y), &c, 4);
        }
}

struct ThumbFixture {
    PaperLimits limits;
    LayerList owner{&limits};
    Layer layer{1, &owner};
    Dib32 change;

    ThumbFixture() {
        changePixels(change);
        if (!layer.create(kPaper, Box::fromSize(kPaper), LayerAttrs{}) ||
            !layer.updatePreview(kPaper) || !layer.hasPreview())
            fail("no layer with a preview");
        BlkPlaneBMPIF planes(layer.image());
        for (int y = 0; y < kChange.h; ++y)
            if (planes.writeRow(kChange.x, kChange.y + y, kChange.w, change.getPixelPtr(0, y),
                                kChange.w * 4) <= 0)
                fail("the change was not written");
    }
    const ReducedLayerImage &preview() const { return *layer.preview(); }
};

// The area-average scaler alone: the changed rectangle to its box of the reduced image.
bool scalerAlone(const Dib32 &change, Dib32 &reduced, const Box &to) {
    return resize8u(change.getPixelPtr(0, 0), {change.width, change.height}, change.stride,
                    {0, 0, change.width, change.height}, reduced.getPixelPtr(to.x, to.y),
                    reduced.stride, {to.w, to.h}, static_cast<double>(to.w) / change.width,
                    static_cast<double>(to.h) / change.height, interSuper, 4) == imageOk;
}

void BM_ThumbnailUpdate(benchmark::State &state) {
    init();
    ThumbFixture f;
    if (!f.layer.updateThumbnail(kChange))
        fail("the thumbnail update failed");
    // The peer's output beside the layer's reduced preview of the change.
    const Box to = f.preview().map(kChange);
    Dib32 peer;
    if (!peer.create(f.preview().pixels().width, std::abs(f.preview().pixels().height), true) ||
        !scalerAlone(f.change, peer, to))
        fail("the scaler failed");
    for (int y = to.y; y < to.y + to.h; ++y)
        if (std::memcmp(peer.getPixelPtr(to.x, y), f.preview().pixels().getPixelPtr(to.x, y),
                        static_cast<std::size_t>(to.w) * 4) != 0)
            fail("the reduced preview and the scaler differ");
    for (auto _ : state)
        f.layer.updateThumbnail(kChange);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailUpdate)->Unit(benchmark::kMicrosecond);

void BM_ThumbnailAreaAverageScaler(benchmark::State &state) {
    init();
    ThumbFixture f;
    const Box to = f.preview().map(kChange);
    Dib32 reduced;
    if (!reduced.create(f.preview().pixels().width, std::abs(f.preview().pixels().height), true))
        fail("no reduced image");
    for (auto _ : state)
        scalerAlone(f.change, reduced, to);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailAreaAverageScaler)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
