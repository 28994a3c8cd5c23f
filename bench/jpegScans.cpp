// Small progressive JPEG files that claim a large picture and hold a DC scan followed by
// thousands of empty AC scans, read as the Open dialog's preview reads them (readPreviewImage)
// and as File > Open reads them (the type table's reader), beside an ordinary 8000 x 6000
// progressive file read the same two ways; and the preview of a PSD whose thumbnail is such a
// file (4096 x 4096, 1,000 scans: the fuzz seed the tests keep). Before timing: the ordinary
// file's preview and open give libjpeg's own pixels for it (at an eighth of its size for the
// preview), every many-scan file is refused by both (the preview shows its size alone), and the
// PSD's preview is its 2 x 2 merged image.
//
// Measured on a shared 8-core virtual machine, fastest of two to five runs in ms, the reader
// without a scan limit / refusing past 100 scans in the decoder / refusing past 32 scans in the
// decoder / refusing past 32 scans at the header check (the scans counted by a walk through the
// file's markers before anything of the claimed size is made):
//   preview  ordinary       2,412 / 1,373 / 904 / 730
//            wide-1000      5,819 / 869 / 523 / 0.08
//            wide-10000    48,873 / 882 / 446 / 0.04
//            square-1000   14,720 / 2,406 / 1,135 / 0.03
//            PSD thumbnail  5,469 / 667 / 823 / 0.38
//   open     ordinary       2,304 / 1,456 / 1,811 / 998
//            wide-1000      5,897 / 1,490 / 1,979 / 0.10
//            wide-10000    46,868 / 1,667 / 2,037 / 0.04
//            square-1000   19,730 / 6,367 / 4,233 / 0.03
// The ordinary rows, the same work in every column, varied up to threefold with the machine's
// load. Refused in the decoder, a file still cost its claimed size in memory: the decoder's
// coefficient buffer (242 MB for square-1000) and, in the open, the bitmap made before the
// decode (363 MB); refused at the header it costs a read of its own bytes.
//
// The preview as the dialog shows it (ShownPreview: the picture scaled into a 200 x 150 area),
// of the ordinary picture as progressive and as baseline JPEG, decoded at the reduction the
// area allows (an eighth: the progressive file's luminance AC scans passed over) / by libjpeg
// alone at an eighth (the preview's decode before it passed scans over) / whole. Fastest of
// three runs in ms, on the same machine under a load of about 15:
//   progressive   1,019 / 1,392 / 9,536
//   baseline         57 /    85 / 7,350
// Two thirds of the reduced progressive decode are the library clearing its coefficient buffer
// for the whole image (144 MB here), which a progressive decode needs at any scale. Before
// timing, the reduced previews are checked against the whole ones (kShownTolerance).

#include "core/base/bmp.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "gui/dialogs/prevFileDlg.h"
#include "platform/file.h"
#include "support/bareJpegDecode.h"
#include "support/manyScanJpeg.h"

#include "benchTempFile.h"

#include <QColor>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace morvane;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A painting-like picture (smooth gradients with strokes of noise) as a progressive or a
// baseline JPEG.
std::string pictureFile(const char *name, bool progressive) {
    BMP bmp;
    bmp.create(kWidth, kHeight, 24);
    std::mt19937 rng(3);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *p = bmp.rowAddress(0, y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const int n = ((x / 300 + y / 200) % 5) == 0 ? int(rng() % 32) : 0;
            p[0] = std::uint8_t(x / 32 + n);
            p[1] = std::uint8_t(y / 24 + n);
            p[2] = std::uint8_t((x + y) / 56 + n);
        }
    }
    const std::string p = benchTempPath(name);
    File out(p, File::ModeCreate | File::ModeWrite);
    JpegOptions options;
    options.progressive = progressive ? 1 : 0;
    Jpeg6bFileSaverBmp(bmp).save(out, options);
    return p;
}

const std::string &ordinaryFile() {
    static const std::string path = pictureFile("progressive.jpg", true);
    return path;
}

const std::string &baselineFile() {
    static const std::string path = pictureFile("baseline.jpg", false);
    return path;
}

struct ManyScans {
    const char *name;
    std::uint16_t width, height;
    int acScans;
};

const ManyScans kManyScans[] = {
    {"wide-1000", 8000, 6000, 1000},
    {"wide-10000", 8000, 6000, 10000},
    {"square-1000", 11000, 11000, 1000},
};

const std::string &manyScanFile(std::size_t i) {
    static std::vector<std::string> paths;
    if (paths.empty()) {
        for (const ManyScans &m : kManyScans) {
            const std::string p = benchTempPath(std::string(m.name) + ".jpg");
            std::ofstream(p, std::ios::binary) << test::manyScanJpeg(m.width, m.height, m.acScans);
            paths.push_back(p);
        }
    }
    return paths[i];
}

const std::string kManyScanPsd = MORVANE_SOURCE_DIR "/fuzz/corpus/psdRead/many-scan-thumbnail.psd";

bool preview(const std::string &path, QImage &image, PreviewInfo &info) {
    return readPreviewImage(path, QColor(Qt::white), image, info);
}

bool open(const std::string &path, BMP &bitmap) {
    File in(path, File::ModeRead);
    ImageFileInfo info;
    return readImageFile(bitmap, in, &info);
}

// The preview the dialog shows of the picture: decoded reduced as far as its area allows, or
// whole, or as libjpeg alone decodes it at an eighth of its size; then scaled into the area.
constexpr QSize kArea(200, 150);
enum class Way { Reduced, Whole, LibraryEighth };

QImage shownPreview(const std::string &path, Way way) {
    const QColor white(Qt::white);
    QImage image;
    PreviewInfo info;
    if (way == Way::LibraryEighth) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> rows = test::bareJpegDecode(path, 8, w, h);
        image = QImage(rows.data(), w, h, w * 3, QImage::Format_BGR888).copy();
    } else if (!readPreviewImage(path, white, image, info, way == Way::Reduced ? kArea : QSize(),
                                 std::numeric_limits<std::int64_t>::max())) {
        return {};
    }
    return fitPreview(image, kArea, white);
}

// A reduced decode gives each pixel its block's average before any clipping, where the whole
// picture is clipped to 0..255 pixel by pixel, its ringing at sharp edges cut off, before the
// preview averages it; the subsampled colour is rebuilt another way too. The previews agree
// within a couple of levels but near such edges (here the gradients' wraps from 255 to 0 inside
// the noise), where they differ by up to about 20.
constexpr int kShownTolerance = 24;

std::string checkShownPreview(const std::string &path, const char *name) {
    const QImage reduced = shownPreview(path, Way::Reduced);
    const QImage whole = shownPreview(path, Way::Whole);
    if (reduced.isNull() || reduced.size() != whole.size())
        return std::string("the reduced preview of the ") + name + " picture has another size";
    int worst = 0, beyondTwo = 0;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x) {
            const QRgb a = reduced.pixel(x, y), b = whole.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                worst = std::max(worst, std::abs(d));
                beyondTwo += std::abs(d) > 2 ? 1 : 0;
            }
        }
    std::fprintf(stderr,
                 "%s preview, reduced against whole: %d of %d levels beyond 2, at most %d\n", name,
                 beyondTwo, reduced.width() * reduced.height() * 3, worst);
    if (worst > kShownTolerance)
        return std::string("the reduced preview of the ") + name + " picture is not its picture";
    return {};
}

// The ordinary file reads as libjpeg reads it; every many-scan file is refused by both readers.
std::string checkOutputs() {
    for (const auto &[path, name] :
         {std::pair{&ordinaryFile(), "progressive"}, std::pair{&baselineFile(), "baseline"}})
        if (std::string failure = checkShownPreview(*path, name); !failure.empty())
            return failure;
    int w = 0, h = 0;
    const std::vector<std::uint8_t> reduced = test::bareJpegDecode(ordinaryFile(), 8, w, h);
    QImage image;
    PreviewInfo info;
    if (!preview(ordinaryFile(), image, info) || image.width() != w || image.height() != h)
        return "the preview of the ordinary file is not its reduced decode";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *p = reduced.data() + (std::size_t(y) * w + x) * 3;
            if (image.pixel(x, y) != qRgb(p[2], p[1], p[0]))
                return "the preview of the ordinary file differs from libjpeg's decode";
        }
    const std::vector<std::uint8_t> whole = test::bareJpegDecode(ordinaryFile(), 1, w, h);
    BMP bitmap;
    if (!open(ordinaryFile(), bitmap))
        return "the ordinary file does not open";
    for (int y = 0; y < h; ++y)
        if (std::memcmp(bitmap.rowAddress(0, y), whole.data() + std::size_t(y) * w * 3,
                        std::size_t(w) * 3) != 0)
            return "the opened ordinary file differs from libjpeg's decode";
    for (std::size_t i = 0; i < std::size(kManyScans); ++i) {
        const std::string &path = manyScanFile(i);
        if (!preview(path, image, info) || !image.isNull() || info.width != kManyScans[i].width)
            return std::string("the preview of ") + kManyScans[i].name + " is not its size alone";
        BMP refused;
        if (open(path, refused))
            return std::string(kManyScans[i].name) + " opens";
    }
    if (!preview(kManyScanPsd, image, info) || image.width() != 2 || image.height() != 2)
        return "the preview of the PSD is not its merged image";
    return {};
}

void PreviewOrdinary(benchmark::State &state) {
    QImage image;
    PreviewInfo info;
    for (auto _ : state)
        if (!preview(ordinaryFile(), image, info))
            state.SkipWithError("preview failed");
}

void ShownPreview(benchmark::State &state) {
    const std::string &path = state.range(0) == 0 ? ordinaryFile() : baselineFile();
    const auto way = static_cast<Way>(state.range(1));
    static const char *const kWays[] = {"reduced", "whole", "library eighth"};
    state.SetLabel(std::string(state.range(0) == 0 ? "progressive, " : "baseline, ") +
                   kWays[state.range(1)]);
    for (auto _ : state)
        if (shownPreview(path, way).isNull())
            state.SkipWithError("preview failed");
}

void PreviewManyScans(benchmark::State &state) {
    const std::string &path = manyScanFile(std::size_t(state.range(0)));
    state.SetLabel(kManyScans[state.range(0)].name);
    QImage image;
    PreviewInfo info;
    for (auto _ : state)
        preview(path, image, info);
}

void PreviewPsdThumbnail(benchmark::State &state) {
    QImage image;
    PreviewInfo info;
    for (auto _ : state)
        preview(kManyScanPsd, image, info);
}

void OpenOrdinary(benchmark::State &state) {
    BMP bitmap;
    for (auto _ : state)
        if (!open(ordinaryFile(), bitmap))
            state.SkipWithError("open failed");
}

void OpenManyScans(benchmark::State &state) {
    const std::string &path = manyScanFile(std::size_t(state.range(0)));
    state.SetLabel(kManyScans[state.range(0)].name);
    for (auto _ : state) {
        BMP bitmap;
        open(path, bitmap);
    }
}

} // namespace

BENCHMARK(PreviewOrdinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ShownPreview)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(PreviewManyScans)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PreviewPsdThumbnail)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenOrdinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenManyScans)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    if (const std::string failure = checkOutputs(); !failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
