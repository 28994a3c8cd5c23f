// One drag step of the layer tools' live pictures, each until the document's composite holds
// the new picture. Transform: a 2000 x 2000 opaque layer turned by 12 degrees and scaled to
// 90 % about its centre, nearest neighbour and bilinear, redrawn into the document's preview
// layer and recomposited over the visible (whole) paper; beside it QPainter::drawImage of the
// same pixels through the same QTransform into a cleared image of the paper's size. Move: one
// layer of 20 on a 4000 x 3000 paper shown at an offset (the composite of the visible, whole,
// paper redone with the layer moved); beside it one recomposite of the same rectangle without
// the preview. Both sides of each run on the same worker threads where they have any.
// Aim: each step within 1.5x of its peer.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a transform step (nearest,
// linear) on 1 thread 22.7 and 24.6 ms, on 8 threads 13.9 and 14.3 ms, against QPainter's 8.19
// and 15.5 ms (8 threads: 1.70 and 0.92, so the aim is not met for nearest); a move step on 1
// thread 105 against 85.8 ms (1.22), on 8 threads 46.3 against 33.8 ms (1.37). The profile of
// the nearest step: about half of it is the kernel picking pixel by pixel, plane by plane.
//
// Later (8 threads, one run each; a thread of the pool now gets about a millisecond of work at
// least, which leaves this step's 2000 x 2000 warp spread as before). Quiet (load 3): nearest
// 4.20 ms against QPainter's 6.01, linear 5.54 against 12.3. Busy, 24 spinning loops beside the
// other work (load average rising past 15): nearest 21.3 against 11.4 ms (1.87; 1.78 before),
// linear 27.1 against 21.6 (1.25; 0.99 before): within 2x, the difference being the workers'
// wait for cores.
#include "gui/tools/transformPreview.h"
#include "benchStroke.h"
#include "benchView.h"
#include "core/base/xdib32.h"
#include "core/paper/layers/compositor.h"
#include "gui/doc/transformSource.h"
#include "platform/workerPool.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace morvane;

constexpr Size kLayer{2000, 2000};
constexpr Size kPaper{4000, 3000};
constexpr Size kClient{1920, 1080};
// A zoom at which the whole paper is in the window, so the visible rectangle is all of it.
constexpr std::int32_t kFitZoom = 6;

BenchPenFrame &frame() {
    static BenchPenFrame f;
    return f;
}

// Smooth colours, so that the two sides' different rounding of sample positions differs by
// little where it picks the neighbouring pixel.
std::uint8_t shade(std::int32_t x, std::int32_t y, std::int32_t plane) {
    return static_cast<std::uint8_t>(plane == 3 ? 255 : (x / 8 + y / 12 + plane * 60) & 255);
}

struct TransformCanvas {
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    QImage layer{kLayer.w, kLayer.h, QImage::Format_ARGB32_Premultiplied};
    Box source = Box::fromSize(kLayer);
    bool weighted = false;

    TransformCanvas() {
        view = openBenchView(doc, kClient);
        if (!doc.newPaper(kLayer))
            std::abort();
        Paper &paper = *doc.paper();
        BlkPlanes &planes = *paper.layers().at(paper.currentLayer())->image();
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kLayer.w));
        for (std::int32_t y = 0; y < kLayer.h; ++y) {
            auto *line = reinterpret_cast<std::uint32_t *>(layer.scanLine(y));
            for (std::int32_t x = 0; x < kLayer.w; ++x)
                line[x] = shade(x, y, 0) | shade(x, y, 1) << 8 | shade(x, y, 2) << 16 | 0xFF000000u;
            for (std::int32_t plane = 0; plane < 4; ++plane) {
                for (std::int32_t x = 0; x < kLayer.w; ++x)
                    row[static_cast<std::size_t>(x)] = shade(x, y, plane);
                planes.plane(plane)->writeRow(Point{0, y}, kLayer.w, row.data(),
                                              static_cast<std::uint32_t>(row.size()));
            }
        }
        frame().view = view.get();
        showBenchPaper(*view, kLayer);
        view->setZoomLevel(kFitZoom);
        if (!TransformPreview::prepare(doc, -1, true, source, weighted))
            std::abort();
    }

    // The frame of the source turned by degrees and scaled about its centre (16.16 corners).
    FrameCorners frameAt(double degrees) const {
        const double a = degrees * std::numbers::pi / 180.0, k = 0.9;
        const double c = std::cos(a) * k, s = std::sin(a) * k;
        const double cx = kLayer.w / 2.0, cy = kLayer.h / 2.0;
        const auto at = [&](double x, double y) {
            return Point{
                static_cast<std::int32_t>(std::lround((cx + c * (x - cx) - s * (y - cy)) * 65536)),
                static_cast<std::int32_t>(std::lround((cy + s * (x - cx) + c * (y - cy)) * 65536))};
        };
        return {at(0, 0), at(kLayer.w, 0), at(kLayer.w, kLayer.h), at(0, kLayer.h)};
    }

    QTransform transformOf(const FrameCorners &f) const {
        const std::array<double, 6> m = quadMatrix(source, f);
        return QTransform(m[0], m[3], m[1], m[4], m[2], m[5]);
    }

    QImage composite() {
        XDib32 &p = *doc.paper()->composite();
        return QImage(p.getPixelPtr(0, 0), p.width, p.height, p.stride, QImage::Format_ARGB32)
            .copy();
    }
};

// The canvases live while the application does.
std::unique_ptr<TransformCanvas> &transformSlot() {
    static std::unique_ptr<TransformCanvas> c;
    return c;
}

TransformCanvas &transformCanvas() {
    if (!transformSlot())
        transformSlot() = std::make_unique<TransformCanvas>();
    frame().view = transformSlot()->view.get();
    return *transformSlot();
}

// The painter's picture of one step: cleared to the paper colour, the layer drawn through t.
void paintStep(QImage &target, const QImage &layer, const QTransform &t, bool smooth) {
    target.fill(0xFFFFFFFFu);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setTransform(t);
    painter.drawImage(0, 0, layer);
}

// Both pictures agree but for the rounding of sample positions and the antialiased rim:
// nearly every pixel within a few levels.
bool samePicture(const QImage &a, const QImage &b) {
    std::int64_t far = 0, sum = 0;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        const auto *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (std::int32_t i = 0; i < a.width() * 4; ++i) {
            const std::int32_t d = std::abs(p[i] - q[i]);
            sum += d;
            far += d > 24 ? 1 : 0;
        }
    }
    const std::int64_t n = std::int64_t{a.width()} * a.height() * 4;
    return far * 100 < n && sum < n * 2;
}

std::int32_t interpolationOf(const benchmark::State &state) {
    return state.range(0) == 0 ? 1 : 2;
}

void checkTransform(TransformCanvas &c, std::int32_t interpolation, benchmark::State &state) {
    const FrameCorners f = c.frameAt(12.0);
    if (!TransformPreview::render(c.doc, c.source, f, false, interpolation, c.weighted)) {
        state.SkipWithError("the preview was not drawn");
        return;
    }
    QImage painted(kLayer.w, kLayer.h, QImage::Format_ARGB32);
    paintStep(painted, c.layer, c.transformOf(f), interpolation == 2);
    if (!samePicture(c.composite(), painted)) {
        std::fputs("the preview and the painter's picture differ\n", stderr);
        std::abort();
    }
}

void BM_TransformPreviewStep(benchmark::State &state) {
    const ScopedThreadCount workers(static_cast<std::size_t>(state.range(1)));
    TransformCanvas &c = transformCanvas();
    const std::int32_t interpolation = interpolationOf(state);
    checkTransform(c, interpolation, state);
    // Alternate two neighbouring frames, as a drag does.
    const FrameCorners frames[2] = {c.frameAt(12.0), c.frameAt(12.5)};
    std::size_t i = 0;
    for (auto _ : state) {
        if (!TransformPreview::render(c.doc, c.source, frames[++i & 1], false, interpolation,
                                      c.weighted)) {
            state.SkipWithError("the preview was not drawn");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TransformPainterStep(benchmark::State &state) {
    TransformCanvas &c = transformCanvas();
    const bool smooth = state.range(0) != 0;
    const QTransform transforms[2] = {c.transformOf(c.frameAt(12.0)),
                                      c.transformOf(c.frameAt(12.5))};
    QImage target(kLayer.w, kLayer.h, QImage::Format_ARGB32);
    std::size_t i = 0;
    for (auto _ : state) {
        paintStep(target, c.layer, transforms[++i & 1], smooth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

struct MoveCanvas {
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    Box visible;

    MoveCanvas() {
        view = openBenchView(doc, kClient);
        layeredPaper(doc, kPaper, 20, {300, 200, 3400, 2600});
        frame().view = view.get();
        showBenchPaper(*view, kPaper);
        view->setZoomLevel(kFitZoom);
        visible = view->renderer.visiblePaperRect();
    }

    bool preview(Point offset) {
        Box rect = visible;
        return doc.previewLayerMove(doc.paper()->currentLayer(), offset, &rect, 0);
    }
    bool recomposite() {
        Box rect = visible;
        Paper &p = *doc.paper();
        return p.compositor().composeRect(*p.composite(), rect);
    }
    std::vector<std::uint8_t> composite() {
        const XDib32 &p = *doc.paper()->composite();
        const auto *bits = p.getPixelPtr(0, 0);
        return {bits, bits + static_cast<std::size_t>(p.stride) * p.height};
    }
};

std::unique_ptr<MoveCanvas> &moveSlot() {
    static std::unique_ptr<MoveCanvas> c;
    return c;
}

MoveCanvas &moveCanvas() {
    if (!moveSlot())
        moveSlot() = std::make_unique<MoveCanvas>();
    frame().view = moveSlot()->view.get();
    return *moveSlot();
}

// The preview at no offset draws what the plain recomposite does; at an offset it differs.
void checkMove(MoveCanvas &c) {
    if (!c.recomposite())
        std::abort();
    const std::vector<std::uint8_t> plain = c.composite();
    if (!c.preview({0, 0}) || c.composite() != plain || !c.preview({7, 5}) ||
        c.composite() == plain) {
        std::fputs("the move preview and the recomposite differ\n", stderr);
        std::abort();
    }
}

void BM_MovePreviewStep(benchmark::State &state) {
    const ScopedThreadCount workers(static_cast<std::size_t>(state.range(0)));
    MoveCanvas &c = moveCanvas();
    checkMove(c);
    std::int32_t step = 0;
    for (auto _ : state) {
        ++step;
        if (!c.preview({8 + (step & 1), 5})) {
            state.SkipWithError("the preview was refused");
            break;
        }
    }
    c.preview({0, 0});
    c.doc.previewLayerMove(-1, {0, 0}, nullptr, 0);
    state.SetItemsProcessed(state.iterations());
}

void BM_MoveRecompositeStep(benchmark::State &state) {
    const ScopedThreadCount workers(static_cast<std::size_t>(state.range(0)));
    MoveCanvas &c = moveCanvas();
    for (auto _ : state)
        if (!c.recomposite()) {
            state.SkipWithError("the recomposite failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}

// "linear": 0 nearest neighbour, 1 bilinear; "threads": the worker threads of our side.
BENCHMARK(BM_TransformPreviewStep)
    ->ArgNames({"linear", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TransformPainterStep)
    ->ArgName("linear")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MovePreviewStep)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MoveRecompositeStep)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return runStrokeBenchmarks(argc, argv, frame(), [] {
        frame().view = nullptr;
        transformSlot().reset();
        moveSlot().reset();
    });
}
