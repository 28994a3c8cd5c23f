/*
 * Writes an image as a PNG through libpng. save creates the writer, runs guardedBody under its
 * setjmp and destroys the writer whichever way that ends. Inside, prepareSource picks the format
 * and sets IHDR, palette and text are attached to info, png_write_info puts them in the file, and
 * the rows follow from y = 0. The source rows have blue first, so png_set_bgr reorders the
 * samples, while the palette is passed in RGB order.
 */
#include "core/fileio/pngFileSaver.h"

#include "core/base/bmpif.h"
#include "core/base/messageSink.h"
#include "platform/file.h"

#include <algorithm>
#include <csetjmp>
#include <new>

namespace morvane {

namespace {

std::string &softwareName() {
    static std::string name = "libpng-" PNG_LIBPNG_VER_STRING;
    return name;
}

} // namespace

const std::string &pngSoftwareName() {
    return softwareName();
}

void setPngSoftwareName(std::string_view name) {
    softwareName() = name;
}

bool PngFileSaver::createWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, errorFn, warningFn);
    if (!png)
        return false;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    return true;
}

void PngFileSaver::destroyWriter() {
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    png = nullptr;
    info = nullptr;
}

void PngFileSaver::writeText() {
    png_text text = {};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Software");
    text.text = const_cast<png_charp>(pngSoftwareName().c_str());
    text.text_length = pngSoftwareName().size();
    // png_set_text copies the key and the text, so the name may change later.
    png_set_text(png, info, &text, 1);
}

bool PngFileSaver::guardedBody() {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, this, writeFn, flushFn);
    // Zero means deflate, adaptive filtering and no interlace, so one pass over the rows is
    // enough. prepareSource hands these values to png_set_IHDR.
    compression = filter = interlace = 0;
    if (!prepareSource())
        return false;
    writePalette();
    writeText();
    png_write_info(png, info);
    // libpng wants output transforms set after png_write_info and before the first row.
    setTransforms();
    for (std::int32_t y = 0; y < height; ++y)
        png_write_row(png, rowPointer(0, y));
    png_write_end(png, info);
    return true;
}

bool PngFileSaver::save() {
    failed = false;
    fileCause_ = FileCause::None;
    if (!createWriter())
        return false;
    const bool ok = guardedBody() && !failed;
    destroyWriter();
    return ok;
}

bool PngFileSaverBmp::prepareSource() {
    const std::int32_t bits = source_->getBpp();
    const Size size = source_->getSize();
    width = size.w;
    height = size.h;
    if (bits == 16) {
        sink->warning("PNG: 16bit データの保存はサポートしていません！");
        return false;
    }
    if (bits > 32) {
        sink->warning("PNG: 32bit を超えるデータの保存はサポートしていません！");
        return false;
    }
    if (width <= 0 || height <= 0 || bits <= 0)
        return false;
    directRows_ = source_->hasDirectRows() && source_->isValid();
    // Allocated for direct images too, because rowAt may give no row and rowPointer then falls
    // back to readRow. A width of 100 asks for 432 bytes.
    rowBuffer_.reset(new (std::nothrow) std::uint8_t[4 * std::size_t(width) + 32]);
    if (!rowBuffer_) {
        sink->warning("PNG: メモリが足りません！");
        return false;
    }
    dropAlpha_ = false;
    if (bits <= 8) {
        colorType = source_->isGrey() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        bitDepth = bits;
        channels = 1;
    } else if (bits == 32 && writeAlpha_) {
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        bitDepth = 8;
        channels = 4;
    } else if (bits == 32) {
        colorType = PNG_COLOR_TYPE_RGB;
        bitDepth = 8;
        channels = 3;
        dropAlpha_ = true;
        // A 32-bit source saved without alpha still has four bytes a pixel, so rowPointer needs a
        // second buffer to pack them into three.
        convertBuffer_.reset(new (std::nothrow) std::uint8_t[3 * std::size_t(width) + 16]);
        if (!convertBuffer_) {
            sink->warning("PNG: メモリが足りません！");
            return false;
        }
    } else {
        colorType = PNG_COLOR_TYPE_RGB;
        bitDepth = 8;
        channels = bits / 8;
    }
    bitsPerPixel = dropAlpha_ ? 24 : bits;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitDepth, colorType, interlace, compression, filter);
    return source_->beginRows(1);
}

// With no entries nothing is set, and png_write_info then raises an error for a palette image, so
// save returns false.
void PngFileSaverBmp::writePalette() {
    if (colorType != PNG_COLOR_TYPE_PALETTE)
        return;
    const RgbQuad *entries = source_->getPalette();
    const std::int32_t count = entries ? std::min(source_->getPaletteCount(), 256) : 0;
    if (count < 1)
        return;
    png_color colours[256];
    for (std::int32_t i = 0; i < count; ++i)
        colours[i] = {entries[i].red, entries[i].green, entries[i].blue};
    png_set_PLTE(png, info, colours, count);
}

void PngFileSaverBmp::setTransforms() {
    png_set_bgr(png);
}

// A buffered row lasts until the next call, which is long enough because png_write_row takes its
// own copy.
const std::uint8_t *PngFileSaverBmp::rowPointer(std::int32_t x, std::int32_t y) {
    const std::uint8_t *row = directRows_ ? source_->rowAt(x, y) : nullptr;
    if (!row) {
        const std::int32_t bytes = 4 * width + 32;
        // Clears what the former row left, in case readRow fills less than the whole buffer.
        std::fill_n(rowBuffer_.get(), bytes, std::uint8_t{0});
        source_->readRow(x, y, width - x, rowBuffer_.get(), bytes);
        row = rowBuffer_.get();
    }
    if (!dropAlpha_)
        return row;
    std::uint8_t *out = convertBuffer_.get();
    // Keeps blue, green and red and drops the fourth byte: pixel 2 moves from bytes 8 to 10 into
    // bytes 6 to 8.
    for (std::int32_t i = 0; i < width - x; ++i) {
        out[3 * i] = row[4 * i];
        out[3 * i + 1] = row[4 * i + 1];
        out[3 * i + 2] = row[4 * i + 2];
    }
    return out;
}

} // namespace morvane
