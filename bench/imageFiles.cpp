// Decode and encode of an 8000 x 6000 image through the PNG and JPEG readers and writers,
// each beside the bare library calls on the same file (rows straight into one buffer), and
// the GIF decoder beside giflib on the same file.
#include "core/base/bmp.h"
#include "core/fileio/gifFileBmp.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/pngFileLoader.h"
#include "core/fileio/pngFileSaver.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace morvane;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A file of this run in the temporary folder; every one is removed when the program ends.
std::string tempPath(const char *name) {
    struct Made {
        std::set<std::string> paths;
        ~Made() {
            for (const std::string &path : paths)
                std::remove(path.c_str());
        }
    };
    static Made made;
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/morvane-bench-" +
                       std::to_string(::getpid()) + "-" + name;
    made.paths.insert(path);
    return path;
}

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

const std::string &pngFile() {
    static const std::string path = [] {
        const std::string p = tempPath("image.png");
        File out(p, File::ModeCreate | File::ModeWrite);
        BMP &source = const_cast<BMP &>(picture());
        BmpBMPIF image(&source);
        PngFileSaverBmp(out, image, false).save();
        return p;
    }();
    return path;
}

const std::string &jpegFile() {
    static const std::string path = [] {
        const std::string p = tempPath("image.jpg");
        File out(p, File::ModeCreate | File::ModeWrite);
        Jpeg6bFileSaverBmp(const_cast<BMP &>(picture())).saveDefault(out);
        return p;
    }();
    return path;
}

// Written with giflib: the picture's blue channel cut to 64 grey levels.
const std::string &gifFile() {
    static const std::string path = [] {
        const std::string p = tempPath("image.gif");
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

// Every benchmark makes its picture and file before its clock runs.
void pixels(benchmark::State &state) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}

void PngDecode(benchmark::State &state) {
    pngFile();
    // The target is made once, as the peer's buffer is.
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 24);
    for (auto _ : state) {
        File in(pngFile(), File::ModeRead);
        if (!PngFileBmp(in, bitmap).readImage(true))
            state.SkipWithError("read failed");
    }
    pixels(state);
}

void PngDecodeLibpng(benchmark::State &state) {
    pngFile();
    std::vector<std::uint8_t> image(std::size_t(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        FILE *f = std::fopen(pngFile().c_str(), "rb");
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
    pixels(state);
}

void PngEncode(benchmark::State &state) {
    picture();
    BMP &source = const_cast<BMP &>(picture());
    for (auto _ : state) {
        File out(tempPath("out.png"), File::ModeCreate | File::ModeWrite);
        BmpBMPIF image(&source);
        if (!PngFileSaverBmp(out, image, false).save())
            state.SkipWithError("write failed");
    }
    pixels(state);
}

void PngEncodeLibpng(benchmark::State &state) {
    picture();
    for (auto _ : state) {
        FILE *f = std::fopen(tempPath("out-bare.png").c_str(), "wb");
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
    pixels(state);
}

void JpegDecode(benchmark::State &state) {
    jpegFile();
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 24);
    for (auto _ : state) {
        File in(jpegFile(), File::ModeRead);
        if (!Jpeg6bFileBmp(in, bitmap).decompress(true))
            state.SkipWithError("read failed");
    }
    pixels(state);
}

void JpegDecodeLibjpeg(benchmark::State &state) {
    jpegFile();
    std::vector<std::uint8_t> image(std::size_t(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        FILE *f = std::fopen(jpegFile().c_str(), "rb");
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
    pixels(state);
}

void JpegEncode(benchmark::State &state) {
    picture();
    for (auto _ : state) {
        File out(tempPath("out.jpg"), File::ModeCreate | File::ModeWrite);
        if (!Jpeg6bFileSaverBmp(const_cast<BMP &>(picture())).saveDefault(out))
            state.SkipWithError("write failed");
    }
    pixels(state);
}

void JpegEncodeLibjpeg(benchmark::State &state) {
    picture();
    for (auto _ : state) {
        FILE *f = std::fopen(tempPath("out-bare.jpg").c_str(), "wb");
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
                rows[i] = const_cast<std::uint8_t *>(
                    picture().rowAddress(0, int(cinfo.next_scanline) + i));
            jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
    }
    pixels(state);
}

void GifDecode(benchmark::State &state) {
    gifFile();
    BMP bitmap;
    bitmap.create(kWidth, kHeight, 8);
    for (auto _ : state) {
        File in(gifFile(), File::ModeRead);
        if (!GifFileBmp(in, bitmap).load())
            state.SkipWithError("read failed");
    }
    pixels(state);
}

void GifDecodeGiflib(benchmark::State &state) {
    gifFile();
    std::vector<GifPixelType> canvas(std::size_t(kWidth) * kHeight);
    for (auto _ : state) {
        int error = 0;
        GifFileType *gif = DGifOpenFileName(gifFile().c_str(), &error);
        GifRecordType type;
        bool done = false;
        while (!done && DGifGetRecordType(gif, &type) == GIF_OK) {
            if (type == IMAGE_DESC_RECORD_TYPE) {
                DGifGetImageDesc(gif);
                const GifImageDesc &d = gif->Image;
                for (int y = 0; y < d.Height; ++y)
                    DGifGetLine(gif, canvas.data() + std::size_t(d.Top + y) * kWidth + d.Left,
                                d.Width);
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
    pixels(state);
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

BENCHMARK_MAIN();
