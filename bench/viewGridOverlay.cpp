// The grid and guide overlay of a 1920 x 1080 canvas view at 100 %, with a dense grid
// (5 pixels, turned 30 degrees) and 100 guides at many angles, as the view keeps them: the
// grid and guide overlays and the overlay canvas that blends them over the window.
// - scrollStep: the view scrolls by 8 pixels; the grid and guides are projected again through
//   the new mapping, plotted into the overlay canvas and blended over the window. Beside it,
//   QPainter::drawLines of the same segments into a cleared image and one drawImage of that
//   image over the window. Aim: within 1.5 times the peer.
// - cachedRepaint: a repaint with nothing changed only blends the cached overlay; beside it,
//   the peer's drawImage alone. Aim: within 1.2 times.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a scroll step 3.49 ms against
// 14.7 ms (0.24); a cached repaint 0.652 against 0.678 ms (0.96). Both aims are met.
#include "core/tools/gridBasis.h"
#include "core/tools/paperWindowMap.h"
#include "gui/view/gridOverlay.h"
#include "gui/view/guideOverlay.h"
#include "gui/view/overlayCanvas.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using namespace morvane;

constexpr std::int32_t kWidth = 1920, kHeight = 1080;
constexpr std::uint32_t kGridColor = 0x0000FF; // 0x00BBGGRR
constexpr std::uint32_t kGuideColor = 0xFF0000;

[[noreturn]] void fail(const char *why) {
    std::fprintf(stderr, "viewGridOverlay: %s\n", why);
    std::abort();
}

struct Overlay {
    std::vector<GuideLine> guides;
    GridOverlay grid;
    GuideOverlay guideOverlay;
    OverlayCanvas canvas;
    GridBasis frame;
    PaperWindowMap map;
    // What the overlay is blended onto: the window.
    QImage window{kWidth, kHeight, QImage::Format_RGB32};
    std::int32_t direction = 8;

    Overlay() {
        window.fill(QColor(128, 128, 128));
        GridSettings s;
        s.type = 3;
        s.lenX = s.lenY = 5;
        s.degX = s.degY = 30;
        frame = GridBasis::fromSettings(s);
        frame.width = kWidth;
        frame.height = kHeight;
        grid.setColor(kGridColor);
        grid.setAlpha(128);
        grid.setShown(true);
        // Guides through the paper's middle at angles a few degrees apart.
        for (int i = 0; i < 100; ++i) {
            const double a = i * 3.7 * std::numbers::pi / 180.0;
            guides.push_back({static_cast<float>(1500 + 10 * i), static_cast<float>(1200 + 6 * i),
                              static_cast<float>(std::cos(a) * 100),
                              static_cast<float>(std::sin(a) * 100)});
        }
        guideOverlay.setList(&guides);
        guideOverlay.setColor(kGuideColor);
        guideOverlay.setAlpha(255);
        guideOverlay.setShown(true);
        guideOverlay.setClip(Rect{0, 0, kWidth, kHeight});
        canvas.addPlane(&grid);
        canvas.addPlane(&guideOverlay);
        canvas.setSize(kWidth, kHeight);
        // The paper scrolled so that its middle is in the window.
        map.m[2] = -1000;
        map.m[5] = -900;
        project();
        if (!grid.isVisible() || guideOverlay.reproject() != 100)
            fail("the overlays have nothing to draw");
        blend();
    }

    void project() {
        grid.project(frame, 3, map);
        guideOverlay.setMap(map, true);
        guideOverlay.reproject();
    }

    // The scroll step: the new mapping, the projection of the grid and guides, and the blend.
    void scroll() {
        map.m[2] += direction;
        direction = -direction;
        project();
        blend();
    }

    void blend() {
        if (canvas.render() <= 0)
            fail("the overlay canvas drew nothing");
        QPainter painter(&window);
        canvas.composite(painter, QRect(0, 0, kWidth, kHeight), false);
    }

    // The same segments as lines for QPainter::drawLines, through pixel centres.
    void segments(std::vector<QLineF> &gridLines, std::vector<QLineF> &guideLines) const {
        const auto line = [](float x0, float y0, float x1, float y1) {
            return QLineF(std::floor(x0) + 0.5, std::floor(y0) + 0.5, std::floor(x1) + 0.5,
                          std::floor(y1) + 0.5);
        };
        gridLines.clear();
        guideLines.clear();
        for (const GridLineFamily *family : {&grid.lines().family1(), &grid.lines().family2()})
            if (family->valid())
                for (const GridSegment &s : family->segments())
                    gridLines.push_back(line(s.x0, s.y0, s.x1, s.y1));
        for (const ProjectedGuide &p : guideOverlay.projected())
            if (p.count > 0)
                guideLines.push_back(line(p.x0, p.y0, p.x1, p.y1));
    }
};

Overlay &overlay() {
    static Overlay o;
    return o;
}

// The peer: the lines drawn by QPainter into a cleared image, then that image over the window.
struct Peer {
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    QImage window{kWidth, kHeight, QImage::Format_RGB32};
    std::vector<QLineF> gridLines, guideLines;

    Peer() {
        window.fill(QColor(128, 128, 128));
        overlay().segments(gridLines, guideLines);
    }

    void draw() {
        image.fill(0);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(QColor(255, 0, 0, 128));
        painter.drawLines(gridLines.data(), static_cast<int>(gridLines.size()));
        painter.setPen(QColor(0, 0, 255, 255));
        painter.drawLines(guideLines.data(), static_cast<int>(guideLines.size()));
    }

    void blend() {
        QPainter painter(&window);
        painter.drawImage(0, 0, image);
    }
};

// The overlay and the peer's image draw the same lines: the two line drawers round some
// pixels of a slanted line to the next column or row, so but for a few rows (1 %) every row
// lights the same number of pixels within 2 %, the whole image within 0.5 %, and where both lit a
// pixel with the same alpha the window shows the same colour within a level.
void checkSameOutput() {
    Overlay &o = overlay();
    Peer peer;
    peer.draw();
    peer.blend();
    QImage ours(kWidth, kHeight, QImage::Format_RGB32);
    ours.fill(QColor(128, 128, 128));
    {
        QPainter painter(&ours);
        o.canvas.composite(painter, QRect(0, 0, kWidth, kHeight), false);
    }
    const QImage &surface = o.canvas.surface();
    long litOurs = 0, litPeer = 0, rowsOff = 0, off = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(surface.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(peer.image.constScanLine(y));
        long rowA = 0, rowB = 0;
        for (int x = 0; x < kWidth; ++x) {
            const bool litA = qAlpha(a[x]) != 0, litB = qAlpha(b[x]) != 0;
            rowA += litA ? 1 : 0;
            rowB += litB ? 1 : 0;
            if (litA && litB && qAlpha(a[x]) == qAlpha(b[x])) {
                const QRgb p = ours.pixel(x, y), q = peer.window.pixel(x, y);
                off += std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qBlue(p) - qBlue(q)) > 1;
            }
        }
        rowsOff += std::abs(rowA - rowB) * 50 > std::max(rowB, 100L) ? 1 : 0;
        litOurs += rowA;
        litPeer += rowB;
    }
    if (litPeer < kWidth * kHeight / 10)
        fail("the overlay lit too few pixels for a dense grid");
    if (rowsOff * 100 > kHeight || std::abs(litOurs - litPeer) * 200 > litPeer)
        fail("the overlay and QPainter drew different lines");
    if (off != 0)
        fail("the overlay and QPainter blend to different colours");
}

void scrollStep(benchmark::State &state) {
    Overlay &o = overlay();
    for (auto _ : state) {
        o.scroll();
        benchmark::ClobberMemory();
    }
}

void peerScrollStep(benchmark::State &state) {
    Peer peer;
    for (auto _ : state) {
        peer.draw();
        peer.blend();
        benchmark::ClobberMemory();
    }
}

void cachedRepaint(benchmark::State &state) {
    Overlay &o = overlay();
    o.blend();
    for (auto _ : state) {
        o.blend();
        benchmark::ClobberMemory();
    }
}

void peerCachedRepaint(benchmark::State &state) {
    Peer peer;
    peer.draw();
    for (auto _ : state) {
        peer.blend();
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    checkSameOutput();
    benchmark::RegisterBenchmark("overlay/scrollStep", scrollStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QPainter/scrollStep", peerScrollStep)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("overlay/cachedRepaint", cachedRepaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QPainter/cachedRepaint", peerCachedRepaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
