#pragma once

#include "core/base/alignedImage.h"
#include "core/base/blendParams.h"
#include "core/base/blockImgCore.h"
#include "core/base/dib32.h"
#include "core/base/layerTile.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

class PlaneArray4;

// The 32-bit image the layer stack is composited into: the paper's composite image and the
// reduced previews. Its pixels come from the aligned image allocator (rows top-down, padded to
// the allocator's row step) and it carries a 64-pixel block grid and the scratch planes in
// which layer pixels are blended plane by plane: a tile of this image is split into B, G, R, A
// planes, the layer's planes are blended in by the blend mode's row routine, and the planes
// are interleaved back. Whatever the width, every working row stays inside one tile.
class XDib32 : public Dib32 {
public:
    explicit XDib32(Size tileSize = {kTileSize, kTileSize});
    ~XDib32() override;

    void release() override;
    // Always top-down. False when the scratch, the row table or the pixels cannot be had.
    bool create(std::int32_t w, std::int32_t h, bool topDown) override;
    const char *className() const override { return "XDib32"; }

    void fillAll(std::uint32_t value) override;
    void fillBox(const Box &box, std::uint32_t value) override;

    // Blends a four-plane flat image: box (in the planes' coordinates) is placed at point;
    // both are clipped and written back. The planes' rectangle must contain (0, 0). False when
    // nothing is left, a plane is missing or the routines are not set.
    bool blendPlanes(PlaneArray4 &planes, Point &point, Box &box, BlendParams &params);
    // Blends box.w x box.h layer pixels, taken at (box.x, box.y) of planes whose pixel (x, y)
    // is origins[i] + y * step + x, into this image at point (no clipping here). planeOrigin
    // is the layer-grid position of plane pixel (0, 0), for the texture blocks.
    bool compositeLayer(Point point, const Box &box, BlendParams &params,
                        const std::uint8_t *const origins[4], std::ptrdiff_t step,
                        Point planeOrigin = {});

    TileWork &tileWork() { return work_; }
    const BlockBase &grid() const { return grid_; }
    Size tileSize() const { return tileSize_; }
    // The pixel memory's row step (the stride).
    std::int32_t rowStep() const { return pixels_.rowStep; }

private:
    AlignedImage pixels_;
    BlockBase grid_;
    Size tileSize_;
    TileWork work_;
};

// Splits a rectangle of a 32-bit image into four planes of step planeStep, and back.
void splitPixels(const DibCore &image, const Box &box, std::uint8_t *const planes[4],
                 std::ptrdiff_t planeStep);
void joinPixels(DibCore &image, const Box &box, const std::uint8_t *const planes[4],
                std::ptrdiff_t planeStep);

} // namespace morvane
