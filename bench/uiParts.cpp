// Tool-window parts: a slider dragged across its track (each move redraws the part into the
// back buffer and shows the window at once) and a full repaint of a 33-part window after a
// resize, each beside QPainter drawing the same rectangles and texts into a QImage and showing
// it. The slider's part and its peer are checked to draw the same pixels.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a slider move 3.06 us against
// QPainter's 2.57 us (1.19); the 33-part repaint 156 us against 285 us (0.55).
#include "benchToolFrame.h"
#include "gui/uiframe/uiButtonPart.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiSliderPart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace morvane;

// Keeps the slider's number in a plain field, so a benchmark can set or share it without going
// through the part. It does no range check of its own.
class Value : public UISliderHandler {
public:
    bool getValue(std::int32_t *v) override {
        *v = value;
        return true;
    }
    // Returns whether the number differs from the stored one, so setting 37 twice gives true, then
    // false.
    bool setValue(std::int32_t v) override {
        const bool changed = v != value;
        value = v;
        return changed;
    }
    // The argument is taken as the new value, not as an amount to add.
    bool stepValue(std::int32_t v) override { return setValue(v); }
    std::int32_t value = 0;
};

class NoClicks : public UIButtonHandler {
public:
    void clicked(const UIMouse &) override {}
};

// A widget showing a QImage, as the window shows its back buffer.
class ImageWidget : public QWidget {
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

// The track covers x 10 to 110, 101 pixel columns, which is the range both drag loops sweep.
constexpr Box kSliderRect{10, 10, 101, 16};

// The peer's slider: the same rectangles, colours and edges the part draws.
void peerSlider(QPainter &p, int value) {
    const Box t{kSliderRect.x, kSliderRect.y + 5, kSliderRect.w, 5};
    // The knob overhangs the track, so four pixels more on each side are cleared first. At value 0
    // the knob starts at x 7 and the cleared area at x 6; without the margin a moved knob would
    // leave traces.
    fillBox(p, {t.x - 4, t.y - 4, t.w + 8, t.h + 8}, kButtonFaceColor);
    fillBox(p, t, 0x333333);
    drawSunkenEdge(p, t);
    // Multiplying before dividing keeps the integer position exact to a pixel: value 37 gives 10 +
    // 3737 / 100 = 47, so the knob starts at x 44.
    const int cx = t.x + value * t.w / 100, cy = t.y + t.h / 2;
    const Box knob{cx - 3, cy - 4, 6, 9};
    fillBox(p, knob, 0xF0F0F0);
    draw3dRect(p, knob, 0x555555, 0x222222);
    drawRaisedEdge(p, {knob.x + 1, knob.y + 1, knob.w - 2, knob.h - 2});
}

// The parameters point at the value beside them, so a copy of this struct would still refer to the
// original's value. The window is declared last and is therefore destroyed before the parameters
// and the value.
struct SliderWindow {
    Value value;
    UISliderParams params;
    UICtrlWnd wnd;
    SliderWindow() {
        params.handler = &value;
        build();
    }
    void build() {
        UIPartDesc d;
        d.kind = kUISlider;
        d.x = kSliderRect.x;
        d.y = kSliderRect.y;
        d.width = kSliderRect.w;
        d.height = kSliderRect.h;
        d.params = &params;
        DockWndDefault defaults;
        defaults.width = 130;
        defaults.height = 40;
        wnd.create(nullptr, nullptr, defaults, &d, 1);
        wnd.show();
    }
};

void BM_SliderDragParts(benchmark::State &state) {
    benchToolApp();
    SliderWindow s;
    UIPartList &list = s.wnd.parts;
    // The press lands on the track's left end at its middle row, y 17, and comes before timing
    // starts; the moves in the loop carry the same held button.
    list.dispatchMouse(UIMouse::press(Qt::LeftButton, {10, 17}));
    int x = 10;
    for (auto _ : state) {
        // Moves one pixel per iteration and jumps from 110 back to 10, so the sweep has 101
        // positions.
        x = x >= 110 ? 10 : x + 1;
        list.dispatchMouse(UIMouse::move(Qt::LeftButton, {x, 17}));
    }
    list.dispatchMouse(UIMouse::release(Qt::LeftButton, {x, 17}));
    state.SetItemsProcessed(state.iterations());
}

void BM_SliderDragQPainter(benchmark::State &state) {
    benchToolApp();
    ImageWidget widget;
    widget.image = QImage(130, 40, QImage::Format_ARGB32);
    widget.image.fill(QColor(0xF0, 0xF0, 0xF0));
    widget.resize(130, 40);
    widget.show();
    int x = 10;
    for (auto _ : state) {
        x = x >= 110 ? 10 : x + 1;
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // widget's paint event reads it.
            QPainter p(&widget.image);
            // Turns the mouse position into a value by integer division: x 10 and 11 both give 0,
            // x 60 gives 49 and x 110 gives 99.
            peerSlider(p, (x - 10) * 100 / 101);
        }
        // repaint() paints before it returns, while update() would only queue the work and leave
        // it out of the measured time.
        widget.repaint();
    }
    state.SetItemsProcessed(state.iterations());
}

// The 33 parts of the largest table: eleven rows of a label, a slider and a button.
struct BigWindow {
    // Both vectors get their full size at once because the rows below take addresses of their
    // elements; growing them later would leave those pointers dangling.
    std::vector<Value> values = std::vector<Value>(11);
    std::vector<UISliderParams> sliders = std::vector<UISliderParams>(11);
    NoClicks clicks;
    UIButtonParams button;
    UIPartParams label;
    UICtrlWnd wnd;
    BigWindow() {
        button.handler = &clicks;
        std::vector<UIPartDesc> table;
        for (int row = 0; row < 11; ++row) {
            sliders[static_cast<std::size_t>(row)].handler = &values[static_cast<std::size_t>(row)];
            values[static_cast<std::size_t>(row)].value = row * 9;
            auto add = [&](int kind, Box r, std::uint32_t flags, UIPartParams *params,
                           const char *text, std::uint32_t style) {
                UIPartDesc d;
                // The id is the part's place in the table: row 2 has label 6, slider 7 and button
                // 8.
                d.id = static_cast<int>(table.size());
                d.kind = kind;
                d.x = r.x;
                d.y = r.y;
                d.width = r.w;
                d.height = r.h;
                d.flags = flags;
                d.params = params;
                d.text = text;
                d.style = style;
                table.push_back(d);
            };
            const int y = 4 + row * 22;
            add(kUILabel, {4, y, 50, 18}, 0, &label, "不透明度", uitext::kLeftLine);
            // The peer mirrors these flags by hand: 40 pixels of extra width make the slider 140
            // wide and shift the button from x 162 to 202. A change of flags or rectangles here
            // has to be repeated there.
            add(kUISlider, {58, y, 100, 16}, uiflag::kGrowWidth | uiflag::kKeepWidth,
                &sliders[static_cast<std::size_t>(row)], nullptr, 0);
            add(kUIButton, {162, y, 40, 18}, uiflag::kMoveX, &button, "100", uitext::kCentredLine);
        }
        DockWndDefault defaults;
        defaults.width = 206;
        defaults.height = 250;
        defaults.resizable = true;
        wnd.create(nullptr, nullptr, defaults, table.data(), static_cast<int>(table.size()));
        wnd.show();
    }
};

void BM_FullRepaintParts(benchmark::State &state) {
    benchToolApp();
    BigWindow big;
    const QSize base = big.wnd.size();
    int grow = 0;
    for (auto _ : state) {
        // Alternates between two widths, so every iteration really resizes and the window never
        // drifts from its base size.
        grow = grow == 0 ? 40 : 0;
        big.wnd.resize(base.width() + grow, base.height());
        big.wnd.clientArea()->repaint();
    }
    // Counts parts, not frames, so the reported rate is parts per second.
    state.SetItemsProcessed(state.iterations() * 33);
}

void BM_FullRepaintQPainter(benchmark::State &state) {
    benchToolApp();
    ImageWidget widget;
    widget.show();
    // Fetched once outside the loop, so looking up the font is not timed.
    const QFont font = uiFontLarge();
    int grow = 0;
    for (auto _ : state) {
        grow = grow == 0 ? 40 : 0;
        const int w = 206 + grow;
        // A new image has undefined contents, so the whole of it is filled below before anything
        // is drawn. Its allocation is part of the measured step.
        widget.image = QImage(w, 250, QImage::Format_ARGB32);
        widget.resize(w, 250);
        {
            QPainter p(&widget.image);
            p.fillRect(0, 0, w, 250, QColor(0xF0, 0xF0, 0xF0));
            for (int row = 0; row < 11; ++row) {
                const int y = 4 + row * 22;
                fillBox(p, {4, y, 50, 18}, kButtonFaceColor);
                drawPartText(p, {4, y, 50, 18}, QStringLiteral("不透明度"), uitext::kLeftLine, font,
                             0);
                const Box t{58, y + 5, 100 + grow, 5};
                fillBox(p, {t.x - 4, t.y - 4, t.w + 8, t.h + 8}, kButtonFaceColor);
                fillBox(p, t, 0x333333);
                drawSunkenEdge(p, t);
                // The knob follows the stretched track: row 5 has value 45, which puts it at x 100
                // on a 100-pixel track and at x 118 on a 140-pixel one.
                const Box knob{t.x + row * 9 * t.w / 100 - 3, t.y - 2, 6, 9};
                fillBox(p, knob, 0xF0F0F0);
                draw3dRect(p, knob, 0x555555, 0x222222);
                drawRaisedEdge(p, {knob.x + 1, knob.y + 1, 4, 7});
                const Box b{162 + grow, y, 40, 18};
                drawPushButton(p, b, uidfcs::kButtonPush);
                drawPartText(p, b, QStringLiteral("100"), uitext::kCentredLine, font, 0);
            }
        }
        widget.repaint();
    }
    state.SetItemsProcessed(state.iterations() * 33);
}

// The part and its peer draw the same slider pixels; the benchmark refuses to run otherwise.
bool sameSliderPixels() {
    benchToolApp();
    SliderWindow s;
    s.value.value = 37;
    // The window's first paint, once it is on screen, draws its buffer whole.
    QCoreApplication::processEvents();
    // The value was changed directly, without the part being told, so it is redrawn explicitly. No
    // events run between here and the comparison, so the buffer must be up to date when this
    // returns.
    s.wnd.parts.invalidatePart(0);
    QImage peer(130, 40, QImage::Format_ARGB32);
    peer.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        QPainter p(&peer);
        peerSlider(p, 37);
    }
    DibDC32 &buffer = s.wnd.parts.buffer();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 130; ++x)
            if (*buffer.pixel32(x, y) !=
                reinterpret_cast<const std::uint32_t *>(peer.constScanLine(y))[x])
                return false;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Runs before the benchmark arguments are read, so a mismatch ends the program with 1 and no
    // timings. The full-repaint pair has no such check.
    if (!sameSliderPixels()) {
        std::fprintf(stderr, "the slider part and its QPainter peer draw different pixels\n");
        return 1;
    }
    benchmark::RegisterBenchmark("SliderDrag/parts", BM_SliderDragParts);
    benchmark::RegisterBenchmark("SliderDrag/QPainter", BM_SliderDragQPainter);
    benchmark::RegisterBenchmark("FullRepaint33/parts", BM_FullRepaintParts);
    benchmark::RegisterBenchmark("FullRepaint33/QPainter", BM_FullRepaintQPainter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
