// The memory primitives' row fill against the references it competes with: memset (only
// usable when all four bytes of the value are equal) and pixman's rectangle fill.
#include "core/base/memoryPrimitives.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A w x h fill inside an image whose rows are a little wider, as a block or a layer
// rectangle inside a larger image is.
struct Image {
    explicit Image(int side)
        : width(side), height(side), stride(side + 16), pixels(stride * side) {}
    int width;
    int height;
    int stride; // in words
    std::vector<std::uint32_t> pixels;
};

void BM_FillWordRows(benchmark::State &state) {
    Image img(static_cast<int>(state.range(0)));
    const auto &mp = morvane::memoryPrimitives();
    for (auto _ : state) {
        mp.fillWordRows(img.pixels.data(), 0xFF336699u, img.width, img.height, img.stride * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.width * img.height * 4);
}

void BM_MemsetRows(benchmark::State &state) {
    Image img(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < img.height; ++y)
            std::memset(img.pixels.data() + y * img.stride, 0xFF, img.width * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.width * img.height * 4);
}

void BM_PixmanFill(benchmark::State &state) {
    Image img(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pixman_fill(img.pixels.data(), img.stride, 32, 0, 0, img.width, img.height, 0xFF336699u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.width * img.height * 4);
}

void BM_FillWords(benchmark::State &state) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(state.range(0)));
    const auto &mp = morvane::memoryPrimitives();
    for (auto _ : state) {
        mp.fillWords(row.data(), 0x12345678u, static_cast<std::int32_t>(row.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(row.size()) * 4);
}

// 64 is one block; 1024 and 4096 are layer-sized rectangles.
BENCHMARK(BM_FillWordRows)->Arg(64)->Arg(1024)->Arg(4096);
BENCHMARK(BM_MemsetRows)->Arg(64)->Arg(1024)->Arg(4096);
BENCHMARK(BM_PixmanFill)->Arg(64)->Arg(1024)->Arg(4096);
BENCHMARK(BM_FillWords)->Arg(64)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
