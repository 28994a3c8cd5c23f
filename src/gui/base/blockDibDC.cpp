/*
 * Draws a flat 32-bit image block by block, copying each block into one reused tile that is then
 * painted. The source is not owned and must outlive its use here.
 */
#include "gui/base/blockDibDC.h"

#include <QPainter>

#include <cstring>

namespace morvane {

BlockDibDC::BlockDibDC() : BlockBase(64, 4) {
    tile.create(blockSize, blockSize, true);
}

bool BlockDibDC::setup(Size size) {
    if (source == nullptr || !source->isValid() || source->bytesPerPixel != 4 || !tile.isValid() ||
        source->width != size.w || source->height != size.h)
        return false;
    return setRect({0, 0, size.w, size.h});
}

bool BlockDibDC::drawBlock(QPainter &painter, BlockPoint block, const Box &dst) {
    if (source == nullptr || !source->isValid() || source->bytesPerPixel != 4 || !tile.isValid())
        return false;
    const Box square = blockRect(block);
    Box clip = square;
    if (!clipBoxToSize(clip, source->size()))
        return false;
    // A partial block leaves some of the tile unwritten, so white first covers the previous
    // block's pixels. In a source 100 wide, block column 1 starts at 64 and copies only 36
    // columns.
    if (clip.w != blockSize || clip.h != blockSize)
        tile.fillAll(0xFFFFFFFF);
    for (std::int32_t y = clip.y; y < clip.y + clip.h; ++y)
        std::memcpy(tile.getPixelPtr(clip.x - square.x, y - square.y),
                    source->getPixelPtr(clip.x, y), static_cast<std::size_t>(clip.w) * 4);
    painter.drawImage(QRect(dst.x, dst.y, dst.w, dst.h), tile.surface(),
                      QRect(0, 0, blockSize, blockSize));
    return true;
}

} // namespace morvane
