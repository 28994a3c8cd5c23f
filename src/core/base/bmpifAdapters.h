/*
 * Lets code written against BMPIF work on a DibCore image or an AlignedImage through one set of
 * calls. The adapters hold a plain pointer and copy no pixels; size, depth and stride are read
 * from the image at each call, so a rebuild through create shows in the getters at once. The image
 * is not owned here and must outlive its adapter. Pointers obtained from rowAt, pixelAt or getBits
 * have to be fetched again after create, which may replace the buffer.
 */
#pragma once

#include "core/base/alignedImage.h"
#include "core/base/bmpif.h"
#include "core/base/dibCore.h"

namespace morvane {

// BMPIF over a flat DibCore image (Dib32, Channel and their subclasses). `create` rebuilds the
// image in the row order given here; the depth never changes through the adapter.
class DibBMPIF : public BMPIF {
public:
    // The image must not be null: the getters, isValid included, dereference it without a test.
    DibBMPIF(DibCore *image, bool topDown) : image_(image), topDown_(topDown) {}

    std::uint32_t getCaps() const override { return kFlatBuffer; }
    bool isValid() const override { return image_->isValid(); }
    std::int32_t getBpp() const override { return image_->bytesPerPixel * 8; }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return image_->size(); }
    Box getRect() const override { return Box::fromSize(image_->size()); }
    bool isTopDown() const override { return image_->isTopDown(); }
    bool isFlat() const override { return true; }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return true; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    // Palettes are ignored, in keeping with the zero count and null pointer reported above.
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) override;
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override {
        // Validity is tested before an address is formed, so an image without a buffer gives null.
        // The coordinates are passed on unchecked.
        return image_->isValid() ? image_->getPixelPtr(x, y) : nullptr;
    }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }
    std::uint8_t *getBits() override { return image_->getBits(); }
    std::uint32_t getImageBytes() const override {
        return static_cast<std::uint32_t>(image_->imageBytes());
    }
    std::int32_t byteOffset(std::int32_t x) const override { return x * image_->bytesPerPixel; }
    std::int32_t getRowBytes() const override {
        // The stride can be negative, so its magnitude is returned: -400 gives 400 here, while
        // getStride keeps the sign that stepping from row to row needs.
        return image_->stride < 0 ? -image_->stride : image_->stride;
    }
    std::int32_t getStride() const override { return image_->stride; }
    std::int32_t getBytesPerPixel() const override { return image_->bytesPerPixel; }
    bool saveAsBmp(const std::string &path, std::int32_t dpi) override {
        return image_->saveAsBmp(path, dpi);
    }

private:
    DibCore *image_;
    // The row order that create asks for; isTopDown reports the order the image has now, which can
    // differ until a rebuild.
    bool topDown_;
};

// DibBMPIF whose `create` always rebuilds top-down.
class DibRefBMPIF final : public DibBMPIF {
public:
    explicit DibRefBMPIF(DibCore *image) : DibBMPIF(image, true) {}
};

// BMPIF over an AlignedImage, in the image's own coordinates (its origin).
class AlignedImageBMPIF final : public BMPIF {
public:
    explicit AlignedImageBMPIF(AlignedImage *image) : image_(image) {}

    std::uint32_t getCaps() const override { return kFlatBuffer; }
    bool isValid() const override { return image_->data != nullptr; }
    std::int32_t getBpp() const override { return image_->bytesPerPixel * 8; }
    std::int32_t getDpi() const override { return dpi_; }
    Size getSize() const override { return {image_->width, image_->height}; }
    Box getRect() const override {
        // The box starts at the image's origin because rowAt expects coordinates in that system:
        // with originX 10 and width 100, x runs from 10 to 109.
        return {image_->originX, image_->originY, image_->width, image_->height};
    }
    bool isTopDown() const override { return true; }
    bool isFlat() const override { return true; }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return true; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    // Always rebuilds the image, even at the same size.
    bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) override;
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override;
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }
    std::uint8_t *getBits() override { return image_->data; }
    std::uint32_t getImageBytes() const override {
        // The product is formed in 64 bits, so the signed multiplication cannot overflow before
        // the result is narrowed.
        return static_cast<std::uint32_t>(std::int64_t{image_->rowStep} * image_->height);
    }
    // A plain distance of x pixels in bytes. The origin is not subtracted as it is in rowAt, so
    // with a nonzero originX this is no offset from getBits.
    std::int32_t byteOffset(std::int32_t x) const override { return x * image_->bytesPerPixel; }
    std::int32_t getRowBytes() const override { return image_->rowStep; }
    std::int32_t getStride() const override { return image_->rowStep; }
    std::int32_t getBytesPerPixel() const override { return image_->bytesPerPixel; }
    // Records the resolution, then writes the image with saveBmpFile.
    bool saveAsBmp(const std::string &path, std::int32_t dpi) override;

private:
    AlignedImage *image_;
    std::int32_t dpi_ = 0;
};

} // namespace morvane
