// Reads arbitrary bytes as a PNG file: the header with both key records, then the image with
// and without compositing over the background.
#include "core/base/bmp.h"
#include "core/fileio/pngFileLoader.h"
#include "memoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    PngColorKey key, background;
    PngInfo info;
    info.transparencyKey = &key;
    info.backgroundKey = &background;
    if (!PngInfoLoader(input.file()).readInfo(info, true) || !smallEnough(info.width, info.height))
        return 0;
    for (const std::uint8_t apply : {1, 0}) {
        BMP bitmap;
        PngFileBmp loader(input.file(), bitmap);
        loader.applyBackground = apply;
        loader.readImage(true);
    }
    return 0;
}
