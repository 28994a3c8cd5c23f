#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/blockImgCore.h"
#include "core/base/bmpif.h"
#include "core/base/planeArray.h"
#include "core/base/rowCache.h"

#include <array>
#include <cstdint>

namespace morvane {

// The planar and block images seen through BMPIF. Each adapter wraps an image it does not own
// and lives around one call. Rows are assembled by the images' own readRow and writeRow;
// there are no direct rows (rowAt is null), so consumers that need pointers refuse them.

// A block image as an ordinary image: rectangle, row order and rows of the block image. With
// a grey palette a one-byte channel writes as an 8-bit grey picture.
class BlkImgBMPIF : public BMPIF {
public:
    explicit BlkImgBMPIF(BlockImgCore *image, bool greyPalette = false);

    std::uint32_t getCaps() const override { return kBlock; }
    bool isValid() const override { return image_->isValid(); }
    std::int32_t getBpp() const override { return image_->bytesPerPixel * 8; }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return image_->rect.size(); }
    Box getRect() const override { return image_->rect; }
    bool isTopDown() const override { return image_->topDown; }
    bool hasDirectRows() const override { return false; }
    std::int32_t getPaletteCount() const override { return grey_ ? 256 : 0; }
    const RgbQuad *getPalette() const override { return grey_ ? palette_.data() : nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    // Rebuilds the image over (0, 0, width, height) in its present row order.
    bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) override;
    std::uint8_t *rowAt(std::int32_t, std::int32_t) override { return nullptr; }
    // The pixel's address inside its block; a uniform block is given its pixels first, so a
    // write through the address changes only that pixel.
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override {
        return image_->pixelAddress(Point{x, y});
    }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override { return 0; }
    std::int32_t byteOffset(std::int32_t x) const override { return x * image_->bytesPerPixel; }
    std::int32_t getRowBytes() const override { return image_->rect.w * image_->bytesPerPixel; }
    std::int32_t getBytesPerPixel() const override { return image_->bytesPerPixel; }
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                         std::int32_t maxBytes) override;
    std::int32_t writeRow(std::int32_t x, std::int32_t y, std::int32_t count, const void *src,
                          std::int32_t maxBytes) override;

private:
    BlockImgCore *image_;
    bool grey_;
    std::array<RgbQuad, 256> palette_{};
};

// A block image with row pointers: its rows are copied into a bounded row cache on first use
// (beginRows sizes it) and commitRow writes a changed row back. Dropping the adapter writes
// nothing back. The scalers read and write block planes through it.
class BlkImgCachedBMPIF final : public BlkImgBMPIF {
public:
    explicit BlkImgCachedBMPIF(BlockImgCore *image);

    std::uint32_t getCaps() const override { return kBlock | kRowCached; }
    bool hasDirectRows() const override { return true; }
    bool beginRows(std::int32_t capacity) override;
    bool commitRow(std::int32_t x, std::int32_t y, std::int32_t count) override;
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override { return cache_.bytesAt(x, y); }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }

    std::int32_t minRows = 0;

private:
    RowCache cache_;
};

// A plane array (flat planes or a block plane set): pixels interleaved from the planes.
class PlaneArrayBMPIF : public BMPIF {
public:
    explicit PlaneArrayBMPIF(PlaneArray *planes) : planes_(planes) {}

    std::uint32_t getCaps() const override { return kPlanar; }
    bool isValid() const override { return planes_->isValid(); }
    std::int32_t getBpp() const override { return getBytesPerPixel() * 8; }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return planes_->box().size(); }
    Box getRect() const override { return planes_->box(); }
    bool isTopDown() const override { return planes_->topDown; }
    bool hasDirectRows() const override { return false; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    // The array's create over (0, 0, width, height); bpp is not looked at.
    bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) override;
    std::uint8_t *rowAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *pixelAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override;
    std::int32_t byteOffset(std::int32_t x) const override { return x * getBytesPerPixel(); }
    std::int32_t getRowBytes() const override { return planes_->box().w * getBytesPerPixel(); }
    std::int32_t getBytesPerPixel() const override {
        return planes_->planeCount * planes_->bytesPerSample();
    }
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                         std::int32_t maxBytes) override {
        return planes_->readRow(Point{x, y}, count, static_cast<std::uint8_t *>(dst), maxBytes);
    }
    std::int32_t writeRow(std::int32_t x, std::int32_t y, std::int32_t count, const void *src,
                          std::int32_t maxBytes) override {
        return planes_->writeRow(Point{x, y}, count, static_cast<const std::uint8_t *>(src),
                                 maxBytes);
    }

protected:
    PlaneArray *planes_;
};

// A block plane set: the same answers with the block capability.
class BlkPlaneBMPIF final : public PlaneArrayBMPIF {
public:
    explicit BlkPlaneBMPIF(BlkPlanes *planes) : PlaneArrayBMPIF(planes) {}
    std::uint32_t getCaps() const override { return kPlanar | kBlock; }
};

// A plane array with row pointers: rows are interleaved into a bounded cache of four-byte
// rows on first use (beginRows sizes it), and commitRow writes a changed row back. Dropping
// the adapter writes nothing back.
class PlaneArrayCachedBMPIF : public PlaneArrayBMPIF {
public:
    explicit PlaneArrayCachedBMPIF(PlaneArray *planes);

    std::uint32_t getCaps() const override { return kPlanar | kRowCached; }
    bool hasDirectRows() const override { return true; }
    // Holds at least capacity rows (and at least minRows).
    bool beginRows(std::int32_t capacity) override;
    bool commitRow(std::int32_t x, std::int32_t y, std::int32_t count) override;
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override { return cache_.rowAddress(x, y); }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }

    std::int32_t minRows = 0;

private:
    PlaneRowCache cache_;
};

// The same over a block plane set.
class BlkPlaneCachedBMPIF final : public PlaneArrayCachedBMPIF {
public:
    explicit BlkPlaneCachedBMPIF(BlkPlanes *planes) : PlaneArrayCachedBMPIF(planes) {}
    std::uint32_t getCaps() const override { return kPlanar | kBlock | kRowCached; }
};

// The grey view of a one-plane flat array: a flat 8-bit image with direct rows and a grey
// palette, in the array's coordinates.
class BMPIFProxy final : public PlaneArrayBMPIF {
public:
    explicit BMPIFProxy(PlaneArrayN *planes);

    std::uint32_t getCaps() const override { return kFlatBuffer; }
    bool isFlat() const override { return true; }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return true; }
    std::int32_t getPaletteCount() const override { return 256; }
    const RgbQuad *getPalette() const override { return palette_.data(); }
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override;
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }
    std::int32_t getStride() const override;
    bool saveAsBmp(const std::string &path, std::int32_t) override {
        return planes_->saveAsBmp(path);
    }

private:
    PlaneArrayN *flat_;
    std::array<RgbQuad, 256> palette_{};
};

} // namespace morvane
