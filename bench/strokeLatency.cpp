// Time from a tablet event at a real 1920 x 1080 canvas view in brush mode to the changed
// rectangle in the view's back buffer: 4000 x 3000 paper, 10 layers of translucent content,
// pens of radius 20 and 200 pixels, at 100 %, 33 % and rotated by 30 degrees. Every event
// recomposites and repaints (the redraw throttle is made due at each point), so the figures
// are the latency of one pen movement. Reported as 50th and 99th percentiles. Beside them, the
// document's own point-to-recomposite time: a twin document with the same layers and no view
// is given the very points the view sent, after each event, so both do the same work on the
// same state and the per-event difference is what the view adds. The peer of each event does the
// same work without the view: the twin's dabs into its layer and its recomposite, then
// QPainter::drawImage of the event's window rectangle from the twin's composite (the one that
// recomposite wrote) with the view's transform (peer_p50_ms, peer_p99_ms); before timing, the
// two documents' composites must be the same pixels. drawImage of the same rectangles alone is
// timed beside. The outside baseline (qpainter_p50_ms, qpainter_p99_ms) is QPainter alone doing
// the same event's work on ten paper-size layers: the round dabs' footprint painted into the
// active layer (the rectangle it changes is checked, before timing, against the one the
// document's dabs changed), the ten layers recomposited there and the window rectangle drawn.
// Aim: p99 under 8 ms (a 120 Hz pen) at radius 200, under 2 ms at radius 20.
//
// Measured (Release, one run each). Under a load of 4 to 6: radius 20 at 100 % p50 0.081 / p99
// 0.25 ms (QPainter 0.043 / 0.28), at 33 % 0.13 / 2.13, rotated 0.10 / 0.72; radius 200 at 100 %
// p50 0.60 / p99 1.18 ms (QPainter 1.30 / 2.19), at 33 % 1.03 / 3.91, rotated 1.58 / 6.16. Both
// aims are met at 100 %; at 33 % radius 20 is a tenth of a millisecond over. Under a load of
// about 17 with builds running, at 100 %: radius 20 p50 0.109 / p99 7.80 ms, QPainter 0.061 /
// 2.07 ms; radius 200 p50 1.60 / p99 11.7 ms, QPainter 2.39 / 8.93 ms: the p99 is then the
// machine's, QPainter's as much as ours.
//
// With small composites kept on the calling thread (a thread of the pool is given about a
// millisecond of work at least), at 100 %, 8 cores, one run each. Quiet (load 3): radius 200
// p50 1.25 / p99 2.76 ms, before 0.67 / 1.28 (QPainter p99 2.9-3.3); radius 20 p50 0.068 / p99
// 0.31 ms, unchanged (its rectangle stayed on one thread before too). Busy, 24 spinning loops
// beside the other work (load average rising past 15): radius 200 p50 1.05 / p99 2.38 ms,
// before 1.02 / 8.00, QPainter p99 12.0; radius 20 p99 8.12 ms, before 8.10, QPainter 4.1-6.2:
// at radius 20 the p99 is the calling thread's own wait for a core.
//
// With the stroke's copy of the layer in tiles, and the recomposite spread over the workers
// again while fewer tasks are ready to run than half the processors (a smaller share a thread
// then: an eighth of a millisecond), else kept on the calling thread. The machine was never
// quiet (load 19 to 21 from other builds); a quiet one was stood in for by running the program
// under the real-time policy (chrt -f 10), so that its threads, ours and QPainter's alike,
// find a core at once. At 100 %, one run each, p50 / p99 ms, QPainter beside:
//   spread (the quiet machine's path, forced for the figure): radius 200 1.05 / 1.69 and
//   1.12 / 1.79 (QPainter 2.48 / 3.68, 2.58 / 3.72); radius 20 0.093 / 0.26 and 0.106 / 0.29
//   (QPainter 0.063 / 0.37, 0.071 / 0.42);
//   on one thread (what the busy machine's count chose): radius 200 1.67 / 2.94 and
//   2.02 / 3.39 (QPainter 2.50 / 3.63, 2.75 / 4.13); radius 20 0.121 / 0.38 and 0.117 / 0.32
//   (QPainter 0.090 / 0.43, 0.080 / 0.37).
// Without the real-time policy at load 20: radius 200 2.27 / 6.40 (QPainter 3.72 / 22.7),
// radius 20 0.127 / 0.37 (QPainter 0.095 / 0.57). At radius 20 about three quarters of a
// step's instructions are the recomposite of its rectangle through the ten layers.
// On a quiet machine at last (load 0.3 to 0.5), no real-time policy, at 100 %, one run: radius
// 200 0.90 / 1.51 (QPainter 1.78 / 2.96), radius 20 0.074 / 0.22 (QPainter 0.053 / 0.30).
#include "benchStroke.h"
#include "benchView.h"
#include "gui/input/brushInput.h"
#include "gui/input/tabletInput.h"
#include "gui/modes/modeMngr.h"
#include "gui/view/zarelView.h"

#include <QBrush>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace morvane;

constexpr Size kPaper{4000, 3000};
constexpr Size kClient{1920, 1080};
constexpr Box kContent{500, 400, 3000, 2200};
// The path in client coordinates, well inside the window.
constexpr Box kPathBox{360, 240, 1200, 600};
constexpr std::size_t kStrokeLength = 300;
// Points of the first stroke drawn before timing, after which both documents are compared.
constexpr std::size_t kCheckedPoints = 5;

enum class Shown { Full, Third, Rotated };

const char *displayName(Shown d) {
    return d == Shown::Full ? "100%" : d == Shown::Third ? "33%" : "rotated30";
}

BenchPenFrame &penFrame() {
    static BenchPenFrame frame;
    return frame;
}

// The main frame as the tablet handling sees it: the one view paints, the brush is the tool.
struct Host : TabletHost, ModeMngrHost {
    CZarelView *view = nullptr;
    CZarelView *activePaintView() override { return view; }
    bool selectPenSide(bool) override { return true; }
    std::int32_t currentMode() override { return 1; }
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override {
        return view ? std::vector<ModeChangeTarget *>{view} : std::vector<ModeChangeTarget *>{};
    }
};

// The view's strokes go to its document as ever; the twin gets the same begins and ends at
// once and the moves when the benchmark asks, outside the timed event.
class TwinSender : public StrokeCommandTarget {
public:
    TwinSender(CZarelDoc &doc, CZarelDoc &twin) : doc_(doc), twin_(twin) {}
    bool cmdStrokeBegin(std::int32_t layer, const StrokePoint &point,
                        const StrokeFilterParams &params) override {
        const bool ok = doc_.cmdStrokeBegin(layer, point, params);
        return twin_.cmdStrokeBegin(layer, point, params) && ok;
    }
    bool cmdStrokeMove(std::int32_t layer, const StrokePoint &point) override {
        moves_.emplace_back(layer, point);
        return doc_.cmdStrokeMove(layer, point);
    }
    bool cmdStrokeEnd(std::int32_t layer, const StrokePoint &point) override {
        const bool ok = doc_.cmdStrokeEnd(layer, point);
        return replay() && twin_.cmdStrokeEnd(layer, point) && ok;
    }
    void prepareStrokeRedraw(std::int32_t scale) override {
        doc_.prepareStrokeRedraw(scale);
        twin_.prepareStrokeRedraw(scale);
    }
    // The moves the view sent since the last call, given to the twin.
    bool replay() {
        bool ok = true;
        for (const auto &[layer, point] : moves_)
            ok = twin_.cmdStrokeMove(layer, point) && ok;
        moves_.clear();
        return ok;
    }

private:
    CZarelDoc &doc_;
    CZarelDoc &twin_;
    std::vector<std::pair<std::int32_t, StrokePoint>> moves_;
};

struct Canvas {
    ModeMngr modes;
    Host host;
    CZarelDoc doc;
    CZarelDoc twin;
    // A document edits only while it has a view: the twin's is never shown or laid out, so it
    // has nothing to draw.
    std::unique_ptr<CZarelView> twinView;
    TwinSender sender{doc, twin};
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<TabletInput> tablet;
    QPointingDevice pen{"pen",
                        1,
                        QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                        1,
                        2};

    Canvas() {
        if (!modes.init({}))
            std::abort();
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&host);
        modes.setModeValue(nullptr, {1, 0}, true, false);
        BrushInput::installHandlers();
        view = openBenchView(doc, kClient);
        layeredPaper(doc, kPaper, 10, kContent);
        twinView = std::make_unique<CZarelView>(&twin);
        layeredPaper(twin, kPaper, 10, kContent);
        showBenchPaper(*view, kPaper);
        BrushInput::setTargetProvider([this](CZarelView &) { return &sender; });
        host.view = view.get();
        tablet = std::make_unique<TabletInput>(host, 3);
        tablet->install();
        BrushInput::setTablet(tablet.get());
        QTabletEvent near(QEvent::TabletEnterProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0,
                          0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &near);
    }
    ~Canvas() {
        BrushInput::setTargetProvider(nullptr);
        BrushInput::setTablet(nullptr);
        tablet.reset();
        view.reset();
        twinView.reset();
        CZarelView::services() = {};
    }

    void show(Shown display) {
        view->setViewAngle(display == Shown::Rotated ? std::numbers::pi / 6 : 0.0);
        view->setZoomLevel(display == Shown::Third ? 6 : 9);
        view->redrawNow(true, false, false);
        while (view->paintPendingSmooth()) {
        }
    }

    // The pen's button as the system reports it: the press arms the view for the tablet, the
    // release ends the stroke at the pen's last sample.
    void button(QEvent::Type type, Point at) {
        const QPoint p(at.x, at.y);
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void move(Point at, double pressure) {
        const QPointF global = view->viewport()->mapToGlobal(QPointF(at.x + 0.25, at.y + 0.5));
        const QPointF local = global - QPointF(view->mapToGlobal(QPoint(0, 0)));
        QTabletEvent e(QEvent::TabletMove, &pen, local, global, pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::NoButton, Qt::LeftButton);
        QApplication::sendEvent(view->windowHandle(), &e);
    }

    // The view's transform from paper to client pixels.
    QTransform paperToClient() const {
        const auto paper = [this](std::int32_t x, std::int32_t y) {
            const Point p = view->renderer.viewToPaper(Point{x * 65536, y * 65536});
            return QPointF(p.x / 65536.0, p.y / 65536.0);
        };
        const QPointF o = paper(0, 0), ex = paper(1000, 0) - o, ey = paper(0, 1000) - o;
        const QTransform clientToPaper(ex.x() / 1000, ex.y() / 1000, ey.x() / 1000, ey.y() / 1000,
                                       o.x(), o.y());
        return clientToPaper.inverted();
    }

    // A document's composite, wrapped where it lies: what the document recomposites shows.
    static QImage compositeOf(CZarelDoc &d) {
        XDib32 &p = *d.paper()->composite();
        return QImage(p.getPixelPtr(0, 0), p.width, p.height, p.stride, QImage::Format_ARGB32);
    }
    QImage composite() { return compositeOf(doc); }
    // The composite the twin's own strokes recomposite: the peer's source.
    QImage twinComposite() { return compositeOf(twin); }
};

std::unique_ptr<Canvas> &canvasSlot() {
    static std::unique_ptr<Canvas> c;
    return c;
}

Canvas &canvas() {
    std::unique_ptr<Canvas> &c = canvasSlot();
    if (!c)
        c = std::make_unique<Canvas>();
    return *c;
}

// The window rectangle a segment from a to b repaints: its box grown by the pen's radius on the
// screen.
QRect segmentWindow(Point a, Point b, double reach) {
    return QRectF(QPointF(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach),
                  QPointF(std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach))
        .toAlignedRect();
}

// The view's transform both ways, the inverse worked out once.
struct ViewTransform {
    explicit ViewTransform(const QTransform &paperToClient)
        : toClient(paperToClient), toPaper(paperToClient.inverted()) {}
    QTransform toClient;
    QTransform toPaper;
};

// QPainter::drawImage of a window rectangle from the composite with the view's transform and
// smoothing.
void drawWindow(QImage &target, const QImage &source, const ViewTransform &view, QRect window) {
    const QRect paper = view.toPaper.mapRect(QRectF(window)).toAlignedRect().adjusted(-1, -1, 1, 1);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(window);
    painter.setTransform(view.toClient);
    painter.drawImage(paper.topLeft(), source, paper);
    painter.end();
    benchmark::ClobberMemory();
}

// The outside baseline: the same stroke drawn by QPainter alone. Ten paper-size layers with
// translucent content over the same area, the active one in the middle; each event paints the
// dabs' footprint (the capsule the segment's round dabs cover, inscribed in the rectangle the
// document's dabs changed) into the active layer, antialiased, recomposites that rectangle
// from the ten layers over white, and draws the event's window rectangle from the composite
// with the view's transform.
class PainterStroke {
public:
    PainterStroke() : composite_(kPaper.w, kPaper.h, QImage::Format_ARGB32_Premultiplied) {
        composite_.fill(Qt::white);
        for (std::int32_t l = 0; l < kLayers; ++l) {
            layers_.emplace_back(kPaper.w, kPaper.h, QImage::Format_ARGB32_Premultiplied);
            QImage &layer = layers_.back();
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            QLinearGradient paint(kContent.x, kContent.y, kContent.x + kContent.w,
                                  kContent.y + kContent.h);
            paint.setColorAt(0, QColor::fromHsv(l * 36, 200, 220, 160));
            paint.setColorAt(1, QColor::fromHsv(l * 36 + 18, 120, 120, 110));
            painter.fillRect(QRect(kContent.x, kContent.y, kContent.w, kContent.h), paint);
        }
        recomposite(QRect(0, 0, kPaper.w, kPaper.h));
    }

    // Paints the footprint that covers `changed` along a move of (dx, dy), and recomposites it.
    void paint(const Box &changed, double dx, double dy) {
        const QRectF box(changed.x, changed.y, changed.w, changed.h);
        const double r = std::min(box.width(), box.height()) / 2;
        const QRectF ends = box.adjusted(r, r, -r, -r);
        // The segment runs along the box's diagonal that has the move's direction.
        const bool falling = (dx >= 0) == (dy >= 0);
        const QPointF a = falling ? ends.topLeft() : ends.bottomLeft();
        const QPointF b = falling ? ends.bottomRight() : ends.topRight();
        QPainter painter(&layers_[kLayers / 2]);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The round dabs at both ends, and the band between them (none for a dab alone).
        // Each paint in another ink, so that it changes every pixel it covers.
        const QColor ink = QColor::fromHsv(static_cast<int>(paints_++ * 37 % 360), 200, 160);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(a, r, r);
        painter.drawEllipse(b, r, r);
        if (a != b) {
            painter.setPen(QPen(ink, 2 * r, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(a, b);
        }
        painter.end();
        recomposite(box.toAlignedRect());
    }

    const QImage &composite() const { return composite_; }
    const QImage &activeLayer() const { return layers_[kLayers / 2]; }

private:
    static constexpr std::int32_t kLayers = 10;

    void recomposite(const QRect &area) {
        QPainter painter(&composite_);
        painter.fillRect(area, Qt::white);
        for (const QImage &layer : layers_)
            painter.drawImage(area.topLeft(), layer, area);
    }

    std::vector<QImage> layers_;
    QImage composite_;
    std::uint32_t paints_ = 0;
};

PainterStroke &painterStroke() {
    static PainterStroke stroke;
    return stroke;
}

// The box of the pixels that differ between two images of one size; empty when none do.
QRect changedBox(const QImage &before, const QImage &after) {
    QRect box;
    for (std::int32_t y = 0; y < before.height(); ++y) {
        const auto *a = reinterpret_cast<const std::uint32_t *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const std::uint32_t *>(after.constScanLine(y));
        for (std::int32_t x = 0; x < before.width(); ++x)
            if (a[x] != b[x])
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

double pressureAt(std::size_t i) {
    return 0.4 + 0.5 * static_cast<double>((i * 37) % 100) / 100.0;
}

void tabletToBackBuffer(benchmark::State &state, Shown display, std::int32_t radius) {
    Canvas &c = canvas();
    penFrame().view = c.view.get();
    usePen(c.doc, radius);
    usePen(c.twin, radius);
    c.show(display);
    const std::vector<Point> path = wavePath(kPathBox, 4);
    const ViewTransform transform(c.paperToClient());
    const QImage composite = c.twinComposite();
    QImage window(kClient.w, kClient.h, QImage::Format_ARGB32);
    window.fill(Qt::gray);
    const double reach = radius * c.view->renderer.scale / 65536.0 + 2;
    Latencies latencies, document, adds, peer, painter;
    std::size_t i = 0;
    std::size_t inStroke = 0;
    const auto begin = [&] {
        c.button(QEvent::MouseButtonPress, path[i % path.size()]);
        c.move(path[i % path.size()], pressureAt(i));
        c.sender.replay();
    };
    begin();
    if (!BrushInput::of(*c.view).stroke().isStrokeActive()) {
        state.SkipWithError("the tablet did not begin a stroke");
        return;
    }
    // The first points, untimed: both documents must have composited the same pixels, or the
    // peer would be timed on other work.
    for (; inStroke < kCheckedPoints; ++inStroke) {
        ++i;
        c.move(path[i % path.size()], pressureAt(i));
        c.sender.replay();
    }
    if (c.composite() != composite) {
        state.SkipWithError("the twin's composite differs from the view's document's");
        c.button(QEvent::MouseButtonRelease, path[i % path.size()]);
        penFrame().view = nullptr;
        return;
    }
    // The outside baseline paints the rectangle the document's dabs changed at each event.
    PainterStroke &painted = painterStroke();
    QImage painterWindow(kClient.w, kClient.h, QImage::Format_ARGB32);
    painterWindow.fill(Qt::gray);
    const auto paintStep = [&](Point from, Point to) {
        Box changed;
        if (!c.twin.cmdMngr().stepRect(changed))
            return false;
        const QPointF move = transform.toPaper.map(QPointF(to.x, to.y)) -
                             transform.toPaper.map(QPointF(from.x, from.y));
        painted.paint(changed, move.x(), move.y());
        drawWindow(painterWindow, painted.composite(), transform, segmentWindow(from, to, reach));
        return true;
    };
    // Untimed, the next point that places dabs: the peer's paint must change the same rectangle
    // of its layer as the document's dabs changed of theirs (within its antialiased edge).
    {
        const QImage before = painted.activeLayer().copy();
        Box changed;
        bool stepped = false;
        while (!stepped && inStroke + 1 < kStrokeLength) {
            const Point from = path[i % path.size()];
            ++i;
            ++inStroke;
            c.move(path[i % path.size()], pressureAt(i));
            c.sender.replay();
            stepped = c.twin.cmdMngr().stepRect(changed) && paintStep(from, path[i % path.size()]);
        }
        const QRect ours(changed.x, changed.y, changed.w, changed.h);
        const QRect theirs = changedBox(before, painted.activeLayer());
        if (!stepped)
            state.SkipWithError("the twin document placed no dabs");
        else if (!ours.adjusted(-2, -2, 2, 2).contains(theirs) ||
                 !theirs.adjusted(-2, -2, 2, 2).contains(ours))
            state.SkipWithError("the QPainter footprint differs from the document's");
    }
    for (auto _ : state) {
        if (++inStroke == kStrokeLength) {
            c.button(QEvent::MouseButtonRelease, path[i % path.size()]);
            ++i;
            begin();
            inStroke = 0;
        }
        const Point from = path[i % path.size()];
        ++i;
        const Point at = path[i % path.size()];
        auto start = Latencies::Clock::now();
        c.move(at, pressureAt(i));
        const double viewed = latencies.record(start);
        state.SetIterationTime(viewed / 1000.0);
        start = Latencies::Clock::now();
        if (!c.sender.replay()) {
            state.SkipWithError("the twin document refused a point");
            break;
        }
        const double documentMs = document.record(start);
        adds.record(viewed - documentMs);
        start = Latencies::Clock::now();
        drawWindow(window, composite, transform, segmentWindow(from, at, reach));
        peer.record(
            documentMs +
            std::chrono::duration<double, std::milli>(Latencies::Clock::now() - start).count());
        start = Latencies::Clock::now();
        paintStep(from, at);
        painter.record(start);
    }
    c.button(QEvent::MouseButtonRelease, path[i % path.size()]);
    penFrame().view = nullptr;
    state.SetItemsProcessed(state.iterations());
    state.counters["adds_mean_ms"] = adds.mean();
    state.counters["doc_mean_ms"] = document.mean();
    latencies.report(state);
    document.report(state, "doc_");
    adds.report(state, "adds_");
    peer.report(state, "peer_");
    painter.report(state, "qpainter_");
    state.counters["qpainter_mean_ms"] = painter.mean();
    state.counters["mean_ms"] = latencies.mean();
}

// QPainter::drawImage of each point's window rectangle from the composite, with the view's
// transform and smoothing.
void painterRect(benchmark::State &state, Shown display, std::int32_t radius) {
    Canvas &c = canvas();
    c.show(display);
    const ViewTransform transform(c.paperToClient());
    const QImage source = c.composite();
    QImage target(kClient.w, kClient.h, QImage::Format_ARGB32);
    target.fill(Qt::gray);
    const std::vector<Point> path = wavePath(kPathBox, 4);
    const double reach = radius * c.view->renderer.scale / 65536.0 + 2;
    Latencies latencies;
    std::size_t i = 0;
    for (auto _ : state) {
        const Point a = path[i % path.size()];
        const Point b = path[++i % path.size()];
        const QRect window = segmentWindow(a, b, reach);
        const auto start = Latencies::Clock::now();
        drawWindow(target, source, transform, window);
        latencies.add(start, state);
    }
    state.SetItemsProcessed(state.iterations());
    latencies.report(state);
}

} // namespace

int main(int argc, char **argv) {
    for (const std::int32_t radius : {20, 200}) {
        const std::string pen = "/radius:" + std::to_string(radius);
        for (const Shown d : {Shown::Full, Shown::Third, Shown::Rotated}) {
            const std::string at = std::string("/") + displayName(d) + pen;
            registerTimed("view/tabletToBackBuffer" + at, tabletToBackBuffer, d, radius);
            registerTimed("drawImage/sameRect" + at, painterRect, d, radius);
        }
    }
    return runStrokeBenchmarks(argc, argv, penFrame(), [] { canvasSlot().reset(); });
}
