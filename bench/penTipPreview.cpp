// The pen-tip window's preview during a radius drag: each step sets the radius in the window
// (the field's value, the tip's cached rendering dropped, the preview part drawn anew into the
// window's back buffer) at about 5, 50 and 500 pixels, beside the pen-tip engine rendering the
// same dab alone into an image of the preview's size. The two are checked to give the same
// pixels before anything is timed. Aim: the window adds under 20 % to the engine's dab at each
// radius. A third figure adds the window's paint after every step (the window shows the
// preview at its next paint, so the steps of a drag that arrive before one paint share it).
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): the window over the engine's
// dab at radius 5 1.45 against 1.18 us (1.23: the aim is missed), at 50 27.9 against 28.0 us, at
// 500 1.39 against 1.41 ms; with the window's paint after every step 27.1 us, 40.2 us and 1.44 ms.
#include "benchToolFrame.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/previewPenShape.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/uiframe/dockWndDefault.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace morvane;

struct PenWindow {
    QApplication &app_ = benchToolApp();
    PenWnd pen;
    // The preview's background: its corner under a dab of the smallest radius.
    std::uint32_t background = 0;
    PenWindow() {
        DockWndDefault record;
        record.index = PenWnd::kIndex;
        record.title = "ペン先";
        pen.create(nullptr, nullptr, record);
        pen.show();
        // On the screen and painted once, as the window is when the user drags its radius.
        QApplication::processEvents();
        pen.setShapeParam(PenWnd::kRadius, 10);
        background = *pen.previewImage().pixel32(0, 0);
    }
};

// The radius of step i of a drag just below r pixels, in hundredths (500 pixels is the
// largest the preview shows).
std::int32_t dragRadius(std::int64_t pixels, std::int64_t i) {
    return static_cast<std::int32_t>(pixels * 100 - (i % 8) * 10);
}

// The engine's own dab of the window's tip into a fresh image of the preview's size.
bool engineDab(const PenShapeObj &tip, DibDC32 &image, std::uint32_t background,
               PenIconRenderer &engine, PreviewPenShape &shown) {
    image.fillAll(background);
    if (!engine.setTarget(&image) || !shown.assign(tip))
        return false;
    shown.params.options.curve = 1;
    return engine.setShape(shown, 0);
}

void BM_WindowPreview(benchmark::State &state) {
    PenWindow w;
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            w.pen.setShapeParam(PenWnd::kRadius, dragRadius(state.range(0), i++)));
    state.SetItemsProcessed(state.iterations());
}

void BM_WindowPreviewPainted(benchmark::State &state) {
    PenWindow w;
    std::int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            w.pen.setShapeParam(PenWnd::kRadius, dragRadius(state.range(0), i++)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineAlone(benchmark::State &state) {
    PenWindow w;
    const DibDC32 &shown = w.pen.previewImage();
    DibDC32 image;
    image.create(shown.width, shown.height, true);
    PenIconRenderer engine(nullptr);
    PreviewPenShape tip;
    PreviewPenShape scratch;
    tip.assign(w.pen.editedTip());
    std::int64_t i = 0;
    for (auto _ : state) {
        tip.params.shape.radius = dragRadius(state.range(0), i++);
        tip.clearIconCache();
        benchmark::DoNotOptimize(engineDab(tip, image, w.background, engine, scratch));
    }
    state.SetItemsProcessed(state.iterations());
}

// The window's preview and the engine's dab agree pixel for pixel at every radius measured.
bool samePixels() {
    PenWindow w;
    for (const std::int64_t pixels : {5, 50, 500}) {
        if (!w.pen.setShapeParam(PenWnd::kRadius, dragRadius(pixels, 3)))
            return false;
        const DibDC32 &shown = w.pen.previewImage();
        DibDC32 image;
        if (!image.create(shown.width, shown.height, true))
            return false;
        PenIconRenderer engine(nullptr);
        PreviewPenShape scratch;
        if (!engineDab(w.pen.editedTip(), image, w.background, engine, scratch))
            return false;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (*shown.pixel32(x, y) != *image.pixel32(x, y))
                    return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!samePixels()) {
        std::fprintf(stderr, "the pen-tip preview and the engine's dab differ\n");
        return 1;
    }
    for (const int pixels : {5, 50, 500}) {
        benchmark::RegisterBenchmark("RadiusDrag/window", BM_WindowPreview)->Arg(pixels);
        benchmark::RegisterBenchmark("RadiusDrag/engine", BM_EngineAlone)->Arg(pixels);
        benchmark::RegisterBenchmark("RadiusDrag/windowPainted", BM_WindowPreviewPainted)
            ->Arg(pixels);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
