// Ours: saving / opening a paper file on 1 and 8 worker threads; peer: zlib level 6
// compressing / expanding the same plane bytes in the same 128 KiB runs on 1 thread, each
// expanded run into a buffer of its own as ours fills new blocks. The opened paper and the
// expanded runs are checked to hold the saved bytes. A 4000 x 3000 paper with 20 painted
// layers and a 12000 x 12000 paper with sparse layers; the counters give the file size and
// what one more empty layer adds to it. The files are removed at the end.
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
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
    ~Prepared() {
        if (!path.empty())
            std::remove(path.c_str());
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

void BM_PaperOpen(benchmark::State &state) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    bool same = true;
    for (auto _ : state) {
        File file(p.path, File::ModeRead);
        Paper paper(&p.limits);
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        std::int32_t code = 0;
        if (!BlockFileReader::loadPaperSafe(file, args, code) || code != 0)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(paper.layers().count());
        state.PauseTiming();
        same = same && gatherChunks(paper) == p.chunks;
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

void BM_ZlibUncompress(benchmark::State &state) {
    Prepared &p = prepared(kScenes[state.range(0)]);
    std::vector<Bytes> packed;
    for (const Bytes &c : p.chunks) {
        uLongf n = compressBound(c.size());
        Bytes out(n);
        compress2(out.data(), &n, c.data(), c.size(), 6);
        out.resize(n);
        packed.push_back(std::move(out));
    }
    bool same = true;
    for (auto _ : state) {
        std::vector<std::unique_ptr<std::uint8_t[]>> runs;
        runs.reserve(packed.size());
        for (std::size_t i = 0; i < packed.size(); ++i) {
            uLongf n = p.chunks[i].size();
            runs.emplace_back(new std::uint8_t[n]);
            if (uncompress(runs.back().get(), &n, packed[i].data(), packed[i].size()) != Z_OK ||
                n != p.chunks[i].size())
                same = false;
            benchmark::DoNotOptimize(runs.back().get());
        }
        state.PauseTiming();
        for (std::size_t i = 0; i < packed.size(); ++i)
            same = same && std::memcmp(runs[i].get(), p.chunks[i].data(), p.chunks[i].size()) == 0;
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the expanded runs differ from the saved bytes");
    counters(state, p);
}

BENCHMARK(BM_PaperSave)
    ->ArgNames({"scene", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ZlibCompress6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PaperOpen)
    ->ArgNames({"scene", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ZlibUncompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
