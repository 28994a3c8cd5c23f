// Runs every built-in file-type probe on arbitrary bytes, with key records to fill.
#include "core/fileio/fileTypeTables.h"
#include "memoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    for (const FileTypeProbe probe : {probeBmpFile, probeJpegFile, probePngFile, probeGifFile}) {
        PngColorKey key, background;
        ImageFileInfo info;
        info.transparencyKey = &key;
        info.backgroundKey = &background;
        input.file().seekToBegin();
        probe(input.file(), info);
    }
    return 0;
}
