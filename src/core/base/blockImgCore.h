#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/base/imageFillIF.h"
#include "core/base/planeKinds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class DibCore;

// Block images refuse rectangles wider or taller than this, and rectangles reaching further
// than kBlockImageCoordLimit from the origin. The largest paper side is 20000 pixels, so a
// layer of any allowed paper fits with room for offsets; the bound keeps every grid figure
// (block indices, extents, byte counts) far from 32-bit overflow and stops a hostile size
// from asking for millions of block records.
inline constexpr std::int32_t kBlockImageMaxSide = 32768;
inline constexpr std::int32_t kBlockImageCoordLimit = 65536;

// A block position in block units (column, row); may be negative.
struct BlockPoint {
    std::int32_t col = 0;
    std::int32_t row = 0;
};

// One block of a block image: uniform (value stands for every pixel, no memory) or
// allocated (image holds its pixels). The block image that holds the record owns the pixel
// image; a dummy channel points all its blocks at one shared image. The record does not
// repeat its position (BlockImgCore::pointOf gives it): a large empty layer costs 16 bytes a
// block and plane.
struct ImgBlock {
    // The pixel of a uniform block as a little-endian value (B, G, R, A bytes; only the low
    // byte counts for one-byte images).
    std::uint32_t value = 0;
    bool hasData = false;
    // The content has not been defined from its source yet; renderers redraw these blocks.
    bool stale = true;
    DibCore *image = nullptr;
};
static_assert(sizeof(void *) != 8 || sizeof(ImgBlock) == 16);

// The block grid: block size, the image rectangle and the block range it touches. Shared by
// block images and block plane sets, whose planes all use one grid.
class BlockBase {
public:
    BlockBase(std::int32_t blockSize, std::int32_t bytesPerPixel);
    virtual ~BlockBase() = default;
    BlockBase(const BlockBase &) = delete;
    BlockBase &operator=(const BlockBase &) = delete;

    virtual const char *className() const { return "BlockBase"; }

    // Block coordinate of pixel coordinate v: floor(v / blockSize).
    std::int32_t blockOf(std::int32_t v) const {
        return v >= 0 ? v >> blockShift
                      : static_cast<std::int32_t>(
                            -((static_cast<std::int64_t>(blockMask) - v) >> blockShift));
    }
    // Stores rect and derives the block range and grid extent. False (nothing changed) when
    // the rectangle is empty or beyond the block image limits.
    bool setRect(const Box &r);
    // Back to no rectangle and no blocks.
    void clearGrid();
    bool inRange(BlockPoint p) const {
        return p.col >= firstCol && p.col < firstCol + cols && p.row >= firstRow &&
               p.row < firstRow + rows;
    }
    std::int64_t indexOf(BlockPoint p) const {
        return static_cast<std::int64_t>(p.row - firstRow) * cols + (p.col - firstCol);
    }
    // The block's square in image coordinates.
    Box blockRect(BlockPoint p) const {
        return Box{p.col * blockSize, p.row * blockSize, blockSize, blockSize};
    }
    // The part of the block's square that lies in the image rectangle.
    Box blockClip(BlockPoint p) const;
    // The offset of pixel p inside its block.
    Point offsetInBlock(Point p) const {
        return Point{p.x - blockOf(p.x) * blockSize, p.y - blockOf(p.y) * blockSize};
    }
    // The block that holds pixel (x, y).
    BlockPoint blockOfPixel(std::int32_t x, std::int32_t y) const {
        return BlockPoint{blockOf(x), blockOf(y)};
    }
    // The image rectangle as left, top, right, bottom.
    Rect bounds() const { return Rect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}; }

    std::int32_t blockSize;
    std::int32_t blockMask;
    std::int32_t blockShift;
    std::int32_t blockBytes;
    std::int32_t bytesPerPixel;
    std::int32_t gridWidth = 0;
    std::int32_t gridHeight = 0;
    Box rect{};
    std::int32_t firstCol = 0;
    std::int32_t firstRow = 0;
    std::int32_t cols = 0;
    std::int32_t rows = 0;
};

// Whether a rectangle may be the rectangle of a block image (see kBlockImageMaxSide).
bool isBlockImageRect(const Box &r);
// The rectangle that a canvas r keeps over a paper of paperSize once its pixels move by offset:
// the moved rectangle united with the paper. False when that cannot be a block image's.
bool movedCanvasRect(const Box &r, Point offset, Size paperSize, Box &canvas);

// The tiled image: square blocks, each uniform or allocated. The concrete classes decide what
// an allocated block's pixel image is (BlkImgChannel: one byte per pixel).
class BlockImgCore : public BlockBase, public ImageFillIF {
public:
    ~BlockImgCore() override;

    const char *className() const override { return "BlockImgCore"; }
    // One of BlockImgKind: which concrete block image this is.
    virtual std::int32_t getKind() const { return kBlockImgCoreKind; }

    // Frees the pixel image of a record that is being dropped.
    virtual void deleteBlock(ImgBlock &) {}
    // Creates one uniform-0, stale record per block of the range.
    virtual bool allocAll();
    virtual void freeAllBlocks();
    // Empty again (no rectangle, no blocks); the row order stays.
    virtual void reset();
    // Gives the block pixel memory, every pixel at its old uniform value. A failure raises.
    virtual bool allocBlockData(ImgBlock &block) = 0;
    virtual bool freeBlockData(ImgBlock &block) = 0;
    // Turns an allocated block whose pixels inside the image are all equal into a uniform one.
    virtual bool collapseIfUniform(ImgBlock &block);
    // Whether the h rows of w bytes from p (stride bytes apart) all hold p[0].
    static bool uniformBytes(const std::uint8_t *p, std::ptrdiff_t stride, std::int32_t w,
                             std::int32_t h);
    // Never returns: code 3 throws std::bad_alloc, other codes an AppException.
    [[noreturn]] void raiseError(std::int32_t code, const char *file, std::int32_t line) const;
    // The record of a block of the range; throws std::out_of_range outside it.
    virtual ImgBlock &blockAt(BlockPoint p);
    virtual bool isValid() const;
    // The image rectangle into out; false (out untouched) while the image is not valid.
    bool validRect(Box &out) const;
    // Pixel bytes held by allocated blocks.
    virtual std::uint64_t usedBytes() const;
    // Collapses every uniform-looking block; returns how many blocks are uniform afterwards
    // through a collapse.
    virtual std::uint32_t countUniformBlocks();
    // Bounds of the non-zero pixels; false here.
    virtual bool findContentBounds(Rect &out);
    // Writes an allocated block's pixel image as a .bmp file (for inspection).
    virtual bool saveBlockAsBmp(const std::string &path, BlockPoint p);
    // Writes the image as a .bmp file (for inspection).
    virtual bool saveAsBmp(const std::string &path);

    // Row reads and writes stop at the edge of the block range and report the bytes moved.
    virtual std::uint32_t readRowInBlock(const ImgBlock &block, Point pt, std::int32_t n,
                                         std::uint8_t *dst, std::uint32_t dstBytes) const;
    virtual std::uint32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst,
                                  std::uint32_t dstBytes) const;
    virtual std::uint32_t writeRowInBlock(ImgBlock &block, Point pt, std::int32_t n,
                                          const std::uint8_t *src, std::uint32_t srcBytes);
    // Allocates every block it touches.
    virtual std::uint32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                   std::uint32_t srcBytes);
    virtual std::uint32_t readUniformRow(const ImgBlock &block, std::int32_t n, std::uint8_t *dst,
                                         std::uint32_t dstBytes) const;

    // Address of pixel pt for writing: a uniform block is given its pixel memory first, so a
    // write through the address changes that pixel only. Null outside the block range.
    std::uint8_t *pixelAddress(Point pt);
    // Address of pixel pt for reading: for a uniform block the address of its value.
    const std::uint8_t *pixelAddress(Point pt) const;

    // Rebuilds the image over rect (every block uniform 0 and stale). False for an empty
    // rectangle (image untouched) or one beyond the limits.
    bool create(const Box &r, bool topDown);
    bool buildRowOffsets();
    // The record of a block, or null outside the range (inline: the compositor asks for
    // every plane of every layer in every tile).
    ImgBlock *findBlock(BlockPoint p) {
        if (!inRange(p) || indexOf(p) >= static_cast<std::int64_t>(blocks.size()))
            return nullptr;
        return &blocks[static_cast<std::size_t>(indexOf(p))];
    }
    const ImgBlock *findBlock(BlockPoint p) const {
        return const_cast<BlockImgCore *>(this)->findBlock(p);
    }
    // The position of one of this image's records.
    BlockPoint pointOf(const ImgBlock &block) const {
        const auto index = static_cast<std::int32_t>(&block - blocks.data());
        return BlockPoint{firstCol + index % cols, firstRow + index / cols};
    }
    // 4 done, -4 outside the range, -2 storage not obtained.
    std::int32_t setBlockUniform(BlockPoint p, std::uint32_t value);
    // Writes packed rows (area.w * bytesPerPixel bytes each) into the one block that holds
    // area. 4 done, -4 outside the range or not within one block, -2 storage not obtained.
    std::int32_t writeBlockRect(const Box &area, const std::uint8_t *src);

    // Every pixel becomes value; no pixel memory stays.
    bool fill(std::uint32_t value) override;

    bool valid = false;
    bool blocksCreated = false;
    bool topDown = false;
    // Byte offset of each block row inside a block's pixels, shared by all blocks.
    ElemBuffer rowOffsets{4};
    std::vector<ImgBlock> blocks;

protected:
    BlockImgCore(std::int32_t blockSize, std::int32_t bytesPerPixel);
};

} // namespace morvane
