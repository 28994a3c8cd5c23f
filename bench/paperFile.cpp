// Open: ours reads the paper file into a new paper (blocks of every plane of every layer; the
// composite of the layers is made tile by tile as it is first read, see BM_PaperOpen); the peers
// read a file of the same plane bytes packed in the
// same 128 KiB runs and expand each run into a buffer of its own, zlib's inflate (level 6) and
// our bare LZ decode, all three on the same worker threads (1 and 8) and timed by the clock;
// every side is checked to give the saved bytes, and every side starts cold: before each run,
// untimed, the block pool gives its slabs and the heap its free pages back to the system. Save:
// ours writes the paper file, checked to be the file saved on one thread; the peer gathers the same
// runs from the layers' blocks, packs them with zlib level 6 on the same worker threads (a window
// of runs at a time, side by side) and writes them to a file in order, so both sides do the same
// work on the same threads. Each save is followed by a run of its peer, so that the row gives both
// wall times under the same load (wall_vs_zlib6 ours over the peer's) and the cores each side kept
// busy. The save rows give the file's size over the peer's (size_vs_zlib6: the file also holds the
// records of empty blocks, which weigh in the sparse scene), the packed runs' bytes over zlib's of
// the same runs (runs_vs_zlib6) and, for the mixed scene, that ratio for the runs of each kind of
// layer (painted, photographic, flat, screen-toned); process_cpu_s is the CPU time of all threads
// in a save, beside the clock on a loaded machine. Scenes: a 4000 x 3000 paper with 20 layers of
// the four kinds, a 12000 x 12000 paper with sparse layers and an 8000 x 8000 paper with 20 painted
// layers (5000 x 5000 of each painted, about 2 GB of pixels); the counters give the file size and
// what one more empty layer adds to it. The files are removed at the end.
//
// Both sides write a window of planes on a thread of their own while the next is compressed;
// on one thread neither overlaps. The save figures below were taken while the peer still
// packed a window, then wrote it. With the peer overlapping too, under a load of 12 to 9, one
// run: mixed on 8 threads 1.34 / 2.44 s (0.55, 6.0 cores against 5.7).
//
// Measured (Release, 8-core machine under a load of 4 to 7, one run, ours / peer):
//   sizes: file 0.968 (mixed), 0.952 (8000 x 8000); runs painted 0.947, photo 0.976, flat
//   0.957, tone 0.832; the sparse file 1.18 for its records of empty blocks, its runs 0.950.
//   save wall, mixed: 1 thread 6.93 / 10.9 s (0.64), 8 threads 1.33 / 2.17 s (0.61, 5.5 cores
//   against 5.2); sparse: 0.79 / 1.16 s, 0.28 / 0.28 s (0.98). 8000 x 8000 on 8 threads: 3.59 /
//   5.82 s (0.62, 5.6 cores against 4.9); before the writes overlapped the compression, 6.45 /
//   6.09 s (1.06, 4.1 cores).
//   open, mixed: 1 thread 1.83 s against inflate 3.56 s and our bare LZ 3.40 s, 8 threads 0.56
//   against 1.47 and 1.39 s; sparse: 0.95 against 0.60 and 0.52 s, 8 threads 0.35 against 0.21
//   and 0.21 s.
//   The sparse open under a load of 11 to 13, one run each: 1 thread 1.08 s against 0.69 and
//   0.66 s (1.58 and 1.65), 8 threads 0.49 against 0.27 and 0.23 s (1.80, 2.16); with the planes
//   of one value no longer copied before their runs, 1.45 against 0.87 and 0.72 s (1.67, 2.01),
//   0.57 against 0.28 and 0.26 s (2.07, 2.20). The wall times of the same side vary by a third
//   from run to run on this machine: the sparse open is bound by fresh memory. On 1 thread about
//   half of it is the kernel clearing the pages of the 12000 x 12000 composite (576 MB, which no
//   peer makes); on 8 threads the calling thread's own work is most of it: each layer's four
//   grids of 35,000 block records (about 2.4 ms each to fault in), its reduced preview made and
//   reduced twice, the file read and the runs' headers, while the workers wait between planes.
//
// The open without a whole-paper composite (the view and the preview composite the tiles they
// read, the idle steps the rest), with the layers' thumbnails drawn side by side once the layers
// are in and no preview reduced from a layer's empty image. The sparse open, under a load of 33
// to 38 (8 cores, builds running), runs of the build before and after interleaved, ours / our
// bare LZ (zlib's inflate 0.25-0.28 s on 1 thread, 0.07-0.12 s on 8):
//   before: 1 thread 1.13, 1.16, 1.19 s / 0.19-0.21 s (5.7-6.1); 8 threads 0.32, 0.47, 0.31 s /
//   0.054-0.074 s (4.7-6.3).
//   after: 1 thread 0.32-0.37 s in eight runs / 0.18-0.22 s (1.5-1.8); 8 threads 0.13-0.19 s /
//   0.047-0.08 s (1.8-3.3; the peers' 8-thread times swing most at this load).
//   first_paint_s (the open plus a 1920 x 1080 screenful composited) 0.38-0.42 s on 1 thread and
//   0.14-0.17 s on 8; composite_rest_s, what the idle steps composite after it, 0.64-1.0 s and
//   0.13-0.21 s. The first paint no longer waits on the whole composite, and the composite's
//   576 MB of fresh pages are touched only as its tiles are composited.
//
// The open with the layers made without a preview (made, and reduced once, side by side with
// the thumbnails after the planes are in), a large grid's four planes made, filled and
// compacted side by side, and the bytes after each plane read on a thread of its own while
// its last runs expand. The sparse open, under a load of 2 to 3 (8 cores), the builds before
// and after interleaved, two runs of six repetitions each (the first of each run, 15-40 %
// slower, left out), ours / our bare LZ (zlib's inflate 0.25-0.27 s on 1 thread, 0.05-0.06 s
// on 8):
//   before: 1 thread 0.236-0.258 s / 0.179-0.204 s (about 1.3); 8 threads 0.110-0.142 s /
//   0.043-0.051 s (2.3-2.8, median 2.6).
//   after: 1 thread 0.210-0.284 s / 0.181-0.189 s (1.15-1.5, the second run 1.15-1.2);
//   8 threads 0.077-0.098 s / 0.037-0.049 s (1.8-2.3, median 2.0).
// On 8 threads the calling thread's own work between planes (making the layers, reading the
// file) went from about 40 % of its profile samples to about 11 % (making a layer's records,
// copying the bytes read ahead); the rest is its share of the expansion. What is left is the
// workers' own: about half of their time is the kernel clearing fresh slabs for the layers'
// blocks, which the peer's buffers of the runs meet too, and each plane's 14 or so runs
// expand as one batch, so that the eight workers wait for the slowest of each plane's
// second round before the next plane's runs are read.
//
// The save with each window's planes cut into runs side by side (the records of their empty
// blocks made there, on the worker threads, instead of by the writing thread), every run's head,
// bytes and padding written at once, and windows of an eighth of the save's allocated blocks
// (4 MiB at least, 64 MiB at most) instead of 64 MiB: the sparse paper was compressed in two
// windows, 43 planes then 5, so that the writing of the first 43 waited for all their
// compression and overlapped only the last 5 planes'; it is now eight windows. The blocks of the
// first window's planes were scanned twice on one thread before its compression began (11 ms
// each: for the window's bound and for the runs); the planes' sizes are now counted side by side
// once, and the writing thread spends about 3.5 ms a layer instead of 5 (thread CPU time, load
// 22). Measured under a load of 11 to 14 (8 cores, three builds running), runs of the build
// before and after interleaved, two each, ours / the peer, sparse: before, 1 thread 1.27 / 1.97 s
// and 1.16 / 1.78 s (0.65, 0.65), 8 threads 0.44 / 0.72 s and 0.44 / 0.75 s (0.61, 0.59; 3.0 and
// 2.6 cores); after, 1 thread 1.09 / 1.88 s and 0.99 / 1.59 s (0.58, 0.62), 8 threads 0.57 /
// 0.94 s and 0.32 / 0.44 s (0.60, 0.72; 2.0 and 3.4 cores). At this load the 8-thread rows get
// two to three and a half cores and measure the work more than its spread. On a quiet machine
// (load 1.0 to 1.5), after, one run, sparse: 1 thread 0.836 / 1.46 s (0.57), 8 threads 0.151 /
// 0.230 s (0.65; 6.6 cores, the peer 7.2). Every save is now checked to be the file the same
// paper saves on one thread.
#include "core/base/blkPlanes.h"
#include "core/base/blockPool.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/materials/screenTone.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace morvane;
using Bytes = std::vector<std::uint8_t>;

// What a layer holds: paint of the kinds an illustration has.
enum class Kind { Painted, Photo, Flat, Tone };
constexpr std::int32_t kKinds = 4;
const char *const kKindNames[kKinds] = {"painted", "photo", "flat", "tone"};

struct Scene {
    const char *name;
    Size size;
    std::int32_t layers;
    // The painted part of each layer, as a share of its side.
    std::int32_t paintW;
    std::int32_t paintH;
    // Layers cycle through the four kinds, or are all painted.
    bool mixed;
};

const Scene kScenes[] = {
    {"4000x3000_20_mixed", {4000, 3000}, 20, 4000, 3000, true},
    {"12000x12000_sparse", {12000, 12000}, 12, 1500, 1200, false},
    {"8000x8000_20_painted", {8000, 8000}, 20, 5000, 5000, false},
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

// A photograph: smooth light over the picture with sensor noise of a few levels; opaque.
void photoRow(std::uint8_t *row, std::int32_t n, std::int32_t x0, std::int32_t y,
              std::int32_t plane, std::mt19937 &rng) {
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = x0 + i;
        const double f = 128 + 60 * std::sin(x * 0.013 + plane) * std::cos(y * 0.009) +
                         30 * std::sin((x + 2 * y) * 0.031 + plane * 0.7) +
                         15 * std::sin(x * 0.11 - y * 0.07);
        const int noise = static_cast<int>(rng() % 7) - 3;
        row[i] = plane == 3
                     ? 255
                     : static_cast<std::uint8_t>(std::clamp(static_cast<int>(f) + noise, 0, 255));
    }
}

// Coverage of a shape's edge at signed distance d (inside negative), anti-aliased over a pixel.
double coverage(double d) {
    return std::clamp(0.5 - d, 0.0, 1.0);
}

// Cel paint: flat colours with anti-aliased edges and a dark outline.
void flatRow(std::uint8_t *row, std::int32_t n, std::int32_t x0, std::int32_t y, std::int32_t plane,
             Size size) {
    static const int colors[4][4] = {
        {40, 200, 230, 255}, {90, 60, 20, 255}, {250, 240, 220, 255}, {10, 10, 10, 255}};
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = x0 + i;
        const double cx = x - size.w / 4.0, cy = y - size.h / 3.0;
        const double circle = std::sqrt(cx * cx + cy * cy) - size.h / 4.0;
        const double slope = (x * 0.6 + y * 0.8) - size.w * 0.4;
        const double dx = x - size.w * 0.65, dy = y - size.h * 0.6;
        const double spot = std::sqrt(dx * dx + dy * dy) - size.h / 6.0;
        double c = colors[0][plane];
        c += (colors[1][plane] - c) * coverage(slope);
        c += (colors[2][plane] - c) * coverage(circle);
        c += (colors[3][plane] - c) * coverage(spot);
        c -= c * std::clamp(1.5 - std::abs(circle), 0.0, 1.0);
        row[i] = static_cast<std::uint8_t>(std::lround(c));
    }
}

// Screen tones of the program fixed into the alpha of two shapes (black ink, 60 lines at
// 350 dpi, 45 degrees, 50 % in a disc and 30 % beside it).
void toneRow(std::uint8_t *row, std::int32_t n, std::int32_t x0, std::int32_t y, std::int32_t plane,
             Size size) {
    static const std::unique_ptr<TonePattern> tones[2] = {std::make_unique<TonePattern>(),
                                                          std::make_unique<TonePattern>()};
    static const bool built = [] {
        for (std::int32_t t = 0; t < 2; ++t) {
            ToneParams p;
            p.shape = 2;
            p.dpi = 350;
            p.lines = 60;
            p.border = 10;
            p.density = t == 0 ? 50 : 30;
            p.angle = 45;
            if (!tones[t]->update(p))
                std::abort();
        }
        return true;
    }();
    (void)built;
    if (plane < 3) {
        std::fill_n(row, n, std::uint8_t{0});
        return;
    }
    std::vector<std::uint8_t> ink[2] = {std::vector<std::uint8_t>(static_cast<std::size_t>(n)),
                                        std::vector<std::uint8_t>(static_cast<std::size_t>(n))};
    for (std::int32_t t = 0; t < 2; ++t)
        tones[t]->readRow(tones[t]->readSource(), x0, y, ink[t].data(), n);
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = x0 + i;
        const double cx = x - size.w / 4.0, cy = y - size.h / 4.0;
        const double disc = coverage(std::sqrt(cx * cx + cy * cy) - size.h / 5.0);
        const double side = coverage(size.w * 0.55 - (x * 0.6 + y * 0.8)) * (1 - disc);
        row[i] = static_cast<std::uint8_t>(std::lround(ink[0][static_cast<std::size_t>(i)] * disc +
                                                       ink[1][static_cast<std::size_t>(i)] * side));
    }
}

void layerRow(Kind kind, std::uint8_t *row, std::int32_t n, Point at, std::int32_t layer,
              std::int32_t plane, Size size, std::mt19937 &rng) {
    switch (kind) {
    case Kind::Painted:
        paintRow(row, n, at.x, at.y, layer + plane, rng);
        break;
    case Kind::Photo:
        photoRow(row, n, at.x, at.y, plane, rng);
        break;
    case Kind::Flat:
        flatRow(row, n, at.x, at.y, plane, size);
        break;
    case Kind::Tone:
        toneRow(row, n, at.x, at.y, plane, size);
        break;
    }
}

// One data run as the writer gathers it: up to 128 KiB of a plane's allocated blocks in grid
// order.
struct RunRef {
    const BlkImgChannel *plane = nullptr;
    std::vector<std::size_t> blocks;
    Kind kind = Kind::Painted;
};

struct Prepared {
    PaperLimits limits;
    std::unique_ptr<Paper> paper;
    std::string path;
    std::uint64_t fileBytes = 0;
    std::uint64_t emptyLayerBytes = 0;
    // The data runs of every layer, and their pixel bytes.
    std::vector<RunRef> runs;
    std::uint64_t rawBytes = 0;
    // The save peer's file size.
    std::uint64_t zlibSaveBytes = 0;
    // Our packed bytes over zlib's of the same runs, in all and per kind of layer (0 without
    // such layers).
    double runsRatio = 0;
    double kindRatio[kKinds] = {};
    // The pixel bytes of every run, for the open's check and peers (not kept for the largest
    // scene, which is only saved).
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

// The runs of every plane of every layer: 128 KiB of allocated blocks at a time, plane by plane.
// kinds names each layer's kind (all painted when it is empty).
std::vector<RunRef> runsOf(Paper &paper, const std::vector<Kind> &kinds = {}) {
    std::vector<RunRef> runs;
    for (std::int32_t l = 0; l < paper.layers().count(); ++l) {
        const BlkPlanes &planes = *paper.layers().at(l)->image();
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            const BlkImgChannel &channel = *planes.plane(plane);
            RunRef run;
            run.plane = &channel;
            run.kind = kinds.empty() ? Kind::Painted : kinds[static_cast<std::size_t>(l)];
            const std::size_t perRun = 131072 / static_cast<std::size_t>(channel.blockBytes);
            for (std::size_t b = 0; b < channel.blocks.size(); ++b) {
                if (!channel.blocks[b].hasData) {
                    if (!run.blocks.empty())
                        runs.push_back(run), run.blocks.clear();
                    continue;
                }
                run.blocks.push_back(b);
                if (run.blocks.size() == perRun)
                    runs.push_back(run), run.blocks.clear();
            }
            if (!run.blocks.empty())
                runs.push_back(run);
        }
    }
    return runs;
}

// A run's pixel bytes, block after block.
void gather(const RunRef &run, Bytes &out) {
    out.clear();
    for (const std::size_t b : run.blocks) {
        const DibCore &image = *run.plane->blocks[b].image;
        for (std::int32_t y = 0; y < image.height; ++y)
            out.insert(out.end(), image.getPixelPtr(0, y), image.getPixelPtr(0, y) + image.width);
    }
}

std::vector<Bytes> gatherChunks(const std::vector<RunRef> &runs) {
    std::vector<Bytes> chunks(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        gather(runs[i], chunks[i]);
    return chunks;
}

// The save's peer: every run gathered from the blocks and packed by zlib level 6, a window of
// runs at a time side by side on the worker threads, then written to the file in order with
// its raw and packed sizes; with more than one thread a window is written on a thread of its
// own while the next is packed, as ours does. Returns the file's size.
std::uint64_t zlibSave(const std::vector<RunRef> &runs, const std::string &path) {
    constexpr std::size_t kWindow = 256;
    struct Window {
        std::vector<Bytes> packed = std::vector<Bytes>(kWindow);
        std::vector<std::uint32_t> raw = std::vector<std::uint32_t>(kWindow);
        std::size_t count = 0;
    };
    File file(path, File::ModeCreate | File::ModeWrite);
    Window windows[2];
    std::uint64_t total = 0;
    const auto write = [&](const Window &w) {
        for (std::size_t i = 0; i < w.count; ++i) {
            const std::uint32_t sizes[2] = {w.raw[i],
                                            static_cast<std::uint32_t>(w.packed[i].size())};
            file.write(sizes, sizeof sizes);
            file.write(w.packed[i].data(), w.packed[i].size());
            total += sizeof sizes + w.packed[i].size();
        }
    };
    const bool overlap = WorkerPool::instance().threadCount() > 1;
    std::thread writer;
    for (std::size_t first = 0, k = 0; first < runs.size(); first += kWindow, ++k) {
        Window &w = windows[k % 2];
        w.count = std::min(kWindow, runs.size() - first);
        parallelFor(w.count, 1, [&](std::size_t i) {
            thread_local Bytes bytes;
            gather(runs[first + i], bytes);
            uLongf size = compressBound(bytes.size());
            w.packed[i].resize(size);
            if (compress2(w.packed[i].data(), &size, bytes.data(), bytes.size(), 6) != Z_OK)
                std::abort();
            w.packed[i].resize(size);
            w.raw[i] = static_cast<std::uint32_t>(bytes.size());
        });
        // The window before is written once the writer is back; this one goes next.
        if (writer.joinable())
            writer.join();
        if (overlap)
            writer = std::thread(write, std::cref(w));
        else
            write(w);
    }
    if (writer.joinable())
        writer.join();
    file.close();
    return total;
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
    // One scene in memory at a time: the largest takes gigabytes.
    cache.clear();
    auto &fresh = cache[&scene];
    initBlendEngine(detectCpuLevel());
    BlendModeTable::init();
    fresh = std::make_unique<Prepared>();
    Prepared &p = *fresh;
    p.paper = std::make_unique<Paper>(&p.limits);
    Paper &paper = *p.paper;
    if (!paper.setup(scene.size, 350))
        std::abort();
    std::vector<Kind> kinds;
    for (std::int32_t l = 0; l < scene.layers; ++l) {
        if (l > 0) {
            LayerDesc desc;
            desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
            desc.rect = Box::fromSize(scene.size);
            desc.color = 0xFFFFFF;
            if (paper.layers().addLayerFromDesc(desc) < 0)
                std::abort();
        }
        kinds.push_back(scene.mixed ? static_cast<Kind>(l % kKinds) : Kind::Painted);
        BlkPlanes &planes = *paper.layers().at(l)->image();
        const std::int32_t x0 = (l * 997) % (scene.size.w - scene.paintW + 1);
        const std::int32_t y0 = (l * 619) % (scene.size.h - scene.paintH + 1);
        // Rows are made side by side (each row from a generator of its own), written in order.
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            constexpr std::int32_t kBand = 256;
            std::vector<Bytes> rows(kBand, Bytes(static_cast<std::size_t>(scene.paintW)));
            for (std::int32_t band = y0; band < y0 + scene.paintH; band += kBand) {
                const std::int32_t n = std::min(kBand, y0 + scene.paintH - band);
                parallelFor(static_cast<std::size_t>(n), 1, [&](std::size_t i) {
                    const std::int32_t y = band + static_cast<std::int32_t>(i);
                    std::mt19937 rng(static_cast<std::uint32_t>(y * 131 + l * 7 + plane));
                    layerRow(kinds.back(), rows[i].data(), scene.paintW, Point{x0, y}, l, plane,
                             scene.size, rng);
                });
                for (std::int32_t i = 0; i < n; ++i)
                    planes.plane(plane)->writeRow(Point{x0, band + i}, scene.paintW,
                                                  rows[static_cast<std::size_t>(i)].data(),
                                                  static_cast<std::uint32_t>(scene.paintW));
            }
        }
        paper.layers().at(l)->compact();
    }
    p.runs = runsOf(paper, kinds);
    for (const RunRef &run : p.runs)
        p.rawBytes += run.blocks.size() * static_cast<std::uint64_t>(run.plane->blockBytes);
    p.path = "/tmp/morvane-bench-" + std::to_string(::getpid()) + "-" + scene.name + ".mvp";
    p.zlibSaveBytes = zlibSave(p.runs, p.path + ".zsave");
    std::remove((p.path + ".zsave").c_str());
    // Our packed bytes over zlib's for each kind of layer, run by run.
    std::vector<std::pair<std::size_t, std::size_t>> sizes(p.runs.size());
    parallelFor(p.runs.size(), 1, [&](std::size_t i) {
        Bytes bytes;
        gather(p.runs[i], bytes);
        sizes[i] = {lzPack(bytes).size(), zlibPack(bytes).size()};
    });
    std::uint64_t ours[kKinds] = {}, theirs[kKinds] = {};
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        ours[static_cast<int>(p.runs[i].kind)] += sizes[i].first;
        theirs[static_cast<int>(p.runs[i].kind)] += sizes[i].second;
    }
    p.runsRatio = static_cast<double>(std::accumulate(ours, ours + kKinds, std::uint64_t{0})) /
                  static_cast<double>(std::accumulate(theirs, theirs + kKinds, std::uint64_t{0}));
    for (std::int32_t k = 0; k < kKinds; ++k)
        p.kindRatio[k] =
            theirs[k] ? static_cast<double>(ours[k]) / static_cast<double>(theirs[k]) : 0;
    // What one more empty layer costs in the file.
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
    desc.rect = Box::fromSize(scene.size);
    desc.color = 0xFFFFFF;
    const std::int32_t extra = paper.layers().addLayerFromDesc(desc);
    const std::string emptyPath = p.path + ".empty";
    const std::uint64_t withEmptyLayer = saveTo(paper, emptyPath);
    std::remove(emptyPath.c_str());
    paper.removeLayer(extra, nullptr);
    {
        // The file every save is checked against: the paper as the benchmarks find it, saved
        // on one thread.
        const ScopedThreadCount one(1);
        p.fileBytes = saveTo(paper, p.path);
    }
    p.emptyLayerBytes = withEmptyLayer - p.fileBytes;
    if (&scene != &kScenes[2]) {
        p.chunks = gatherChunks(p.runs);
        p.zlibPath = p.path + ".zlib";
        writeRuns(p.chunks, zlibPack, p.zlibPath);
        p.lzPath = p.path + ".lz";
        writeRuns(p.chunks, lzPack, p.lzPath);
    }
    return p;
}

// Whether two files hold the same bytes.
bool sameFiles(const std::string &a, const std::string &b) {
    File fa(a, File::ModeRead), fb(b, File::ModeRead);
    if (fa.length() != fb.length())
        return false;
    Bytes ba(1 << 20), bb(1 << 20);
    for (std::uint64_t left = fa.length(); left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, ba.size()));
        if (fa.read(ba.data(), n) != n || fb.read(bb.data(), n) != n ||
            std::memcmp(ba.data(), bb.data(), n) != 0)
            return false;
        left -= n;
    }
    return true;
}

// The CPU seconds of every thread of the process so far: with the clock, it tells waiting from
// working on a loaded machine.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void counters(benchmark::State &state, const Prepared &p) {
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    state.counters["empty_layer_KB"] = static_cast<double>(p.emptyLayerBytes) / 1e3;
    state.SetBytesProcessed(static_cast<std::int64_t>(p.rawBytes) * state.iterations());
}

// The arguments: the scene and the worker threads. Each run of ours is followed by a run of
// the peer on the same threads (untimed by the benchmark, timed by the clock), so that both
// meet the same load: zlib6_s is the peer's mean wall time, wall_vs_zlib6 ours over it, and
// cores and zlib6_cores each side's CPU time of all threads over its wall time.
void BM_PaperSave(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    File file(p.path + ".save", File::ModeCreate | File::ModeReadWrite);
    const std::string peerPath = p.path + ".zsave";
    double oursWall = 0, oursCpu = 0, peerWall = 0, peerCpu = 0;
    bool same = true;
    const auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        double cpu = processCpuSeconds();
        Clock::time_point start = Clock::now();
        file.setLength(0);
        file.seekToBegin();
        PaperFileArgs args;
        args.paper = p.paper.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        if (BlockFileWriter::savePaperSafe(file, args) != 0)
            state.SkipWithError("save failed");
        const double wall = seconds(start);
        state.SetIterationTime(wall);
        oursWall += wall;
        oursCpu += processCpuSeconds() - cpu;
        cpu = processCpuSeconds();
        start = Clock::now();
        same = same && zlibSave(p.runs, peerPath) == p.zlibSaveBytes;
        peerWall += seconds(start);
        peerCpu += processCpuSeconds() - cpu;
    }
    file.close();
    const bool sameAsOneThread = sameFiles(p.path + ".save", p.path);
    std::remove((p.path + ".save").c_str());
    std::remove(peerPath.c_str());
    if (!same)
        state.SkipWithError("the peer wrote another file than before");
    if (!sameAsOneThread)
        state.SkipWithError("the save differs from the one made on one thread");
    const auto runs = static_cast<double>(state.iterations());
    state.counters["zlib6_s"] = peerWall / runs;
    state.counters["wall_vs_zlib6"] = oursWall / peerWall;
    state.counters["process_cpu_s"] = oursCpu / runs;
    state.counters["cores"] = oursCpu / oursWall;
    state.counters["zlib6_cores"] = peerCpu / peerWall;
    counters(state, p);
    state.counters["size_vs_zlib6"] =
        static_cast<double>(p.fileBytes) / static_cast<double>(p.zlibSaveBytes);
    state.counters["runs_vs_zlib6"] = p.runsRatio;
    for (std::int32_t k = 0; k < kKinds; ++k)
        if (p.kindRatio[k] > 0)
            state.counters[std::string(kKindNames[k]) + "_vs_zlib6"] = p.kindRatio[k];
}

// Untimed before each open: no side may reuse memory a previous run left warm, so the blocks
// of the last paper read and the buffers of the last peer run go back to the system.
void startCold(benchmark::State &state) {
    state.PauseTiming();
    BlockPool::instance().releaseToSystem();
    state.ResumeTiming();
}

// The open itself is timed; the paper's composite, which the open leaves to its first readers,
// is timed apart by the clock: first_paint_s is the open plus the composite of a 1920 x 1080
// screenful at the paper's centre (what a view at 100 % draws first), composite_rest_s the
// rest of the paper, which the idle steps composite after the first paint.
void BM_PaperOpen(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    Prepared &p = prepared(kScenes[state.range(0)]);
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(1)));
    bool same = true;
    double firstPaint = 0, rest = 0;
    for (auto _ : state) {
        startCold(state);
        const Clock::time_point opened = Clock::now();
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
        const Size size = paper->size();
        paper->ensureComposed({(size.w - 1920) / 2, (size.h - 1080) / 2, 1920, 1080});
        firstPaint += since(opened);
        const Clock::time_point screenful = Clock::now();
        benchmark::DoNotOptimize(paper->composite()->bits);
        rest += since(screenful);
        same = same && gatherChunks(runsOf(*paper)) == p.chunks;
        paper.reset();
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the opened paper differs from the saved one");
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first_paint_s"] = firstPaint / runs;
    state.counters["composite_rest_s"] = rest / runs;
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

// Each side beside its peer for each scene and thread count, so that both meet the same load;
// the scenes one after another, each built once. The largest scene is only saved, on every
// core.
const bool kRegistered = [] {
    using Side = std::pair<const char *, void (*)(benchmark::State &)>;
    const Side opens[] = {{"BM_PaperOpen", BM_PaperOpen},
                          {"BM_ZlibUncompress", BM_ZlibUncompress},
                          {"BM_LzExpand", BM_LzExpand}};
    const auto add = [](const Side &side, std::int64_t scene, std::int64_t threads) {
        benchmark::RegisterBenchmark(side.first, side.second)
            ->ArgNames({"scene", "threads"})
            ->Args({scene, threads})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
    };
    // The save times itself, its peer interleaved.
    const auto save = [](std::int64_t scene, std::int64_t threads) {
        benchmark::RegisterBenchmark("BM_PaperSave", BM_PaperSave)
            ->ArgNames({"scene", "threads"})
            ->Args({scene, threads})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseManualTime();
    };
    for (std::int64_t scene : {0, 1}) {
        for (std::int64_t threads : {1, 8})
            save(scene, threads);
        for (std::int64_t threads : {1, 8})
            for (const Side &side : opens)
                add(side, scene, threads);
    }
    save(2, 8);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
