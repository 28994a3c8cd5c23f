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

#include "core/base/bmp.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "gui/dialogs/prevFileDlg.h"
#include "platform/file.h"
#include "support/manyScanJpeg.h"

#include "benchTempFile.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace morvane;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A painting-like picture (smooth gradients with strokes of noise) as a progressive JPEG.
const std::string &ordinaryFile() {
    static const std::string path = [] {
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
        const std::string p = benchTempPath("progressive.jpg");
        File out(p, File::ModeCreate | File::ModeWrite);
        JpegOptions options;
        options.progressive = 1;
        Jpeg6bFileSaverBmp(bmp).save(out, options);
        return p;
    }();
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

// libjpeg's own decode of the file at 1/scale, B, G, R rows without padding.
std::vector<std::uint8_t> bareDecode(const std::string &path, unsigned scale, int &w, int &h) {
    FILE *f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scale;
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.data() + std::size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return rows;
}

// The ordinary file reads as libjpeg reads it; every many-scan file is refused by both readers.
std::string checkOutputs() {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> reduced = bareDecode(ordinaryFile(), 8, w, h);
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
    const std::vector<std::uint8_t> whole = bareDecode(ordinaryFile(), 1, w, h);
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
