// Repainting a 1920 x 1080 canvas view over a 4000 x 3000 paper at 100, 50, 33 and 150 % and
// rotated by 30 degrees, plainly and smoothed: a repaint from the kept smooth image, a repaint
// that rebuilds the smooth image of the visible area, and beside them QPainter::drawImage of
// the same visible pixels with the same filter, and QImage::scaled (smooth) for the rebuild.
// The idle case measures the view's idle step when nothing is pending.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a plain repaint at 100, 50,
// 33 and 150 % and rotated 0.48, 2.57, 2.03, 1.05 and 0.32 ms against drawImage's 2.68, 4.49,
// 4.01, 3.73 and 6.03 ms; smoothed 0.44, 0.49, 0.30, 0.44 and 0.44 ms against 2.43, 7.29, 5.28,
// 5.39 and 8.55 ms; the smooth rebuild 0.58, 19.3, 27.1, 6.25 and 14.2 ms against QImage::scaled's
// 0.71, 340, 620 and 6.49 ms (none rotated); the idle step 2.1 ns.
#include "benchPaper.h"
#include "core/base/dib32.h"
#include "gui/view/viewRenderer.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <numbers>

namespace {

using namespace morvane;

constexpr Size kPaper{4000, 3000};
constexpr Size kClient{1920, 1080};

Dib32 &paper() {
    static Dib32 image;
    if (!image.isValid()) {
        image.create(kPaper.w, kPaper.h, true);
        paintBenchPaper(image);
    }
    return image;
}

QImage paperImage() {
    Dib32 &p = paper();
    return QImage(p.getPixelPtr(0, 0), p.width, p.height, p.stride, QImage::Format_ARGB32);
}

class Host : public ViewHost {
public:
    bool hostAlive() const override { return true; }
    Size hostClientSize() const override { return kClient; }
    void hostSetScrollSizes(Size, Size, Size) override {}
    void hostScrollTo(Point) override {}
    void hostRequestRedraw(bool, bool) override {}
    void hostInvalidateRect(const Rect &, bool) override {}
    void hostPaintNow(const Rect &, bool) override {}
    bool hostFlipped() const override { return false; }
};

struct View {
    Host host;
    ViewRenderer renderer;
    Dib32 target;

    View(std::int32_t level, bool rotated, bool smooth) {
        renderer.bindPaperImage(&paper(), kPaper);
        renderer.init(&host, 0x808080);
        renderer.delayedDisplay = true;
        renderer.budgetMs = 1 << 30;
        renderer.setSmoothMode(smooth, 0);
        renderer.setZoomLevel(level, nullptr);
        if (rotated)
            renderer.setRotation(std::numbers::pi / 6, nullptr, nullptr);
        renderer.relayout();
        target.create(kClient.w, kClient.h, true);
    }

    void repaint() {
        const Rect all{0, 0, kClient.w, kClient.h};
        Rect outside[4];
        renderer.fillOutsidePaper(target, all, outside);
        Rect area = all;
        if (!renderer.drawSmooth(target, area)) {
            area = all;
            renderer.drawPaper(target, area);
        }
    }
};

void viewRepaint(benchmark::State &state, std::int32_t level, bool rotated, bool smooth,
                 bool rebuild) {
    View view(level, rotated, smooth);
    view.repaint();
    for (auto _ : state) {
        if (rebuild)
            view.renderer.invalidateSmoothImage();
        view.repaint();
        benchmark::ClobberMemory();
    }
}

// The same visible paper drawn by QPainter into an image of the window's size.
void painterRepaint(benchmark::State &state, std::int32_t level, bool rotated, bool smooth) {
    View view(level, rotated, smooth);
    const QImage source = paperImage();
    QImage target(kClient.w, kClient.h, QImage::Format_ARGB32);
    const double s = view.renderer.scale / 65536.0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.fillRect(target.rect(), QColor(0x80, 0x80, 0x80));
        if (!rotated) {
            const Box v = view.renderer.visiblePaperRect();
            const Rect w = view.renderer.visibleWindowRect();
            painter.drawImage(QRectF(w.left, w.top, w.right - w.left, w.bottom - w.top), source,
                              QRectF(v.x, v.y, v.w, v.h));
        } else {
            QTransform t;
            t.translate(kClient.w / 2.0, kClient.h / 2.0);
            t.rotate(-30);
            t.scale(s, s);
            t.translate(-kPaper.w / 2.0, -kPaper.h / 2.0);
            painter.setTransform(t);
            painter.drawImage(0, 0, source);
        }
        painter.end();
        benchmark::ClobberMemory();
    }
}

// QImage::scaled of the visible paper to its window size, smoothed.
void scaledRebuild(benchmark::State &state, std::int32_t level) {
    View view(level, false, true);
    const QImage source = paperImage();
    const Box v = view.renderer.visiblePaperRect();
    const Rect w = view.renderer.visibleWindowRect();
    for (auto _ : state) {
        QImage part = source.copy(v.x, v.y, v.w, v.h)
                          .scaled(w.right - w.left, w.bottom - w.top, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
        benchmark::DoNotOptimize(part.constBits());
    }
}

void idleStep(benchmark::State &state) {
    View view(7, true, true);
    view.repaint();
    for (auto _ : state) {
        // What the shell's idle driver asks every view: nothing pending, nothing done.
        Rect pending = view.renderer.pendingRect;
        if (view.renderer.pendingValid)
            view.renderer.drawSmooth(view.target, pending);
        benchmark::DoNotOptimize(view.renderer.pendingValid);
    }
}

struct Zoom {
    const char *name;
    std::int32_t level;
    bool rotated;
};
constexpr Zoom kZooms[] = {
    {"100", 9, false}, {"50", 7, false}, {"33", 6, false}, {"150", 10, false}, {"rot30", 9, true}};

int registerAll() {
    for (const Zoom &z : kZooms) {
        const std::string n = z.name;
        for (const bool smooth : {false, true}) {
            const std::string mode = smooth ? "smooth" : "plain";
            benchmark::RegisterBenchmark(("view/" + mode + "/" + n).c_str(), viewRepaint, z.level,
                                         z.rotated, smooth, false)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime();
            benchmark::RegisterBenchmark(("drawImage/" + mode + "/" + n).c_str(), painterRepaint,
                                         z.level, z.rotated, smooth)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime();
        }
        benchmark::RegisterBenchmark(("view/smoothRebuild/" + n).c_str(), viewRepaint, z.level,
                                     z.rotated, true, true)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        if (!z.rotated)
            benchmark::RegisterBenchmark(("scaled/smooth/" + n).c_str(), scaledRebuild, z.level)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime();
    }
    benchmark::RegisterBenchmark("view/idleStep", idleStep);
    return 0;
}

const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
