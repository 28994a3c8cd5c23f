#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/tools/blockWarp_p.h"
#include "platform/imageWarpScale.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

class Channel;
class UniformTiles;

// Scales without rotation or shear, with linear interpolation, draw a row of blocks at a time,
// plane by plane and row by row. The destination rows of a block row read the same source rows
// across all of its blocks, so the source is read in order and once, and each source row is
// interpolated across once (into a ring of two rows of sums) for every destination row that
// blends it. Positions, the pixels drawn and the blocks kept uniform are those of the block
// warps, which makes the bytes theirs too.
class LinearScaleRows {
public:
    LinearScaleRows(const BlkPlanes &dst, const PlaneArrayN &src, const Matrix3 &m, const Box &box);

    // Whether a render through m with the interpolation is such a scale.
    static bool suits(const Matrix3 &m, std::int32_t interpolation);

    // Works out the columns' horizontal taps; false when the warps refuse the map.
    bool prepare();

    std::int32_t blockRows() const { return rows_; }
    // The rows of sums one thread draws with.
    std::size_t scratchSize() const { return 2 * columns_.size() * kWarpBlock; }

    // Draws the blocks of block row `index` (from the first), with the calling thread's
    // scratch.
    void drawRow(std::int32_t index, std::vector<UniformTiles> &tiles,
                 std::vector<std::int32_t> &scratch);

private:
    static constexpr std::int64_t kOne = 65536;
    // How many destination rows ahead the source rows are fetched.
    static constexpr std::int64_t kFetchAhead = 2;
    // The blocks drawn side by side, row by row.
    static constexpr std::size_t kStrip = 8;
    struct Column {
        std::int32_t first = 0, end = 0; // the block's columns the source reaches
        int span = -1;                   // their taps in spans_
    };
    // The pixels of each plane of a group in the blocks of a row: null where the plane is not
    // resampled.
    struct Target {
        std::uint8_t *px[kWarpMaxPlanes] = {};
        std::int32_t stride = 0;
    };
    using Targets = std::vector<Target>;

    const BlkPlanes &dst_;
    const PlaneArrayN &src_;
    const Matrix3 &m_;
    const Size size_;
    Matrix3 inv_;
    std::int32_t col0_ = 0, row0_ = 0, rows_ = 0;
    std::int64_t rowsAhead_ = 0;
    std::vector<Column> columns_;
    LinearRowSpans spans_;

    // Opens the blocks of block row `row` in a group of n planes, into targets.
    void open(BlkImgChannel *const *planes, const Channel *const *sources, int n, std::int32_t row,
              std::int64_t lines, UniformTiles *tiles, Targets &targets);
    // A plane of the block row, kStrip blocks at a time: a block is written a row at a time,
    // and writes spread over the rows of many blocks at once go several times slower than
    // writes along a few.
    void drawPlane(const Channel &source, int plane, const Targets &targets, const std::int64_t *fy,
                   const bool *drawn, std::vector<std::int32_t> &scratch);
    // The blocks [from, to) of the row in one plane.
    void drawStrip(const Channel &source, int plane, const Targets &targets, std::size_t from,
                   std::size_t to, const std::int64_t *fy, const bool *drawn,
                   std::vector<std::int32_t> &scratch);
};

} // namespace morvane
