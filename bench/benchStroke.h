#pragma once

// What the stroke latency benchmarks share: a document with layers of content, the pen the
// main frame would hand it, a clock that makes every stroke point redraw, and the 50th and
// 99th percentiles of per-event times.
#include "core/base/blkPlanes.h"
#include "core/paper/compositor.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace morvane {

// The frame the documents see: a round pen of the given radius with the default brush, and
// the view that is painted during strokes (none for the document alone).
class BenchPenFrame : public DocFrame {
public:
    CZarelView *view = nullptr;
    std::int32_t radius = 10;

    CZarelView *activeView() const override { return view; }
    PenRecordSource currentPen() const override {
        PenRecordSource pen;
        pen.tip.valid = true;
        pen.tip.size = radius * 100;
        pen.brush.valid = true;
        return pen;
    }
    std::uint32_t foregroundColor() const override { return 0x304050; }
};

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
    if (!paper.compositor().composeRect(paper.composite(), all))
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

    void add(Clock::time_point start, benchmark::State &state) {
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        ms_.push_back(s * 1000.0);
    }
    void report(benchmark::State &state) {
        if (ms_.empty())
            return;
        std::sort(ms_.begin(), ms_.end());
        const auto at = [this](double q) {
            return ms_[std::min(ms_.size() - 1, static_cast<std::size_t>(q * ms_.size()))];
        };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
    }

private:
    std::vector<double> ms_;
};

} // namespace morvane
