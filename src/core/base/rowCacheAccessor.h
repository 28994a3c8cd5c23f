#pragma once

#include "core/base/blockAdapters.h"
#include "core/base/rowCache.h"

namespace morvane {

// A one-byte block image seen through BMPIF with direct row addresses: rows are copied into a
// row cache on first use (read through this adapter's own readRow) and reach the block image
// again only through commitRow. Lives on the caller's stack around one job; does not own the
// block image. Rows still cached at destruction are dropped without being written back.
class RowCacheAccessor final : public BMPIF {
public:
    explicit RowCacheAccessor(BlockImgCore *image);
    ~RowCacheAccessor() override = default;

    std::uint32_t getCaps() const override { return kBlock | kRowCached; }
    bool isValid() const override { return blocks_.isValid(); }
    std::int32_t getBpp() const override { return blocks_.getBpp(); }
    std::int32_t getDpi() const override { return blocks_.getDpi(); }
    Size getSize() const override { return blocks_.getSize(); }
    Box getRect() const override { return blocks_.getRect(); }
    bool isGrey() const override { return true; }
    bool isTopDown() const override { return blocks_.isTopDown(); }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return false; }
    // Covers the image's rows with room for max(capacity, minRows) of them.
    bool beginRows(std::int32_t capacity) override;
    // Writes the cached row y from column x back to the block image; false when the row is not
    // cached or x lies outside it.
    bool commitRow(std::int32_t x, std::int32_t y, std::int32_t count) override;
    std::int32_t getPaletteCount() const override { return blocks_.getPaletteCount(); }
    const RgbQuad *getPalette() const override { return blocks_.getPalette(); }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) override {
        return blocks_.create(width, height, bpp);
    }
    // The cached copy of the pixel (the row is read on first use); null outside the image.
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override { return cache_.bytesAt(x, y); }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return blocks_.pixelAt(x, y); }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override { return 0; }
    std::int32_t byteOffset(std::int32_t x) const override { return x * getBytesPerPixel(); }
    std::int32_t getRowBytes() const override { return blocks_.getRowBytes(); }
    std::int32_t getBytesPerPixel() const override { return blocks_.getBytesPerPixel(); }
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                         std::int32_t maxBytes) override {
        return blocks_.readRow(x, y, count, dst, maxBytes);
    }
    std::int32_t writeRow(std::int32_t x, std::int32_t y, std::int32_t count, const void *src,
                          std::int32_t maxBytes) override {
        return blocks_.writeRow(x, y, count, src, maxBytes);
    }
    bool saveAsBmp(const std::string &, std::int32_t) override { return false; }

    // The least capacity beginRows gives the cache.
    std::int32_t minRows = 0;

private:
    // The block-image adapter whose reads and writes this one uses (it cannot be a base:
    // that adapter is final).
    BlkImgBMPIF blocks_;
    // Declared last so that it is destroyed first.
    RowCache cache_;
};

} // namespace morvane
