// Memory and throughput of block images and block plane sets on a 4000 x 3000 layer.
// Copies are reported in bytes per second beside a plain memcpy of the same bytes; row
// transfers beside the same rows copied to or from one row buffer.
#include "core/base/blkPlanes.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 4000;
constexpr std::int32_t kH = 3000;
constexpr std::int64_t kPixelBytes = std::int64_t{kW} * kH * 4;

std::int64_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

// A row of varied pixels, so that no block collapses to one value.
std::vector<std::uint32_t> paintRow(std::int32_t y) {
    std::vector<std::uint32_t> row(kW);
    for (std::int32_t x = 0; x < kW; ++x)
        row[static_cast<std::size_t>(x)] = 0xFF000000u | static_cast<std::uint32_t>(x * 31 + y);
    return row;
}

void paint(BlkPlaneBGRA8 &s) {
    for (std::int32_t y = 0; y < kH; ++y) {
        const auto row = paintRow(y);
        s.writeRow(Point{0, y}, kW, reinterpret_cast<const std::uint8_t *>(row.data()), kW * 4);
    }
}

void BM_MemoryOfLayer(benchmark::State &state) {
    const bool painted = state.range(0) != 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse();
        auto s = std::make_unique<BlkPlaneBGRA8>();
        s->create(Box{0, 0, kW, kH}, true);
        if (painted)
            paint(*s);
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(s.get());
    }
    state.counters["heap_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["over_pixels_pct"] =
        painted ? 100.0 * static_cast<double>(bytes - kPixelBytes) / kPixelBytes : 0.0;
}
BENCHMARK(BM_MemoryOfLayer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State &state) {
    std::vector<std::uint8_t> a(static_cast<std::size_t>(kPixelBytes), 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_WriteRows(benchmark::State &state) {
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    paint(s); // blocks allocated: the loop measures the row copies
    const auto row = paintRow(7);
    for (auto _ : state)
        for (std::int32_t y = 0; y < kH; ++y)
            s.writeRow(Point{0, y}, kW, reinterpret_cast<const std::uint8_t *>(row.data()), kW * 4);
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond);

void BM_ReadRows(benchmark::State &state) {
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    paint(s);
    std::vector<std::uint32_t> row(kW);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kH; ++y)
            s.readRow(Point{0, y}, kW, reinterpret_cast<std::uint8_t *>(row.data()), kW * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);

// The peers of the row transfers: the same rows copied between a 32-bit image of the layer's
// size and one small row buffer, into the image (writes) or out of it (reads).
void rowCopies(benchmark::State &state, bool intoImage) {
    std::vector<std::uint32_t> image(static_cast<std::size_t>(kW) * kH, 0xFF102030u);
    auto row = paintRow(7);
    const std::size_t bytes = static_cast<std::size_t>(kW) * 4;
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kH; ++y) {
            std::uint32_t *line = image.data() + static_cast<std::size_t>(y) * kW;
            if (intoImage)
                std::memcpy(line, row.data(), bytes);
            else
                std::memcpy(row.data(), line, bytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
void BM_RowCopyIntoImage(benchmark::State &state) {
    rowCopies(state, true);
}
void BM_RowCopyOutOfImage(benchmark::State &state) {
    rowCopies(state, false);
}
BENCHMARK(BM_RowCopyIntoImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowCopyOutOfImage)->Unit(benchmark::kMillisecond);

void BM_CopyFromImage(benchmark::State &state) {
    Dib32 bitmap;
    bitmap.create(kW, kH, true);
    for (std::int32_t y = 0; y < kH; ++y) {
        const auto row = paintRow(y);
        std::memcpy(bitmap.getPixelPtr(0, y), row.data(), kW * 4);
    }
    DibBMPIF image(&bitmap, true);
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    paint(s); // blocks allocated: the loop measures the transfer
    for (auto _ : state) {
        Point p{0, 0};
        Box b{0, 0, kW, kH};
        s.copyFromImage(p, image, b);
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_CopyFromImage)->Unit(benchmark::kMillisecond);

void BM_CompactPainted(benchmark::State &state) {
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    paint(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.compact());
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_CompactPainted)->Unit(benchmark::kMillisecond);

void BM_ContentBounds(benchmark::State &state) {
    // One mark near the bottom right of an otherwise painted-then-cleared alpha plane: the
    // search has to look into allocated blocks to find it.
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    const std::vector<std::uint32_t> clear(kW, 0);
    for (std::int32_t y = 0; y < kH; ++y)
        s.writeRow(Point{0, y}, kW, reinterpret_cast<const std::uint8_t *>(clear.data()), kW * 4);
    const std::uint32_t mark = 0xFF000000;
    s.writeRow(Point{kW - 100, kH - 100}, 1, reinterpret_cast<const std::uint8_t *>(&mark), 4);
    for (auto _ : state) {
        Box b;
        benchmark::DoNotOptimize(s.planeNonZeroBounds(3, b));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kW} * kH);
}
BENCHMARK(BM_ContentBounds)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvane

BENCHMARK_MAIN();
