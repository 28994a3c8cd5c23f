#pragma once

#include "core/base/alignedArray.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blockImgCore.h"
#include "core/base/blockWalk.h"
#include "core/base/planeArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;

// One plane of a set: its block image and its one-block scratch area in the set's scratch.
struct BlkPlaneEntry {
    std::unique_ptr<BlkImgChannel> image;
    std::uint8_t *scratchBlock = nullptr;
};

// A layer, mask or work image kept as one-byte block planes on one shared block grid: block
// (bx, by) of every plane covers the same pixels. Uniform blocks cost no pixel memory, so a
// transparent area costs nothing in any plane. Only the five leaf kinds are created.
class BlkPlanes : public PlaneArray {
public:
    ~BlkPlanes() override;

    virtual const char *className() const { return "BlkPlanes"; }
    std::int32_t kind() const override { return kPlaneArrayKind; }
    std::int32_t alphaCount() const override { return 1; }
    std::int32_t bytesPerSample() const override { return 1; }
    const Box &box() const override { return grid.rect; }
    std::uint64_t usedBytes() const override;
    // Makes the scratch area, then every plane over box with every block uniform 0.
    bool create(const Box &box, bool topDown) override;
    // Plane index as an 8-bit grey .bmp file.
    bool savePlaneAsBmp(const std::string &path, std::int32_t index) override;
    // The set as a .bmp file of its pixels.
    bool saveAsBmp(const std::string &path) override;
    // Bounds of the non-zero pixels of plane index, as a box.
    bool planeNonZeroBounds(std::int32_t index, Box &out) override;
    std::int32_t readRow(Point, std::int32_t, std::uint8_t *, std::int32_t) override { return 0; }
    std::int32_t writeRow(Point, std::int32_t, const std::uint8_t *, std::int32_t) override {
        return 0;
    }
    // Stores the rectangle in the grid; false for an empty or oversized one.
    bool setBox(const Box &box) override;
    bool createPlane(std::int32_t index) override;
    bool releasePlane(std::int32_t index) override;

    // Loads a rectangle of an ordinary image (8-bit palette, 24- or 32-bit, direct rows).
    virtual bool copyFromImage(Point &dstPoint, BMPIF &src, Box &srcBox);
    // Turns a picture into alpha: dark is opaque.
    virtual bool alphaFromImage(Point &dstPoint, BMPIF &src, Box &srcBox);

    bool fill(std::uint32_t value) override;
    bool fillBox(const Box &box, std::uint32_t value, std::uint32_t planeMask) override;
    bool applyBox(const Box &box, std::uint32_t value, FillPixelFn op) override;
    bool xorBox(const Box &box, std::uint32_t value) override;

    // Plane i's block image, or null.
    BlkImgChannel *plane(std::int32_t i) const;
    // The watercolour border plane of an extra-plane set: plane 1 when there is more than one.
    BlkImgChannel *borderPlane() const { return planeCount > 1 ? plane(1) : nullptr; }
    BlkPlaneEntry *entry(std::int32_t i) const;
    // Collapses every block whose pixels are all equal; returns the bytes given back.
    std::uint64_t compact();
    // Puts image (same class, valid, same box) in place of plane index; the former image goes
    // to old when given, else is deleted. On false nothing changes and image is kept by the
    // caller.
    bool replacePlane(std::int32_t index, std::unique_ptr<BlkImgChannel> &image,
                      std::unique_ptr<BlkImgChannel> *old);

    // Whole-block copy of every plane from a set with the same plane count (blocks that
    // srcRect touches, paired from the block of dstPoint on).
    bool copyFrom(const BlkPlanes &src, Point &dstPoint, Box &srcRect);
    // Pixel-exact rectangle copy from a set of the same kind.
    bool copyRectFrom(const BlkPlanes &src, Point &dstPoint, Box &srcBox);
    // Copies a four-plane flat array in.
    bool copyFromPlanes(const PlaneArrayN &src, Point &dstPoint, Box &srcBox);
    // Writes whole blocks: buffers[i] (one block each) into plane i when bit i of planeMask is
    // set. count must equal the plane count and length must fit a block.
    bool writeBlock(BlockPoint blockPoint, const std::uint8_t *const *buffers, std::int32_t count,
                    std::int32_t length, std::uint32_t planeMask);
    // Copies box (cut to the set, written back) out into a new flat plane array. True with
    // nothing handed back when the box misses the set.
    bool extractPlanes(Box &box, std::unique_ptr<PlaneArrayN> &out);
    // Rescales srcBox of every plane into dstBox of dst's planes by area averaging. Returns
    // the plane count, 0 on failure (planes already scaled stay so).
    std::int32_t scalePlanesTo(BlkPlanes &dst, const Box &srcBox, const Box &dstBox);
    // Exchanges the pixels of box (in the flat array's coordinates) with a flat plane array.
    bool swapWithPlanes(Point point, PlaneArrayN &planes, Box box);

    // The piece routine of transferPlanes: a destination point and a source box that lie in
    // one block of every plane of both sets.
    using PlanePieceFn = std::function<bool(Point dstPoint, const Box &srcBox)>;
    // Cuts a transfer from src into pieces that lie in one block of both grids.
    bool transferPlanes(const BlkPlanes &src, Point &dstPoint, Box &srcBox, const PlanePieceFn &fn);

    BlockBase grid;

protected:
    explicit BlkPlanes(std::int32_t planeCount, std::int32_t blockSize);
    // Side by side on a large grid (see eachPlane).
    bool createPlanes() override;
    // fn(i) for every plane, true when every call was: one after another, or side by side on
    // the worker threads when the grid is large enough that each plane's records alone take
    // fresh pages worth sharing out (a paper of some 8000 x 8000 pixels and more). The calls
    // must touch only their own plane.
    bool eachPlane(const std::function<bool(std::int32_t)> &fn);
    // The block image of a new plane.
    virtual std::unique_ptr<BlkImgChannel> newPlaneImage(std::int32_t index);
    // One run of a row read or write, from pos over one block or more of its block row: pos
    // is the pixel, n and max what is still wanted. Returns the bytes done, 0 when pos lies
    // outside the blocks.
    virtual std::uint32_t readRowRun(Point pos, std::int32_t n, std::uint8_t *dst,
                                     std::uint32_t max);
    virtual std::uint32_t writeRowRun(Point pos, std::int32_t n, const std::uint8_t *src,
                                      std::uint32_t max);
    // Where one step of a four-byte row lies: the grid index of its block, the offset inside
    // it and the pixel count (to the block's edge, at most n and max / 4).
    struct RowStep {
        std::int64_t index = 0;
        std::int32_t ox = 0;
        std::int32_t oy = 0;
        std::int32_t count = 0;
    };
    bool rowStep(Point pos, std::int32_t n, std::uint32_t max, RowStep &out) const;
    // Plane i's blocks and the place of row oy, column ox in each of them; false without
    // the plane.
    struct PlaneRow;
    bool planeRow(std::int32_t i, std::int32_t ox, std::int32_t oy, PlaneRow &out) const;
    // Records every plane has (0 when a plane is missing).
    std::int64_t planeRecords() const;
    // The grid index past the last block of pos's block row, at most records.
    std::int64_t rowRunEnd(Point pos, std::int64_t index, std::int64_t records) const;
    // The record of plane i at a grid index (the same in every plane), or null.
    ImgBlock *planeBlock(std::int32_t i, std::int64_t index) const {
        BlkImgChannel *p = plane(i);
        return p && index >= 0 && index < static_cast<std::int64_t>(p->blocks.size())
                   ? &p->blocks[static_cast<std::size_t>(index)]
                   : nullptr;
    }
    // A plane that only ever reads as one value (a dummy channel) takes no pixel writes.
    bool isConstantPlane(std::int32_t i) const;

    std::vector<std::unique_ptr<BlkPlaneEntry>> entries_;
    AlignedArray scratch_;
    std::uint8_t *scratchData_ = nullptr;
};

// Masks: one alpha plane.
class BlkPlaneA8 : public BlkPlanes {
public:
    explicit BlkPlaneA8(std::int32_t blockSize = 64) : BlkPlanes(1, blockSize) {}
    const char *className() const override { return "BlkPlaneA8"; }
    std::int32_t kind() const override { return kBlkPlaneA8Kind; }
    std::int32_t alphaIndex() const override { return 0; }
    bool saveAsBmp(const std::string &path) override { return savePlaneAsBmp(path, 0); }
    std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) override;
    std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                          std::int32_t max) override;
    bool getPixel(Point pt, std::uint32_t &value) const override;
    bool copyFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) override;
};

// Normal layers: planes blue, green, red, alpha.
class BlkPlaneBGRA8 : public BlkPlanes {
public:
    explicit BlkPlaneBGRA8(std::int32_t blockSize = 64) : BlkPlanes(4, blockSize) {}
    const char *className() const override { return "BlkPlaneBGRA8"; }
    std::int32_t kind() const override { return kBlkPlaneBGRA8Kind; }
    std::int32_t alphaIndex() const override { return 3; }
    // B, G, R, A pixels.
    std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) override;
    std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                          std::int32_t max) override;
    bool getPixel(Point pt, std::uint32_t &value) const override;
    bool copyFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) override;
    bool alphaFromImage(Point &dstPoint, BMPIF &src, Box &srcBox) override;

private:
    // Stores the 32-bit source box pb at area (one block) into the planes.
    bool splitIntoBlocks(const Box &area, BMPIF &src, const Box &pb);
};

// Single-colour layers: three constant colour planes and a real alpha plane.
class BlkPlaneXXXA8 : public BlkPlaneBGRA8 {
public:
    explicit BlkPlaneXXXA8(std::int32_t blockSize = 64) : BlkPlaneBGRA8(blockSize) {}
    const char *className() const override { return "BlkPlaneXXXA8"; }
    std::int32_t kind() const override { return kBlkPlaneXXXA8Kind; }
    // Changes what every pixel reads without allocating anything.
    void setColor(std::uint32_t color);
    std::uint32_t color() const { return color_; }

protected:
    std::unique_ptr<BlkImgChannel> newPlaneImage(std::int32_t index) override;
    std::uint32_t readRowRun(Point pos, std::int32_t n, std::uint8_t *dst,
                             std::uint32_t max) override;
    // Stores only the alpha of the pixels.
    std::uint32_t writeRowRun(Point pos, std::int32_t n, const std::uint8_t *src,
                              std::uint32_t max) override;

private:
    std::uint32_t color_ = 0;
};

// Folders: no pixels at all; every pixel reads as white with alpha 0.
class BlkPlaneDummyBGRA8 : public BlkPlaneBGRA8 {
public:
    explicit BlkPlaneDummyBGRA8(std::int32_t blockSize = 64) : BlkPlaneBGRA8(blockSize) {}
    const char *className() const override { return "BlkPlaneDummyBGRA8"; }
    std::int32_t kind() const override { return kBlkPlaneDummyBGRA8Kind; }
    std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) override;
    std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                          std::int32_t max) override;
    bool getPixel(Point pt, std::uint32_t &value) const override;

protected:
    std::unique_ptr<BlkImgChannel> newPlaneImage(std::int32_t index) override;
};

// Work sets: a value plane and an alpha plane (the watercolour border plane list, the layer
// cache's work area).
class BlkPlaneGA8 : public BlkPlanes {
public:
    explicit BlkPlaneGA8(std::int32_t blockSize = 64) : BlkPlanes(2, blockSize) {}
    const char *className() const override { return "BlkPlaneGA8"; }
    std::int32_t kind() const override { return kBlkPlaneGA8Kind; }
    std::int32_t alphaIndex() const override { return 1; }
    bool saveAsBmp(const std::string &) override { return false; }
};

} // namespace morvane
