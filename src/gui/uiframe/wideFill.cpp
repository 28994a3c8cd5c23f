/*
 * Chooses between streaming stores and the image's own fill by the box's pixel count.
 */
#include "gui/uiframe/wideFill_p.h"

#include "core/base/streamFill.h"

namespace morvane {

void fillWide(Dib32 &image, const Box &box, std::uint32_t pixel) {
    if (box.isEmpty())
        return;
    if (std::int64_t{box.w} * box.h > kWideFillPixels) {
        for (std::int32_t y = 0; y < box.h; ++y)
            streamFill32(reinterpret_cast<std::uint8_t *>(image.pixel32(box.x, box.y + y)), pixel,
                         box.w);
        // Streaming stores are weakly ordered; the fence completes them before later stores.
        streamFence();
        return;
    }
    image.fillBox(box, pixel);
}

} // namespace morvane
