// The palette's load of a .pcs file, replacing and appending, and its write back.
#include "paletteLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return morvane::fuzz::loadPalette(data, size, ".pcs");
}
