#pragma once

#include "core/base/blockImgCore.h"
#include "core/base/channel.h"
#include "core/view/reducedImage.h"

#include <vector>

namespace morvane {

class BlkImgChannel;
class BlkPlanes;

// A reduced image of a block-tiled source: updates visit only the blocks that meet the
// changed rectangle, and a uniform block is written as a fill without reading pixels.
class ReducedBlockImage : public ReducedImage {
public:
    bool update(Box &rect) override;
    bool layout() override;

    Box getFrameRect() const override;
    std::int32_t blockSize() const { return blockSize_; }

protected:
    using ReducedImage::ReducedImage;

    // The source's block grid; none without a source.
    virtual const BlockBase *grid() const = 0;
    // Scales the block into the destination corners (paper corners mapped to reduced ones).
    virtual bool reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) = 0;
    // Copies the block 1:1 to its paper corners (factor 1).
    virtual bool copyBlock(BlockPoint block, Point topLeft, Point bottomRight) = 0;

    std::int32_t blockSize_ = 0;

private:
    // Calls fn for every block of the grid that meets rect, with the block's corners.
    template <typename Fn> bool forBlocksIn(Box &rect, Fn fn);
};

// A mask's reduced image: one byte per pixel, cleared to 0.
class ReducedMaskImage : public ReducedBlockImage {
public:
    explicit ReducedMaskImage(const Box &configured) : ReducedBlockImage(kTarget, configured, 1) {}

    // Takes the mask's plane as source and lays out and builds.
    bool attach(BlkImgChannel *source);
    std::unique_ptr<BMPIF> createAdapter() override;
    bool build() override;
    bool isSourceValid() const override;
    bool getSourceRect(Box &out) const override;
    const Channel &pixels() const { return reduced_; }

protected:
    const BlockBase *grid() const override;
    bool reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) override;
    bool copyBlock(BlockPoint block, Point topLeft, Point bottomRight) override;

private:
    BlkImgChannel *source_ = nullptr;
    Channel reduced_;
};

// A reduced image of a four-plane block image (B, G, R, A), cleared to white with alpha 0.
class ReducedPlaneImage : public ReducedBlockImage {
public:
    ReducedPlaneImage(Size target, const Box &configured, std::int32_t quality)
        : ReducedBlockImage(target, configured, quality) {}

    // Stores the target and the paper rectangle and takes the planes as source.
    bool configure(Size target, const Box &configured, BlkPlanes *source);
    bool setSource(BlkPlanes *source);
    bool attach(BlkPlanes *source);
    std::unique_ptr<BMPIF> createAdapter() override;
    bool build() override;
    bool isSourceValid() const override;
    bool getSourceRect(Box &out) const override;
    const Dib32 &pixels() const { return reduced_; }

protected:
    const BlockBase *grid() const override;
    bool reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) override;
    bool copyBlock(BlockPoint block, Point topLeft, Point bottomRight) override;
    // The four planes' blocks at a position; false unless all four exist.
    bool planeBlocks(BlockPoint block, ImgBlock *out[4]) const;

    BlkPlanes *source_ = nullptr;
    Dib32 reduced_;
};

// A layer's reduced image: a block whose four planes are uniform becomes one fill; others
// are joined into four-byte pixels in one pass over the planes. Nearest-neighbour reduction
// joins only the pixels it takes; the other qualities join the whole block into a reused
// one-block tile and scale that.
class ReducedLayerImage : public ReducedPlaneImage {
public:
    using ReducedPlaneImage::ReducedPlaneImage;
    bool build() override;

protected:
    bool reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) override;

private:
    // A block's four planes (B, G, R, A): the data, or null and the uniform value.
    struct PlaneRows {
        const DibCore *image[4];
        std::uint8_t value[4];
    };
    // False when a plane's data is not one byte per pixel or smaller than the tile.
    bool planeRows(ImgBlock *const blocks[4], PlaneRows &out) const;
    void joinTile(const PlaneRows &planes);
    // The tile's nearest-neighbour reduction onto dst, read from the planes.
    void sampleNearest(const PlaneRows &planes, const Box &dst);
    // Fetches the rows of a block that the last reduction sampled toward the cache, while the
    // block before it is reduced: the sampled rows of a block's planes lie far apart, and the
    // processor does not fetch them ahead on its own.
    void fetchAhead(BlockPoint block) const;

    Dib32 tile_;
    // The tile column and row each reduced pixel of a block takes, and the tile width and
    // height they were made for.
    std::vector<std::int32_t> columns_;
    std::vector<std::int32_t> rows_;
    std::int32_t columnsFrom_ = 0;
    std::int32_t rowsFrom_ = 0;
    // Rows of the four uniform values, tile wide, for joining.
    std::vector<std::uint8_t> fillRows_;
};

} // namespace morvane
