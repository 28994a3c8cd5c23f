// Reads arbitrary bytes as a GIF file: the scan and frame report, then the first image.
#include "core/base/bmp.h"
#include "core/fileio/gifFileBmp.h"
#include "core/fileio/imageFileInfo.h"
#include "memoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    ImageFileInfo info;
    {
        GifFileReader reader(input.file());
        if (!reader.readInfo(info) || !smallEnough(info.width, info.height))
            return 0;
        reader.reportFrameInfo();
    }
    input.file().seekToBegin();
    BMP bitmap;
    GifFileBmp(input.file(), bitmap).load();
    return 0;
}
