// Saving and opening a 4000 x 3000 paper of 20 painted layers as PSD. Peers of the save:
// writing the same channel bytes raw (read from the layers' planes the same way) and our
// PackBits encode of the same rows. Peer of the open: reading the file's bytes raw and
// expanding the same PackBits rows with our decoder into one buffer per channel, checked
// to give the layers' channel bytes. The open and its peer run on 1 and on 8 threads side by
// side, timed by the clock; both count the minor page faults of the timed runs (faults_per_run), a
// firmer figure than the clock on a loaded machine. Each side of the open runs once untimed first,
// so that the process has touched the memory an open takes once (the first touch of memory the
// system has not yet given the process costs several times the open's own work on a virtual
// machine, and it swings from run to run); between runs ours gives back the block pool's spare
// slabs, as the peer frees its buffers. The outside reader of the open is ImageMagick's
// convert (its library has no headers here, so it runs as a process: 'file.psd' null:) on the
// same thread counts, its layers checked against the paper's before timing. The counters give
// the file size.
//
// Measured (Release, 8-core machine, one run, ours / the floor): on a machine under a load of
// 4 to 6, on 1 thread 0.90 / 0.75 s (1.19), on 8 threads 0.16 / 0.22 s (0.73); convert took 8.5
// s on 1 thread and 11.7 s on 8 (ours 0.10 and 0.014 of it). Under a load of 15 to 22 with
// builds running, two interleaved runs each: before the block pool took its slabs from regions
// of its own, on 8 threads 2.43 / 4.44 s and 10.4 / 12.1 s (0.55, 0.86), on 1 thread 0.64 and
// 1.03; after, on 8 threads 5.39 / 14.8 s and 2.89 / 11.95 s (0.36, 0.24), on 1 thread 1.36 and
// 1.40. Under strace the open's threads had spent their waits in futex (the workers' idle),
// madvise (11,486 calls, 51 s summed over threads) and mprotect of malloc's thread heaps (527
// calls, 53 ms each: the memory map's lock held by the population of fresh slabs). On the loaded
// machine the figures swing by 2x from run to run.
//
// The open leaves the composite to be made tile by tile as it is first read (the view's first
// paint, the preview, the idle steps), as the paper file's open does. Under a load of 33 to 38
// (builds running), runs of the build before and after interleaved, ours / the floor: before,
// 1 thread 1.44 / 1.86 s and 1.40 / 0.88 s, 8 threads 0.65 / 0.53 s and 0.33 / 0.53 s; after,
// 1 thread 1.35 / 1.28 s and 1.29 / 0.89 s, 8 threads 0.45 / 0.44 s and 0.31 / 0.81 s. Ours
// alone is 4 to 8 % faster on 1 thread (the 48 MB composite no longer made in the open); the
// floor swings too much at this load for the ratios to say more.
//
// Where the open's time beyond reading and expanding went, by perf samples and thread CPU time of
// opens on 1 thread (load 12 to 20): the rows' run headers walked once over each whole channel
// before any row was expanded (7 % of the open), the copy of each band into fresh blocks (11 %:
// their lines read from memory before they were written) and the check of whole blocks for one
// value (4 %), the layers' previews made twice, once from each empty layer as it was made (23 ms
// of 1.27 s) and again once its channels were in (70 to 100 ms, a block's sampled rows fetched
// one at a time), beside the expansion's 55 %, the pages the kernel clears (9 %) and the file
// read (4 %). The composite is not made in the open. Now a channel over a layer just made is
// expanded without the walk (a damaged row puts the blocks back as they were), whole block rows
// are written past the caches, a block row is checked in four 16-byte compares, the preview is
// made once, and the next block's sampled rows are fetched while one is reduced.
// Under a load of 15 to 17 (three builds running), the builds before and after interleaved, two
// runs each, ours / the floor: before, 1 thread 1.19 / 1.15 s and 1.27 / 1.19 s (1.03, 1.06), 8
// threads 0.85 / 1.11 s and 0.57 / 0.68 s; after, 1 thread 0.85 / 1.16 s and 0.78 / 1.04 s
// (0.74, 0.74), 8 threads 0.51 / 1.05 s and 0.48 / 0.97 s. The open's CPU time on 1 thread went
// from 1.05-1.15 s to 0.74-0.76 s (load 11 to 12). On a quiet machine (load 1.0 to 1.1), after,
// three repetitions, mean: 1 thread 0.713 / 0.750 s (0.95), 8 threads 0.118 / 0.326 s (0.36).
// Under a load of 3 to 4.5 the 1-thread row ranged 0.81-1.30 s against the floor's 0.98-1.23 s
// (medians 0.976 / 1.002 s): a single run on a busy machine falls either side of the floor.
#include "core/base/blkPlanes.h"
#include "core/base/blockPool.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/packBitsCodec.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/psdImport.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "platform/file.h"
#include "platform/largeMemory.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace morvane;
using Bytes = std::vector<std::uint8_t>;

constexpr Size kSize{4000, 3000};
constexpr std::int32_t kLayers = 20;

// Illustration-like rows: flat fills, gradients, soft noise and empty stretches.
void paintRow(std::uint8_t *row, std::int32_t y, std::int32_t seed, std::mt19937 &rng) {
    for (std::int32_t x = 0; x < kSize.w; ++x) {
        switch ((x / 250 + y / 180 + seed) % 4) {
        case 0:
            row[x] = static_cast<std::uint8_t>(30 * seed);
            break;
        case 1:
            row[x] = static_cast<std::uint8_t>((x + y) / 24 + seed);
            break;
        case 2:
            row[x] = static_cast<std::uint8_t>(120 + rng() % 16);
            break;
        default:
            row[x] = 0;
            break;
        }
    }
}

struct Prepared {
    ~Prepared() { std::remove(path.c_str()); }
    PaperLimits limits;
    std::unique_ptr<Paper> paper;
    std::string path;
    std::uint64_t fileBytes = 0;
};

Prepared &prepared() {
    static std::unique_ptr<Prepared> slot;
    if (slot)
        return *slot;
    initBlendEngine(detectCpuLevel());
    BlendModeTable::init();
    slot = std::make_unique<Prepared>();
    Prepared &p = *slot;
    p.paper = std::make_unique<Paper>(&p.limits);
    Paper &paper = *p.paper;
    if (!paper.setup(kSize, 350))
        std::abort();
    std::mt19937 rng(7);
    Bytes row(static_cast<std::size_t>(kSize.w));
    for (std::int32_t l = 0; l < kLayers; ++l) {
        if (l > 0) {
            LayerDesc desc;
            desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
            desc.rect = Box::fromSize(kSize);
            if (paper.layers().addLayerFromDesc(desc) < 0)
                std::abort();
        }
        BlkPlanes &planes = *paper.layers().at(l)->image();
        for (std::int32_t plane = 0; plane < 4; ++plane)
            for (std::int32_t y = 0; y < kSize.h; ++y) {
                paintRow(row.data(), y, l + plane, rng);
                planes.plane(plane)->writeRow(Point{0, y}, kSize.w, row.data(),
                                              static_cast<std::uint32_t>(row.size()));
            }
        paper.layers().at(l)->compact();
    }
    paper.recomposeAll();
    p.path = "/tmp/morvane-bench-" + std::to_string(::getpid()) + ".psd";
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers;
    std::int32_t code = 0;
    if (!savePSDSafe(p.path, args, 7, 0, code))
        std::abort();
    p.fileBytes = File(p.path, File::ModeRead).length();
    return p;
}

// Every layer channel as the export reads it: the plane's rows into one buffer.
template <typename Fn> void forEachChannel(Paper &paper, Bytes &buffer, Fn fn) {
    const auto w = static_cast<std::size_t>(kSize.w);
    buffer.resize(w * static_cast<std::size_t>(kSize.h));
    for (std::int32_t l = 0; l < paper.layers().count(); ++l)
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            const BlkImgChannel &channel = *paper.layers().at(l)->image()->plane(plane);
            for (std::int32_t y = 0; y < kSize.h; ++y)
                channel.readRow(Point{0, y}, kSize.w, buffer.data() + w * y,
                                static_cast<std::uint32_t>(w));
            fn(buffer);
        }
}

// Whether two papers' layers hold the same channel bytes.
bool sameChannels(Paper &a, Paper &b) {
    if (a.layers().count() != b.layers().count())
        return false;
    const auto w = static_cast<std::size_t>(kSize.w);
    Bytes ra(w), rb(w);
    for (std::int32_t l = 0; l < a.layers().count(); ++l)
        for (std::int32_t plane = 0; plane < 4; ++plane)
            for (std::int32_t y = 0; y < kSize.h; ++y) {
                a.layers().at(l)->image()->plane(plane)->readRow(Point{0, y}, kSize.w, ra.data(),
                                                                 kSize.w);
                b.layers().at(l)->image()->plane(plane)->readRow(Point{0, y}, kSize.w, rb.data(),
                                                                 kSize.w);
                if (ra != rb)
                    return false;
            }
    return true;
}

// The process's minor page faults so far.
double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

void channelBytes(benchmark::State &state) {
    state.SetBytesProcessed(state.iterations() * std::int64_t{kLayers} * 4 * kSize.w * kSize.h);
}

void BM_PsdSave(benchmark::State &state) {
    Prepared &p = prepared();
    for (auto _ : state) {
        PaperFileArgs args;
        args.paper = p.paper.get();
        args.flags = PaperContent::kLayers;
        std::int32_t code = 0;
        if (!savePSDSafe(p.path + ".save", args, 7, 0, code))
            state.SkipWithError("save failed");
    }
    std::remove((p.path + ".save").c_str());
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    channelBytes(state);
}

// The peer: the same channel bytes written to a file as they are.
void BM_RawChannelWrite(benchmark::State &state) {
    Prepared &p = prepared();
    Bytes buffer;
    for (auto _ : state) {
        File file(p.path + ".raw", File::ModeCreate | File::ModeWrite);
        forEachChannel(*p.paper, buffer, [&](const Bytes &b) { file.write(b.data(), b.size()); });
        file.close();
    }
    std::remove((p.path + ".raw").c_str());
    channelBytes(state);
}

// The other half of the save's work: our PackBits over the same rows.
void BM_PackBitsEncodeChannels(benchmark::State &state) {
    Prepared &p = prepared();
    Bytes buffer;
    Bytes out(static_cast<std::size_t>(kSize.w) * 2);
    PackBitsCodec codec;
    for (auto _ : state)
        forEachChannel(*p.paper, buffer, [&](const Bytes &b) {
            for (std::int32_t y = 0; y < kSize.h; ++y) {
                codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
                benchmark::DoNotOptimize(codec.encodeRow(kSize.w, b.data() + y * kSize.w));
            }
        });
    channelBytes(state);
}

// A plain PackBits row decoder: false on a run past either end.
bool unpackRow(const std::uint8_t *in, std::size_t n, std::uint8_t *out, std::size_t w) {
    std::size_t i = 0, o = 0;
    while (i < n) {
        const std::uint8_t h = in[i++];
        if (h < 128) {
            const std::size_t c = std::size_t{h} + 1;
            if (i + c > n || o + c > w)
                return false;
            std::memcpy(out + o, in + i, c);
            i += c, o += c;
        } else if (h > 128) {
            const std::size_t c = 257 - std::size_t{h};
            if (i >= n || o + c > w)
                return false;
            std::memset(out + o, in[i++], c);
            o += c;
        }
    }
    return o == w;
}

// The open's peer: the file read raw, then every channel's PackBits rows (encoded before the
// timing and checked by a plain decoder to expand back to the channel) expanded by our codec
// into a buffer of its own: the floor of an open with our decoder. Its buffers are faulted in
// at once as the program's large arrays and the block pool's slabs are, so that both sides
// pay the same for fresh memory. The argument: the threads the channels are expanded on (one
// channel to a task), as the open's.
void BM_RawReadAndUnpack(benchmark::State &state) {
    Prepared &p = prepared();
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    const auto w = static_cast<std::size_t>(kSize.w);
    std::vector<Bytes> packed;
    std::vector<std::vector<std::int32_t>> lengths;
    bool same = true;
    Bytes buffer, check(w * static_cast<std::size_t>(kSize.h));
    Bytes out(w * 2);
    PackBitsCodec codec;
    forEachChannel(*p.paper, buffer, [&](const Bytes &b) {
        packed.emplace_back();
        lengths.emplace_back();
        for (std::int32_t y = 0; y < kSize.h; ++y) {
            codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
            const std::int32_t n = codec.encodeRow(kSize.w, b.data() + w * y);
            packed.back().insert(packed.back().end(), out.data(), out.data() + n);
            lengths.back().push_back(n);
            same =
                unpackRow(out.data(), static_cast<std::size_t>(n), check.data() + w * y, w) && same;
        }
        same = same && check == b;
    });
    using Memory = std::unique_ptr<std::uint8_t, decltype(&std::free)>;
    const auto fresh = [](std::size_t n) {
        Memory memory(static_cast<std::uint8_t *>(allocateForWrite(n)), &std::free);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    };
    std::vector<Memory> planes;
    const auto readAndUnpack = [&] {
        File file(p.path, File::ModeRead);
        const Memory bytes = fresh(file.length());
        if (file.read(bytes.get(), file.length()) != file.length())
            same = false;
        while (planes.size() < packed.size())
            planes.emplace_back(nullptr, &std::free);
        std::atomic<bool> decoded{true};
        parallelFor(packed.size(), 1, [&](std::size_t c) {
            planes[c] = fresh(w * kSize.h);
            PackBitsCodec rows;
            const std::uint8_t *in = packed[c].data();
            for (std::int32_t y = 0; y < kSize.h; ++y) {
                const auto n = static_cast<std::size_t>(lengths[c][static_cast<std::size_t>(y)]);
                rows.setOutput(planes[c].get() + w * y, kSize.w);
                if (!rows.decode(static_cast<std::int32_t>(n), in))
                    decoded = false;
                in += n;
            }
        });
        same = same && decoded;
        benchmark::DoNotOptimize(bytes.get());
    };
    readAndUnpack();
    planes.clear();
    double faults = 0;
    for (auto _ : state) {
        const double before = minorFaults();
        readAndUnpack();
        faults += minorFaults() - before;
        state.PauseTiming();
        planes.clear();
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the expanded channels differ from the layers'");
    state.counters["faults_per_run"] = faults / static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    channelBytes(state);
}

// The argument: the threads the open may use (its layers are expanded on the worker pool).
void BM_PsdOpen(benchmark::State &state) {
    Prepared &p = prepared();
    const ScopedThreadCount threads(static_cast<std::size_t>(state.range(0)));
    const auto open = [&] {
        auto paper = std::make_unique<Paper>(&p.limits);
        PaperFileArgs args;
        args.paper = paper.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        std::int32_t code = 0;
        if (!loadPsdSafe(p.path, args, code) || code != 0)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(paper->layers().count());
        return paper;
    };
    const auto close = [](std::unique_ptr<Paper> &paper) {
        paper.reset();
        BlockPool::instance().releaseToSystem();
    };
    std::unique_ptr<Paper> warmUp = open();
    close(warmUp);
    double faults = 0;
    for (auto _ : state) {
        const double before = minorFaults();
        std::unique_ptr<Paper> paper = open();
        faults += minorFaults() - before;
        // Closing is not part of the open (nor is freeing the peer's planes).
        state.PauseTiming();
        if (!sameChannels(*p.paper, *paper))
            state.SkipWithError("the opened layers differ from the saved ones");
        close(paper);
        state.ResumeTiming();
    }
    state.counters["faults_per_run"] = faults / static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    channelBytes(state);
}

// The outside reader: ImageMagick's convert, when installed, reading every layer of the file
// (its pixels at 16 bits a sample) and writing nothing. It runs as a process of its own, with
// a policy that lifts the system's memory limits above the file's layers and with the threads
// of the argument; its start (a few milliseconds) is timed with it. Before timing, its
// reading of every layer is checked against the layers' bytes.
struct Magick {
    std::string folder;
    std::string convert;
    bool ready = false;
    Magick() {
        if (std::system("command -v convert >/dev/null 2>&1") != 0)
            return;
        folder = "/tmp/morvane-bench-magick-" + std::to_string(::getpid());
        std::error_code error;
        if (!std::filesystem::create_directories(folder, error))
            return;
        FILE *policy = std::fopen((folder + "/policy.xml").c_str(), "w");
        if (!policy)
            return;
        std::fputs("<policymap>\n"
                   "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
                   "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
                   "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                   "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                   "</policymap>\n",
                   policy);
        std::fclose(policy);
        convert = "MAGICK_CONFIGURE_PATH=" + folder + " convert";
        ready = true;
    }
    ~Magick() {
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    // Runs convert with the arguments on `threads` threads; whether it succeeded.
    bool run(std::int64_t threads, const std::string &arguments) const {
        return std::system((convert + " -limit thread " + std::to_string(threads) + " " +
                            arguments + " >/dev/null 2>&1")
                               .c_str()) == 0;
    }
};

Magick &magick() {
    static Magick m;
    return m;
}

// Whether convert reads every layer of the file as the paper holds it: the alpha everywhere,
// the colours where the alpha is not zero.
bool magickReadsLayers(Prepared &p) {
    const Magick &m = magick();
    const std::string raw = m.folder + "/layer.rgba";
    const auto w = static_cast<std::size_t>(kSize.w);
    Bytes pixels(w * static_cast<std::size_t>(kSize.h) * 4), row(w);
    bool same = true;
    for (std::int32_t l = 0; l < kLayers && same; ++l) {
        // Image 0 is the merged image; the layers follow from the bottom.
        if (!m.run(8, "'" + p.path + "[" + std::to_string(l + 1) + "]' -depth 8 rgba:" + raw))
            return false;
        File file(raw, File::ModeRead);
        if (file.length() != pixels.size() ||
            file.read(pixels.data(), pixels.size()) != pixels.size())
            return false;
        const BlkPlanes &planes = *p.paper->layers().at(l)->image();
        // The planes are blue, green, red and alpha; the file's samples red, green, blue, alpha.
        constexpr std::int32_t kSample[4] = {2, 1, 0, 3};
        for (std::int32_t y = 0; y < kSize.h && same; ++y) {
            const std::uint8_t *line = pixels.data() + w * 4 * y;
            planes.plane(3)->readRow(Point{0, y}, kSize.w, row.data(), kSize.w);
            Bytes alpha = row;
            for (std::int32_t plane = 0; plane < 4 && same; ++plane) {
                planes.plane(plane)->readRow(Point{0, y}, kSize.w, row.data(), kSize.w);
                for (std::size_t x = 0; x < w; ++x)
                    if ((plane == 3 || alpha[x] != 0) && line[4 * x + kSample[plane]] != row[x])
                        same = false;
            }
        }
    }
    std::remove(raw.c_str());
    return same;
}

void BM_MagickOpen(benchmark::State &state) {
    Prepared &p = prepared();
    const Magick &m = magick();
    if (!m.ready) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    if (!magickReadsLayers(p)) {
        state.SkipWithError("convert's layers differ from the paper's");
        return;
    }
    for (auto _ : state)
        if (!m.run(state.range(0), "'" + p.path + "' null:"))
            state.SkipWithError("convert failed");
    state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
    channelBytes(state);
}

// PackBits encode throughput alone over rows that are in memory: photo-like noise, an
// illustration row and a flat row.
void BM_PackBitsEncode(benchmark::State &state) {
    std::mt19937 rng(3);
    Bytes rows(static_cast<std::size_t>(kSize.w) * 256);
    for (std::size_t y = 0; y < 256; ++y)
        switch (state.range(0)) {
        case 0:
            for (std::size_t x = 0; x < static_cast<std::size_t>(kSize.w); ++x)
                rows[y * kSize.w + x] = static_cast<std::uint8_t>(rng());
            break;
        case 1:
            paintRow(rows.data() + y * kSize.w, static_cast<std::int32_t>(y * 12), 1, rng);
            break;
        default:
            break;
        }
    Bytes out(static_cast<std::size_t>(kSize.w) * 2);
    PackBitsCodec codec;
    for (auto _ : state)
        for (std::size_t y = 0; y < 256; ++y) {
            codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
            benchmark::DoNotOptimize(codec.encodeRow(kSize.w, rows.data() + y * kSize.w));
        }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}

BENCHMARK(BM_PsdSave)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawChannelWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackBitsEncodeChannels)->Unit(benchmark::kMillisecond)->Iterations(2);
// The open beside its floor on each thread count.
const bool kOpenRegistered = [] {
    for (std::int64_t threads : {1, 8}) {
        benchmark::RegisterBenchmark("BM_PsdOpen", BM_PsdOpen)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_RawReadAndUnpack", BM_RawReadAndUnpack)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_MagickOpen", BM_MagickOpen)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
    }
    return true;
}();
BENCHMARK(BM_PackBitsEncode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
