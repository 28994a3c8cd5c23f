#pragma once

#include "core/base/blockImgCore.h"
#include "gui/base/dibDC32.h"

class QPainter;

namespace morvane {

class DibCore;

// Shows a large flat image (the paper's composite) one 64 x 64 block at a time: the block is
// copied into a tile image and the tile is drawn, scaled when the destination is not 64 x 64.
class BlockDibDC : public BlockBase {
public:
    BlockDibDC();

    const char *className() const override { return "BlockDibDC"; }
    // The grid over the source, which must be valid and of this size; the owner sets source
    // first.
    bool setup(Size size);
    // Draws block (col, row) of the source into dst; the part of the block beyond the source
    // shows white. False when the block lies outside the source.
    bool drawBlock(QPainter &painter, BlockPoint block, const Box &dst);

    const DibCore *source = nullptr;
    DibDC32 tile;
};

} // namespace morvane
