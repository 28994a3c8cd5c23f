// Reads arbitrary bytes as a cursor, icon or animated cursor file. Whatever the bytes, nothing
// may crash, and a picture that reads must hold exactly its pixels with the hot spot inside.
#include "core/base/cursorFile.h"

#include <cstdlib>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    CursorImage image;
    if (readCursorFile({data, size}, image) != CursorCode::kOk)
        return 0;
    if (image.width <= 0 || image.height <= 0 || image.width > kCursorMaxSide ||
        image.height > kCursorMaxSide || image.hotX < 0 || image.hotY < 0 ||
        image.hotX >= image.width || image.hotY >= image.height)
        std::abort();
    if (image.png.empty() &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        std::abort();
    return 0;
}
