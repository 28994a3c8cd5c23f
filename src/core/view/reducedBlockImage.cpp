/*
 * Keeps a reduced copy of a block-structured image up to date, for a single channel, for four
 * planes interleaved into 32-bit pixels, and for four planes joined in a tile before scaling. An
 * update clips the changed rectangle to the frame, walks the blocks it touches and hands each
 * one's corners to copyBlock at factor 1 or to reduceBlock otherwise. Those write into the shared
 * reduced image: blocks without pixel data are filled with their value, the others copied or
 * scaled. A source has to be set and laid out before updates do anything.
 */
#include "core/view/reducedBlockImage.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/scaleImageHQ.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

// Where a block's data lands in the reduced image: the destination box and the data offset,
// the copy limited to the data and to the corners' extent. Empty when nothing lands.
struct BlockCopy {
    Box dst;
    Point src;
};

// The corners are in source pixels and origin is the source pixel shown at the reduced image's (0,
// 0). A part cut off at the left or top moves the data offset by the same amount: with topLeft.x =
// 90, origin.x = 100 and data 64 wide, dst.x starts at -10 and ends as 0, src.x becomes 10 and the
// width 54.
BlockCopy placeBlock(const DibCore &data, Point topLeft, Point bottomRight, Point origin,
                     Size reducedSize) {
    BlockCopy c{{topLeft.x - origin.x, topLeft.y - origin.y,
                 std::min(data.width, bottomRight.x - topLeft.x),
                 std::min(data.height, bottomRight.y - topLeft.y)},
                {0, 0}};
    if (c.dst.x < 0) {
        c.src.x = -c.dst.x;
        c.dst.w += c.dst.x;
        c.dst.x = 0;
    }
    if (c.dst.y < 0) {
        c.src.y = -c.dst.y;
        c.dst.h += c.dst.y;
        c.dst.y = 0;
    }
    c.dst.w = std::min(c.dst.w, reducedSize.w - c.dst.x);
    c.dst.h = std::min(c.dst.h, reducedSize.h - c.dst.y);
    // A block wholly beside the image can have a negative width and still a positive height.
    // Clearing the box stops the callers' row loops, which would otherwise turn that width into a
    // huge byte count.
    if (c.dst.isEmpty()) {
        c.dst = {};
    }
    return c;
}

// Byte `channel` of every pixel of a box of a 32-bit image set to a value.
void fillChannel(Dib32 &image, const Box &box, std::int32_t channel, std::uint8_t value) {
    // Nothing is clipped here, so the box must already lie inside the image. The other three bytes
    // of each pixel keep their values, which lets the planes be written one after another.
    for (std::int32_t y = box.y; y < box.y + box.h; ++y) {
        std::uint8_t *p = image.getPixelPtr(box.x, y) + channel;
        for (std::int32_t x = 0; x < box.w; ++x, p += 4) {
            *p = value;
        }
    }
}

} // namespace

// Calls fn for each block that rect touches, row by row from left to right, and narrows the
// caller's rect to the frame. False means there is no grid, no overlap with the frame or a corner
// outside the grid, and then fn is not called at all.
template <typename Fn> bool ReducedBlockImage::forBlocksIn(Box &rect, Fn fn) {
    const BlockBase *g = grid();
    if (g == nullptr || !intersectBox(rect, frame_)) {
        return false;
    }
    const BlockPoint first = g->blockOfPixel(rect.x, rect.y);
    // The last pixel inside the rectangle is looked up, not the edge after it, so a rectangle
    // ending exactly on a block boundary does not draw in the next block.
    const BlockPoint last = g->blockOfPixel(rect.x + rect.w - 1, rect.y + rect.h - 1);
    if (!g->inRange(first) || !g->inRange(last)) {
        return false;
    }
    for (std::int32_t by = first.row; by <= last.row; ++by) {
        for (std::int32_t bx = first.col; bx <= last.col; ++bx) {
            const Box b = g->blockRect({bx, by});
            // The corners are those of the whole block, even where rect covers only part of it, so
            // a block is always redone in full. The bottom right corner is exclusive.
            fn(BlockPoint{bx, by}, Point{b.x, b.y}, Point{b.x + b.w, b.y + b.h});
        }
    }
    return true;
}

// On return rect is narrowed to the frame, still in source pixels. The result tells whether blocks
// were visited; what copyBlock and reduceBlock return is not passed on.
bool ReducedBlockImage::update(Box &rect) {
    if (!isReady()) {
        return false;
    }
    if (factor_ == 1) {
        return forBlocksIn(rect,
                           [this](BlockPoint b, Point tl, Point br) { copyBlock(b, tl, br); });
    }
    return forBlocksIn(rect, [this](BlockPoint b, Point tl, Point br) {
        // Both corners go through the same division, so the right edge of one block is the left
        // edge of the next, with neither gap nor overlap. At factor 3, blocks of 128 pixels
        // starting at the frame have their edges at 0, 42, 85 and 128, so their reduced widths
        // differ: 42, 43 and 43.
        const Point from{(tl.x - frame_.x) / factor_ + origin_.x,
                         (tl.y - frame_.y) / factor_ + origin_.y};
        const Point to{origin_.x + (br.x - frame_.x) / factor_,
                       origin_.y + (br.y - frame_.y) / factor_};
        reduceBlock(b, from, to);
    });
}

bool ReducedBlockImage::layout() {
    if (!ReducedImage::layout()) {
        return false;
    }
    // Read anew after each successful layout, since another source may have another block size;
    // ReducedLayerImage::build sizes its tile by it.
    blockSize_ = grid()->blockSize;
    return true;
}

// The frame covers whole blocks and starts at the grid's first one, which need not be block 0:
// with blocks of 64, firstCol = 2 and cols = 3 it spans x from 128 to 320. Without a grid it is
// empty.
Box ReducedBlockImage::getFrameRect() const {
    const BlockBase *g = grid();
    if (g == nullptr) {
        return {};
    }
    const std::int32_t bs = g->blockSize;
    return {g->firstCol * bs, g->firstRow * bs, g->cols * bs, g->rows * bs};
}

// --- Mask --------------------------------------------------------------------------------

bool ReducedMaskImage::attach(BlkImgChannel *source) {
    // The pointer is kept and not owned, so the source must outlive its use here. There is no test
    // for an unchanged pointer: attaching the same source again rebuilds the image.
    source_ = source;
    invalidate();
    return layoutAndBuild();
}

std::unique_ptr<BMPIF> ReducedMaskImage::createAdapter() {
    // The adapter is given the address of reduced_, so it must not be used after this object is
    // gone. A positive stride means the rows run top-down.
    return std::make_unique<DibBMPIF>(&reduced_, reduced_.stride > 0);
}

bool ReducedMaskImage::build() {
    return buildPixels(reduced_, 0);
}

bool ReducedMaskImage::isSourceValid() const {
    return source_ != nullptr && source_->isValid();
}

bool ReducedMaskImage::getSourceRect(Box &out) const {
    if (!isSourceValid()) {
        return false;
    }
    out = source_->rect;
    return true;
}

const BlockBase *ReducedMaskImage::grid() const {
    return source_;
}

// The corners are in reduced coordinates, as update computes them. A block that lands nowhere in
// the image counts as success.
bool ReducedMaskImage::reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) {
    if (!source_->inRange(block)) {
        return false;
    }
    const ImgBlock &b = source_->blockAt(block);
    const Box dst = destinationBox(topLeft, bottomRight, reduced_.size());
    if (dst.isEmpty()) {
        return true;
    }
    if (b.hasData && b.image != nullptr) {
        // The whole block image is scaled to the box, whatever the exact ratio is after the edges
        // were rounded.
        return reduceScale(*b.image, Box::fromSize(b.image->size()), reduced_, dst);
    }
    reduced_.fillBox(dst, b.value & 0xFF);
    return true;
}

bool ReducedMaskImage::copyBlock(BlockPoint block, Point topLeft, Point bottomRight) {
    if (!source_->inRange(block)) {
        return false;
    }
    const ImgBlock &b = source_->blockAt(block);
    if (!b.hasData || b.image == nullptr) {
        // A block without an image has no data size to limit the box, so the box comes from its
        // corners alone.
        Box dst = destinationBox(topLeft, bottomRight, reduced_.size());
        if (!dst.isEmpty()) {
            reduced_.fillBox(dst, b.value & 0xFF);
        }
        return true;
    }
    const BlockCopy c = placeBlock(*b.image, topLeft, bottomRight, origin_, reduced_.size());
    // One byte per pixel, so the width is also the byte count of a row. An empty placement has
    // height 0 and copies nothing.
    for (std::int32_t y = 0; y < c.dst.h; ++y) {
        std::memcpy(reduced_.getPixelPtr(c.dst.x, c.dst.y + y),
                    b.image->getPixelPtr(c.src.x, c.src.y + y), static_cast<std::size_t>(c.dst.w));
    }
    return true;
}

// --- Four planes -------------------------------------------------------------------------

bool ReducedPlaneImage::configure(Size target, const Box &configured, BlkPlanes *source) {
    if (sameFrame(target, configured)) {
        return true;
    }
    setFrame(target, configured);
    if (!setSource(source)) {
        return true;
    }
    return layoutAndBuild();
}

bool ReducedPlaneImage::setSource(BlkPlanes *source) {
    // Only notes the source and invalidates; building is left to the caller, who learns from the
    // result whether the pointer changed. For new contents behind the same pointer use attach,
    // which does not compare.
    if (source == source_) {
        return false;
    }
    source_ = source;
    invalidate();
    return true;
}

bool ReducedPlaneImage::attach(BlkPlanes *source) {
    source_ = source;
    invalidate();
    return layoutAndBuild();
}

std::unique_ptr<BMPIF> ReducedPlaneImage::createAdapter() {
    return std::make_unique<DibBMPIF>(&reduced_, reduced_.stride > 0);
}

bool ReducedPlaneImage::build() {
    // In this value bytes 0 to 2 are 255 and byte 3, the one plane 3 is written to, is 0.
    return buildPixels(reduced_, 0x00FFFFFF);
}

bool ReducedPlaneImage::isSourceValid() const {
    // Exactly four planes are required because plane k supplies byte k of each 32-bit pixel.
    return source_ != nullptr && source_->isValid() && source_->planeCount == 4;
}

bool ReducedPlaneImage::getSourceRect(Box &out) const {
    if (!isSourceValid()) {
        return false;
    }
    out = source_->box();
    return true;
}

const BlockBase *ReducedPlaneImage::grid() const {
    return source_ != nullptr ? &source_->grid : nullptr;
}

// Looks up the same block in all four planes, checking the position against the common grid only.
// A missing plane gives a null entry, which the callers treat differently: ReducedPlaneImage
// leaves that byte as it is, ReducedLayerImage gives up on the block.
bool ReducedPlaneImage::planeBlocks(BlockPoint block, ImgBlock *out[4]) const {
    if (source_ == nullptr || source_->planeCount != 4 || !source_->grid.inRange(block)) {
        return false;
    }
    for (std::int32_t k = 0; k < 4; ++k) {
        BlkImgChannel *plane = source_->plane(k);
        out[k] = plane != nullptr ? &plane->blockAt(block) : nullptr;
    }
    return true;
}

bool ReducedPlaneImage::reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) {
    ImgBlock *blocks[4];
    if (!planeBlocks(block, blocks)) {
        return false;
    }
    const Box dst = destinationBox(topLeft, bottomRight, reduced_.size());
    if (dst.isEmpty()) {
        return true;
    }
    bool ok = true;
    DibBMPIF to(&reduced_, true);
    for (std::int32_t k = 0; k < 4; ++k) {
        const ImgBlock *b = blocks[k];
        if (b == nullptr) {
            continue;
        }
        if (b->hasData && b->image != nullptr) {
            DibBMPIF from(b->image, b->image->isTopDown());
            ScaleImageHQ8toPlane32 scaler(&from, &to, k);
            // The scale call stands before ok so that a failure in one plane does not
            // short-circuit the scaling of the planes after it.
            ok = scaler.scale(Box::fromSize(b->image->size()), dst) && ok;
        } else {
            fillChannel(reduced_, dst, k, static_cast<std::uint8_t>(b->value));
        }
    }
    return ok;
}

bool ReducedPlaneImage::copyBlock(BlockPoint block, Point topLeft, Point bottomRight) {
    ImgBlock *blocks[4];
    if (!planeBlocks(block, blocks)) {
        return false;
    }
    for (std::int32_t k = 0; k < 4; ++k) {
        const ImgBlock *b = blocks[k];
        if (b == nullptr) {
            continue;
        }
        if (!b->hasData || b->image == nullptr) {
            const Box dst = destinationBox(topLeft, bottomRight, reduced_.size());
            if (!dst.isEmpty()) {
                fillChannel(reduced_, dst, k, static_cast<std::uint8_t>(b->value));
            }
            continue;
        }
        const BlockCopy c = placeBlock(*b->image, topLeft, bottomRight, origin_, reduced_.size());
        for (std::int32_t y = 0; y < c.dst.h; ++y) {
            std::uint8_t *to = reduced_.getPixelPtr(c.dst.x, c.dst.y + y) + k;
            const std::uint8_t *from = b->image->getPixelPtr(c.src.x, c.src.y + y);
            for (std::int32_t x = 0; x < c.dst.w; ++x) {
                // The block holds one byte per pixel and the target four, so each step in the
                // source is four bytes in the target.
                to[4 * x] = from[x];
            }
        }
    }
    return true;
}

// --- Layer -------------------------------------------------------------------------------

bool ReducedLayerImage::build() {
    if (!ReducedPlaneImage::build()) {
        return false;
    }
    const std::int32_t bs = blockSize_;
    // An existing tile serves again only if it is top-down and of the current block size. Without
    // a valid tile reduceBlock returns false.
    if (tile_.isValid() && tile_.stride > 0 && tile_.width == bs && tile_.height == bs) {
        return true;
    }
    return tile_.create(bs, bs, true);
}

// Takes the cheapest way that fits the block: a plain fill when no plane has data, direct sampling
// for nearest neighbour, and otherwise joining the planes into the tile and scaling that once
// instead of scaling four planes.
bool ReducedLayerImage::reduceBlock(BlockPoint block, Point topLeft, Point bottomRight) {
    ImgBlock *blocks[4];
    if (!tile_.isValid() || !planeBlocks(block, blocks)) {
        return false;
    }
    bool uniform = true;
    std::uint32_t pixel = 0;
    for (std::int32_t k = 0; k < 4; ++k) {
        if (blocks[k] == nullptr) {
            return false;
        }
        uniform = uniform && !blocks[k]->hasData;
        // Plane values 0x10, 0x20, 0x30 and 0xFF give the pixel 0xFF302010. It is put together for
        // mixed blocks too, but used only when all four planes are uniform.
        pixel |= (blocks[k]->value & 0xFFu) << (8 * k);
    }
    const Box dst = destinationBox(topLeft, bottomRight, reduced_.size());
    if (dst.isEmpty()) {
        return true;
    }
    if (uniform) {
        reduced_.fillBox(dst, pixel);
        return true;
    }
    PlaneRows planes;
    if (!planeRows(blocks, planes)) {
        return false;
    }
    // Nearest neighbour reads one pixel of the block per reduced pixel: those are joined
    // straight from the planes, without the tile.
    if (reduceQuality_ == 0) {
        // forBlocksIn moves along a row of blocks, so the next column is likely to come next. This
        // runs before sampleNearest and uses the rows that the previous block left in rows_;
        // before the first block there are none and nothing is fetched.
        fetchAhead({block.col + 1, block.row});
        sampleNearest(planes, dst);
        return true;
    }
    joinTile(planes);
    return reduceScale(tile_, Box::fromSize(tile_.size()), reduced_, dst);
}

bool ReducedLayerImage::planeRows(ImgBlock *const blocks[4], PlaneRows &out) const {
    for (std::int32_t k = 0; k < 4; ++k) {
        const ImgBlock &b = *blocks[k];
        // A null image tells joinTile and sampleNearest to use the plane's value instead. The
        // pointers are borrowed from the blocks and serve only for the current one.
        out.image[k] = b.hasData ? b.image : nullptr;
        out.value[k] = static_cast<std::uint8_t>(b.value);
        // Data smaller than the tile would leave part of the tile undefined.
        if (out.image[k] != nullptr &&
            (out.image[k]->width < tile_.width || std::abs(out.image[k]->height) < tile_.height ||
             out.image[k]->bytesPerPixel != 1)) {
            return false;
        }
    }
    return true;
}

void ReducedLayerImage::joinTile(const PlaneRows &planes) {
    const auto w = static_cast<std::size_t>(tile_.width);
    // A uniform plane is read from a row of its value.
    fillRows_.resize(4 * w);
    for (std::size_t k = 0; k < 4; ++k) {
        std::memset(&fillRows_[k * w], planes.value[k], w);
    }
    for (std::int32_t y = 0; y < tile_.height; ++y) {
        const std::uint8_t *row[4];
        for (std::size_t k = 0; k < 4; ++k) {
            row[k] =
                planes.image[k] != nullptr ? planes.image[k]->getPixelPtr(0, y) : &fillRows_[k * w];
        }
        auto *to = reinterpret_cast<std::uint32_t *>(tile_.getPixelPtr(0, y));
        for (std::size_t x = 0; x < w; ++x) {
            // Plane k goes to bits 8k and up, which on a little-endian processor is byte k in
            // memory, the same place fillChannel writes it.
            to[x] = row[0][x] | std::uint32_t{row[1][x]} << 8 | std::uint32_t{row[2][x]} << 16 |
                    std::uint32_t{row[3][x]} << 24;
        }
    }
}

void ReducedLayerImage::fetchAhead(BlockPoint block) const {
    if (source_ == nullptr || source_->planeCount != 4 || !source_->grid.inRange(block)) {
        return;
    }
    for (std::int32_t k = 0; k < 4; ++k) {
        const BlkImgChannel *plane = source_->plane(k);
        const ImgBlock *b = plane != nullptr ? plane->findBlock(block) : nullptr;
        // The entries of rows_ are rows of a tile, so a plane image with fewer rows than the tile
        // is passed over.
        if (b == nullptr || !b->hasData || b->image == nullptr ||
            std::abs(b->image->height) < tile_.height) {
            continue;
        }
        for (const std::int32_t row : rows_) {
            __builtin_prefetch(b->image->getPixelPtr(0, row));
        }
    }
}

void ReducedLayerImage::sampleNearest(const PlaneRows &planes, const Box &dst) {
    // The tile pixel whose footprint holds the centre of each reduced pixel, computed as the
    // nearest-neighbour resize computes it, so that the bytes are those of scaling the tile.
    // Most blocks reduce to the same size as the one before: its indices serve again.
    const auto indices = [](std::int32_t from, std::int32_t to, std::vector<std::int32_t> &out,
                            std::int32_t &madeFor) {
        // The vector's size stands for the target length, so both lengths are compared. A change
        // in either one rebuilds the table.
        if (madeFor == from && out.size() == static_cast<std::size_t>(to)) {
            return;
        }
        const double fraction = 1.0 / (static_cast<double>(to) / from);
        out.resize(static_cast<std::size_t>(to));
        for (std::int32_t i = 0; i < to; ++i) {
            // From 128 to 32 pixels the fraction is 4, so the indices are 2, 6, 10 and so on up to
            // 126. The clamp keeps rounding from reaching past the last tile pixel.
            out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                std::clamp(std::floor(0.0 + (i + 0.5) * fraction), 0.0, double(from - 1)));
        }
        madeFor = from;
    };
    indices(tile_.width, dst.w, columns_, columnsFrom_);
    indices(tile_.height, dst.h, rows_, rowsFrom_);
    for (std::int32_t y = 0; y < dst.h; ++y) {
        const std::int32_t sy = rows_[static_cast<std::size_t>(y)];
        const std::uint8_t *row[4];
        std::uint32_t fixed = 0;
        for (std::int32_t k = 0; k < 4; ++k) {
            row[k] = planes.image[k] != nullptr ? planes.image[k]->getPixelPtr(0, sy) : nullptr;
            if (row[k] == nullptr) {
                // The bytes of uniform planes are merged once per row, leaving only planes with
                // data to the pixel loop. If plane 3 alone is uniform at 0xFF, each pixel starts
                // as 0xFF000000.
                fixed |= std::uint32_t{planes.value[k]} << (8 * k);
            }
        }
        auto *to = reinterpret_cast<std::uint32_t *>(reduced_.getPixelPtr(dst.x, dst.y + y));
        for (std::int32_t x = 0; x < dst.w; ++x) {
            const std::int32_t sx = columns_[static_cast<std::size_t>(x)];
            std::uint32_t p = fixed;
            for (std::int32_t k = 0; k < 4; ++k) {
                if (row[k] != nullptr) {
                    p |= std::uint32_t{row[k][sx]} << (8 * k);
                }
            }
            to[x] = p;
        }
    }
}

} // namespace morvane
