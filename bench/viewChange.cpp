// Changing what a 1920 x 1080 canvas view shows of a 4000 x 3000 paper, each until the new
// frame is in the view's back buffer: one zoom step (100 % <-> 150 %), one 15-degree step and
// a left-right flip. Beside each, QPainter::drawImage of the same visible pixels with the same
// transform into an image of the window's size.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a zoom step 1.17 ms against
// drawImage's 3.07 ms, a 15-degree step 0.68 against 7.78 ms, a flip 0.85 against 3.10 ms.
#include "benchPaper.h"
#include "benchView.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/paper.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <memory>
#include <numbers>

namespace {

using namespace morvane;

constexpr Size kPaper{4000, 3000};
constexpr Size kClient{1920, 1080};

struct Canvas {
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;

    Canvas() {
        view = openBenchView(doc, kClient);
        doc.newPaper(kPaper);
        paintBenchPaper(*doc.paper()->composite());
        showBenchPaper(*view, kPaper);
        finish();
    }

    // Paints the whole window and the rest of the smooth image as idle time would.
    void finish() {
        view->redrawNow(true, false, false);
        while (view->paintPendingSmooth()) {
        }
    }

    // A frame that did not change means the step was not drawn: the measure would be empty.
    std::size_t frameHash() {
        const QImage frame = view->grabDisplay();
        return qHashBits(frame.constBits(), static_cast<std::size_t>(frame.sizeInBytes()));
    }

    QImage visible() {
        XDib32 &p = *doc.paper()->composite();
        return QImage(p.getPixelPtr(0, 0), p.width, p.height, p.stride, QImage::Format_ARGB32);
    }
};

Canvas &canvas() {
    static Canvas c;
    return c;
}

void zoomStep(benchmark::State &state) {
    Canvas &c = canvas();
    c.view->setZoomLevel(9);
    std::int32_t direction = 1;
    const std::size_t before = c.frameHash();
    c.view->stepZoom(1);
    c.finish();
    if (c.frameHash() == before)
        state.SkipWithError("the zoom step drew nothing");
    c.view->stepZoom(-1);
    c.finish();
    for (auto _ : state) {
        c.view->stepZoom(direction);
        c.finish();
        direction = -direction;
    }
}

void rotateStep(benchmark::State &state) {
    Canvas &c = canvas();
    c.view->setZoomLevel(9);
    double angle = 0.0;
    const std::size_t before = c.frameHash();
    c.view->setViewAngle(std::numbers::pi / 12);
    c.finish();
    if (c.frameHash() == before)
        state.SkipWithError("the rotation drew nothing");
    c.view->setViewAngle(0.0);
    c.finish();
    for (auto _ : state) {
        angle = angle == 0.0 ? std::numbers::pi / 12 : 0.0;
        c.view->setViewAngle(angle);
        c.finish();
    }
    c.view->setViewAngle(0.0);
}

void flip(benchmark::State &state) {
    Canvas &c = canvas();
    c.view->setZoomLevel(9);
    for (auto _ : state) {
        c.view->setFlip(!c.view->isFlipped());
        c.finish();
    }
    c.view->setFlip(false);
}

// The same window of the paper drawn by QPainter: scale s around the centre, turned by
// degrees, mirrored when asked.
void painterFrame(benchmark::State &state, double scale, double degrees, bool mirror) {
    const QImage source = canvas().visible();
    QImage target(kClient.w, kClient.h, QImage::Format_ARGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.fillRect(target.rect(), QColor(0x80, 0x80, 0x80));
        QTransform t;
        t.translate(kClient.w / 2.0, kClient.h / 2.0);
        if (mirror)
            t.scale(-1, 1);
        t.rotate(-degrees);
        t.scale(scale, scale);
        t.translate(-kPaper.w / 2.0, -kPaper.h / 2.0);
        painter.setTransform(t);
        painter.drawImage(0, 0, source);
        painter.end();
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initBlendEngine(detectCpuLevel());
    benchmark::RegisterBenchmark("view/zoomStep", zoomStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("drawImage/zoomStep", painterFrame, 1.5, 0.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/rotate15", rotateStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("drawImage/rotate15", painterFrame, 1.0, 15.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/flip", flip)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("drawImage/flip", painterFrame, 1.0, 0.0, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The view goes before the application object.
    canvas().view.reset();
    return 0;
}
