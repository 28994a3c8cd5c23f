// Decode and encode of an 8000 x 6000 image through the PNG and JPEG readers and writers, each
// beside the bare library calls on the same file (rows straight into one buffer), and the GIF
// decoder beside giflib on the same file. Before timing, every decoder's pixels must equal the bare
// library's decode of the same file, and every encoded file must decode (with the bare library) to
// the picture, exactly for PNG and within kJpegMeanError for JPEG; each encoder reports the size of
// the file it wrote (file_bytes), so that a faster encoder that writes larger files shows it.
//
// Measured (Release, 8-core machine under a load of about 4, one run, ours / bare library):
// PNG decode 389 / 334 ms (1.16), encode 2260 / 2253 ms (1.00) with files of 16.50 MB each;
// JPEG decode 111 / 119 ms (0.93), encode 125 / 125 ms (1.00) with files of 4.79 MB each; GIF
// decode 80 / 182 ms (0.44).
#include "core/base/bmp.h"
#include "core/fileio/gifFileBmp.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/pngFileLoader.h"
#include "core/fileio/pngFileSaver.h"
#include "platform/file.h"

#include "benchTempFile.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace morvane;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A painting-like picture: smooth gradients with strokes of noise, 24 bits.
const BMP &picture() {
    static BMP bmp;
    if (bmp.hasBits())
        return bmp;
    bmp.create(kWidth, kHeight, 24);
    std::mt19937 rng(3);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *p = bmp.rowAddress(0, y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const bool stroke = ((x / 300 + y / 200) % 5) == 0;
            const int n = stroke ? int(rng() % 32) : 0;
            p[0] = std::uint8_t(x / 32 + n);
            p[1] = std::uint8_t(y / 24 + n);
            p[2] = std::uint8_t((x + y) / 56 + n);
        }
    }
    return bmp;
}

bool encodePng(const std::string &path) {
    File out(path, File::ModeCreate | File::ModeWrite);
    BmpBMPIF image(&const_cast<BMP &>(picture()));
    return PngFileSaverBmp(out, image, false).save();
}

bool encodeJpeg(const std::string &path) {
    File out(path, File::ModeCreate | File::ModeWrite);
    return Jpeg6bFileSaverBmp(const_cast<BMP &>(picture())).saveDefault(out);
}

const std::string &pngFile() {
    static const std::string path = [] {
        const std::string p = benchTempPath("image.png");
        encodePng(p);
        return p;
    }();
    return path;
}

const std::string &jpegFile() {
    static const std::string path = [] {
        const std::string p = benchTempPath("image.jpg");
        encodeJpeg(p);
        return p;
    }();
    return path;
}

// Written with giflib: the picture's blue channel cut to 64 grey levels.
const std::string &gifFile() {
    static const std::string path = [] {
        const std::string p = benchTempPath("image.gif");
        int error = 0;
        GifFileType *gif = EGifOpenFileName(p.c_str(), false, &error);
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
        ColorMapObject *map = GifMakeMapObject(256, colours);
        EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
        std::vector<GifPixelType> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t *s = picture().rowAddress(0, y);
            for (int x = 0; x < kWidth; ++x)
                row[std::size_t(x)] = GifPixelType(s[3 * x] & 0xFC);
            EGifPutLine(gif, row.data(), kWidth);
        }
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return p;
    }();
    return path;
}

bool decodePng(const std::string &path, BMP &bitmap) {
    File in(path, File::ModeRead);
    return PngFileBmp(in, bitmap).readImage(true);
}

bool decodeJpeg(const std::string &path, BMP &bitmap) {
    File in(path, File::ModeRead);
    return Jpeg6bFileBmp(in, bitmap).decompress(true);
}

bool decodeGif(const std::string &path, BMP &bitmap) {
    File in(path, File::ModeRead);
    return GifFileBmp(in, bitmap).load();
}

// Every benchmark makes its picture and file before its clock runs.
void pixels(benchmark::State &state) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}

void PngDecode(benchmark::State &state) {
    pngFile();
    // The target is made once, as the peer's buffer is.
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 24);
    for (auto _ : state)
        if (!decodePng(pngFile(), bitmap))
            state.SkipWithError("read failed");
    pixels(state);
}

// libpng's rows, B, G, R, straight into image (kWidth x kHeight x 3 bytes).
void decodePngBare(const std::string &path, std::vector<std::uint8_t> &image) {
    FILE *f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    for (int y = 0; y < kHeight; ++y)
        png_read_row(png, image.data() + std::size_t(y) * kWidth * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

void PngDecodeLibpng(benchmark::State &state) {
    pngFile();
    std::vector<std::uint8_t> image(std::size_t(kWidth) * 3 * kHeight);
    for (auto _ : state)
        decodePngBare(pngFile(), image);
    pixels(state);
}

// The size of the file at path in bytes, beside an encoder's time.
void fileBytes(benchmark::State &state, const std::string &path) {
    struct stat st {};
    state.counters["file_bytes"] = ::stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0.0;
}

void encodePngBare(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < kHeight; ++y)
        png_write_row(png, picture().rowAddress(0, y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void PngEncode(benchmark::State &state) {
    picture();
    for (auto _ : state)
        if (!encodePng(benchTempPath("out.png")))
            state.SkipWithError("write failed");
    pixels(state);
    fileBytes(state, benchTempPath("out.png"));
}

void PngEncodeLibpng(benchmark::State &state) {
    picture();
    for (auto _ : state)
        encodePngBare(benchTempPath("out-bare.png"));
    pixels(state);
    fileBytes(state, benchTempPath("out-bare.png"));
}

void JpegDecode(benchmark::State &state) {
    jpegFile();
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 24);
    for (auto _ : state)
        if (!decodeJpeg(jpegFile(), bitmap))
            state.SkipWithError("read failed");
    pixels(state);
}

// libjpeg's rows, B, G, R, straight into image (kWidth x kHeight x 3 bytes).
void decodeJpegBare(const std::string &path, std::vector<std::uint8_t> &image) {
    FILE *f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        for (int i = 0; i < 16; ++i)
            rows[i] =
                image.data() +
                std::size_t(std::min<int>(cinfo.output_scanline + i, kHeight - 1)) * kWidth * 3;
        jpeg_read_scanlines(&cinfo, rows, 16);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
}

void JpegDecodeLibjpeg(benchmark::State &state) {
    jpegFile();
    std::vector<std::uint8_t> image(std::size_t(kWidth) * 3 * kHeight);
    for (auto _ : state)
        decodeJpegBare(jpegFile(), image);
    pixels(state);
}

void encodeJpegBare(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        const int n = std::min<int>(16, kHeight - int(cinfo.next_scanline));
        for (int i = 0; i < n; ++i)
            rows[i] =
                const_cast<std::uint8_t *>(picture().rowAddress(0, int(cinfo.next_scanline) + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

void JpegEncode(benchmark::State &state) {
    picture();
    for (auto _ : state)
        if (!encodeJpeg(benchTempPath("out.jpg")))
            state.SkipWithError("write failed");
    pixels(state);
    fileBytes(state, benchTempPath("out.jpg"));
}

void JpegEncodeLibjpeg(benchmark::State &state) {
    picture();
    for (auto _ : state)
        encodeJpegBare(benchTempPath("out-bare.jpg"));
    pixels(state);
    fileBytes(state, benchTempPath("out-bare.jpg"));
}

void GifDecode(benchmark::State &state) {
    gifFile();
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 8);
    for (auto _ : state)
        if (!decodeGif(gifFile(), bitmap))
            state.SkipWithError("read failed");
    pixels(state);
}

// giflib's first image's indices into canvas (kWidth x kHeight bytes).
void decodeGifBare(const std::string &path, std::vector<GifPixelType> &canvas) {
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    GifRecordType type;
    bool done = false;
    while (!done && DGifGetRecordType(gif, &type) == GIF_OK) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            DGifGetImageDesc(gif);
            const GifImageDesc &d = gif->Image;
            for (int y = 0; y < d.Height; ++y)
                DGifGetLine(gif, canvas.data() + std::size_t(d.Top + y) * kWidth + d.Left, d.Width);
            done = true;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            DGifGetExtension(gif, &code, &ext);
            while (ext)
                DGifGetExtensionNext(gif, &ext);
        } else {
            done = true;
        }
    }
    DGifCloseFile(gif, &error);
}

void GifDecodeGiflib(benchmark::State &state) {
    gifFile();
    std::vector<GifPixelType> canvas(std::size_t(kWidth) * kHeight);
    for (auto _ : state)
        decodeGifBare(gifFile(), canvas);
    pixels(state);
}

// The rows of a BMP of bytesPerPixel bytes a pixel as one buffer, without row padding.
std::vector<std::uint8_t> rowsOf(const BMP &bmp, int bytesPerPixel) {
    const std::size_t row = std::size_t(kWidth) * bytesPerPixel;
    std::vector<std::uint8_t> rows(row * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(rows.data() + row * y, bmp.rowAddress(0, y), row);
    return rows;
}

// The mean absolute difference of two buffers of the same size, per byte.
double meanError(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// How much further from the picture our JPEG file may decode than the peer's at the same quality,
// in levels per byte on average: the two encoders round their coefficients alike.
constexpr double kJpegMeanError = 0.25;

// Every decoder gives the bare library's pixels for the same file, and every encoder's file decodes
// with the bare library to the picture (PNG) or as near it as the peer's (JPEG). The failure, or an
// empty string.
std::string checkOutputs() {
    const std::vector<std::uint8_t> source = rowsOf(picture(), 3);
    std::vector<std::uint8_t> bare(source.size());
    BMP colour;
    colour.create(kWidth, kHeight, 24);
    decodePngBare(pngFile(), bare);
    if (!decodePng(pngFile(), colour) || rowsOf(colour, 3) != bare || bare != source)
        return "the PNG decode differs from libpng's";
    decodeJpegBare(jpegFile(), bare);
    if (!decodeJpeg(jpegFile(), colour) || rowsOf(colour, 3) != bare)
        return "the JPEG decode differs from libjpeg's";
    std::vector<GifPixelType> indices(std::size_t(kWidth) * kHeight);
    BMP grey;
    grey.create(kWidth, kHeight, 8);
    decodeGifBare(gifFile(), indices);
    if (!decodeGif(gifFile(), grey) || rowsOf(grey, 1) != indices)
        return "the GIF decode differs from giflib's";
    const std::string png = benchTempPath("check.png");
    if (!encodePng(png))
        return "the PNG encoder failed";
    decodePngBare(png, bare);
    if (bare != source)
        return "the PNG file does not decode to the picture";
    const std::string jpeg = benchTempPath("check.jpg"), peerJpeg = benchTempPath("check-bare.jpg");
    if (!encodeJpeg(jpeg))
        return "the JPEG encoder failed";
    encodeJpegBare(peerJpeg);
    decodeJpegBare(jpeg, bare);
    const double ours = meanError(bare, source);
    decodeJpegBare(peerJpeg, bare);
    const double peer = meanError(bare, source);
    if (ours > peer + kJpegMeanError)
        return "the JPEG file decodes " + std::to_string(ours) + " levels from the picture, " +
               "libjpeg's " + std::to_string(peer);
    return {};
}

} // namespace

BENCHMARK(PngDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PngDecodeLibpng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PngEncode)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PngEncodeLibpng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(JpegDecodeLibjpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(JpegEncode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(JpegEncodeLibjpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GifDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GifDecodeGiflib)->Unit(benchmark::kMillisecond)->Iterations(3);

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
