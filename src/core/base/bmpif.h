#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <string>

namespace morvane {

// One colour-table entry as .bmp files and packed bitmaps store it.
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RgbQuad &, const RgbQuad &) = default;
};
static_assert(sizeof(RgbQuad) == 4);

// Row callback of the two-image row copies: (context, destination x and y of the row's first
// pixel, destination row, source row, pixel count).
using RowCopyFn = void (*)(void *context, std::int32_t dstX, std::int32_t dstY,
                           std::uint8_t *dstRow, const std::uint8_t *srcRow, std::int32_t count);
// Plain row function: (destination row, source row, pixel count).
using PlainRowFn = void (*)(std::uint8_t *dstRow, const std::uint8_t *srcRow, std::int32_t count);
// A RowCopyFn whose context is a PlainRowFn: forwards the rows and the count to it.
void forwardRowFn(void *plainRowFn, std::int32_t dstX, std::int32_t dstY, std::uint8_t *dstRow,
                  const std::uint8_t *srcRow, std::int32_t count);
inline void *asRowContext(PlainRowFn fn) {
    return reinterpret_cast<void *>(fn);
}

// The abstract image through which algorithms read and write pixels without knowing how an
// image is stored. Concrete images do not derive from it: short-lived adapters wrap them and
// never own what they wrap.
//
// Pixel access by pointer: check hasDirectRows, call beginRows(rows held at one time), take
// rowAt(x, y) for each row (valid up to the right edge of getRect), and after changing a row
// through its pointer call commitRow. readRow and writeRow copy bytes as stored, clipped at
// the right edge of the image rectangle; the caller keeps x and y inside it.
class BMPIF {
public:
    // Capability bits of getCaps.
    static constexpr std::uint32_t kFlat = 0x0001;
    static constexpr std::uint32_t kWritable = 0x0004;
    static constexpr std::uint32_t kFlatExtra = 0x0008;
    static constexpr std::uint32_t kPlanar = 0x0100;
    static constexpr std::uint32_t kBlock = 0x0200;
    static constexpr std::uint32_t kRowCached = 0x1000;
    static constexpr std::uint32_t kRowCachedOther = 0x2000;
    // What every adapter over one flat buffer reports.
    static constexpr std::uint32_t kFlatBuffer = kFlat | kWritable | kFlatExtra;

    BMPIF() = default;
    virtual ~BMPIF() = default;
    BMPIF(const BMPIF &) = delete;
    BMPIF &operator=(const BMPIF &) = delete;

    virtual std::uint32_t getCaps() const = 0;
    virtual bool isValid() const = 0;
    // Bits per pixel; 0 without a pixel format.
    virtual std::int32_t getBpp() const = 0;
    // Resolution in dots per inch; 0 when none is recorded.
    virtual std::int32_t getDpi() const = 0;
    virtual Size getSize() const = 0;
    // The image rectangle in the coordinates that rowAt, readRow and writeRow take.
    virtual Box getRect() const = 0;
    // One-byte pixels are plain grey or coverage values without a palette.
    virtual bool isGrey() const { return false; }
    virtual bool isTopDown() const = 0;
    // The whole image is one buffer; getBits and getImageBytes are meaningful.
    virtual bool isFlat() const { return false; }
    virtual bool hasDirectRows() const = 0;
    // The address of (x, y + 1) is that of (x, y) plus getStride.
    virtual bool hasFixedStride() const { return false; }
    virtual bool beginRows(std::int32_t capacity);
    virtual bool commitRow(std::int32_t x, std::int32_t y, std::int32_t count);
    virtual std::int32_t getPaletteCount() const = 0;
    virtual const RgbQuad *getPalette() const = 0;
    // Copies at most as many entries as the image's palette holds.
    virtual void setPalette(const RgbQuad *entries, std::int32_t count) = 0;
    // Gives the wrapped image this size and format; keeps it when it already has them.
    virtual bool create(std::int32_t width, std::int32_t height, std::int32_t bpp) = 0;
    virtual std::uint8_t *rowAt(std::int32_t x, std::int32_t y) = 0;
    virtual std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) = 0;
    virtual std::uint8_t *getBits() = 0;
    virtual std::uint32_t getImageBytes() const = 0;
    // Bytes taken by x pixels of a row (1- and 4-bit pixels rounded up to whole bytes).
    virtual std::int32_t byteOffset(std::int32_t x) const = 0;
    virtual std::int32_t getRowBytes() const = 0;
    // Signed distance from row y to row y + 1; 0 when rows have no fixed distance.
    virtual std::int32_t getStride() const { return 0; }
    virtual std::int32_t getBytesPerPixel() const = 0;
    // Copies min(count pixels up to the right edge, maxBytes) bytes; returns the byte count.
    // The default refuses (0 bytes) a start outside the image rectangle.
    virtual std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                                 std::int32_t maxBytes);
    virtual std::int32_t writeRow(std::int32_t x, std::int32_t y, std::int32_t count,
                                  const void *src, std::int32_t maxBytes);
    // Writes the image as a .bmp file, for inspection.
    virtual bool saveAsBmp(const std::string &path, std::int32_t dpi);

    // Exchanges red and blue of every pixel of a writable 24- or 32-bit image with direct rows.
    static bool swapRB(BMPIF &image);
    // Row copy: each source row (read with readRow) is handed to fn beside the destination's
    // rowAt. A source row that cannot be read in full is skipped.
    static bool copyRows(BMPIF &dst, Point p, BMPIF &src, Box b, RowCopyFn fn, void *context);
    // Read-modify-write row copy that works on any destination, block images included.
    static bool copyRowsClipped(BMPIF &dst, Point p, BMPIF &src, Box b, RowCopyFn fn,
                                void *context);
    // Blends one-byte source rows into the destination through a one-byte mask that shares the
    // destination's coordinates: d = (m * s + (255 - m) * d) / 255.
    static bool blendRowsMasked(BMPIF &dst, Point p, BMPIF &src, Box b, BMPIF &mask);
    // The bounding rectangle of the non-zero bytes of a flat one-byte image; false (and out
    // untouched) when every byte is 0.
    static bool findNonZeroBounds(BMPIF &image, Rect &out);

protected:
    // The byte count of a default row transfer; 0 for a row outside the image rectangle.
    std::int32_t rowTransferBytes(std::int32_t x, std::int32_t y, std::int32_t count,
                                  std::int32_t maxBytes) const;
};

// Row copy through both images' rowAt: fn(destination row, source row, width) per row.
bool copyImageRect(BMPIF &dst, Point p, BMPIF &src, Box b, PlainRowFn fn);

inline bool isNonZeroByte(const std::uint8_t *p) {
    return *p != 0;
}

// The image with no pixels: size (0, 0), top-down, no capabilities, every query fails.
class EmptyBMPIF final : public BMPIF {
public:
    std::uint32_t getCaps() const override { return 0; }
    bool isValid() const override { return false; }
    std::int32_t getBpp() const override { return 0; }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return {}; }
    Box getRect() const override { return {}; }
    bool isTopDown() const override { return true; }
    bool hasDirectRows() const override { return false; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::uint8_t *rowAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *pixelAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override { return 0; }
    std::int32_t byteOffset(std::int32_t) const override { return 0; }
    std::int32_t getRowBytes() const override { return 0; }
    std::int32_t getBytesPerPixel() const override { return 0; }
};

} // namespace morvane
