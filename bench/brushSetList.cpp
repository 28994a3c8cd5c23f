// The brush-set window's icon list with 200 brushes, all cells on screen: its first paint at
// each icon size (the icon caches in the tips and the window's kept cells forgotten, so every
// brush icon is rendered and cached in its pen tip and every cell's size label drawn; the
// cells are kept by the paint after, and the brush names above them stay kept by the list
// part) beside the pen-tip
// engine rendering the same 200 dabs alone into its 48 x 48 target, the same first paint
// through the window's own paint (the window's colour and its other parts around the list),
// and its repaint once the icons are cached; and a redraw of the gradient window's list of 200
// gradients beside each gradient drawn alone into a cell-sized image. The window paints itself when
// shown and once more untimed before the first timing, so the font machinery's start-up and the
// label glyphs' first rasterising are behind the timed paints, as menus and windows have put them
// behind a running program's first paint of the list; the labels' own drawing stays in them. Aim:
// the first paint within 1.3 times the bare dabs, a cached repaint under 5 ms. Checked before
// timing: the repaints from the cached icons and from the kept cells give the same pixels as
// the first paint, the window's paint the same list, and every icon is, pixel for pixel, the
// grey of the engine's own dab.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run), icon kinds 0, 1 and 2: the
// first paint over the bare dabs 3.49 (8.46 against 2.25 ms), 1.25 (6.48 against 3.83 ms) and
// 1.18 (11.9 against 5.07 ms): the aim is not met for kind 0. The window's first paint 8.40,
// 4.09 and 7.20 ms; a cached repaint 0.32 to 0.37 ms. The gradient list 1.66 ms against 1.46 ms
// for the gradients alone.
#include "benchToolFrame.h"
#include "core/app/brushEnds.h"
#include "core/base/channel.h"
#include "gui/materials/brushIconPainter.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/dockWndDefault.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

using namespace morvane;

constexpr std::int32_t kBrushes = 200;
constexpr std::int32_t kGradients = 200;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_brushSetList: %s\n", what);
    std::abort();
}

class Host : public BrushSetHost, public GradListHost {
public:
    Host() {
        settings.userPath = std::filesystem::temp_directory_path().string();
        settings.methodFile.clear();
        settings.gradFile.clear();
    }
    BrushEnds &brushEnds() override { return ends; }
    AppProfile &profile() override { return settings; }
    PenMethodObj *editedBrush() override { return &ends.current(); }
    void useBrushTool() override {}
    void showStatus(const std::string &) override {}
    GradList &gradients() override { return list; }
    std::uint32_t foreground() override { return 0x000000; }
    std::uint32_t background() override { return 0xFFFFFF; }

    BrushEnds ends;
    AppProfile settings;
    GradList list;
};

// The brush-set window, wide enough to show all 200 cells at every icon size.
struct BrushWindow {
    QApplication &app_ = benchToolApp();
    Host host;
    MtdListWnd wnd{host};
    DibDC32 buffer;

    explicit BrushWindow(std::int32_t kind) {
        if (!wnd.createWindow(nullptr, nullptr, dockWndDefaults()[MtdListWnd::kWindowIndex]))
            fail("no brush-set window");
        PenMethodSet &set = wnd.set();
        // The built-in brushes again and again, each a little larger than the one before.
        const std::int32_t builtIn = set.count();
        for (std::int32_t i = builtIn; i < kBrushes; ++i) {
            PenMethodObj brush = *wnd.brushAt(i % builtIn);
            brush.tip.params.shape.radius += 37 * i;
            if (set.insertNew(set.count(), &brush) < 0)
                fail("cannot grow the set");
        }
        wnd.show();
        wnd.resize(1400, 900);
        QApplication::processEvents();
        wnd.setIconKind(kind);
        UIListPart *list = wnd.listPart();
        if (!list || list->count() != kBrushes || !buffer.create(wnd.width(), wnd.height(), true))
            fail("no list part");
        const Box last = list->cellBox(kBrushes - 1);
        if (last.y + last.h > list->listArea().y + list->listArea().h)
            fail("not every cell is on screen");
    }
    void forgetIcons() { wnd.forgetIcons(); }
    void paint() {
        UIListPart *list = wnd.listPart();
        list->draw(buffer, list->rect());
    }
    // The whole window as the screen gets it: the window's colour, then every part.
    void paintWindow() { wnd.parts.paint(buffer, {0, 0, buffer.width, buffer.height}); }
};

bool sameImages(const Dib32 &a, const Dib32 &b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (std::int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.pixel32(0, y), b.pixel32(0, y), static_cast<std::size_t>(a.width) * 4))
            return false;
    return true;
}

// Once per icon size: the repaint from the cached icons (which keeps the cells) and the one
// from the kept cells equal the first paint, and every brush's cached icon is, pixel for
// pixel, the grey of the engine's dab that the peer renders.
void check(BrushWindow &w) {
    w.forgetIcons();
    w.paint();
    DibDC32 first;
    first.create(w.buffer.width, w.buffer.height, true);
    std::memcpy(first.pixel32(0, 0), w.buffer.pixel32(0, 0),
                static_cast<std::size_t>(w.buffer.width) * w.buffer.height * 4);
    for (int repaint = 0; repaint < 2; ++repaint) {
        w.paint();
        if (!sameImages(first, w.buffer))
            fail("a cached repaint differs from the first paint");
    }
    BrushIconPainter bare;
    const std::int32_t side = w.wnd.iconSide();
    const std::int32_t off = (BrushIconPainter::kTargetSide - side) / 2;
    for (std::int32_t i = 0; i < kBrushes; ++i) {
        if (!bare.render(*w.wnd.brushAt(i), side, nullptr))
            fail("the engine rendered nothing");
        const Channel &icon = w.wnd.brushAt(i)->tip.iconImage;
        if (!icon.isValid() || icon.width != side || icon.height != side)
            fail("a brush has no cached icon");
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x) {
                const std::uint32_t p = *bare.target().pixel32(off + x, off + y);
                const std::uint32_t grey =
                    (19595 * ((p >> 16) & 0xFF) + 38469 * ((p >> 8) & 0xFF) + 7472 * (p & 0xFF)) >>
                    16;
                if (*icon.getPixelPtr(x, y) != grey)
                    fail("a cached icon is not the engine's dab");
            }
    }
}

void BM_FirstPaint(benchmark::State &state) {
    BrushWindow w(static_cast<std::int32_t>(state.range(0)));
    check(w);
    for (auto _ : state) {
        w.forgetIcons();
        w.paint();
    }
    state.SetItemsProcessed(state.iterations() * kBrushes);
}

// The first paint through the window's own paint: the list as above, and around it the
// window's colour and the other parts.
void BM_WindowFirstPaint(benchmark::State &state) {
    BrushWindow w(static_cast<std::int32_t>(state.range(0)));
    check(w);
    const Dib32 &list = w.buffer;
    DibDC32 alone;
    alone.create(list.width, list.height, true);
    std::memcpy(alone.pixel32(0, 0), list.pixel32(0, 0),
                static_cast<std::size_t>(list.width) * list.height * 4);
    w.forgetIcons();
    w.paintWindow();
    const Box r = w.wnd.listPart()->rect();
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        if (std::memcmp(alone.pixel32(r.x, y), list.pixel32(r.x, y),
                        static_cast<std::size_t>(r.w) * 4))
            fail("the window paints its list otherwise than the list alone");
    for (auto _ : state) {
        w.forgetIcons();
        w.paintWindow();
    }
    state.SetItemsProcessed(state.iterations() * kBrushes);
}

void BM_BareDabs(benchmark::State &state) {
    BrushWindow w(static_cast<std::int32_t>(state.range(0)));
    BrushIconPainter engine;
    const std::int32_t side = w.wnd.iconSide();
    for (auto _ : state)
        for (std::int32_t i = 0; i < kBrushes; ++i)
            benchmark::DoNotOptimize(engine.render(*w.wnd.brushAt(i), side, nullptr));
    state.SetItemsProcessed(state.iterations() * kBrushes);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first paint and the peer's 200 dabs in turns, each on this thread's processor clock, so
// that a loaded machine slows both alike; the counter first/bare is their ratio over the run.
void BM_FirstPaintOverBareDabs(benchmark::State &state) {
    BrushWindow w(static_cast<std::int32_t>(state.range(0)));
    check(w);
    BrushIconPainter engine;
    const std::int32_t side = w.wnd.iconSide();
    double paint = 0, dabs = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        w.forgetIcons();
        w.paint();
        const double painted = threadSeconds();
        for (std::int32_t i = 0; i < kBrushes; ++i)
            benchmark::DoNotOptimize(engine.render(*w.wnd.brushAt(i), side, nullptr));
        dabs += threadSeconds() - painted;
        paint += painted - start;
    }
    state.counters["first/bare"] = dabs > 0 ? paint / dabs : 0;
}

void BM_CachedRepaint(benchmark::State &state) {
    BrushWindow w(static_cast<std::int32_t>(state.range(0)));
    check(w);
    for (auto _ : state)
        w.paint();
    state.SetItemsProcessed(state.iterations() * kBrushes);
}

// The gradient window with 200 gradients, all on screen.
struct GradWindow {
    QApplication &app_ = benchToolApp();
    Host host;
    std::unique_ptr<GradListWnd> wnd;
    DibDC32 buffer;

    GradWindow() {
        for (std::int32_t i = 0; i < kGradients; ++i) {
            GradEntry e;
            e.gradient().setTwoColors(0xFF000000u | static_cast<std::uint32_t>(i * 0x010203),
                                      0xFFFFFFFFu - static_cast<std::uint32_t>(i), false);
            if (i % 3 == 0)
                e.gradient().insertStop(0x4000 + i * 50);
            if (host.list.insertCopy(host.list.count(), e) < 0)
                fail("cannot grow the gradient set");
        }
        wnd = std::make_unique<GradListWnd>(host);
        if (!wnd->createWindow(nullptr, nullptr, dockWndDefaults()[GradListWnd::kWindowIndex]))
            fail("no gradient window");
        wnd->show();
        wnd->resize(1400, 900);
        QApplication::processEvents();
        UIListPart *list = wnd->listPart();
        if (!list || list->count() != kGradients + 1 ||
            !buffer.create(wnd->width(), wnd->height(), true))
            fail("no gradient list");
    }
    void paint() {
        UIListPart *list = wnd->listPart();
        list->draw(buffer, list->rect());
    }
};

// Once: inside its frame, every cell the list drew is the gradient drawn alone into a
// cell-sized image, as the peer draws it.
void checkGradients(GradWindow &w, DibDC32 &cell) {
    w.paint();
    const UIListPart &list = *w.wnd->listPart();
    const std::int32_t labels = list.labelHeight();
    const Box r{0, 0, cell.width, cell.height};
    for (std::int32_t i = 0; i <= kGradients; ++i) {
        const Box at = list.cellBox(i);
        if (at.w != cell.width || at.h - labels != cell.height)
            fail("a gradient cell is not the peer's size");
        cell.fillAll(0);
        w.wnd->drawItem(i, cell, r);
        // Neighbouring cells share their frames: the insides are compared.
        for (std::int32_t y = 1; y + 1 < cell.height; ++y)
            if (std::memcmp(cell.pixel32(1, y), w.buffer.pixel32(at.x + 1, at.y + labels + y),
                            static_cast<std::size_t>(cell.width - 2) * 4))
                fail("a gradient cell differs from the gradient drawn alone");
    }
}

void BM_GradientListRedraw(benchmark::State &state) {
    GradWindow w;
    DibDC32 cell;
    cell.create(w.wnd->listPart()->cellWidth(),
                w.wnd->listPart()->cellHeight() - w.wnd->listPart()->labelHeight(), true);
    checkGradients(w, cell);
    for (auto _ : state)
        w.paint();
    state.SetItemsProcessed(state.iterations() * (kGradients + 1));
}

// The peer: each gradient drawn alone into a cell-sized image, as the list's cells are.
void BM_GradientIconsAlone(benchmark::State &state) {
    GradWindow w;
    DibDC32 cell;
    cell.create(w.wnd->listPart()->cellWidth(),
                w.wnd->listPart()->cellHeight() - w.wnd->listPart()->labelHeight(), true);
    checkGradients(w, cell);
    const Box r{0, 0, cell.width, cell.height};
    for (auto _ : state)
        for (std::int32_t i = 0; i <= kGradients; ++i)
            benchmark::DoNotOptimize(w.wnd->drawItem(i, cell, r));
    state.SetItemsProcessed(state.iterations() * (kGradients + 1));
}

} // namespace

BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFirstPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDabs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintOverBareDabs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedRepaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientListRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientIconsAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
