/*
 * Loads a picture into a bitmap of whatever depth the file has, brings it to 32 bits along one of
 * three routes, and copies the result into the caller's image. The route depends on whether a
 * transparent palette index or a key colour applies.
 */
#include "core/fileio/imageFileDib.h"

#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "platform/file.h"

namespace morvane {

bool loadImageFile(Dib32 &image, const std::string &path, bool keyTransparency) {
    try {
        BMP read;
        PngColorKey key;
        // The default index 0 is a real palette entry, so -1 marks that none was reported.
        key.index = -1;
        ImageFileInfo info;
        info.transparencyKey = &key;
        {
            File file;
            if (!file.open(path, File::ModeRead | File::ShareDenyWrite))
                return false;
            if (!readImageFile(read, file, &info))
                return false;
        }
        BMP converted;
        BMP *source = &read;
        const std::int32_t bits = BMP::bitsOfPixelType(read.pixelType);
        if (keyTransparency && bits <= 8 && key.indexValid && read.colorTable() && key.index >= 0 &&
            key.index < read.colorCount) {
            RgbQuad *table = read.colorTable();
            // Alpha goes into the spare byte of each colour: with index 5 of 16, entry 5 gets 0
            // and the other fifteen 255.
            for (std::int32_t i = 0; i < read.colorCount; ++i)
                table[i].reserved = i == key.index ? 0 : 255;
            if (read.copyTo32(converted, true, read.pixelType))
                source = &converted;
        } else if (keyTransparency && keyColorToAlpha(read, converted, key)) {
            source = &converted;
        } else if (bits != 32) {
            // Also reached when a key was asked for but not applied; unlike the keyed routes, a
            // failed conversion here ends the load.
            if (!read.copyTo32(converted, false, read.pixelType))
                return false;
            source = &converted;
        }
        DibRefBMPIF target(&image);
        return source->copyTo(target) && image.isValid();
    } catch (...) {
        return false;
    }
}

} // namespace morvane
