/*
 * Encodes an image as a JPEG file through libjpeg. save checks the source, takes its size and
 * depth, builds a palette map for 8-bit pixels and then runs guardedWrite, which holds the jump
 * target for library errors. Rows pass from the source to the library in batches, and the
 * compressed bytes reach the file through destination_. The two derived classes supply the source
 * check and the resolution. After the write, failed or not, save releases the compressor.
 */
#include "core/fileio/jpeg6bFileSaver.h"

#include "core/base/bmpWriter.h"
#include "core/base/bmpif.h"
#include "core/base/messageSink.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace morvane {

namespace {

Jpeg6bFileSaver &ownerOf(j_common_ptr cinfo) {
    return *static_cast<Jpeg6bFileSaver *>(cinfo->client_data);
}

// The image interface's checkSource passes the same number to beginRows, so the rows asked for
// there match the batches written.
constexpr int kRowBatch = 16;

} // namespace

Jpeg6bFileSaver::Jpeg6bFileSaver(BMPIF &image) : sink(&threadSink()), source(&image) {}

Jpeg6bFileSaver::~Jpeg6bFileSaver() {
    if (created_)
        jpeg_destroy_compress(&cinfo_);
}

// Libjpeg requires that this routine does not return, so it jumps back into guardedWrite. longjmp
// runs no destructors, so the text has to stay a plain array.
void Jpeg6bFileSaver::errorExit(j_common_ptr cinfo) {
    Jpeg6bFileSaver &self = ownerOf(cinfo);
    char text[kJpegLineMax];
    jpegMessageLine(cinfo, "%s\n    file = %s", self.path_.c_str(), text);
    self.sink->warning(text);
    self.failed_ = true;
    std::longjmp(self.error_.jump, 1);
}

void Jpeg6bFileSaver::outputMessage(j_common_ptr cinfo) {
    char text[kJpegLineMax];
    jpegMessageLine(cinfo, "%s", "", text);
    ownerOf(cinfo).sink->info(text);
}

bool Jpeg6bFileSaver::buildColourMap() {
    const RgbQuad *entries = source->getPalette();
    std::int32_t count = entries ? source->getPaletteCount() : 0;
    if (count > 256)
        return false;
    // Without a palette, or with a grey one, the pixel value itself is the grey level: 200 maps to
    // 200, 200, 200.
    if (count <= 0 || source->isGrey()) {
        for (int i = 0; i < 256; ++i)
            colourMap_[i][0] = colourMap_[i][1] = colourMap_[i][2] = static_cast<std::uint8_t>(i);
        return true;
    }
    for (std::int32_t i = 0; i < 256; ++i) {
        // Indices past the palette's end get an empty entry, so a stray pixel value does not read
        // beyond the array.
        const RgbQuad e = i < count ? entries[i] : RgbQuad{};
        colourMap_[i][0] = e.red;
        colourMap_[i][1] = e.green;
        colourMap_[i][2] = e.blue;
    }
    return true;
}

void Jpeg6bFileSaver::applyOptions() {
    // FALSE lets table entries pass 255. At quality 10 the library scales its tables by 500
    // percent, so an entry of 99 becomes 495 and is kept.
    jpeg_set_quality(&cinfo_, options_.quality, FALSE);
    if (options_.grey)
        jpeg_set_colorspace(&cinfo_, JCS_GRAYSCALE);
    // The scan script depends on the number of components, so this has to follow the choice of
    // grey.
    if (options_.progressive)
        jpeg_simple_progression(&cinfo_);
    cinfo_.smoothing_factor = std::clamp(options_.smoothing, 0, 100);
    error_.pub.trace_level = 0;
}

bool Jpeg6bFileSaver::guardedWrite(File &file) {
    // errorExit lands here with a non-zero value. The library calls that can fail stay inside this
    // function, because the jump target dies when it returns.
    if (setjmp(error_.jump))
        return false;
    cinfo_.err = jpeg_std_error(&error_.pub);
    // jpeg_std_error fills in the default handlers, so ours must be set after it.
    error_.pub.error_exit = errorExit;
    error_.pub.output_message = outputMessage;
    jpeg_create_compress(&cinfo_);
    created_ = true;
    cinfo_.client_data = this;
    cinfo_.image_width = static_cast<JDIMENSION>(width_);
    cinfo_.image_height = static_cast<JDIMENSION>(height_);
    // 24- and 32-bit rows go to the library as they are stored.
    cinfo_.in_color_space = bits_ == 24 ? JCS_EXT_BGR : bits_ == 32 ? JCS_EXT_BGRX : JCS_RGB;
    // 8-bit rows count as three components because they are expanded to red, green and blue before
    // the library sees them.
    cinfo_.input_components = bits_ == 32 ? 4 : 3;
    jpeg_set_defaults(&cinfo_);
    std::int32_t xppm = 0, yppm = 0;
    sourceDensity(xppm, yppm);
    // Set after jpeg_set_defaults, which would overwrite it. Unit 1 is dots per inch, and the
    // fields hold 16 bits, hence the cap. 3780 pixels per metre become 96 dpi.
    if (xppm > 0 && yppm > 0) {
        cinfo_.write_JFIF_header = TRUE;
        cinfo_.density_unit = 1;
        cinfo_.X_density = static_cast<UINT16>(std::min(dpiFromPelsPerMeter(xppm), 65535));
        cinfo_.Y_density = static_cast<UINT16>(std::min(dpiFromPelsPerMeter(yppm), 65535));
    }
    applyOptions();
    destination_.attach(&cinfo_, file);
    jpeg_start_compress(&cinfo_, TRUE);
    const Box r = source->getRect();
    JSAMPROW rows[kRowBatch];
    std::uint8_t *mapped = convert_.get();
    while (cinfo_.next_scanline < cinfo_.image_height) {
        const auto y = static_cast<std::int32_t>(cinfo_.next_scanline);
        // An 8-bit source goes one row at a time, since there is a single buffer for mapped rows.
        // Otherwise 35 rows go as 16, 16 and 3.
        const int n = bits_ == 8 ? 1 : std::min(kRowBatch, height_ - y);
        for (int i = 0; i < n; ++i) {
            std::uint8_t *row = source->rowAt(r.x, r.y + y + i);
            // Leaving here skips jpeg_finish_compress; whatever was already written stays in the
            // file.
            if (!row)
                return false;
            if (bits_ == 8) {
                for (std::int32_t x = 0; x < width_; ++x) {
                    const std::uint8_t *c = colourMap_[row[x]];
                    mapped[3 * x] = c[0];
                    mapped[3 * x + 1] = c[1];
                    mapped[3 * x + 2] = c[2];
                }
                row = mapped;
            }
            rows[i] = row;
        }
        jpeg_write_scanlines(&cinfo_, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_compress(&cinfo_);
    return true;
}

bool Jpeg6bFileSaver::save(File &file, const JpegOptions &options) {
    path_ = file.path();
    failed_ = false;
    options_ = options;
    if (!options_.smoothingOn)
        options_.smoothing = 0;
    if (!checkSource())
        return false;
    // checkSource has let through only 8, 24 and 32 bits, which the choices in guardedWrite rely
    // on.
    const Size size = source->getSize();
    width_ = size.w;
    height_ = size.h;
    bits_ = source->getBpp();
    if (bits_ == 8) {
        if (!buildColourMap())
            return false;
        convert_.reset(new (std::nothrow) std::uint8_t[3 * std::size_t(width_) + 16]);
        if (!convert_)
            return false;
    }
    const bool ok = guardedWrite(file);
    // Also reached after an error jump, when the library's memory is still allocated.
    if (created_) {
        jpeg_destroy_compress(&cinfo_);
        created_ = false;
    }
    return ok && !failed_;
}

bool Jpeg6bFileSaver::saveDefault(File &file) {
    return save(file, JpegOptions{});
}

bool Jpeg6bFileSaverBMPIF::checkSource() {
    const std::int32_t bits = source->getBpp();
    if (bits != 8 && bits != 24 && bits != 32) {
        sink->warning("Jpeg6bFileSaverBMPIF: 8/24/32bpp 以外には対応していません！");
        return false;
    }
    if (!source->hasDirectRows()) {
        sink->warning("Jpeg6bFileSaverBMPIF: 不正なインターフェイスです！");
        return false;
    }
    std::uint8_t header[40];
    // beginRows comes last, so it is called only for a valid image whose header could be built;
    // the header itself is then dropped.
    if (!source->isValid() || fillBitmapInfoHeader(header, *source) == 0 ||
        !source->beginRows(kRowBatch)) {
        sink->warning("Jpeg6bFileSaverBMPIF: 初期化に失敗しました！");
        return false;
    }
    return true;
}

void Jpeg6bFileSaverBMPIF::sourceDensity(std::int32_t &x, std::int32_t &y) {
    // The interface has one resolution for both axes; guardedWrite turns it back into dpi.
    x = y = pelsPerMeterFromDpi(source->getDpi());
}

bool Jpeg6bFileSaverBmp::checkSource() {
    const std::int32_t bits = BMP::bitsOfPixelType(bitmap_->pixelType);
    if (bits == 16) {
        sink->warning("Jpeg6bFileSaverBmp: 16bpp のデータをセーブすることはできません！");
        return false;
    }
    if ((bits != 8 && bits != 24 && bits != 32) || !bitmap_->hasBits()) {
        sink->warning("Jpeg6bFileSaverBmp: 8/24/32bpp 以外のデータをセーブすることはできません！");
        return false;
    }
    return true;
}

void Jpeg6bFileSaverBmp::sourceDensity(std::int32_t &x, std::int32_t &y) {
    x = bitmap_->xPelsPerMeter();
    y = bitmap_->yPelsPerMeter();
}

} // namespace morvane
