// The area tools' drawing.
// - rubberBand: the drawing of one mouse move of a free outline of 500 points on a 1920 x 1080
//   window over a paper turned 30 degrees, whose corner lies inside the window: the window's
//   frame is copied from the back buffer and the dotted outline, clipped to the paper's
//   quadrilateral, plotted over it (what the outline's draw step does). Beside it, QPainter
//   drawing the same polyline over the same copy: white, then black dashes one pixel on and
//   one off, clipped by the paper's quadrilateral as a path.
// - text: 200 characters (kana, kanji and Latin, 10 lines) set at 24 and 96 pixels into a
//   coverage plane with the font kept open, as the text window's preview does. Beside it,
//   QPainter::drawText of the same lines in the same font file into a 32-bit image.
// Aim: within 2 times the peer.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): the rubber band's outline 348
// us against QPainter's 995 us; text at 24 pixels 188 against 393 us, at 96 pixels 2.74 against
// 22.1 ms. The aim is met everywhere.
#include "core/tools/freeTypeFace.h"
#include "core/tools/textLayout.h"
#include "gui/tools/areaOutline.h"
#include "platform/cp932.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace morvane;

constexpr Size kPaper{4000, 3000};
constexpr Size kClient{1920, 1080};
constexpr int kOutlinePoints = 500;
const char *const kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

[[noreturn]] void fail(const char *why) {
    std::fprintf(stderr, "areaTools: %s\n", why);
    std::abort();
}

// --- rubber band ---------------------------------------------------------------------------

struct Band {
    QImage buffer{kClient.w, kClient.h, QImage::Format_ARGB32};
    std::vector<Point> points;
    std::array<Point, 4> quad{};
    QPainterPath paperPath;

    Band() {
        buffer.fill(QColor(128, 128, 128));
        // A wavy loop around the window's middle, a few pixels between points.
        for (int i = 0; i < kOutlinePoints; ++i) {
            const double a = 2 * std::numbers::pi * i / kOutlinePoints;
            const double r = 380 + 40 * std::sin(a * 9);
            points.push_back({static_cast<std::int32_t>(std::lround(960 + r * std::cos(a) * 1.6)),
                              static_cast<std::int32_t>(std::lround(540 + r * std::sin(a)))});
        }
        // The paper's corners in 16.16 window coordinates.
        const double turn = 30.0 * std::numbers::pi / 180.0, c = std::cos(turn), s = std::sin(turn);
        const double corner[4][2] = {{0, 0}, {kPaper.w, 0}, {kPaper.w, kPaper.h}, {0, kPaper.h}};
        QPolygonF polygon;
        for (int i = 0; i < 4; ++i) {
            const double x = 700 + corner[i][0] * c - corner[i][1] * s;
            const double y = 200 + corner[i][0] * s + corner[i][1] * c;
            quad[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(std::lround(x * 65536)),
                                                 static_cast<std::int32_t>(std::lround(y * 65536))};
            polygon << QPointF(x, y);
        }
        paperPath.addPolygon(polygon);
        paperPath.closeSubpath();
    }

    // The last point moves by a pixel at every move.
    void nudge(int step) { points.back().x += (step & 1) != 0 ? 1 : -1; }

    QImage move() {
        QImage frame = buffer.copy();
        std::int32_t phase = 0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            plotDottedLine(frame, points[i], points[i + 1], quad, phase);
        return frame;
    }

    QImage peerMove() {
        QImage frame = buffer.copy();
        std::vector<QPoint> line;
        line.reserve(points.size());
        for (const Point &p : points)
            line.emplace_back(p.x, p.y);
        QPainter painter(&frame);
        painter.setClipPath(paperPath);
        painter.setPen(QPen(Qt::white, 0));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        QPen dots(Qt::black, 0);
        dots.setDashPattern({1, 1});
        painter.setPen(dots);
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        return frame;
    }
};

Band &band() {
    static Band b;
    return b;
}

// Both draw the same line: the two line drawers round some pixels of a slanted segment to the
// next column or row, so every pixel one changed has a pixel the other changed within one
// pixel, and they change as many pixels within 5 %.
void checkSameBand() {
    Band &b = band();
    const QImage ours = b.move(), peer = b.peerMove(), &base = b.buffer;
    const auto changedAt = [&](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < kClient.w && y < kClient.h &&
               image.pixel(x, y) != base.pixel(x, y);
    };
    const auto nearChange = [&](const QImage &image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (changedAt(image, x + dx, y + dy))
                    return true;
        return false;
    };
    long changedOurs = 0, changedPeer = 0, apart = 0;
    for (int y = 0; y < kClient.h; ++y)
        for (int x = 0; x < kClient.w; ++x) {
            const bool a = changedAt(ours, x, y), c = changedAt(peer, x, y);
            changedOurs += a ? 1 : 0;
            changedPeer += c ? 1 : 0;
            apart += (a && !nearChange(peer, x, y)) || (c && !nearChange(ours, x, y)) ? 1 : 0;
        }
    if (changedPeer < 1000)
        fail("the rubber band changed too few pixels");
    if (apart != 0 || std::abs(changedOurs - changedPeer) * 20 > changedPeer)
        fail("the rubber band and QPainter drew different lines");
}

void rubberBand(benchmark::State &state) {
    Band &b = band();
    int step = 0;
    for (auto _ : state) {
        b.nudge(++step);
        benchmark::DoNotOptimize(b.move());
    }
}

void peerRubberBand(benchmark::State &state) {
    Band &b = band();
    int step = 0;
    for (auto _ : state) {
        b.nudge(++step);
        benchmark::DoNotOptimize(b.peerMove());
    }
}

// --- text ----------------------------------------------------------------------------------

constexpr int kLines = 10;

// Ten lines of 20 characters.
std::vector<std::string> textLines() {
    const char *const lines[kLines] = {
        "モルバンで漫画を描く日々を送る。Draw",     "線と色の重なりを確かめる作業。Ink!。",
        "吹き出しの文字は縦にも横にも書けます。。", "The quick brown fox ",
        "あいうえおかきくけこさしすせそたちつてと", "漢字の画数が多い文字：鬱蒼と繁る森の奥深",
        "カタカナのテキストを試してみます。ABC",    "0123456789 !?()[]{}+",
        "原稿用紙に向かって筆を走らせる夜の時間。", "最後の行、おしまいです。End... o",
    };
    std::vector<std::string> out;
    for (const char *l : lines)
        out.emplace_back(l);
    return out;
}

std::size_t characterCount(const std::vector<std::string> &lines) {
    std::size_t n = 0;
    for (const std::string &l : lines)
        n += static_cast<std::size_t>(QString::fromUtf8(l).size());
    return n;
}

struct Text {
    int pixels;
    FreeTypeFace face;
    std::string cp932;
    std::vector<QString> lines;
    QFont font;
    std::vector<std::uint8_t> coverage;
    CoveragePlane plane;
    QImage peer;

    explicit Text(int px) : pixels(px) {
        if (!face.open(kFontFile, 0, px, false, false, false))
            fail("the font file does not open");
        for (const std::string &l : textLines()) {
            if (!cp932.empty())
                cp932 += "\r\n";
            cp932 += utf8ToCp932(l);
            lines.push_back(QString::fromUtf8(l));
        }
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        if (id < 0)
            fail("Qt cannot load the font file");
        font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
        font.setPixelSize(px);
        font.setHintingPreference(QFont::PreferNoHinting);
        const int w = px * 22, h = (face.height() + face.externalLeading()) * (kLines + 1);
        coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        plane = {coverage.data(), w, h, w};
        peer = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    }

    std::int32_t render() {
        std::fill(coverage.begin(), coverage.end(), 0);
        TextSetting s;
        s.origin = {0, face.height() - face.externalLeading()};
        return renderText(face, cp932, s, &plane).glyphs;
    }

    void renderPeer() {
        peer.fill(0);
        QPainter painter(&peer);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int pitch = face.height() + face.externalLeading();
        for (int i = 0; i < kLines; ++i)
            painter.drawText(0, face.height() - face.externalLeading() + i * pitch,
                             lines[static_cast<std::size_t>(i)]);
    }

    // The total ink of the two within 15 % of each other: the same glyphs at the same size.
    void check() {
        const std::int32_t glyphs = render();
        renderPeer();
        double ours = 0, theirs = 0;
        for (std::uint8_t c : coverage)
            ours += c;
        for (int y = 0; y < peer.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(peer.constScanLine(y));
            for (int x = 0; x < peer.width(); ++x)
                theirs += qAlpha(row[x]);
        }
        if (glyphs < 180)
            fail("the text set too few glyphs");
        if (!(std::fabs(ours - theirs) < 0.15 * theirs))
            fail("the text and QPainter set different amounts of ink");
    }
};

Text &text(int px) {
    static Text small(24), large(96);
    return px == 24 ? small : large;
}

void setText(benchmark::State &state) {
    Text &t = text(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(t.render());
}

void peerText(benchmark::State &state) {
    Text &t = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.renderPeer();
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (characterCount(textLines()) != 200)
        fail("the text is not 200 characters");
    checkSameBand();
    text(24).check();
    text(96).check();
    benchmark::RegisterBenchmark("outline/rubberBand", rubberBand)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("QPainter/rubberBand", peerRubberBand)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("text/set", setText)
        ->Arg(24)
        ->Arg(96)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("QPainter/drawText", peerText)
        ->Arg(24)
        ->Arg(96)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
