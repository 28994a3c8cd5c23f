// The layer window's list and the layer thumbnails.
// - A full redraw of the list of a 200-layer stack with folders, and one scroll step of it,
//   beside QPainter drawing the same row images (taken from the list once) at the same places.
//   Aim: a redraw under 8 ms.
// - A thumbnail update after a 256 x 256 change of a layer on a 4000 x 3000 paper (the reduced
//   preview of the changed blocks, then the 32 x 32 thumbnail from it), beside the
//   area-average scaler alone reducing that rectangle. Aim: within 1.3 times the scaler.
// Each pair is checked once, before timing, to give the same pixels.
#include "benchToolFrame.h"
#include "core/base/blockAdapters.h"
#include "core/base/dib32.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/paperLimits.h"
#include "core/view/reducedBlockImage.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"
#include "platform/imageResize.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace morvane;

QApplication &app() {
    static QApplication &a = []() -> QApplication & {
        initBlendEngine(detectCpuLevel());
        return benchToolApp();
    }();
    return a;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_layerWindow: %s\n", what);
    std::abort();
}

// The frame of the tool windows, as far as the layer window asks it.
class Frame : public QuietToolFrame {
public:
    QWidget *frameWindow() override { return &window; }
    CZarelDoc *activeDocument() override { return &doc; }

    QWidget window;
    CZarelDoc doc;
};

// A tall layer window over 200 layers: every tenth command makes a folder, which the layers
// made after it join.
struct ListFixture {
    Frame frame;
    // The document takes layer commands only while a view shows it.
    CZarelView view{&frame.doc};
    LayerWnd wnd;
    UIRowListPart *list = nullptr;

    ListFixture() {
        if (!frame.doc.newPaper({400, 300}))
            fail("no paper");
        for (int i = 1; i < 200; ++i)
            if (!frame.doc.runCommand(i % 10 == 0 ? 33268 : 32783))
                fail("a layer command failed");
        DockWndDefault defaults;
        defaults.index = LayerWnd::kIndex;
        defaults.width = 240;
        defaults.height = 800;
        defaults.resizable = true;
        if (!wnd.createWindow(&frame, nullptr, defaults))
            fail("no layer window");
        wnd.refresh(false);
        list = wnd.listHandler().list();
        if (list == nullptr || list->count() < 150)
            fail("the list does not show the stack");
    }
    DibDC32 &buffer() { return wnd.parts.buffer(); }
    QImage area() { return buffer().surface().copy(qRect(list->listArea())); }
    static QRect qRect(const Box &b) { return {b.x, b.y, b.w, b.h}; }
};

// The peer: the rows the list shows now, drawn once by its handler into images of their own,
// then painted by QPainter into an image of the list area.
struct RowImages {
    std::vector<QImage> rows;
    explicit RowImages(ListFixture &f) {
        DibDC32 cache;
        const Box area = f.list->listArea();
        if (!cache.create(area.w, LayerListHandler::kRowHeight, true))
            fail("no row cache");
        const Box rect{0, 0, area.w, LayerListHandler::kRowHeight};
        for (std::int32_t i = 0; i < f.list->count(); ++i) {
            f.wnd.listHandler().drawItem(i, cache, rect, -1);
            rows.push_back(cache.surface().copy());
        }
    }
    void paint(QImage &out, std::int32_t scroll, QColor background) const {
        QPainter p(&out);
        p.fillRect(out.rect(), background);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const std::int32_t h = LayerListHandler::kRowHeight;
        const std::int32_t first = scroll / h;
        const std::int32_t last = std::min<std::int32_t>(static_cast<std::int32_t>(rows.size()) - 1,
                                                         (scroll + out.height() - 1) / h);
        for (std::int32_t i = first; i <= last; ++i)
            p.drawImage(0, i * h - scroll, rows[static_cast<std::size_t>(i)]);
    }
};

void checkSamePixels(ListFixture &f, const RowImages &peer, std::int32_t scroll) {
    f.list->scrollTo(scroll);
    f.list->draw(f.buffer(), f.list->rect());
    const QImage part = f.area().convertToFormat(QImage::Format_RGB32);
    QImage mine(part.size(), QImage::Format_RGB32);
    peer.paint(mine, scroll, QColor(224, 224, 224));
    if (part != mine)
        fail("the list and its peer draw different pixels");
}

void BM_ListRedraw(benchmark::State &state) {
    app();
    ListFixture f;
    checkSamePixels(f, RowImages(f), 0);
    for (auto _ : state)
        f.list->draw(f.buffer(), f.list->rect());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListRedraw)->Unit(benchmark::kMillisecond);

void BM_ListRedrawQPainter(benchmark::State &state) {
    app();
    ListFixture f;
    const RowImages peer(f);
    QImage out(f.list->listArea().w, f.list->listArea().h, QImage::Format_RGB32);
    for (auto _ : state)
        peer.paint(out, 0, QColor(224, 224, 224));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListRedrawQPainter)->Unit(benchmark::kMillisecond);

// One line step of the scroll bar down or up, and the redraw it brings.
void BM_ListScrollStep(benchmark::State &state) {
    app();
    ListFixture f;
    checkSamePixels(f, RowImages(f), UIRowListPart::kLineStep);
    std::int32_t step = UIRowListPart::kLineStep;
    for (auto _ : state) {
        step = -step;
        f.list->scrollTo(f.list->scrollPos() + step);
        f.list->draw(f.buffer(), f.list->rect());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListScrollStep)->Unit(benchmark::kMillisecond);

void BM_ListScrollStepQPainter(benchmark::State &state) {
    app();
    ListFixture f;
    const RowImages peer(f);
    QImage out(f.list->listArea().w, f.list->listArea().h, QImage::Format_RGB32);
    std::int32_t scroll = 0;
    for (auto _ : state) {
        scroll = scroll == 0 ? UIRowListPart::kLineStep : 0;
        peer.paint(out, scroll, QColor(224, 224, 224));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListScrollStepQPainter)->Unit(benchmark::kMillisecond);

// --- thumbnails ---------------------------------------------------------------------------

constexpr Size kPaper{4000, 3000};
constexpr Box kChange{1024, 768, 256, 256};

// The changed rectangle's pixels: opaque 8 x 8 cells of random colours, so that the reduction
// by 8 gives every cell's colour whatever the scaler.
void changePixels(Dib32 &image) {
    if (!image.create(kChange.w, kChange.h, true))
        fail("no change image");
    std::mt19937 rng(7);
    for (int cy = 0; cy < kChange.h; cy += 8)
        for (int cx = 0; cx < kChange.w; cx += 8) {
            const std::uint32_t c = rng() | 0xFF000000u;
            for (int y = cy; y < cy + 8; ++y)
                for (int x = cx; x < cx + 8; ++x)
                    std::memcpy(image.getPixelPtr(x, y), &c, 4);
        }
}

struct ThumbFixture {
    PaperLimits limits;
    LayerList owner{&limits};
    Layer layer{1, &owner};
    Dib32 change;

    ThumbFixture() {
        changePixels(change);
        if (!layer.create(kPaper, Box::fromSize(kPaper), LayerAttrs{}) ||
            !layer.updatePreview(kPaper) || !layer.hasPreview())
            fail("no layer with a preview");
        BlkPlaneBMPIF planes(layer.image());
        for (int y = 0; y < kChange.h; ++y)
            if (planes.writeRow(kChange.x, kChange.y + y, kChange.w, change.getPixelPtr(0, y),
                                kChange.w * 4) <= 0)
                fail("the change was not written");
    }
    const ReducedLayerImage &preview() const { return *layer.preview(); }
};

// The area-average scaler alone: the changed rectangle to its box of the reduced image.
bool scalerAlone(const Dib32 &change, Dib32 &reduced, const Box &to) {
    return resize8u(change.getPixelPtr(0, 0), {change.width, change.height}, change.stride,
                    {0, 0, change.width, change.height}, reduced.getPixelPtr(to.x, to.y),
                    reduced.stride, {to.w, to.h}, static_cast<double>(to.w) / change.width,
                    static_cast<double>(to.h) / change.height, interSuper, 4) == imageOk;
}

void BM_ThumbnailUpdate(benchmark::State &state) {
    app();
    ThumbFixture f;
    if (!f.layer.updateThumbnail(kChange))
        fail("the thumbnail update failed");
    // The peer's output beside the layer's reduced preview of the change.
    const Box to = f.preview().map(kChange);
    Dib32 peer;
    if (!peer.create(f.preview().pixels().width, std::abs(f.preview().pixels().height), true) ||
        !scalerAlone(f.change, peer, to))
        fail("the scaler failed");
    for (int y = to.y; y < to.y + to.h; ++y)
        if (std::memcmp(peer.getPixelPtr(to.x, y), f.preview().pixels().getPixelPtr(to.x, y),
                        static_cast<std::size_t>(to.w) * 4) != 0)
            fail("the reduced preview and the scaler differ");
    for (auto _ : state)
        f.layer.updateThumbnail(kChange);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailUpdate)->Unit(benchmark::kMicrosecond);

void BM_ThumbnailAreaAverageScaler(benchmark::State &state) {
    app();
    ThumbFixture f;
    const Box to = f.preview().map(kChange);
    Dib32 reduced;
    if (!reduced.create(f.preview().pixels().width, std::abs(f.preview().pixels().height), true))
        fail("no reduced image");
    for (auto _ : state)
        scalerAlone(f.change, reduced, to);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailAreaAverageScaler)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
