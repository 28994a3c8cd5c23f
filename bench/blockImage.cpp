// Memory and throughput of block images and block plane sets on a 4000 x 3000 layer. Memory
// is resident growth in a fresh process, beside four flat planes of the same pixels.
// Copies are reported in bytes per second beside a plain memcpy of the same bytes; row
// transfers beside the same rows copied to or from one row buffer, and the full-width row read
// and write also beside plain loops joining or splitting the same planes' block rows with the
// rows ahead prefetched.
#include "core/base/blkPlanes.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 4000;
constexpr std::int32_t kH = 3000;
constexpr std::int64_t kPixelBytes = std::int64_t{kW} * kH * 4;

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

// Resident bytes of the process, from /proc/self/statm.
std::int64_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return std::int64_t{resident} * ::sysconf(_SC_PAGESIZE);
}

// Run in a fresh process (this program started again with --layer-memory=kind), so that no
// slab or heap page kept from earlier work hides what the layer costs. Kind 0: an empty block
// layer; 1: a painted block layer; 2: the peer, four flat planes written with the same pixels;
// 3: a document of ten painted layers made and closed again.
// Prints the growth of resident bytes, or -1 when the pixels read back differ.
int layerMemoryChild(int kind) {
    const std::int64_t before = residentBytes();
    std::int64_t grown = 0;
    bool same = true;
    if (kind == 2) {
        std::vector<std::unique_ptr<std::uint8_t[]>> planes;
        for (int i = 0; i < 4; ++i)
            planes.emplace_back(new std::uint8_t[static_cast<std::size_t>(kW) * kH]);
        for (std::int32_t y = 0; y < kH; ++y) {
            const auto row = paintRow(y);
            for (int i = 0; i < 4; ++i)
                for (std::int32_t x = 0; x < kW; ++x)
                    planes[static_cast<std::size_t>(i)][static_cast<std::size_t>(y) * kW + x] =
                        static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)] >> (8 * i));
        }
        grown = residentBytes() - before;
        benchmark::DoNotOptimize(planes.data());
    } else if (kind == 3) {
        // A document of ten painted layers opened and closed: what stays resident.
        {
            auto document = std::make_unique<CmdMngr>();
            Paper &paper = document->paper();
            same = paper.setup({kW, kH}, 72);
            for (int i = 0; i < 10 && same; ++i) {
                if (i > 0) {
                    LayerDesc desc;
                    desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
                    desc.rect = Box{0, 0, kW, kH};
                    same = paper.layers().addLayerFromDesc(desc) >= 0;
                }
                auto *layer =
                    same ? dynamic_cast<BlkPlaneBGRA8 *>(paper.layers().at(i)->image()) : nullptr;
                same = layer != nullptr;
                if (same)
                    paint(*layer);
            }
        }
        grown = residentBytes() - before;
    } else {
        auto s = std::make_unique<BlkPlaneBGRA8>();
        s->create(Box{0, 0, kW, kH}, true);
        if (kind == 1)
            paint(*s);
        grown = residentBytes() - before;
        std::vector<std::uint32_t> back(kW);
        for (std::int32_t y = 0; y < kH && kind == 1; ++y)
            same = same &&
                   s->readRow(Point{0, y}, kW, reinterpret_cast<std::uint8_t *>(back.data()),
                              kW * 4) > 0 &&
                   back == paintRow(y);
    }
    std::printf("%lld\n", static_cast<long long>(same ? grown : -1));
    return 0;
}

std::string selfPath;

std::int64_t layerMemoryInFreshProcess(int kind) {
    const std::string command = "'" + selfPath + "' --layer-memory=" + std::to_string(kind);
    long long bytes = -1;
    if (FILE *f = ::popen(command.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &bytes) != 1)
            bytes = -1;
        ::pclose(f);
    }
    return bytes;
}

// Ours: a 4000 x 3000 block layer, empty (argument 0) or painted (1); peer: four flat planes
// holding the same pixels. Each is measured as resident growth in a fresh process.
void BM_MemoryOfLayer(benchmark::State &state) {
    const bool painted = state.range(0) != 0;
    std::int64_t bytes = 0, flat = 0;
    for (auto _ : state) {
        bytes = layerMemoryInFreshProcess(painted ? 1 : 0);
        flat = layerMemoryInFreshProcess(2);
    }
    if (bytes < 0 || flat <= 0) {
        state.SkipWithError("the measuring process failed or read back other pixels");
        return;
    }
    state.counters["rss_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["flat_rss_MB"] = static_cast<double>(flat) / 1e6;
    state.counters["ours_per_flat"] = static_cast<double>(bytes) / static_cast<double>(flat);
}
BENCHMARK(BM_MemoryOfLayer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident growth left in a fresh process after a document of ten painted 4000 x 3000 layers
// was made and closed; the peer's flat planes leave none. Aim: the closed document's slabs go
// back to the system.
void BM_MemoryAfterClose(benchmark::State &state) {
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes = layerMemoryInFreshProcess(3);
    if (bytes < 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    state.counters["rss_after_close_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_MemoryAfterClose)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The peers of the full-width row read and write: the same rows joined from (or split into) the
// same painted planes by a plain loop over each block's four plane rows, the blocks' pixels
// looked up once beforehand and the rows ahead prefetched. Aim: the row transfers within 1.2x
// of them.
struct PlaneBlocks {
    std::int32_t size = 0, columns = 0;
    std::vector<const std::uint8_t *> pixels; // [block row][block column][plane]
    explicit PlaneBlocks(const BlkPlaneBGRA8 &s)
        : size(s.grid.blockSize), columns((kW + size - 1) / size) {
        const std::int32_t rows = (kH + size - 1) / size;
        for (std::int32_t by = 0; by < rows; ++by)
            for (std::int32_t bx = 0; bx < columns; ++bx)
                for (std::int32_t i = 0; i < 4; ++i) {
                    BlkImgChannel &c = *s.plane(i);
                    std::ptrdiff_t step = 0;
                    pixels.push_back(c.blockPixels(c.blockAt({bx, by}), step));
                    if (step != size)
                        std::abort();
                }
    }
    // The rows `ahead` below in the same blocks are asked for while this one is joined (or
    // split), so that their lines are in the cache when their turn comes.
    static constexpr std::int32_t ahead = 2;
    void join(std::int32_t y, std::uint32_t *out) const {
        const std::int32_t oy = y % size;
        const std::uint8_t *const *block =
            pixels.data() + static_cast<std::size_t>(y / size) * columns * 4;
        const bool prefetch = oy + ahead < size;
        for (std::int32_t x0 = 0; x0 < kW; x0 += size, block += 4) {
            // Unaliased, so that the compiler may join many pixels at once.
            const std::uint8_t *__restrict b = block[0] + oy * size;
            const std::uint8_t *__restrict g = block[1] + oy * size;
            const std::uint8_t *__restrict r = block[2] + oy * size;
            const std::uint8_t *__restrict a = block[3] + oy * size;
            if (prefetch)
                for (const std::uint8_t *p : {b, g, r, a})
                    __builtin_prefetch(p + ahead * size);
            const std::int32_t n = std::min(size, kW - x0);
            std::uint32_t *__restrict o = out + x0;
            for (std::int32_t x = 0; x < n; ++x)
                o[x] = b[x] | g[x] << 8 | r[x] << 16 | static_cast<std::uint32_t>(a[x]) << 24;
        }
    }
    // The reverse: a row of pixels split into the blocks' four plane rows.
    void split(std::int32_t y, const std::uint32_t *in) const {
        const std::int32_t oy = y % size;
        const std::uint8_t *const *block =
            pixels.data() + static_cast<std::size_t>(y / size) * columns * 4;
        const bool prefetch = oy + ahead < size;
        for (std::int32_t x0 = 0; x0 < kW; x0 += size, block += 4) {
            auto *__restrict b = const_cast<std::uint8_t *>(block[0]) + oy * size;
            auto *__restrict g = const_cast<std::uint8_t *>(block[1]) + oy * size;
            auto *__restrict r = const_cast<std::uint8_t *>(block[2]) + oy * size;
            auto *__restrict a = const_cast<std::uint8_t *>(block[3]) + oy * size;
            if (prefetch)
                for (const std::uint8_t *p : {b, g, r, a})
                    __builtin_prefetch(p + ahead * size, 1);
            const std::int32_t n = std::min(size, kW - x0);
            const std::uint32_t *__restrict i = in + x0;
            for (std::int32_t x = 0; x < n; ++x) {
                b[x] = static_cast<std::uint8_t>(i[x]);
                g[x] = static_cast<std::uint8_t>(i[x] >> 8);
                r[x] = static_cast<std::uint8_t>(i[x] >> 16);
                a[x] = static_cast<std::uint8_t>(i[x] >> 24);
            }
        }
    }
};

void BM_JoinRowsPlainLoop(benchmark::State &state) {
    BlkPlaneBGRA8 s;
    s.create(Box{0, 0, kW, kH}, true);
    paint(s);
    const PlaneBlocks blocks(s);
    std::vector<std::uint32_t> row(kW), joined(kW);
    for (std::int32_t y = 0; y < kH; y += 499) {
        s.readRow(Point{0, y}, kW, reinterpret_cast<std::uint8_t *>(row.data()), kW * 4);
        blocks.join(y, joined.data());
        if (row != joined || row != paintRow(y)) {
            std::fputs("the plain join and the row read differ\n", stderr);
            std::abort();
        }
    }
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kH; ++y)
            blocks.join(y, row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_JoinRowsPlainLoop)->Unit(benchmark::kMillisecond);

void BM_SplitRowsPlainLoop(benchmark::State &state) {
    BlkPlaneBGRA8 s, check;
    for (BlkPlaneBGRA8 *set : {&s, &check}) {
        set->create(Box{0, 0, kW, kH}, true);
        paint(*set); // blocks allocated: the loops measure the row copies
    }
    const PlaneBlocks blocks(s);
    const auto row = paintRow(7);
    for (std::int32_t y = 0; y < kH; ++y) {
        blocks.split(y, row.data());
        check.writeRow(Point{0, y}, kW, reinterpret_cast<const std::uint8_t *>(row.data()), kW * 4);
    }
    std::vector<std::uint32_t> a(kW), b(kW);
    for (std::int32_t y = 0; y < kH; ++y) {
        s.readRow(Point{0, y}, kW, reinterpret_cast<std::uint8_t *>(a.data()), kW * 4);
        check.readRow(Point{0, y}, kW, reinterpret_cast<std::uint8_t *>(b.data()), kW * 4);
        if (a != b || a != row) {
            std::fputs("the plain split and the row write differ\n", stderr);
            std::abort();
        }
    }
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kH; ++y)
            blocks.split(y, row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_SplitRowsPlainLoop)->Unit(benchmark::kMillisecond);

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

int main(int argc, char **argv) {
    if (argc == 2 && std::strncmp(argv[1], "--layer-memory=", 15) == 0)
        return morvane::layerMemoryChild(std::atoi(argv[1] + 15));
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    morvane::selfPath.assign(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
