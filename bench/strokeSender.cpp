// One stroke point from the document's stroke sender through the command manager to the
// recomposited rectangle of the paper, with no view: 4000 x 4000 paper, 10 and 50 layers of
// translucent content, pens of radius 5 and 100 pixels. Every point recomposites (the redraw
// throttle is made due at each point). Reported: points per second and the 50th and 99th
// percentile time of one point. Beside it, the composite of the same rectangles alone.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a point at 10 layers, radius
// 5: p50 0.037 / p99 0.117 ms against the composite alone 0.010 / 0.041 ms; radius 100: 0.30 / 1.25
// against 0.19 / 0.83 ms. At 50 layers, radius 5: 0.086 / 0.245 against 0.050 / 0.126 ms; radius
// 100: 0.75 / 1.82 against 0.72 / 2.08 ms.
#include "benchStroke.h"
#include "gui/view/zarelView.h"

#include <map>
#include <memory>
#include <utility>

namespace {

using namespace morvane;

constexpr Size kPaper{4000, 4000};
constexpr Box kContent{1000, 1000, 2000, 2000};
constexpr Box kPathBox{1100, 1400, 1800, 1200};
// Points of one stroke before it is ended and a new one begun (outside the measure).
constexpr std::size_t kStrokeLength = 300;

BenchPenFrame &penFrame() {
    static BenchPenFrame frame;
    return frame;
}

// A document takes commands only while it has a view; this one is never shown nor told of
// the strokes (the frame names no active view), so the figures are the document's alone.
struct ViewedDocument {
    CZarelDoc doc;
    CZarelView view{&doc};
};

std::map<std::int32_t, std::unique_ptr<ViewedDocument>> &documents() {
    static std::map<std::int32_t, std::unique_ptr<ViewedDocument>> docs;
    return docs;
}

CZarelDoc &document(std::int32_t layers) {
    auto &slot = documents()[layers];
    if (!slot) {
        slot = std::make_unique<ViewedDocument>();
        layeredPaper(slot->doc, kPaper, layers, kContent);
    }
    return slot->doc;
}

// Point i of the path, with a pressure that varies along it.
StrokePoint pathPoint(const std::vector<Point> &path, std::size_t i) {
    const Point p = path[i % path.size()];
    return {p.x * 65536, p.y * 65536, 0x8000 + static_cast<std::int32_t>((i * 997) % 0x8000)};
}

void strokePoint(benchmark::State &state, std::int32_t layers, std::int32_t radius) {
    usePen(document(layers), radius);
    const std::vector<Point> path = wavePath(kPathBox, 3);
    timeStrokePoints(
        state, document(layers), [&path](std::size_t i) { return pathPoint(path, i); },
        kStrokeLength);
}

// The recomposite of a rectangle of the size one point changes, alone.
void compositeOnly(benchmark::State &state, std::int32_t layers, std::int32_t radius) {
    CZarelDoc &doc = document(layers);
    Paper &paper = *doc.paper();
    const std::vector<Point> path = wavePath(kPathBox, 3);
    const std::int32_t side = 2 * radius + 3 + 2;
    Latencies latencies;
    std::size_t i = 0;
    for (auto _ : state) {
        const Point p = path[++i % path.size()];
        Box rect{p.x - side / 2, p.y - side / 2, side, side};
        const auto start = Latencies::Clock::now();
        paper.compositor().composeRect(*paper.composite(), rect);
        latencies.add(start, state);
    }
    state.SetItemsProcessed(state.iterations());
    latencies.report(state);
}

} // namespace

int main(int argc, char **argv) {
    for (const std::int32_t layers : {10, 50})
        for (const std::int32_t radius : {5, 100}) {
            const std::string suffix =
                "/layers:" + std::to_string(layers) + "/radius:" + std::to_string(radius);
            registerTimed("document/strokePoint" + suffix, strokePoint, layers, radius);
            registerTimed("composite/pointRect" + suffix, compositeOnly, layers, radius);
        }
    return runStrokeBenchmarks(argc, argv, penFrame(), [] { documents().clear(); });
}
