#pragma once

#include "core/base/alignedArray.h"
#include "core/tools/scanlineFill.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace morvane {

// One 64 x 64 cell of the flood-fill engine's grid.
struct SeedFillBlock {
    static constexpr std::int32_t kSize = 64;
    // Edge records, in this order inside the edge buffer.
    enum Edge { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    // -2 constructed, -1 no pixel of the fill rectangle, 0 not classified, 1 uniform, 2 mixed.
    std::int32_t state = -2;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    // The block's square cut to the fill rectangle.
    Box clip;
    std::uint32_t uniformColor = 0;
    std::uint32_t distance = 0;
    // The value a uniform block was filled with; -1 until decided and when it does not match.
    std::int32_t fillValue = -1;
    bool done = false;
    // Something was written into the destination inside this block.
    bool touched = false;
    // 4 x 64 bytes: 1 where a scan of this block filled that edge pixel.
    AlignedArray edges;
    // Seed candidates for the block's next scan.
    std::vector<Point> pending;

    std::uint8_t *edge(Edge e) { return edges.data() + kSize * e; }
    bool holds(Point p) const {
        return p.x >= clip.x && p.x - clip.x < clip.w && p.y >= clip.y && p.y - clip.y < clip.h;
    }
};

template <class Filler> class BlockScanFillT;

// Flood fill over a grid of 64 x 64 blocks: a block whose pixels all have one colour is
// decided and filled in one step, every other block by a scanline fill confined to it; the
// region passes between blocks through per-block edge records and pending points.
//
// Writes graded values (1..255) of a region 4-connected to the seed into a cleared one-byte
// destination; an optional limit mask (the selection) keeps the region where it is not 0.
// A block that cannot be filled makes the whole fill fail and leaves the destination cleared
// again.
class SeedFillEngine : public SeedFillBase {
public:
    // Neither image nor the limit is owned; the limit may be null. The fill rectangle is the
    // part of the source rectangle that the destination also holds.
    SeedFillEngine(BMPIF &source, BMPIF &destination, BMPIF *limit);
    ~SeedFillEngine() override;

    std::int32_t firstColumn() const { return firstColumn_; }
    std::int32_t firstRow() const { return firstRow_; }
    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }
    // The block at grid coordinates, or null outside the grid.
    SeedFillBlock *block(std::int32_t column, std::int32_t row);

protected:
    bool init(Point seed, std::int32_t tolerance) override;
    std::int32_t run(Point seed) override;
    bool finish() override;

private:
    template <class Filler> friend class BlockScanFillT;

    void classify(SeedFillBlock &b);
    bool uniformFill(SeedFillBlock &b);
    void notify(std::int32_t column, std::int32_t row, SeedFillBlock::Edge facing);
    bool blockScan(SeedFillBlock &b);
    void pushBlock(std::int32_t column, std::int32_t row) { blockStack_.emplace_back(column, row); }
    void mergeBox(const Box &b);
    // Clears every block the failed fill wrote into.
    void clearTouched();

    BMPIF &source_;
    BMPIF &destination_;
    BMPIF *limit_;
    std::int32_t firstColumn_ = 0;
    std::int32_t firstRow_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::vector<SeedFillBlock> blocks_;
    std::vector<std::pair<std::int32_t, std::int32_t>> blockStack_;
    Point seed_;
    std::int32_t merged_ = 0;
    // Decides uniform blocks: set up once for the seed and the tolerance.
    std::unique_ptr<AlphaScanFill> decider_;
};

} // namespace morvane
