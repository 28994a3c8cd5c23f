// Opening a PSD of many small layers (1 x 1 pixel each, as a comic drawn on many layers is
// saved) against the number of layers and the paper's size, beside the bare read of the same
// file: the reader's records and every layer channel read from the file, the floor of what an
// open has to do. Both are checked before timing to give the layers' pixels (the open's layer
// k holds record k's bytes at its place). Each run counts its time and its peak memory above
// what the process held before it (peak_MB, from the kernel's high-water mark, reset before the
// run), and the open what the opened paper still holds (held_MB). A file whose layers cannot
// fit in the memory there is is refused (refused = 1) instead of opened.
//
// Arguments: the layer count, then the paper (0: 800 x 600, 1: 8000 x 6000, 2: 12000 x 12000).
//
// Measured (Release, shared 8-core virtual machine under a load of 11 to 21, one run each;
// the open's wall time swings twofold with the load), peak MB and time, before / after the
// opened layers gave back the reduced picture of the paper their thumbnails are drawn from
// and a file whose layers cannot fit was refused before anything was made:
//   800 x 600,     1,000 layers   531 MB, 2.1 s /  47 MB, 0.36 s
//                  2,000 layers 1,116 MB, 4.1 s /  84 MB, 0.71 s
//   8000 x 6000,     100 layers   163 MB, 0.8 s /  85 MB, 0.51 s
//                  1,000 layers 1,554 MB, 4.5 s / 797 MB, 6.4 s (load 20)
//                  2,000 layers 3,086 MB, 7.9 s / 1,574 MB, 12.3 s (load 20)
//                 32,767 layers (killed by the system) / refused, 12 MB, 1.2 s
//   12000 x 12000, 1,000 layers 3,312 MB, 14 s / 2,306 MB, 16 s (load 20)
// The bare read of the 1,000-layer files takes 26 to 30 ms and no memory to speak of. What a
// layer still costs on a large paper is the records of its four planes' blocks over the whole
// paper (16 bytes for each 64 x 64 block, 750 KB on 8000 x 6000), made and filled with the
// layer: most of the open's time is the system giving that memory its first pages.

#include "core/base/blockPool.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "support/manyLayerPsd.h"

#include "benchTempFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace morvane;

constexpr Size kPapers[] = {{800, 600}, {8000, 6000}, {12000, 12000}};

// The file of a layer count on a paper, written once.
const std::string &fileFor(std::int32_t layers, std::int32_t paper) {
    static std::map<std::pair<std::int32_t, std::int32_t>, std::string> files;
    std::string &path = files[{layers, paper}];
    if (path.empty()) {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        const Size size = kPapers[paper];
        path = benchTempPath("layers-" + std::to_string(layers) + "-" + std::to_string(paper) +
                             ".psd");
        std::ofstream(path, std::ios::binary) << test::manyLayerPsd(
            static_cast<std::uint32_t>(size.w), static_cast<std::uint32_t>(size.h), layers);
    }
    return path;
}

// A figure of /proc/self/status in bytes (VmHWM, VmRSS).
double statusBytes(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1)) * 1024;
    return 0;
}

// The process's peak memory starts again from what it holds now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Peak {
    double before = 0, most = 0;
    void start() {
        resetPeak();
        before = statusBytes("VmRSS");
    }
    void stop() { most = std::max(most, statusBytes("VmHWM") - before); }
};

void setCounters(benchmark::State &state, const std::string &path, const Peak &peak) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    state.counters["file_KB"] = static_cast<double>(file.tellg()) / 1e3;
    state.counters["peak_MB"] = peak.most / 1e6;
}

// Whether the opened paper holds record k's bytes at its place in layer k, and only there.
bool sameLayers(Paper &paper, std::int32_t layers) {
    if (paper.layers().count() != layers)
        return false;
    const Size size = paper.size();
    for (std::int32_t k = 0; k < layers; ++k) {
        const test::ManyLayerSpot at = test::manyLayerPsdSpot(
            k, static_cast<std::uint32_t>(size.w), static_cast<std::uint32_t>(size.h), 1);
        std::uint32_t pixel = 0, beside = 0;
        if (!paper.layers().at(k)->getPixel(Point{at.x, at.y}, pixel) ||
            !paper.layers().at(k)->getPixel(Point{at.x == 0 ? 1 : 0, at.y}, beside))
            return false;
        const std::uint32_t expected = test::manyLayerPsdValue(k, 2) |
                                       test::manyLayerPsdValue(k, 1) << 8 |
                                       test::manyLayerPsdValue(k, 0) << 16 |
                                       std::uint32_t{test::manyLayerPsdValue(k, -1)} << 24;
        if (pixel != expected || (beside >> 24) != 0)
            return false;
    }
    return true;
}

void BM_PsdOpenSmallLayers(benchmark::State &state) {
    const auto layers = static_cast<std::int32_t>(state.range(0));
    const std::string &path = fileFor(layers, static_cast<std::int32_t>(state.range(1)));
    PaperLimits limits;
    bool refused = false;
    const auto open = [&] {
        auto paper = std::make_unique<Paper>(&limits);
        PaperFileArgs args;
        args.paper = paper.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        std::int32_t code = 0;
        const bool opened = loadPsdSafe(path, args, code);
        refused = !opened && code == PsdCode::kNoMemory;
        if (!opened && !refused)
            state.SkipWithError("open failed");
        return paper;
    };
    {
        std::unique_ptr<Paper> paper = open();
        if (!refused && !sameLayers(*paper, layers))
            state.SkipWithError("the opened layers differ from the file's");
    }
    BlockPool::instance().releaseToSystem();
    Peak peak;
    double held = 0;
    for (auto _ : state) {
        peak.start();
        std::unique_ptr<Paper> paper = open();
        peak.stop();
        state.PauseTiming();
        held = std::max(held, statusBytes("VmRSS") - peak.before);
        paper.reset();
        BlockPool::instance().releaseToSystem();
        state.ResumeTiming();
    }
    setCounters(state, path, peak);
    state.counters["held_MB"] = held / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
}

// The peer: the file's structure and every layer channel read as the open reads them.
void BM_PsdReadSmallLayers(benchmark::State &state) {
    const auto layers = static_cast<std::int32_t>(state.range(0));
    const std::string &path = fileFor(layers, static_cast<std::int32_t>(state.range(1)));
    bool same = true;
    const auto read = [&] {
        PsdFile psd;
        if (psd.open(path) != PsdCode::kOk || psd.layerCount != layers) {
            same = false;
            return;
        }
        for (std::int32_t k = 0; k < layers; ++k)
            for (std::int32_t c = 0; c < 4; ++c) {
                PsdChannelData request;
                request.layerIndex = k;
                request.channelIndex = c;
                if (psd.readLayerChannel(request) != PsdCode::kOk || request.delivered != 1 ||
                    request.data[0] != test::manyLayerPsdValue(k, request.channelId))
                    same = false;
            }
    };
    read();
    if (!same)
        state.SkipWithError("the channels read differ from the file's");
    Peak peak;
    for (auto _ : state) {
        peak.start();
        read();
        peak.stop();
    }
    setCounters(state, path, peak);
}

void sizes(benchmark::internal::Benchmark *b) {
    for (const std::int64_t paper : {0, 1, 2})
        for (const std::int64_t layers : {1, 100, 1000, 2000})
            b->Args({layers, paper});
    b->Args({32767, 1});
}

BENCHMARK(BM_PsdOpenSmallLayers)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PsdReadSmallLayers)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
