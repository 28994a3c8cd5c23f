/*
 * Keeps each block of an image either as one 32-bit value or as a pixel buffer of its own, and
 * paints blocks to a window. The buffers borrow the owner's row offset table, so their row step
 * must match it. drawBlock passes a buffer's colours through the one screen image, while a uniform
 * block is filled directly. create has to make the screen image before a block with pixels can be
 * drawn.
 */
#include "gui/base/blkImgDC32.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>

namespace morvane {

BlockDib32::BlockDib32(std::uint32_t *sharedOffsets, DibDC32 *screen) : screen_(screen) {
    rowOffsets = sharedOffsets;
}

BlockDib32::~BlockDib32() {
    BlockDib32::release();
}

void BlockDib32::release() {
    // The borrowed table pointer is carried over the base release, because the next create needs
    // it again.
    std::uint32_t *shared = rowOffsets;
    pixels_.release();
    bits = nullptr;
    Dib32::release();
    rowOffsets = shared;
}

bool BlockDib32::create(std::int32_t w, std::int32_t h, bool topDown) {
    std::uint32_t *shared = rowOffsets;
    release();
    if (!topDown || shared == nullptr || w <= 0 || h < 2 || !pixels_.create({w, h}))
        return false;
    // The first two table entries give the step from row to row. It must equal the allocation's,
    // or rows reached through the table and rows reached through stride would differ.
    const std::int64_t step = std::int64_t{shared[1]} - shared[0];
    if (step != pixels_.rowStep) {
        pixels_.release();
        return false;
    }
    width = w;
    height = h;
    stride = pixels_.rowStep;
    bits = pixels_.data;
    return true;
}

bool BlockDib32::ensureSize(Size size) {
    if (isValid() && isTopDown() && width == size.w && height == size.h)
        return true;
    return create(size.w, size.h, true);
}

void BlockDib32::fillBox(const Box &box, std::uint32_t value) {
    // The box is not clipped, so it must lie inside the image. A value of 0x11223344 writes 0x44
    // into all four channels.
    for (std::int32_t y = 0; y < box.h; ++y)
        std::memset(getPixelPtr(box.x, box.y + y), static_cast<std::uint8_t>(value),
                    static_cast<std::size_t>(box.w) * 4);
}

bool BlockDib32::copyToScreen() {
    if (screen_ == nullptr || !screen_->isValid() || !isValid())
        return false;
    const std::int32_t w = std::min(width, screen_->width);
    const std::int32_t h = std::min(height, screen_->height);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *s = getPixelPtr(0, y);
        std::uint8_t *d = screen_->getPixelPtr(0, y);
        for (std::int32_t x = 0; x < w; ++x) {
            d[4 * x] = s[4 * x];
            d[4 * x + 1] = s[4 * x + 1];
            d[4 * x + 2] = s[4 * x + 2];
        }
    }
    return true;
}

BlkImgDC32::BlkImgDC32(std::int32_t blockSize) : BlockImgCore(blockSize, 4) {}

BlkImgDC32::~BlkImgDC32() {
    // A virtual call from the base destructor would no longer reach this class's deleteBlock, so
    // the reset runs here.
    reset();
}

void BlkImgDC32::deleteBlock(ImgBlock &block) {
    delete block.image;
    block.image = nullptr;
    block.hasData = false;
}

bool BlkImgDC32::allocBlockData(ImgBlock &block) {
    if (block.hasData)
        return block.image != nullptr && block.image->isValid();
    // The smart pointer owns the image until its size is set, so the block never holds a half-made
    // one.
    auto image = std::make_unique<BlockDib32>(rowOffsets.as<std::uint32_t>(), &screenDib);
    if (!image->ensureSize({blockSize, blockSize}))
        raiseError(40, "vdib", 204);
    block.stale = true;
    block.image = image.release();
    block.hasData = true;
    return true;
}

bool BlkImgDC32::freeBlockData(ImgBlock &block) {
    if (block.hasData)
        deleteBlock(block);
    return true;
}

bool BlkImgDC32::collapseIfUniform(ImgBlock &block) {
    if (!block.hasData || block.image == nullptr || block.image->bytesPerPixel != 4)
        return false;
    const BlockPoint bp = pointOf(block);
    const Box clip = blockClip(bp);
    const Box br = blockRect(bp);
    const DibCore &img = *block.image;
    // The clip and the block rectangle share one coordinate system; their difference is the
    // position inside the buffer.
    const std::uint8_t *first = img.getPixelPtr(clip.x - br.x, clip.y - br.y);
    std::uint32_t v;
    std::memcpy(&v, first, 4);
    for (std::int32_t i = 1; i < clip.w; ++i)
        if (std::memcmp(first + 4 * i, &v, 4) != 0)
            return false;
    // The first row is uniform by now, so every further row only has to equal it byte for byte.
    for (std::int32_t j = 1; j < clip.h; ++j)
        if (std::memcmp(first + j * img.stride, first, static_cast<std::size_t>(clip.w) * 4) != 0)
            return false;
    // The buffer dies here; v was copied out of it beforehand.
    freeBlockData(block);
    block.value = v;
    return true;
}

bool BlkImgDC32::create(const Box &rect) {
    if (!(screenDib.isValid() && screenDib.width == blockSize && screenDib.height == blockSize)) {
        if (!screenDib.create(blockSize, blockSize, true))
            return false;
        // The screen image is opaque: only colours are ever copied into it.
        screenDib.fillAll(0xFF000000);
    }
    return BlockImgCore::create(rect, true);
}

bool BlkImgDC32::drawBlock(QPainter &painter, BlockPoint at, const Box &dst) {
    ImgBlock *block = findBlock(at);
    if (block == nullptr)
        return false;
    const QRect target(dst.x, dst.y, dst.w, dst.h);
    if (block->hasData && block->image != nullptr) {
        if (!static_cast<BlockDib32 *>(block->image)->copyToScreen())
            return false;
        painter.drawImage(target, screenDib.surface(), QRect(0, 0, blockSize, blockSize));
        return true;
    }
    const std::uint32_t v = block->value;
    // The alpha byte is dropped and the fill is opaque: 0x00FF8000 paints red 255, green 128, blue
    // 0.
    painter.fillRect(target, QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    return true;
}

} // namespace morvane
