// Reads arbitrary bytes as a JPEG file into a bitmap of the size its header gives, whole and
// then reduced as the file dialog's preview reads a large picture (1/2, 1/4 or 1/8, by the
// input's size).
#include "core/base/bmp.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "memoryFile.h"

namespace {

void decode(morvane::FuzzInput &input, std::int32_t reduction) {
    using namespace morvane;
    input.file().seekToBegin();
    BMP bitmap;
    Jpeg6bFileBmp loader(input.file(), bitmap);
    loader.setReduction(reduction);
    ImageFileInfo info;
    if (!loader.checkColor(info, true))
        return;
    const Size size = loader.getSize();
    if (!smallEnough(size.w, size.h) || !bitmap.create(size.w, size.h, 24))
        return;
    loader.decompress(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    morvane::FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    decode(input, 1);
    decode(input, 2 << (size % 3));
    return 0;
}
