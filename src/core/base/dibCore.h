#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"

#include <cstdint>
#include <string>

namespace morvane {

// Row visitor of forEachRow: (address of the row's first pixel, pixel count, argument).
using RowVisitFn = void (*)(std::uint8_t *row, std::int32_t count, void *arg);
// Pixel map of mapPixels: the new value of one pixel (a 32-bit pixel, or a byte widened).
using PixelMapFn = std::uint32_t (*)(std::uint32_t value, void *arg);

// The flat pixel buffer: one contiguous block of pixels and a table of row offsets, so that
// every row is reached in constant time whatever the row order. `bits` is the lowest address
// of the block: row 0 when top-down (stride > 0), row height - 1 when bottom-up.
//
// Not used alone: Dib32 (B, G, R, A) and Channel (one byte) allocate the pixels. The box
// operations do not clip; callers clip with clipBox or the rectangle operations first.
class DibCore {
public:
    virtual ~DibCore() = default;
    DibCore(const DibCore &) = delete;
    DibCore &operator=(const DibCore &) = delete;

    // Pixel bytes: width * height * bytesPerPixel.
    std::uint64_t imageBytes() const {
        return std::uint64_t(std::uint32_t(width)) * std::uint32_t(height) *
               std::uint32_t(bytesPerPixel);
    }
    void freeRowTable();
    bool allocRowTable(std::int32_t count);
    // Allocates the table for `height` rows and fills it for the row order; sets the stride.
    bool buildRowTable(bool topDown);

    // Frees pixels and table; the image becomes empty.
    virtual void release();
    // Replaces pixels and table by new ones of this size and row order (contents are never
    // kept). A bare DibCore gets the table only.
    virtual bool create(std::int32_t w, std::int32_t h, bool topDown);
    virtual const char *className() const { return "DibCore"; }
    void clear() { release(); }

    std::uint8_t *getBits() const { return bits; }
    bool isValid() const { return bits != nullptr && rowOffsets != nullptr; }
    bool isTopDown() const { return stride > 0; }
    Size size() const { return {width, height}; }
    std::uint8_t *getPixelPtr(std::int32_t x, std::int32_t y) const {
        return bits + rowOffsets[y] + std::int64_t{x} * bytesPerPixel;
    }
    // Same size, same bytes per pixel and the same bytes in every row (row orders may differ).
    bool equals(const DibCore &other) const;

    virtual void fillAll(std::uint32_t value);
    // Sets the selected channels (bit 0 B, 1 G, 2 R, 3 A) of each pixel of the box.
    virtual void fillChannels(const Box &box, std::uint32_t value, std::uint32_t channels);
    virtual void fillBox(const Box &box, std::uint32_t value);
    // Copies srcBox of src to dstPoint of this image; both must have this image's pixel size.
    virtual void copyRect(Point dstPoint, const DibCore &src, const Box &srcBox);
    virtual void andBox(const Box &box, std::uint32_t value);
    virtual void orBox(const Box &box, std::uint32_t value);
    virtual void xorBox(const Box &box, std::uint32_t value);
    void forEachRow(const Box &box, void *arg, RowVisitFn fn);
    virtual void mapPixels(const Box &box, void *arg, PixelMapFn fn);
    // Writes the image as a .bmp file; false when it cannot be written.
    virtual bool saveAsBmp(const std::string &path, std::int32_t dpi);

    // The box becomes its intersection with the image; true when non-empty.
    bool clipBox(Box &box) const { return clipBoxToSize(box, size()); }
    // Fills the part of the box inside the image; the box is written back clipped.
    bool fillBoxClipped(Box &box, std::uint32_t value);
    // Becomes a copy of other (size, row order and pixels); other must have the same pixel size.
    bool copyFrom(const DibCore &other);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::int32_t bytesPerPixel = 0;
    std::uint8_t *bits = nullptr;
    std::uint32_t *rowOffsets = nullptr;
    AlignedArray bitsStore;
    ElemBuffer rowTable{4};

protected:
    explicit DibCore(std::int32_t pixelBytes) : bytesPerPixel(pixelBytes), kind_(pixelBytes) {}
    // create for the images that own their pixels: a new 32-byte aligned block of exactly
    // width * height * bytesPerPixel bytes, faulted in at once.
    bool createOwned(std::int32_t w, std::int32_t h, bool topDown);

private:
    const std::int32_t kind_;
};

// Keeps the image when it is valid with this size and row order, else creates it.
bool ensureImageSize(DibCore &image, Size size, bool topDown);

} // namespace morvane
