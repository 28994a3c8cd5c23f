#pragma once

#include "core/base/scaleImage.h"

namespace morvane {

// Scalers whose pixel work is done by the platform's resize primitives (kinds 16 to 21), and
// the tile operations of the block renderers: a resize with sub-pixel shifts, a supersampling
// resize and a rotate-and-scale warp with background fill.
class ScaleImageResize : public ScaleImage {
public:
    using ScaleImage::ScaleImage;

    // From the interpolation (bit 31 ignored): 1 -> 16, 2 -> 17, 4 -> 18, 8 -> 20, 16 -> 19,
    // anything else 21.
    int kind() const override;
    // No per-pixel sampling.
    bool sample(std::uint8_t *, Point, Point) override { return false; }
    bool checkFormat() override { return srcBMP && dstBMP; }
    // Chooses and stores the interpolation for a scaler kind: 1 and 16 nearest neighbour; 3 and
    // 20 supersampling when flag is false and factor below 1 (or not a number), else cubic;
    // 18 cubic; 19 cubic with flag, else Lanczos; others linear.
    virtual std::int32_t setInterpolation(int kind, double factor, bool flag);

    double xFactor = 1.0;
    double yFactor = 1.0;
    double invXFactor = 1.0;
    double invYFactor = 1.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    std::int32_t interpolation = 2;
    std::int32_t status = 0;

protected:
    // The base prepare, then the factors from the boxes and no shift.
    bool prepareFactors();
    bool resizeWhole(int channels);
};

// One-byte pixels.
class ScaleImageResize8 : public ScaleImageResize {
public:
    using ScaleImageResize::ScaleImageResize;
    bool checkFormat() override;
    bool prepare() override { return prepareFactors(); }
    bool run() override { return resizeWhole(1); }
};

// Four-byte pixels.
class ScaleImageResize32 : public ScaleImageResize {
public:
    using ScaleImageResize::ScaleImageResize;
    bool checkFormat() override;
    bool prepare() override { return prepareFactors(); }
    bool run() override { return resizeWhole(4); }
};

// The tile operations over flat four-byte images. Tile boxes are in destination coordinates;
// origin is the destination coordinate of the destination image's pixel (0, 0).
class ScaleImageResizeTile : public ScaleImageResize32 {
public:
    using ScaleImageResize32::ScaleImageResize32;
    // Both flat, four bytes per pixel, the destination's size equal to expectedDstSize.
    bool checkFormat() override;

    // With `part` (destination coordinates), only the tile's pixels inside it are worked (and
    // at most a neighbouring column), each with the bytes the whole tile gives it; with
    // `changed` (source coordinates), only those of them that read that source rectangle.
    bool resizeTile(BMPIF &source, BMPIF &destination, Point origin, const Box &tile,
                    const Box *part = nullptr, const Box *changed = nullptr);
    // Needs invXFactor and invYFactor set by the caller (source over destination).
    bool resizeTileSuper(BMPIF &source, BMPIF &destination, Point origin, const Box &tile,
                         const Box *part = nullptr, const Box *changed = nullptr);
    // Rotates and scales the source into the tile around the centres of both images (moved by
    // warpOffset); pixels without a source keep the background value. False (clipError set)
    // when the tile maps wholly outside the source, and false when the warp failed.
    bool warpTile(BMPIF &source, BMPIF &destination, Size dstSize, std::uint32_t background,
                  Point origin, const Box &tile, double sine, double cosine, double scale);

    Size expectedDstSize;
    double warpOffsetX = 0.0;
    double warpOffsetY = 0.0;

private:
    // The clipped source span of a tile on one axis; false when empty.
    static bool sourceSpan(std::int32_t start, std::int32_t length, double inv,
                           std::int32_t srcLength, std::int32_t &s0, std::int32_t &s1);
    static std::int32_t tileLength(std::int32_t length, double inv, std::int32_t s0,
                                   std::int32_t s1, std::int32_t srcLength, double factor);
};

} // namespace morvane
