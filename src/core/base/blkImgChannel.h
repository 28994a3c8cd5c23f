#pragma once

#include "core/base/blockImgCore.h"
#include "core/base/blockPool.h"
#include "core/base/blockWalk.h"
#include "core/base/channel.h"

#include <cstdint>
#include <string>

namespace morvane {

class BMPIF;

// The pixel image of one allocated block of a channel: a one-byte image whose row offsets
// are the channel's shared table (it never owns a row table of its own). Its pixels are
// either its own allocation (create) or memory it is given (attach). It adds no fields, so
// that a block costs its pixels and one flat image object.
class BlockChannel : public Channel {
public:
    BlockChannel() = default;
    explicit BlockChannel(std::uint32_t *sharedOffsets) { bind(sharedOffsets); }
    ~BlockChannel() override { release(); }

    // Binds the image to the channel's row-offset table (kept across release).
    void bind(std::uint32_t *sharedOffsets);

    // Allocates the pixels and takes the shared row offsets. False when there is no shared
    // table, when its row order is not the one asked for or when memory runs out.
    bool create(std::int32_t w, std::int32_t h, bool topDown) override;
    // The same over pixels that belong to someone else (w * h bytes at pixels).
    bool attach(std::int32_t w, std::int32_t h, bool topDown, std::uint8_t *pixels);
    void release() override;
    const char *className() const override { return "BlockChannel"; }

private:
    bool takeShape(std::int32_t w, std::int32_t h, bool topDown);
};

// Row function of the single-block row operations: the block row, the other image's row,
// the pixel count and two pass-through arguments.
using ChannelRowFn = void (*)(std::uint8_t *blockRow, std::uint8_t *otherRow, std::int32_t n,
                              void *arg, void *user);
// Plain row function: the block row, the source row, the pixel count.
using ChannelCopyFn = void (*)(std::uint8_t *blockRow, const std::uint8_t *srcRow, std::int32_t n);

// Row functions used with the transfers.
void copyRowIn(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *);
void copyRowOut(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *);
// Exchanges the rows through scratch (user), which holds at least n bytes.
void swapRow(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *user);
// The block row multiplied by the image row: b = b * s / 255, exactly.
void mulRow(std::uint8_t *blockRow, std::uint8_t *imageRow, std::int32_t n, void *, void *);
void copyBytes(std::uint8_t *blockRow, const std::uint8_t *srcRow, std::int32_t n);

// The one-byte block image: the plane type of layers, masks and the selection. Must be
// created top-down: its block images always are.
class BlkImgChannel : public BlockImgCore {
public:
    explicit BlkImgChannel(std::int32_t blockSize = 64);
    ~BlkImgChannel() override;

    const char *className() const override { return "BlkImgChannel"; }
    std::int32_t getKind() const override { return kBlkImgChannelKind; }
    void deleteBlock(ImgBlock &block) override;
    // Gives the block a pixel image filled with its uniform value; raises code 40 when the
    // image cannot be made (a bottom-up channel, or no memory).
    bool allocBlockData(ImgBlock &block) override;
    // allocBlockData for a caller that writes every pixel of the block next: the pixels are
    // left as the memory holds them instead of being set to the uniform value first.
    bool allocBlockForOverwrite(ImgBlock &block);
    bool freeBlockData(ImgBlock &block) override;
    // Bounds of the non-zero pixels, right and bottom exclusive.
    bool findContentBounds(Rect &out) override;
    // Writes an 8-bit grey .bmp file.
    bool saveAsBmp(const std::string &path) override;
    std::uint32_t readUniformRow(const ImgBlock &block, std::int32_t n, std::uint8_t *dst,
                                 std::uint32_t dstBytes) const override;

    // The single-block row operations: area (image coordinates) must lie in one block, which
    // is allocated. For each row fn(block row, other row, w, ...); other advances by its stride.
    virtual bool applyRowsWithArg(const Box &area, std::uint8_t *src, std::int32_t srcStride,
                                  ChannelRowFn fn, void *arg, void *user);
    virtual bool applyRows(const Box &area, const std::uint8_t *src, std::int32_t srcStride,
                           ChannelCopyFn fn);
    // Exchanges the block's pixels of area with other's through scratch (area.w bytes).
    virtual bool swapRows(const Box &area, std::uint8_t *other, std::int32_t otherStride,
                          std::uint8_t *scratch);

    bool fillBox(const Box &box, std::uint32_t value, std::uint32_t channels) override;
    bool forEachRowInBox(const Box &box, FillRowFn fn, void *arg) override;
    bool applyBox(const Box &box, std::uint32_t arg, FillPixelFn fn) override;
    bool xorBox(const Box &box, std::uint32_t value) override;

    // Copies a rectangle of a one-byte image with direct rows into the channel.
    bool importFromImage(Point &dstPoint, BMPIF &src, Box &srcBox);
    // Exchanges a rectangle of pixels with a one-byte image with direct rows.
    bool swapWithImage(Point &dstPoint, BMPIF &src, Box &srcBox);
    // Runs fn over the pieces of a transfer between this channel and a one-byte image with
    // direct rows: each piece's image rows and this channel's block rows.
    bool transferRows(Point &dstPoint, BMPIF &image, Box &srcBox, ChannelRowFn fn, void *user);

    // Copies a piece of src (srcBox lies in one source block) to dstPoint (in one block of
    // this channel). A whole block onto a whole block is a block copy, so a uniform source
    // block stays uniform; otherwise the destination block is allocated and receives the
    // rows, or the source's uniform value.
    bool copyRectFrom(Point dstPoint, const Box &srcBox, const BlkImgChannel &src);

    // The first pixel of an allocated block of this channel and its row step. Pooled block
    // images keep their pixels at a fixed place after the image object, so those are found
    // without reading the object: a cache miss less for each block of each plane a tile
    // loop visits.
    const std::uint8_t *blockPixels(const ImgBlock &block, std::ptrdiff_t &step) const {
        if (pooledPixels_) {
            step = blockSize;
            return reinterpret_cast<const std::uint8_t *>(
                       static_cast<const BlockChannel *>(block.image)) +
                   BlockPool::kHeaderBytes;
        }
        step = block.image->stride;
        return block.image->getPixelPtr(0, 0);
    }

protected:
    // Whether the blocks' images live in pool slots (set for 64 x 64 blocks).
    bool pooledPixels_ = false;

private:
    // A new pixel image for a uniform block, its pixels unset; raises code 40 without memory.
    void giveBlockImage(ImgBlock &block);
};

// A constant plane: every block reads as value and no block owns memory of its own. The
// colour planes of single-colour layers and the planes of folders.
class BlkImgDummyChannel : public BlkImgChannel {
public:
    explicit BlkImgDummyChannel(std::int32_t blockSize = 64);
    ~BlkImgDummyChannel() override;

    const char *className() const override { return "BlkImgDummyChannel"; }
    std::int32_t getKind() const override { return kBlkImgDummyChannelKind; }
    // Also drops the shared image, which uses the row-offset table being freed.
    void reset() override;
    void deleteBlock(ImgBlock &block) override;
    bool allocBlockData(ImgBlock &block) override;
    bool freeBlockData(ImgBlock &block) override;
    bool collapseIfUniform(ImgBlock &block) override;
    ImgBlock &blockAt(BlockPoint p) override;
    std::uint64_t usedBytes() const override;
    std::uint32_t countUniformBlocks() override;
    bool findContentBounds(Rect &out) override;
    bool saveAsBmp(const std::string &) override { return false; }
    std::uint32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst,
                          std::uint32_t dstBytes) const override;
    std::uint32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                           std::uint32_t srcBytes) override;
    std::uint32_t readUniformRow(const ImgBlock &block, std::int32_t n, std::uint8_t *dst,
                                 std::uint32_t dstBytes) const override;
    bool applyRowsWithArg(const Box &, std::uint8_t *, std::int32_t, ChannelRowFn, void *,
                          void *) override {
        return true;
    }
    bool applyRows(const Box &, const std::uint8_t *, std::int32_t, ChannelCopyFn) override {
        return true;
    }
    // The other image's area is filled with the value.
    bool swapRows(const Box &area, std::uint8_t *other, std::int32_t otherStride,
                  std::uint8_t *scratch) override;
    bool fillBox(const Box &, std::uint32_t, std::uint32_t) override { return true; }
    bool applyBox(const Box &, std::uint32_t, FillPixelFn) override { return true; }
    bool xorBox(const Box &, std::uint32_t) override { return true; }

    // The constant; only its low byte counts. The owner fills the channel after setting it.
    std::uint32_t value = 0;

private:
    BlockChannel sharedImage_;
};

} // namespace morvane
