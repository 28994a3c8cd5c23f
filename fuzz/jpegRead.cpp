// Reads arbitrary bytes as a JPEG file into a bitmap of the size its header gives.
#include "core/base/bmp.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "memoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    BMP bitmap;
    Jpeg6bFileBmp loader(input.file(), bitmap);
    ImageFileInfo info;
    if (!loader.checkColor(info, true) || !smallEnough(info.width, info.height) ||
        !bitmap.create(info.width, info.height, 24))
        return 0;
    loader.decompress(true);
    return 0;
}
