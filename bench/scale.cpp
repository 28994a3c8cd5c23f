// Area-averaging reduction of a 4000 x 3000 32-bit image to 1000 x 750 and to a 256-pixel
// thumbnail: the per-pixel scaler, the separable scaler (plain and vector forms), and beside
// them pixman with a separable filter on the same pixels: impulse reconstruction, box
// sampling, which gives the area average within one level. The separable scalers take the
// number of worker threads their bands spread over as the argument "threads".
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/exScaleImageHQ.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <random>

namespace {

using namespace morvane;

constexpr int srcW = 4000, srcH = 3000;

// Flat areas, gradients and noise.
Dib32 &source() {
    static Dib32 image;
    if (!image.isValid()) {
        image.create(srcW, srcH, true);
        std::mt19937 rng(1);
        for (int y = 0; y < srcH; ++y)
            for (int x = 0; x < srcW; ++x) {
                std::uint8_t *p = image.getPixelPtr(x, y);
                const int zone = (x / 700 + y / 500) % 3;
                for (int k = 0; k < 4; ++k)
                    p[k] = zone == 0   ? 240
                           : zone == 1 ? std::uint8_t(x / 16 + k * 40)
                                       : std::uint8_t(rng());
            }
    }
    return image;
}

template <typename Scaler> void reduce(benchmark::State &state, int w, int h) {
    const ScopedThreadCount workers(static_cast<std::size_t>(state.range(0)));
    Dib32 &src = source();
    Dib32 dst;
    dst.create(w, h, true);
    DibBMPIF s(&src, true), d(&dst, true);
    for (auto _ : state) {
        Scaler scaler(&s, &d);
        if (!scaler.scale({0, 0, srcW, srcH}, {0, 0, w, h}))
            state.SkipWithError("scale failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * srcW * srcH * 4);
}

void pixmanReduce(benchmark::State &state, int w, int h) {
    Dib32 &src = source();
    Dib32 dst;
    dst.create(w, h, true);
    pixman_image_t *s = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, srcW, srcH, reinterpret_cast<uint32_t *>(src.getBits()), srcW * 4);
    pixman_image_t *d = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t *>(dst.getBits()), w * 4);
    const double sx = double(srcW) / w, sy = double(srcH) / h;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(s, &t);
    int n = 0;
    pixman_fixed_t *params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * srcW * srcH * 4);
}

void BM_PerPixel_1000(benchmark::State &s) {
    reduce<ScaleImageHQ32>(s, 1000, 750);
}
void BM_Separable_1000(benchmark::State &s) {
    reduce<ExScaleImageHQ32>(s, 1000, 750);
}
void BM_SeparableVector_1000(benchmark::State &s) {
    reduce<ExScaleImageHQ32Simd>(s, 1000, 750);
}
void BM_Pixman_1000(benchmark::State &s) {
    pixmanReduce(s, 1000, 750);
}
void BM_PerPixel_Thumb256(benchmark::State &s) {
    reduce<ScaleImageHQ32>(s, 256, 192);
}
void BM_Separable_Thumb256(benchmark::State &s) {
    reduce<ExScaleImageHQ32>(s, 256, 192);
}
void BM_SeparableVector_Thumb256(benchmark::State &s) {
    reduce<ExScaleImageHQ32Simd>(s, 256, 192);
}
void BM_Pixman_Thumb256(benchmark::State &s) {
    pixmanReduce(s, 256, 192);
}

// The separable scalers on one, two and eight threads; the per-pixel one works on one.
void onThreads(benchmark::internal::Benchmark *b) {
    b->ArgName("threads")->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PerPixel_1000)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separable_1000)->Apply(onThreads);
BENCHMARK(BM_SeparableVector_1000)->Apply(onThreads);
BENCHMARK(BM_Pixman_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerPixel_Thumb256)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separable_Thumb256)->Apply(onThreads);
BENCHMARK(BM_SeparableVector_Thumb256)->Apply(onThreads);
BENCHMARK(BM_Pixman_Thumb256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
