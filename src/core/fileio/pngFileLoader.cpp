/*
 * Reads PNG headers and images through libpng. readInfo and readImage both call start, which
 * checks the signature and creates the reader, then a guarded method that holds the setjmp, and at
 * last destroyReader. Within the guarded method the header comes first, then transparency and
 * background, since later steps use the colour type and depth found there. For an image, subclass
 * hooks choose the transforms, prepare the target and give the row addresses. Keeping setjmp in
 * its own method lets the caller release the libpng structures after an error jump.
 */
#include "core/fileio/pngFileLoader.h"

#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "platform/file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

namespace morvane {

namespace {

// Bits per pixel of what PngFileBmp delivers for a file's colour type and bit depth.
std::int32_t deliveredBits(std::int32_t colorType, std::int32_t depth) {
    // 16-bit samples are stripped to 8 bits and 2-bit ones unpacked to 8, so a 2-bit grey image
    // counts as 8 while a 4-bit palette image stays at 4.
    const std::int32_t d = depth == 16 || depth == 2 ? 8 : depth;
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 24;
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 32;
    default:
        return d;
    }
}

// A 16-bit sample keeps its high byte, as stripping to 8 bits does: 0x1234 becomes 0x12.
std::uint8_t sampleByte(std::uint16_t sample, std::int32_t depth) {
    return static_cast<std::uint8_t>(depth == 16 ? sample >> 8 : sample & 0xFF);
}

// Red lands in the low byte: r 0x11, g 0x22, b 0x33 gives 0x332211.
std::uint32_t packColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r;
}

} // namespace

// Compares the next eight bytes with the PNG signature and puts the position back, because
// png_read_info reads the signature again itself. Fewer than eight bytes count as no PNG. A
// FileException passes to start, which keeps its cause.
bool PngFileLoader::checkSignature() {
    png_byte signature[8];
    const std::uint64_t start = file->position();
    const std::size_t got = file->read(signature, sizeof(signature));
    file->seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
    return got == sizeof(signature) && png_sig_cmp(signature, 0, sizeof(signature)) == 0;
}

bool PngFileLoader::createReader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, errorFn, warningFn);
    if (!png)
        return false;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // libpng buffers these chunks whole at the size their header declares before reading a
    // byte of them, so a few hundred hostile bytes could ask for gigabytes. Nothing here reads
    // them: libpng skips them unread, chunk by chunk, and a declared size past the end of the
    // file fails as a short read.
    static const png_byte kUnread[] = {'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0,
                                       't', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                       'i', 'T', 'X', 't', 0, 'e', 'X', 'I', 'f', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnread, 6);
    return true;
}

void PngFileLoader::destroyReader() {
    if (png)
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    png = nullptr;
    info = nullptr;
}

// Must run under a guarded method's setjmp, since png_read_info jumps out on a damaged file. The
// bitsPerPixel set here is a forecast from the header; guardedBody replaces it with the depth
// libpng really delivers.
void PngFileLoader::readHeader() {
    png_set_read_fn(png, this, readFn);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, il = 0, comp = 0, filt = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &il, &comp, &filt);
    // libpng refuses sizes above 2^31 - 1, so both fit.
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    bitDepth = depth;
    colorType = type;
    interlace = il;
    compression = comp;
    filter = filt;
    channels = png_get_channels(png, info);
    bitsPerPixel = deliveredBits(colorType, bitDepth);
    xPixelsPerMetre = static_cast<std::int32_t>(png_get_x_pixels_per_meter(png, info));
    yPixelsPerMetre = static_cast<std::int32_t>(png_get_y_pixels_per_meter(png, info));
    hasResolution = xPixelsPerMetre > 0 && yPixelsPerMetre > 0;
    if (bitDepth == 16)
        png_set_strip_16(png);
}

// Has an effect even with two null pointers, as readImage calls it: it sets hasTransparency and
// may ask libpng to compose over the background. It must therefore run before
// png_read_update_info.
void PngFileLoader::readKeys(PngColorKey *background, PngColorKey *transparency) {
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p trans = nullptr;
    hasTransparency = png_get_tRNS(png, info, &alphas, &alphaCount, &trans) != 0;

    png_colorp plte = nullptr;
    int plteCount = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_get_PLTE(png, info, &plte, &plteCount);

    const auto fill = [&](PngColorKey &key, const png_color_16 &c, std::int32_t paletteIndex) {
        key = {};
        key.colour = packColour(sampleByte(c.red, bitDepth), sampleByte(c.green, bitDepth),
                                sampleByte(c.blue, bitDepth));
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            key.indexValid = 1;
            key.index = paletteIndex;
            if (paletteIndex >= 0 && paletteIndex < plteCount)
                key.colour = packColour(plte[paletteIndex].red, plte[paletteIndex].green,
                                        plte[paletteIndex].blue);
        } else if (colorType & PNG_COLOR_MASK_COLOR) {
            key.colourValid = 1;
            key.keyColour = key.colour;
        } else {
            key.indexValid = 1;
            key.index = sampleByte(c.gray, bitDepth);
            // Scales a grey sample to 0..255: at 4 bits, 5 * 255 / 15 is 85, which the
            // multiplication repeats in three bytes as 0x555555.
            const std::uint32_t level =
                bitDepth == 16 ? c.gray >> 8 : c.gray * 255u / ((1u << bitDepth) - 1);
            key.colour = (level & 0xFF) * 0x010101u;
        }
    };

    png_color_16p bg = nullptr;
    if (png_get_bKGD(png, info, &bg)) {
        // Only transparency can show the background; an opaque image is left exactly as
        // stored (no gamma handling is asked for).
        if (applyBackground && hasTransparency && bitsPerPixel < 32) {
            png_set_background(png, bg, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
            composed = true;
        }
        if (background)
            fill(*background, *bg, bg->index);
    } else if (background) {
        *background = {};
    }

    if (!transparency)
        return;
    *transparency = {};
    if (!hasTransparency)
        return;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // Every listed entry has its own alpha; the key names the most transparent one.
        std::int32_t least = 0;
        // The strict comparison keeps the first of equal alphas: 255, 0, 128, 0 selects entry 1.
        for (int i = 1; i < alphaCount; ++i)
            if (alphas[i] < alphas[least])
                least = i;
        fill(*transparency, {}, least);
        transparency->paletteAlpha = 1;
    } else if (trans) {
        fill(*transparency, *trans, 0);
    }
}

void PngFileLoader::setTransforms() {
    // libpng returns 7 passes for an interlaced image and 1 otherwise. The request must be made
    // before png_read_update_info.
    passes = png_set_interlace_handling(png);
}

bool PngFileLoader::guardedInfo(PngInfo &out) {
    // setjmp returns 0 at first; after an error in a libpng call below, errorFn jumps here and it
    // returns non-zero.
    if (setjmp(png_jmpbuf(png)))
        return false;
    readHeader();
    out.bitsPerPixel = static_cast<std::uint32_t>(bitsPerPixel);
    out.width = static_cast<std::uint32_t>(width);
    out.height = static_cast<std::uint32_t>(height);
    out.isGrey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    out.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    readKeys(out.backgroundKey, out.transparencyKey);
    out.xDpi = hasResolution ? dpiFromPelsPerMeter(xPixelsPerMetre) : 0;
    out.yDpi = hasResolution ? dpiFromPelsPerMeter(yPixelsPerMetre) : 0;
    return true;
}

// Resets the results of a former read, so that one loader can read more than once. A false return
// leaves no libpng structures behind, so readInfo and readImage can return without destroyReader.
bool PngFileLoader::start(bool rewind) {
    failed = false;
    fileCause_ = FileCause::None;
    composed = unpacked = false;
    try {
        if (rewind)
            file->seekToBegin();
        if (!checkSignature())
            return false;
    } catch (const FileException &e) {
        fileCause_ = e.cause();
        return false;
    }
    // Bytes left from an earlier read no longer match the file position.
    resetReadBuffer();
    return createReader();
}

bool PngFileLoader::readInfo(PngInfo &out, bool rewind) {
    if (!start(rewind))
        return false;
    const bool ok = guardedInfo(out);
    destroyReader();
    return ok && !failed;
}

void PngFileLoader::greyPalette() {
    paletteCount = 0;
    if (bitsPerPixel > 8)
        return;
    // n is 2, 4, 16 or 256. For 2 bits the entries are 0, 85, 170 and 255, since i * 255 / 3 steps
    // by 85.
    const std::int32_t n = 1 << greyDepth();
    for (std::int32_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
        palette[i][0] = palette[i][1] = palette[i][2] = v;
        palette[i][3] = 0;
    }
    paletteCount = n;
}

// Copies PLTE in red, green, blue order. Five entries with two listed alphas, 0 and 128, end with
// the alpha bytes 0, 128, 255, 255, 255.
void PngFileLoader::filePalette() {
    png_colorp plte = nullptr;
    int count = 0;
    paletteCount = 0;
    if (!png_get_PLTE(png, info, &plte, &count))
        return;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    // Only a palette image lists alphas; a colour image may carry a suggested palette beside
    // its colour key, and libpng then gives no alpha list at all.
    if (!png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) || alphas == nullptr)
        alphaCount = 0;
    count = std::min(count, 256);
    for (int i = 0; i < count; ++i) {
        palette[i][0] = plte[i].red;
        palette[i][1] = plte[i].green;
        palette[i][2] = plte[i].blue;
        // Entries after the listed alphas are opaque; without transparency the byte stays 0.
        palette[i][3] = alphaCount == 0 ? 0 : i < alphaCount ? alphas[i] : 255;
    }
    paletteCount = count;
}

// An interlaced image visits each row once per pass, and libpng adds that pass's pixels to what
// the row already holds, so rowPointer must give the same memory for y in each pass.
bool PngFileLoader::readPasses() {
    for (std::int32_t pass = 0; pass < passes; ++pass)
        for (std::int32_t y = 0; y < height; ++y)
            png_read_row(png, rowPointer(0, y), nullptr);
    return true;
}

bool PngFileLoader::guardedBody() {
    if (setjmp(png_jmpbuf(png)))
        return false;
    readHeader();
    readKeys(nullptr, nullptr);
    setTransforms();
    // Applies the requested transforms to info, so the depth, colour type and row size read below
    // are those of the delivered rows.
    png_read_update_info(png, info);
    outBitDepth = png_get_bit_depth(png, info);
    outColorType = png_get_color_type(png, info);
    bitsPerPixel = outBitDepth * png_get_channels(png, info);
    rowBytes = png_get_rowbytes(png, info);
    if (!prepareTarget())
        return false;
    if (outColorType == PNG_COLOR_TYPE_GRAY)
        greyPalette();
    else
        filePalette();
    if (!readPasses())
        return false;
    png_read_end(png, nullptr);
    applyResolution();
    return true;
}

bool PngFileLoader::readImage(bool rewind) {
    if (!start(rewind))
        return false;
    const bool ok = guardedBody() && !failed;
    // Runs after a failed body too, so rows delivered before the error still get their colours;
    // guardedBody fills the stored palette before it reads the first row.
    copyPalette();
    destroyReader();
    return ok;
}

void PngFileBmp::setTransforms() {
    // 2-bit samples have no bitmap type: unpack them to a byte each, whatever chunks the
    // file carries.
    if (bitDepth == 2) {
        png_set_packing(png);
        unpacked = true;
    }
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // The base call sets passes; without it an interlaced image would be read in a single pass.
    PngFileLoader::setTransforms();
}

bool PngFileBmp::prepareTarget() {
    const std::int32_t type = BMP::pixelTypeFromBits(bitsPerPixel);
    if (type < 0 || !target_->create(width, height, bitsPerPixel))
        return false;
    // libpng writes rowBytes bytes to each row address, so a target with shorter rows would be
    // overrun.
    if (target_->rowBytes() < rowBytes) {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "PngFileBmp: rowbytes size error!\n    type = %d, depth = %d, channels = "
                      "%d, file = %s\n",
                      colorType, bitDepth, channels, path.c_str());
        sink->warning(text);
        return false;
    }
    return true;
}

std::uint8_t *PngFileBmp::rowPointer(std::int32_t x, std::int32_t y) {
    return target_->rowAddress(x, y);
}

std::int32_t PngFileBmp::copyPalette() {
    std::int32_t count = 0;
    if (outColorType == PNG_COLOR_TYPE_PALETTE)
        count = paletteCount;
    else if (outColorType == PNG_COLOR_TYPE_GRAY && outBitDepth <= 8)
        count = 1 << greyDepth();
    if (count < 1 || count > 256 || target_->pixelType < 0 || target_->pixelType > 2)
        return 0;
    RgbQuad *table = target_->colorTable();
    if (!table) {
        sink->info("BMP::copyPalette: no palette!\n");
        return 0;
    }
    // The target's table may be shorter than the file's palette; the entries past it are dropped.
    const std::int32_t n = std::min(count, target_->colorCount);
    for (std::int32_t i = 0; i < n; ++i)
        table[i] = {palette[i][2], palette[i][1], palette[i][0], palette[i][3]};
    return n;
}

void PngFileBmp::applyResolution() {
    if (!hasResolution)
        return;
    target_->setXPelsPerMeter(xPixelsPerMetre);
    target_->setYPelsPerMeter(yPixelsPerMetre);
}

} // namespace morvane
