// Reads a gradient set from arbitrary bytes, maps every gradient it took onto a small image in
// each of its settings, and writes the set back.
#include "core/base/dib32.h"
#include "core/materials/gradMapper.h"
#include "core/fileio/gradSetFile.h"
#include "memoryFile.h"

#include <cstdint>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    GradList list;
    std::int32_t count = 0, current = 0;
    readGradSet(list, input.file(), count, current);
    Dib32 image;
    if (!image.create(24, 8, true))
        return 0;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        const GradEntry &entry = *list.entry(i);
        GradMapper mapper;
        if (!mapper.init(&entry, &entry.settings) || !mapper.setLine({0, 0}, {24 << 16, 0}))
            continue;
        Box rect{0, 0, 24, 8};
        mapper.render(image, rect);
    }
    ScratchFile out;
    if (out.isOpen())
        writeGradSet(list, out.file(), current);
    return 0;
}
