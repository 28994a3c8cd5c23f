// The palette's load of a .act file, replacing and appending, and its write back.
#include "paletteLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return morvane::fuzz::loadPalette(data, size, ".act");
}
