#pragma once

#include "core/base/bmpif.h"
#include "core/paper/maskRowSource.h"

#include <cstdint>

namespace morvane {

// The paper's coverage rows (selection with texture) as a read-only image over the row
// source's area; rows come from the row source's cache.
class MaskRowSourceBMPIF final : public BMPIF {
public:
    explicit MaskRowSourceBMPIF(MaskRowSource *source) : source_(source) {}

    std::uint32_t getCaps() const override { return kRowCached; }
    bool isValid() const override { return source_->ready(); }
    std::int32_t getBpp() const override { return 8 * getBytesPerPixel(); }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return source_->area().size(); }
    Box getRect() const override { return source_->area(); }
    bool isTopDown() const override;
    bool hasDirectRows() const override { return true; }
    bool beginRows(std::int32_t capacity) override { return source_->lockRows(capacity); }
    bool commitRow(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override;
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override;
    std::int32_t byteOffset(std::int32_t x) const override { return x * getBytesPerPixel(); }
    std::int32_t getRowBytes() const override { return getSize().w * getBytesPerPixel(); }
    std::int32_t getBytesPerPixel() const override;
    // min(count, maxBytes, bytes to the area's right edge) coverage bytes from (x, y).
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                         std::int32_t maxBytes) override;
    std::int32_t writeRow(std::int32_t, std::int32_t, std::int32_t, const void *,
                          std::int32_t) override {
        return 0;
    }

private:
    MaskRowSource *source_;
};

// A caller's packed 8-bit pixels (row y at pixels + y * width) as a flat image; the coverage
// image of a fill or selection command.
class PaperRowAccessor final : public BMPIF {
public:
    PaperRowAccessor(std::int32_t width, std::int32_t height, std::uint8_t *pixels,
                     std::int32_t dpi = 0)
        : width_(width), height_(height), pixels_(pixels), dpi_(dpi) {}

    std::uint32_t getCaps() const override { return kFlatBuffer; }
    bool isValid() const override { return pixels_ != nullptr; }
    std::int32_t getBpp() const override { return 8; }
    std::int32_t getDpi() const override { return dpi_; }
    Size getSize() const override { return {width_, height_}; }
    Box getRect() const override { return {0, 0, width_, height_}; }
    bool isTopDown() const override { return true; }
    bool isFlat() const override { return true; }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return true; }
    bool beginRows(std::int32_t) override { return true; }
    bool commitRow(std::int32_t, std::int32_t, std::int32_t) override { return true; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override { return pixelAt(x, y); }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override {
        return pixels_ + std::int64_t{y} * width_ + x;
    }
    std::uint8_t *getBits() override { return pixels_; }
    std::uint32_t getImageBytes() const override {
        return static_cast<std::uint32_t>(std::int64_t{width_} * height_);
    }
    std::int32_t byteOffset(std::int32_t x) const override { return x; }
    std::int32_t getRowBytes() const override { return width_; }
    std::int32_t getStride() const override { return width_; }
    std::int32_t getBytesPerPixel() const override { return 1; }
    // Stores the resolution and writes the pixels as an 8-bit .bmp file.
    bool saveAsBmp(const std::string &path, std::int32_t dpi) override;

private:
    std::int32_t width_;
    std::int32_t height_;
    std::uint8_t *pixels_;
    std::int32_t dpi_;
};

// Switches the row source's texture off for its lifetime (rebinding the rows), and back on
// when restored or destroyed.
class MaskTextureSuspend {
public:
    explicit MaskTextureSuspend(MaskRowSource &source);
    ~MaskTextureSuspend();
    MaskTextureSuspend(const MaskTextureSuspend &) = delete;
    MaskTextureSuspend &operator=(const MaskTextureSuspend &) = delete;

    void restore();

private:
    MaskRowSource &source_;
    MaskTexture *saved_;
};

} // namespace morvane
