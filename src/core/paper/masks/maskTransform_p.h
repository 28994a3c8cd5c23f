#pragma once

#include "core/base/blockAdapters.h"
#include "core/base/rowCache.h"

namespace morvane {

// A block plane set as an image with row pointers: rows are copied out of the blocks into a
// row cache (one row unless beginRows asks for more), and commitRow writes a changed row back.
// The scalers and the masked extraction read masks through it.
class BlkPlaneRowBMPIF final : public PlaneArrayBMPIF {
public:
    explicit BlkPlaneRowBMPIF(BlkPlanes *planes);

    std::uint32_t getCaps() const override { return kBlock | kRowCached; }
    bool hasDirectRows() const override { return true; }
    // Covers the image's rows, holding at least capacity of them at once.
    bool beginRows(std::int32_t capacity) override;
    bool commitRow(std::int32_t x, std::int32_t y, std::int32_t count) override;
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override { return cache_.bytesAt(x, y); }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }

private:
    RowCache cache_;
};

} // namespace morvane
