/*
 * Opens and saves documents through a table of probe, loader and saver functions indexed by file
 * type. loadByType probes the header, rewinds, checks the size and only then runs the loader,
 * which decodes into a BMP, brings it to a usable pixel type or applies its transparent key, and
 * hands it to the document's new-paper command. readImageOfType follows the same path but stops at
 * the bitmap. The image savers take the document's composite and write it through
 * replaceImageFile. Between these steps a refused or damaged image travels as false, a failing
 * file as a FileException.
 */
#include "core/fileio/fileTypeTables.h"

#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/base/bmpWriter.h"
#include "core/base/messageSink.h"
#include "core/base/otherLinksNotice.h"
#include "core/base/paperLimits.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/gifFileBmp.h"
#include "core/fileio/imageProgress.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/pngFileLoader.h"
#include "core/fileio/pngFileSaver.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace morvane {

namespace {

constexpr std::int32_t kUnsupportedFile = 21;
constexpr std::int32_t kReadError = 24;

void showUnsupported() {
    threadSink().warning(AppException::messageOf(kUnsupportedFile));
}

// A reader or writer that failed because the file itself failed, not because it ended early, passes
// that failure on as the file exception it was, so its cause reaches whoever reports it.
// Callers take the result before they ask for the cause.
bool passFileFailure(bool ok, FileCause cause, const File &file) {
    // An early end of file stays a plain false, so loadByType logs it as a read error instead of
    // passing an exception to its caller.
    if (!ok && cause != FileCause::None && cause != FileCause::EndOfFile)
        throw FileException(cause, 0, file.path());
    return ok;
}

// Writes path through replaceFile; a failure of the file carries its cause out the same way.
bool replaceImageFile(const std::string &path, const std::function<bool(File &)> &fn) {
    FileCause cause = FileCause::None;
    // Runs before the replacement, while path still names the old file.
    noteOtherLinks(path);
    if (replaceFile(path, fn, &cause))
        return true;
    // A writer that refused the image leaves the generic cause: that is no file failure.
    if (cause != FileCause::Generic)
        throw FileException(cause, 0, path);
    return false;
}

// Reads only the header of a JPEG file.
class JpegInfoLoader final : public Jpeg6bFileLoader {
public:
    using Jpeg6bFileLoader::Jpeg6bFileLoader;

private:
    // No bitmap stands behind this loader, so it reports no target and has no row to give;
    // probeJpegFile calls only its checkColor.
    bool targetOk() override { return false; }
    bool decodesAfterHeader() const override { return false; }
    std::uint8_t *rowPointer(std::int32_t) override { return nullptr; }
};

bool loadBmpFromFile(BMP &bitmap, File &file) {
    if (bitmap.loadFile(file))
        return true;
    // Only a file error has a cause worth passing on; the other error codes describe the bitmap
    // data and end as a log line and false.
    if (bitmap.errorCode == BMP::kFileError)
        return passFileFailure(false, bitmap.fileCause, file);
    logError(BMP::errorText(bitmap.errorCode));
    return false;
}

// Reads the file twice from the same position: checkColor gives the size needed to create the
// 24-bit bitmap, then decompress starts again at the header and fills it.
bool loadJpegIntoBmp(BMP &bitmap, File &file) {
    Jpeg6bFileBmp loader(file, bitmap);
    ImageFileInfo info;
    const std::uint64_t start = file.position();
    if (!loader.checkColor(info, false))
        return passFileFailure(false, loader.fileCause(), file);
    if (!bitmap.create(info.width, info.height, 24))
        return false;
    file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
    // The result goes into a local first because C++ leaves the evaluation order of arguments
    // open: inside one call, fileCause() could be read before decompress has run.
    const bool ok = loader.decompress(false);
    return passFileFailure(ok, loader.fileCause(), file);
}

bool loadPngIntoBmp(BMP &bitmap, File &file, bool applyBackground) {
    PngFileBmp loader(file, bitmap);
    loader.applyBackground = applyBackground ? 1 : 0;
    const bool ok = loader.readImage(true);
    return passFileFailure(ok, loader.fileCause(), file);
}

bool loadGifIntoBmp(BMP &bitmap, File &file) {
    GifFileBmp reader(file, bitmap);
    const bool ok = reader.load();
    return passFileFailure(ok, reader.fileCause(), file);
}

// The last step of the image loaders: it opens the command session before the new-paper command
// and does nothing more if that fails. A 640 by 480 bitmap sets out to {0, 0, 640, 480}, even when
// the command then returns false.
bool newPaper(FileTypeDocument &document, BMP &bitmap, Box &out) {
    if (!document.cmdGlobalBegin())
        return false;
    out = {0, 0, bitmap.headerWidth(), bitmap.headerHeight()};
    return document.cmdNewPaperFromBmp(bitmap);
}

bool loadBmpByType(FileTypeDocument &document, File &file, Box &out) {
    BMP bitmap;
    // The order matters: the pixel type is normalised after loading and before the paper is made,
    // and the first failure stops the chain.
    return loadBmpFromFile(bitmap, file) && normalisePixelType(bitmap) &&
           newPaper(document, bitmap, out);
}

// Needs no normalisePixelType, since loadJpegIntoBmp creates the bitmap with 24 bits.
bool loadJpegByType(FileTypeDocument &document, File &file, Box &out) {
    BMP bitmap;
    return loadJpegIntoBmp(bitmap, file) && newPaper(document, bitmap, out);
}

// Probes again with a key record attached, because loadByType probes without one and so learns
// nothing about transparency.
bool loadPngByType(FileTypeDocument &document, File &file, Box &out) {
    PngColorKey key;
    ImageFileInfo info;
    info.transparencyKey = &key;
    if (!probePngFile(file, info))
        return false;
    BMP bitmap;
    const bool keyed = key.indexValid || key.colourValid;
    // With a key the background is not applied, so the key's pixels can still be recognised when
    // newPaperFromKeyedImage makes them transparent; without one the loader may composite over the
    // background.
    return loadPngIntoBmp(bitmap, file, !keyed) &&
           newPaperFromKeyedImage(document, bitmap, out, key);
}

bool loadGifByType(FileTypeDocument &document, File &file, Box &out) {
    PngColorKey key;
    key.index = -1;
    ImageFileInfo info;
    info.transparencyKey = &key;
    const std::uint64_t start = file.position();
    if (!probeGifFile(file, info))
        return false;
    // probeGifFile has moved the position, and the reader in loadGifIntoBmp must start at the
    // header again.
    file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
    BMP bitmap;
    return loadGifIntoBmp(bitmap, file) && newPaperFromKeyedImage(document, bitmap, out, key);
}

// Folds a missing image and an invalid one into null, which makes the savers return false before
// replaceImageFile touches the path.
BMPIF *composite(FileTypeDocument &document) {
    BMPIF *image = document.compositeImage();
    return image && image->isValid() ? image : nullptr;
}

bool saveBmpByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    BMPIF *image = composite(document);
    const bool full = document.saveBmp32();
    return image && replaceImageFile(path, [&](File &file) {
               return full ? writeBmpFile(file, *image) : writeBmpFile24(file, *image);
           });
}

bool saveJpegByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    BMPIF *image = composite(document);
    const JpegOptions options = document.jpegOptions();
    return image && replaceImageFile(path, [&](File &file) {
               Jpeg6bFileSaverBMPIF saver(*image);
               const bool ok = saver.save(file, options);
               return passFileFailure(ok, saver.fileCause(), file);
           });
}

bool savePngByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    BMPIF *image = composite(document);
    // The paper's file is an RGB image: its alpha is never written.
    return image && replaceImageFile(path, [&](File &file) {
               PngFileSaverBmp saver(file, *image, false);
               const bool ok = saver.save();
               return passFileFailure(ok, saver.fileCause(), file);
           });
}

// GIF files are never written.
bool saveGifByType(FileTypeDocument &, const std::string &, Box, std::int32_t) {
    return false;
}

// Entries stand in the order of FileTypeNames::Index. The empty ones at 0, 4 and 6 are exactly
// those isInstallable accepts; until they are filled, their null pointers make loadByType and
// saveByType report an unsupported type.
FileTypeHandlers g_handlers[FileTypeNames::kCount] = {
    {},
    {probeBmpFile, loadBmpByType, saveBmpByType},
    {probeJpegFile, loadJpegByType, saveJpegByType},
    {probePngFile, loadPngByType, savePngByType},
    {},
    {probeGifFile, loadGifByType, saveGifByType},
    {},
};

// Also serves as the bounds check of installFileTypeHandlers: an index accepted here lies inside
// g_handlers.
bool isInstallable(std::int32_t index) {
    return index == FileTypeNames::kPaper || index == FileTypeNames::kPsd ||
           index == FileTypeNames::kScript;
}

// Whether the size a probe read fits the greatest paper. A bottom-up height is negative; the
// sides are taken in 64 bits so that the most negative one is refused too. Otherwise the text
// of the limit warning, with the limits and the image's size.
bool sizeFitsPaper(const ImageFileInfo &info, std::string &text) {
    // A height of -480 counts as 480. The most negative 32-bit value has no positive 32-bit
    // counterpart, but in 64 bits it becomes 2147483648 and is refused.
    const std::int32_t maxSide = PaperLimits::kDefaultMaxSide;
    const std::int64_t w = std::abs(std::int64_t{info.width});
    const std::int64_t h = std::abs(std::int64_t{info.height});
    if (w <= maxSide && h <= maxSide)
        return true;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer),
                  "用紙の制限サイズ(W%d, H%d)を超えたファイルは開くことが出来ません！\n"
                  "\t開こうとした画像サイズ=(W%lld, H%lld)\n",
                  maxSide, maxSide, static_cast<long long>(w), static_cast<long long>(h));
    text = buffer;
    return false;
}

std::uint16_t le16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to unsigned before its shift, as a byte of 0x80 or more moved up 24 bits
// would not fit a signed int.
std::uint32_t le32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

} // namespace

// Types 0 and 1 go through convertTo8 and type 3 through copyTo32. The work is done in a second
// bitmap and assigned back last, so a failed conversion leaves the original as it was.
bool normalisePixelType(BMP &bitmap) {
    if (bitmap.pixelType != 0 && bitmap.pixelType != 1 && bitmap.pixelType != 3)
        return true;
    BMP converted;
    // The two calls run in opposite directions: copyTo32 is called on the source, convertTo8 on
    // the destination.
    const bool ok =
        bitmap.pixelType == 3 ? bitmap.copyTo32(converted, false, 3) : converted.convertTo8(bitmap);
    if (!ok)
        return false;
    converted.setXPelsPerMeter(bitmap.xPelsPerMeter());
    converted.setYPelsPerMeter(bitmap.yPelsPerMeter());
    return bitmap.assign(converted);
}

bool installFileTypeHandlers(std::int32_t typeIndex, const FileTypeHandlers &handlers) {
    if (!isInstallable(typeIndex))
        return false;
    g_handlers[typeIndex] = handlers;
    return true;
}

FileTypeHandlers fileTypeHandlers(std::int32_t typeIndex) {
    return typeIndex >= 0 && typeIndex < FileTypeNames::kCount ? g_handlers[typeIndex]
                                                               : FileTypeHandlers{};
}

// Rewinds to the start of the file instead of reading at the current position. It accepts the
// 12-byte core header and headers of 40 bytes or more; sizes in between are refused.
bool probeBmpFile(File &file, ImageFileInfo &info) {
    try {
        file.seekToBegin();
        std::uint8_t raw[14 + 40] = {};
        const std::size_t got = file.read(raw, sizeof(raw));
        // The smallest readable file has 14 bytes of file header and 12 of core header, 26 in all,
        // so a short read is allowed here and checked again for the longer header.
        if (got < 14 + 12 || le16(raw) != BmpFileHeader::kTypeBM)
            return false;
        const std::uint32_t headerSize = le32(raw + 14);
        std::uint8_t header[40] = {};
        if (headerSize == 12) {
            // A core header's 16-bit fields, widened.
            const std::uint8_t *c = raw + 14;
            // Width and height are 16-bit values put into zeroed 32-bit fields, so the upper
            // halves stay 0; the 4 bytes after them, planes and bit count, are equally wide in
            // both headers and move together.
            std::memcpy(header + 4, c + 4, 2);
            std::memcpy(header + 8, c + 6, 2);
            std::memcpy(header + 12, c + 8, 4);
        } else if (headerSize >= 40 && got == sizeof(raw)) {
            // Longer headers begin with the same 40 bytes, so only those are taken.
            std::memcpy(header, raw + 14, 40);
        } else {
            return false;
        }
        readBitmapInfoHeader(info, header);
        return true;
    } catch (const FileException &e) {
        return passFileFailure(false, e.cause(), file);
    }
}

bool probeJpegFile(File &file, ImageFileInfo &info) {
    JpegInfoLoader loader(file);
    const bool ok = loader.checkColor(info, false);
    return passFileFailure(ok, loader.fileCause(), file);
}

bool probePngFile(File &file, ImageFileInfo &info) {
    PngInfoLoader loader(file);
    PngInfo png;
    // The caller's key records are handed on, so the reader fills them directly; either may be
    // null when the caller does not want it.
    png.transparencyKey = info.transparencyKey;
    png.backgroundKey = info.backgroundKey;
    if (!loader.readInfo(png, true))
        return passFileFailure(false, loader.fileCause(), file);
    info.bitsPerPixel = static_cast<std::int32_t>(png.bitsPerPixel);
    // A palette depth gives its number of possible entries, 4 bits giving 16 and 8 bits 256;
    // deeper images get 0.
    info.colorCount = png.bitsPerPixel <= 8 ? 1 << png.bitsPerPixel : 0;
    info.width = static_cast<std::int32_t>(png.width);
    info.height = static_cast<std::int32_t>(png.height);
    info.xDpi = png.xDpi;
    info.yDpi = png.yDpi;
    info.flag1 = png.isGrey;
    info.flag2 = png.hasAlpha;
    return true;
}

bool probeGifFile(File &file, ImageFileInfo &info) {
    GifFileReader reader(file);
    if (!reader.readInfo(info))
        return passFileFailure(false, reader.fileCause(), file);
    reader.reportFrameInfo();
    std::uint32_t palette[256];
    const std::int32_t count = reader.getPalette(palette);
    info.colorCount = count;
    // The key is filled only when the caller asked for it and there is a palette. An index past
    // the palette's end is kept, but its colour becomes 0: with 4 entries, index 7 must not read
    // palette[7].
    if (info.transparencyKey && reader.transparent && count > 0) {
        PngColorKey &key = *info.transparencyKey;
        key.indexValid = 1;
        key.index = reader.transparentIndex;
        key.colour = reader.transparentIndex < count ? palette[reader.transparentIndex] : 0;
    }
    return true;
}

bool loadByType(FileTypeDocument &document, File &file, std::int32_t typeIndex, Box &out) {
    std::uint64_t start = 0;
    try {
        start = file.position();
        const FileTypeHandlers handlers = fileTypeHandlers(typeIndex);
        if (!handlers.probe || !handlers.loader) {
            showUnsupported();
            return false;
        }
        ImageFileInfo info;
        const bool probed = handlers.probe(file, info);
        // Rewinds whatever the probe's result, because a probe may leave the position anywhere and
        // the loader reads from where the file stands.
        file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        if (!probed) {
            showUnsupported();
            return false;
        }
        if (std::string text; !sizeFitsPaper(info, text)) {
            threadSink().warning(text);
            return false;
        }
        // Held in a local so that the progress display lasts for the loader's whole run and goes
        // away on return or exception alike.
        const std::unique_ptr<ProgressSink> progress =
            openImageProgress(typeIndex, {info.width, info.height}, false);
        if (handlers.loader(document, file, out))
            return true;
    } catch (const FileException &e) {
        // A file that ends early is a damaged file; any other failure is the file's own and
        // goes to the caller with its cause.
        if (e.cause() != FileCause::EndOfFile)
            throw;
    } catch (const std::exception &e) {
        // Running out of memory is treated like a damaged image: it falls through to the read
        // error below, as does a loader that returned false.
        if (!isMemoryFailure(e))
            throw;
    }
    logError(AppException::messageOf(kReadError));
    return false;
}

bool saveByType(FileTypeDocument &document, const std::string &path, Box paperRect,
                std::int32_t typeIndex) {
    const FileTypeHandlers handlers = fileTypeHandlers(typeIndex);
    if (!handlers.saver) {
        showUnsupported();
        return false;
    }
    try {
        return handlers.saver(document, path, paperRect, typeIndex);
    } catch (...) {
        return false;
    }
}

// A path with an unknown extension gives index -1, which readImageOfType refuses without reading.
bool readImageFile(BMP &bitmap, File &file, ImageFileInfo *info, FileCause *cause) {
    return readImageOfType(bitmap, file, FileTypeNames::indexOf(file.path()), info, cause);
}

bool readImageOfType(BMP &bitmap, File &file, std::int32_t index, ImageFileInfo *info,
                     FileCause *cause) {
    if (index < 0)
        return false;
    try {
        // The size is checked before any pixel is decoded: a small file may declare an image
        // far larger than any paper. The reader's callers report the failure; the reason
        // goes to the log.
        const FileTypeHandlers handlers = fileTypeHandlers(index);
        ImageFileInfo probed;
        // The probe always needs a record to fill, because the size check depends on it; without
        // one from the caller a local stands in.
        ImageFileInfo &header = info ? *info : probed;
        const std::uint64_t start = file.position();
        if (!handlers.probe || !handlers.probe(file, header))
            return false;
        file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        if (std::string text; !sizeFitsPaper(header, text)) {
            logError(text);
            return false;
        }
        switch (index) {
        case FileTypeNames::kBmp:
            return loadBmpFromFile(bitmap, file);
        case FileTypeNames::kJpeg:
            return loadJpegIntoBmp(bitmap, file);
        case FileTypeNames::kPng:
            // A caller that passes a key record gets the PNG without its background applied, ready
            // for keyColorToAlpha or paletteKeyToAlpha.
            return loadPngIntoBmp(bitmap, file, !(info && info->transparencyKey));
        case FileTypeNames::kGif:
            return loadGifIntoBmp(bitmap, file);
        // The paper, PSD and script types may have a probe installed and get this far, but they do
        // not decode into a bitmap here.
        default:
            return false;
        }
    } catch (const FileException &e) {
        // Written only for a FileException; on the other false returns cause keeps the value the
        // caller gave it.
        if (cause)
            *cause = e.cause();
        return false;
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

bool keyColorToAlpha(BMP &bitmap, BMP &out, const PngColorKey &key) {
    if (!bitmap.hasBits() || !key.colourValid)
        return false;
    // The key holds red in its lowest byte while pixels are stored blue first: keyColour 0xFF8040
    // means r 0x40, g 0x80, b 0xFF and matches the pixel bytes FF 80 40.
    const auto r = static_cast<std::uint8_t>(key.keyColour);
    const auto g = static_cast<std::uint8_t>(key.keyColour >> 8);
    const auto b = static_cast<std::uint8_t>(key.keyColour >> 16);
    const std::int32_t w = bitmap.headerWidth(), h = bitmap.headerHeight();
    if (bitmap.pixelType == 5) {
        for (std::int32_t y = 0; y < h; ++y) {
            std::uint8_t *p = bitmap.rowAddress(0, y);
            for (std::int32_t x = 0; x < w; ++x, p += 4)
                if (p[0] == b && p[1] == g && p[2] == r)
                    p[3] = 0;
        }
        // False says that out was not filled, not that nothing happened: newPaperFromKeyedImage
        // then goes on with the changed bitmap itself. Pixels of other colours keep their alpha.
        return false;
    }
    if (bitmap.pixelType != 4 || !out.create(w, h, 32))
        return false;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *s = bitmap.rowAddress(0, y);
        std::uint8_t *d = out.rowAddress(0, y);
        for (std::int32_t x = 0; x < w; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = s[0] == b && s[1] == g && s[2] == r ? 0 : 255;
        }
    }
    out.setXPelsPerMeter(bitmap.xPelsPerMeter());
    out.setYPelsPerMeter(bitmap.yPelsPerMeter());
    return true;
}

bool paletteKeyToAlpha(BMP &bitmap, BMP &out, const PngColorKey &key) {
    RgbQuad *table = bitmap.colorTable();
    if (!bitmap.hasBits() || bitmap.pixelType < 0 || bitmap.pixelType > 2 || !key.indexValid ||
        table == nullptr)
        return false;
    // Writes the alpha into the source bitmap's own colour table, so bitmap changes although the
    // result goes to out. With key index 3, entry 3 gets 0 and the other entries 255.
    if (!key.paletteAlpha)
        for (std::int32_t i = 0; i < bitmap.colorCount; ++i)
            table[i].reserved = i == key.index ? 0 : 255;
    if (!bitmap.copyTo32(out, true, bitmap.pixelType))
        return false;
    out.setXPelsPerMeter(bitmap.xPelsPerMeter());
    out.setYPelsPerMeter(bitmap.yPelsPerMeter());
    return true;
}

bool newPaperFromKeyedImage(FileTypeDocument &document, BMP &bitmap, Box &out,
                            const PngColorKey &key) {
    if (!bitmap.hasBits() || bitmap.pixelType < 0)
        return false;
    // A palette image with a transparent index is decided here alone: if its conversion fails, no
    // paper is made, and the colour key is not tried.
    if (bitmap.pixelType <= 2 && key.indexValid) {
        BMP wide;
        return paletteKeyToAlpha(bitmap, wide, key) && newPaper(document, wide, out);
    }
    BMP keyed;
    if (keyColorToAlpha(bitmap, keyed, key))
        return newPaper(document, keyed, out);
    // Reached by images without a usable key and by 32-bit ones already keyed in place; 16-bit and
    // small palette bitmaps are still widened before the paper is made.
    return normalisePixelType(bitmap) && newPaper(document, bitmap, out);
}

} // namespace morvane
