// Open: ours reads the paper file into a new paper (blocks of every plane of every layer, and
// the composite of the layers); the peers read a file of the same plane bytes packed in the
// same 128 KiB runs and expand each run into a buffer of its own, zlib's inflate (level 6) and
// our bare LZ decode, all three on the same worker threads (1 and 8) and timed by the clock;
// every side is checked to give the saved bytes, and every side starts cold: before each run,
// untimed, the block pool gives its slabs and the heap its free pages back to the system. Save:
// ours writes the paper file; the peer compresses the same runs with zlib level 6 on one thread. A
// 4000 x 3000 paper with 20 painted layers and a 12000 x 12000 paper with sparse layers; the
// counters give the file size and what one more empty layer adds to it. The files are removed at
// the end.
#include "core/base/blkPlanes.h"
#include "core/base/blockPool.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace morvane;
using Bytes = std::vector<std::uint8_t>;

struct Scene {
    const char *name;
    Size size;
    std::int32_t layers;
    // The painted part of each layer, as a share of its side.
    std::int32_t paintW;
    std::int32_t paintH;
};

const Scene kScenes[] = {
    {"4000x3000_20_painted", {4000, 3000}, 20, 4000, 3000},
    {"12000x12000_sparse", {12000, 12000}, 12, 1500, 1200},
};

// Planar layer content: flat paint, gradients, brushed texture and noisy strokes.
void paintRow(std::uint8_t *row, std::int32_t n, std::int32_t x0, std::int32_t y, std::int32_t seed,
              std::mt19937 &rng) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t x = x0 + i;
        switch (((x / 300) + (y / 200) + seed) % 5) {
        case 0:
            row[i] = static_cast<std::uint8_t>(40 * seed);
            break;
        case 1:
            row[i] = static_cast<std::uint8_t>((x + y) / 16 + seed);
            break;
        case 2:
            row[i] = static_cast<std::uint8_t>(128 + (rng() % 9) - 4);
            break;
        case 3:
            row[i] = static_cast<std::uint8_t>(rng());
            break;
        default:
            row[i] = 0;
            break;
        }
    }
}

struct Prepared {
    PaperLimits limits;
    std::unique_ptr<Paper> paper;
    std::string path;
    std::uint64_t fileBytes = 0;
    std::uint64_t emptyLayerBytes = 0;
    // The pixel bytes of every allocated block, gathered as the writer's data runs are.
    std::vector<Bytes> chunks;
    // The same runs packed by zlib and by our LZ coder, each as a file of its own.
    std::string zlibPath;
    std::string lzPath;
    ~Prepared() {
        for (const std::string *file : {&path, &zlibPath, &lzPath})
            if (!file->empty())
                std::remove(file->c_str());
    }
};

// The bytes the data runs compress: 128 KiB of allocated blocks at a time, plane by plane.
std::vector<Bytes> gatherChunks(Paper &paper) {
    std::vector<Bytes> chunks;
    for (std::int32_t l = 0; l < paper.layers().count(); ++l) {
        const BlkPlanes &planes = *paper.layers().at(l)->image();
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            Bytes chunk;
            for (const ImgBlock &block : planes.plane(plane)->blocks) {
                if (!block.hasData)
                    continue;
                const DibCore &image = *block.image;
                for (std::int32_t y = 0; y < image.height; ++y)
                    chunk.insert(chunk.end(), image.getPixelPtr(0, y),
                                 image.getPixelPtr(0, y) + image.width);
                if (chunk.size() >= 131072)
                    chunks.push_back(std::move(chunk)), chunk.clear();
            }
            if (!chunk.empty())
                chunks.push_back(std::move(chunk));
        }
    }
    return chunks;
}

// A file of packed runs: for each run its raw and packed sizes (32 bits each) and its bytes.
using PackFn = Bytes (*)(const Bytes &raw);
using ExpandFn = bool (*)(const std::uint8_t *packed, std::size_t size, std::uint8_t *raw,
                          std::size_t rawSize);

Bytes zlibPack(const Bytes &raw) {
    uLongf n = compressBound(raw.size());
    Bytes out(n);
    if (compress2(out.data(), &n, raw.data(), raw.size(), 6) != Z_OK)
        std::abort();
    out.resize(n);
    return out;
}

bool zlibExpand(const std::uint8_t *packed, std::size_t size, std::uint8_t *raw,
                std::size_t rawSize) {
    uLongf n = rawSize;
    return uncompress(raw, &n, packed, size) == Z_OK && n == rawSize;
}

Bytes lzPack(const Bytes &raw) {
    MallocBuffer out;
    std::size_t n = 0;
    if (lzhCompress(raw.data(), raw.size(), out, n) != 0)
        std::abort();
    return Bytes(out.get(), out.get() + n);
}

bool lzExpand(const std::uint8_t *packed, std::size_t size, std::uint8_t *raw,
              std::size_t rawSize) {
    return lzhExpand(packed, size, raw, rawSize) == 0;
}

void writeRuns(const std::vector<Bytes> &chunks, PackFn pack, const std::string &path) {
    File file(path, File::ModeCreate | File::ModeWrite);
    for (const Bytes &chunk : chunks) {
        const Bytes packed = pack(chunk);
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(chunk.size()),
                                        static_cast<std::uint32_t>(packed.size())};
        file.write(sizes, sizeof sizes);
        file.write(packed.data(), packed.size());
    }
}

std::uint64_t saveTo(Paper &paper, const std::string &path) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    if (savePaperFile(path, args) != 0)
        std::abort();
    File file(path, File::ModeRead);
    return file.length();
}

Prepared &prepared(const Scene &scene) {
    static std::map<const Scene *, std::unique_ptr<Prepared>> cache;
    auto &slot = cache[&scene];
    if (slot)
        return *slot;
    initBlendEngine(detectCpuLevel());
    BlendModeTable::init();
    slot = std::make_unique<Prepared>();
    Prepared &p = *slot;
    p.paper = std::make_unique<Paper>(&p.limits);
    Paper &paper = *p.paper;
    if (!paper.setup(scene.size, 350))
        std::abort();
    std::mt19937 rng(7);
    Bytes row(static_cast<std::size_t>(scene.paintW));
    for (std::int32_t l = 0; l < scene.layers; ++l) {
        if (l > 0) {
            LayerDesc desc;
            desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
            desc.rect = Box::fromSize(scene.size);
            desc.color = 0xFFFFFF;
            if (paper.layers().addLayerFromDesc(desc) < 0)
                std::abort();
        }
        BlkPlanes &planes = *paper.layers().at(l)->image();
        const std::int32_t x0 = (l * 997) % (scene.size.w - scene.paintW + 1);
        const std::int32_t y0 = (l * 619) % (scene.size.h - scene.paintH + 1);
        for (std::int32_t plane = 0; plane < 4; ++plane)
            for (std::int32_t y = y0; y < y0 + scene.paintH; ++y) {
                paintRow(row.data(), scene.paintW, x0, y, l + plane, rng);
                planes.plane(plane)->writeRow(Point{x0, y}, scene.paintW, row.data(),
                                              static_cast<std::uint32_t>(row.size()));
            }
        paper.layers().at(l)->compact();
    }
    p.chunks = gatherChunks(paper);
    p.path = "/tmp/morvane-bench-" + std::to_string(::getpid()) + "-" + scene.name + ".mvp";
    p.fileBytes = saveTo(paper, p.path);
    p.zlibPath = p.path + ".zlib";
    writeRuns(p.chunks, zlibPack, p.zlibPath);
    p.lzPath = p.path + ".lz";
    writeRuns(p.chunks, lzPack, p.lzPath);
    // What one more empty layer costs in the file.
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
    desc.rect = Box::fromSize(scene.size);
    desc.color = 0xFFFFFF;
    const std::int32_t extra = paper.layers().addLayerFromDesc(desc);
    const std::string emptyPath = p.path + ".empty";
    p.emptyLayerBytes = saveTo(paper, emptyPath) - p.fileBytes;
    std::remove(emptyPath.c_str());
    paper.removeLayer(extra, nullptr);
    return p;
}

void counters(benchmark::State &state, const Prepared &p) {
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    state.counters["empty_layer_KB"] = static_cast<double>(p.emptyLayerBytes) / 1e3;
    std::uint64_t raw = 0;
    for (const Bytes &c : p.chunks)
        raw += c.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(raw) * state.iterations());
}

// The arguments: the scene and the worker threads.
void BM_PaperSave(benchmark::State &state) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    File file(p.path + ".save", File::ModeCreate | File::ModeReadWrite);
    for (auto _ : state) {
        file.setLength(0);
        file.seekToBegin();
        PaperFileArgs args;
        args.paper = p.paper.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        if (BlockFileWriter::savePaperSafe(file, args) != 0)
            state.SkipWithError("save failed");
    }
    file.close();
    std::remove((p.path + ".save").c_str());
    counters(state, p);
}

// Untimed before each open: no side may reuse memory a previous run left warm, so the blocks
// of the last paper read and the buffers of the last peer run go back to the system.
void startCold(benchmark::State &state) {
    state.PauseTiming();
    BlockPool::instance().releaseToSystem();
    state.ResumeTiming();
}

void BM_PaperOpen(benchmark::State &state) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    bool same = true;
    for (auto _ : state) {
        startCold(state);
        File file(p.path, File::ModeRead);
        auto paper = std::make_unique<Paper>(&p.limits);
        PaperFileArgs args;
        args.paper = paper.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        std::int32_t code = 0;
        if (!BlockFileReader::loadPaperSafe(file, args, code) || code != 0)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(paper->layers().count());
        // Checking and closing the paper are no part of the open.
        state.PauseTiming();
        same = same && gatherChunks(*paper) == p.chunks;
        paper.reset();
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the opened paper differs from the saved one");
    counters(state, p);
}

void BM_ZlibCompress6(benchmark::State &state) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    Bytes out;
    for (auto _ : state) {
        for (const Bytes &c : p.chunks) {
            uLongf n = compressBound(c.size());
            out.resize(n);
            compress2(out.data(), &n, c.data(), c.size(), 6);
            benchmark::DoNotOptimize(out.data());
        }
    }
    counters(state, p);
}

// Reads a file of packed runs whole and expands every run into a buffer of its own, the runs
// spread over the worker threads.
void expandRunsFile(benchmark::State &state, std::string Prepared::*path, ExpandFn expand) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    bool same = true;
    for (auto _ : state) {
        startCold(state);
        File file(p.*path, File::ModeRead);
        const std::uint64_t length = file.length();
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[length]);
        if (file.read(bytes.get(), length) != length)
            same = false;
        std::vector<const std::uint8_t *> packed(p.chunks.size());
        std::vector<std::uint32_t> sizes(2 * p.chunks.size());
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < p.chunks.size() && at + 8 <= length; ++i) {
            std::memcpy(&sizes[2 * i], bytes.get() + at, 8);
            packed[i] = bytes.get() + at + 8;
            at += 8 + sizes[2 * i + 1];
        }
        if (at != length)
            state.SkipWithError("the packed runs do not fill their file");
        std::vector<std::unique_ptr<std::uint8_t[]>> runs(p.chunks.size());
        std::atomic<bool> expanded{true};
        parallelFor(runs.size(), 1, [&](std::size_t i) {
            runs[i].reset(new std::uint8_t[sizes[2 * i]]);
            if (!expand(packed[i], sizes[2 * i + 1], runs[i].get(), sizes[2 * i]))
                expanded = false;
        });
        benchmark::DoNotOptimize(runs.data());
        state.PauseTiming();
        same = same && expanded;
        for (std::size_t i = 0; i < runs.size(); ++i)
            same = same && sizes[2 * i] == p.chunks[i].size() &&
                   std::memcmp(runs[i].get(), p.chunks[i].data(), p.chunks[i].size()) == 0;
        runs.clear();
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the expanded runs differ from the saved bytes");
    counters(state, p);
}

void BM_ZlibUncompress(benchmark::State &state) {
    expandRunsFile(state, &Prepared::zlibPath, zlibExpand);
}

void BM_LzExpand(benchmark::State &state) {
    expandRunsFile(state, &Prepared::lzPath, lzExpand);
}

BENCHMARK(BM_PaperSave)
    ->ArgNames({"scene", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_ZlibCompress6)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
// The open and its peers side by side for each scene and thread count, so that each three
// meet the same load.
const bool kOpenRegistered = [] {
    const std::pair<const char *, void (*)(benchmark::State &)> sides[] = {
        {"BM_PaperOpen", BM_PaperOpen},
        {"BM_ZlibUncompress", BM_ZlibUncompress},
        {"BM_LzExpand", BM_LzExpand}};
    for (std::int64_t scene : {0, 1})
        for (std::int64_t threads : {1, 8})
            for (const auto &[name, fn] : sides)
                benchmark::RegisterBenchmark(name, fn)
                    ->ArgNames({"scene", "threads"})
                    ->Args({scene, threads})
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2)
                    ->UseRealTime();
    return true;
}();

} // namespace

BENCHMARK_MAIN();
