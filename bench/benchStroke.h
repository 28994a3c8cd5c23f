#pragma once

// What the stroke latency benchmarks share: a document with layers of content, the pen the
// main frame would hand it, a clock that makes every stroke point redraw, and the 50th and
// 99th percentiles of per-event times.
#include "core/base/blkPlanes.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "platform/cpuLevel.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// The frame the documents see: the view that is painted during strokes (none for the
// document alone).
class BenchPenFrame : public DocFrame {
public:
    CZarelView *view = nullptr;

    CZarelView *activeView() const override { return view; }
    std::uint32_t foregroundColor() const override { return 0x304050; }
};

// The document's stroke engine paints with the built-in "ペン" with a round tip of this
// radius in pixels.
inline void usePen(CZarelDoc &doc, std::int32_t radius) {
    PenMethodObj &pen = doc.cmdMngr().strokes().engine().penMethod();
    if (!pen.loadBuiltin(0))
        std::abort();
    pen.valid = 1;
    pen.tip.valid = 1;
    pen.tip.params.shape = {radius * 100, 1000, 0, 0};
}

// Every call is a second later: the stroke throttle then recomposites (and repaints) at each
// point, which is what the latency of one point means.
inline void everyPointRedraws() {
    static std::uint32_t now = 0;
    CZarelDoc::setClock([] { return now += 1000; });
}

// A new paper with `layers` layers, each holding translucent content over `area`, the active
// layer in the middle of the stack and the composite up to date.
inline void layeredPaper(CZarelDoc &doc, Size size, std::int32_t layers, const Box &area) {
    if (!doc.newPaper(size))
        std::abort();
    Paper &paper = *doc.paper();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(area.w));
    for (std::int32_t l = 0; l < layers; ++l) {
        if (l > 0) {
            LayerDesc desc;
            desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
            desc.rect = Box::fromSize(size);
            desc.color = 0xFFFFFF;
            if (paper.layers().addLayerFromDesc(desc) < 0)
                std::abort();
        }
        BlkPlanes &planes = *paper.layers().at(l)->image();
        for (std::int32_t plane = 0; plane < 4; ++plane)
            for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
                for (std::int32_t x = 0; x < area.w; ++x)
                    row[static_cast<std::size_t>(x)] =
                        plane == 3
                            ? static_cast<std::uint8_t>(96 + (x + y + l * 37) % 128)
                            : static_cast<std::uint8_t>((x * (plane + 1) + y + l * 53) & 255);
                planes.plane(plane)->writeRow(Point{area.x, y}, area.w, row.data(),
                                              static_cast<std::uint32_t>(row.size()));
            }
        paper.layers().at(l)->compact();
    }
    paper.setCurrentLayer(layers / 2, false);
    Box all = Box::fromSize(size);
    if (!paper.compositor().composeRect(*paper.composite(), all))
        std::abort();
}

// A wave from left to right inside a box, one point every `step` pixels along x.
inline std::vector<Point> wavePath(const Box &box, std::int32_t step) {
    std::vector<Point> path;
    for (std::int32_t x = box.x; x < box.x + box.w; x += step) {
        const double t = static_cast<double>(x - box.x) / box.w;
        path.push_back(
            {x, box.y + box.h / 2 + static_cast<std::int32_t>(box.h / 2 * std::sin(t * 6.0))});
    }
    return path;
}

// Per-event times in milliseconds, reported as their 50th and 99th percentiles.
class Latencies {
public:
    using Clock = std::chrono::steady_clock;

    // The event's time, which is also the iteration's.
    void add(Clock::time_point start, benchmark::State &state) {
        state.SetIterationTime(record(start) / 1000.0);
    }
    // The event's time in milliseconds, kept without timing the iteration.
    double record(Clock::time_point start) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ms_.push_back(ms);
        return ms;
    }
    void record(double ms) { ms_.push_back(ms); }
    double mean() const {
        double sum = 0;
        for (const double v : ms_)
            sum += v;
        return ms_.empty() ? 0.0 : sum / static_cast<double>(ms_.size());
    }
    // The 50th and 99th percentiles as counters, their names after `prefix`.
    void report(benchmark::State &state, const std::string &prefix = "") {
        if (ms_.empty())
            return;
        std::sort(ms_.begin(), ms_.end());
        const auto at = [this](double q) {
            return ms_[std::min(ms_.size() - 1, static_cast<std::size_t>(q * ms_.size()))];
        };
        state.counters[prefix + "p50_ms"] = at(0.50);
        state.counters[prefix + "p99_ms"] = at(0.99);
    }

private:
    std::vector<double> ms_;
};

// Sends stroke points to a document as strokes of strokeLength points, each point timed from
// the sender to the recomposited rectangle; the begins and ends are not measured. pointAt(i)
// gives point i.
inline void timeStrokePoints(benchmark::State &state, CZarelDoc &doc,
                             const std::function<StrokePoint(std::size_t)> &pointAt,
                             std::size_t strokeLength) {
    // The stroke setting the views send: filter kind 2 and the zoom in percent.
    constexpr StrokeFilterParams kSetting{2, 5, 0, 0, 100};
    const std::int32_t layer = doc.paper()->currentLayer();
    Latencies latencies;
    std::size_t i = 0;
    std::size_t inStroke = 0;
    if (!doc.cmdStrokeBegin(layer, pointAt(i), kSetting)) {
        state.SkipWithError("the stroke did not begin");
        return;
    }
    for (auto _ : state) {
        if (++inStroke == strokeLength) {
            state.PauseTiming();
            doc.cmdStrokeEnd(layer, pointAt(i++));
            doc.cmdStrokeBegin(layer, pointAt(i), kSetting);
            inStroke = 0;
            state.ResumeTiming();
        }
        const StrokePoint p = pointAt(++i);
        const auto start = Latencies::Clock::now();
        if (!doc.cmdStrokeMove(layer, p)) {
            state.SkipWithError("a point was refused");
            break;
        }
        latencies.add(start, state);
    }
    doc.cmdStrokeEnd(layer, pointAt(i));
    state.SetItemsProcessed(state.iterations());
    latencies.report(state);
}

// A benchmark measured per event by the benchmark itself, in milliseconds.
template <typename... Args>
void registerTimed(const std::string &name, void (*fn)(benchmark::State &, Args...), Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Runs the registered benchmarks offscreen with the row routines of this processor, the
// documents seeing `frame` and redrawing at every point. `release` drops the documents and
// views the benchmarks made while the application still exists.
inline int runStrokeBenchmarks(int argc, char **argv, DocFrame &frame,
                               const std::function<void()> &release) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initBlendEngine(detectCpuLevel());
    BlendModeTable::init();
    CZarelDoc::setFrame(&frame);
    everyPointRedraws();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    CZarelDoc::setFrame(nullptr);
    return 0;
}

} // namespace morvane
