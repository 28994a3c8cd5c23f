#pragma once

#include "core/base/alignedImage.h"
#include "core/base/blockImgCore.h"
#include "core/base/dib32.h"
#include "gui/base/dibDC32.h"

class QPainter;

namespace morvane {

// The pixels of one allocated block of the screen block image, from the aligned image
// allocator; its row offsets are the owner's shared table.
class BlockDib32 : public Dib32 {
public:
    BlockDib32(std::uint32_t *sharedOffsets, DibDC32 *screen);
    ~BlockDib32() override;

    void release() override;
    // Top-down only; false when the shared table's step does not fit the allocation.
    bool create(std::int32_t w, std::int32_t h, bool topDown) override;
    // Keeps a valid image of this size, else creates it.
    bool ensureSize(Size size);
    // Sets every byte of the box to the value's low byte.
    void fillBox(const Box &box, std::uint32_t value) override;
    // Copies blue, green and red of every pixel into the screen image; its alpha stays.
    bool copyToScreen();

private:
    DibDC32 *screen_;
    AlignedImage pixels_;
};

// The 4-byte block image the canvas view shows: blocks are drawn to the window through one
// shared 64 x 64 paintable image; a uniform block is painted as a solid rectangle.
class BlkImgDC32 : public BlockImgCore {
public:
    explicit BlkImgDC32(std::int32_t blockSize = 64);
    ~BlkImgDC32() override;

    const char *className() const override { return "BlkImgDC32"; }
    std::int32_t getKind() const override { return kScreenBlockImgKind; }
    void deleteBlock(ImgBlock &block) override;
    // New pixels are not initialised: the block is marked stale for the renderer. A block
    // image that cannot be made raises code 40.
    bool allocBlockData(ImgBlock &block) override;
    bool freeBlockData(ImgBlock &block) override;
    bool collapseIfUniform(ImgBlock &block) override;

    // The screen image (kept when it is already blockSize square), then every block uniform 0.
    bool create(const Box &rect);
    // Draws one block into dst (scaled from the whole block when dst is not blockSize square).
    bool drawBlock(QPainter &painter, BlockPoint block, const Box &dst);

    DibDC32 screenDib;
};

} // namespace morvane
