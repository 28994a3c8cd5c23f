#pragma once

#include "core/base/bmpif.h"
#include "core/base/rgb8.h"
#include "platform/fileException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

class File;
class MessageSink;

// The 14-byte header that starts a .bmp file.
struct BmpFileHeader {
    static constexpr std::uint16_t kTypeBM = 0x4D42; // "BM"
    std::uint16_t type = 0;
    std::uint32_t size = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t offBits = 0;
};

// What a .bmp probe learns from an info header.
struct BitmapImageInfo {
    std::int32_t bitsPerPixel = 0;
    std::int32_t colorCount = 0;
    // The alpha bits of a 16- or 32-bit pixel whose layout is not the plain B, G, R, A one
    // (bit-field masks), as a file's header gives them; 0 when the pixels carry no alpha
    // there. The plain 32-bit layout keeps its alpha in the fourth byte whatever this says.
    std::uint32_t alphaMask = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xDpi = 0;
    std::int32_t yDpi = 0;
    std::uint8_t flag1 = 0;
    std::uint8_t flag2 = 0;
};

// Fills the record from a 40-byte info header (little-endian bytes).
void readBitmapInfoHeader(BitmapImageInfo &out, const std::uint8_t *header);
// Resolution in dpi from pixels per metre, as the readers have always rounded it.
std::int32_t dpiFromPelsPerMeter(std::int32_t pelsPerMeter);
// Pixels per metre written for a resolution in dpi.
inline std::int32_t pelsPerMeterFromDpi(std::int32_t dpi) {
    return static_cast<std::int32_t>(std::int64_t{dpi} * 10000 / 254);
}

// The packed device-independent bitmap: a 40-byte info header with its colour table (or the
// three bit-field masks) and pixel rows stored bottom-up, each padded to 4 bytes, exactly as a
// .bmp file holds them. Pixel types 0..5 stand for 1, 4, 8, 16, 24 and 32 bits per pixel.
//
// The header lives in `info` (little-endian bytes) and is read and written through the field
// accessors. Files are read with every size, count and offset checked before anything is
// allocated; a hostile file gives an error code and leaves no partial image.
class BMP {
public:
    // State bits.
    static constexpr std::uint32_t kHasInfo = 0x01;
    static constexpr std::uint32_t kLoaded = 0x02;
    static constexpr std::uint32_t kPaletteRead = 0x04;
    static constexpr std::uint32_t kCreated = 0x10;
    static constexpr std::uint32_t kTypeSet = 0x20;
    static constexpr std::uint32_t kBitFields = 0x100;
    static constexpr std::uint32_t kCoreHeader = 0x800;

    // Error codes (index into errorText).
    enum Error : std::int32_t {
        kNoError = 0,
        kBadFormat = 1,
        kNoMemory = 2,
        kUnsupported = 3,
        kBadPalette = 4,
        kBadDataSize = 5,
        // The file could not be opened, read or written; fileCause says why.
        kFileError = 6,
    };
    static const char *errorText(std::int32_t code);

    static constexpr std::int32_t kInfoBytes = 40;
    static constexpr std::int32_t kMaxColors = 256;

    BMP();
    virtual ~BMP();
    BMP(const BMP &) = delete;
    BMP &operator=(const BMP &) = delete;

    virtual const char *className() const { return "BMP"; }
    // A warning box with the text of errorCode (for a file error the text of its cause) and
    // the caption "bitmap error!".
    void showError();

    virtual std::uint8_t *getBits();
    virtual const std::uint8_t *getBits() const { return const_cast<BMP *>(this)->getBits(); }
    virtual std::uint32_t getBitsSize() const;
    virtual bool hasBits() const;
    // Sets every byte of the rows; null when there are none.
    virtual std::uint8_t *fillBytes(std::uint8_t value);
    // Frees the rows and allocates size zeroed bytes; false (no rows) when that fails.
    virtual bool allocBits(std::uint64_t size);
    virtual void freeBits();
    // The byte holding pixel x of row y, y = 0 being the top row.
    std::uint8_t *rowAddress(std::int32_t x, std::int32_t y);
    const std::uint8_t *rowAddress(std::int32_t x, std::int32_t y) const {
        return const_cast<BMP *>(this)->rowAddress(x, y);
    }
    // Takes over another bitmap of the same class; false (nothing changed) otherwise.
    virtual bool assign(BMP &other);

    // Header set-up: type, then layout, then the headers' sizes.
    const std::uint8_t *setPixelType(std::int32_t type);
    std::uint32_t calcImageSize(std::int32_t width, std::int32_t height);
    void setImageHeaders(std::uint32_t size, std::int32_t width, std::int32_t height);
    // Keeps a bitmap of this size and depth, else makes a new one with zeroed rows.
    bool create(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);
    void setPixelTypeFromBitCount();
    static std::int32_t pixelTypeFromBits(std::int32_t bits);
    static std::int32_t bitsOfPixelType(std::int32_t type);

    // .bmp files. loadMemory reads the same layout from bytes in memory.
    bool loadFile(const std::string &path);
    // The same from an open file, read from its start.
    bool loadFile(File &file);
    bool loadMemory(const std::uint8_t *data, std::size_t size);
    // Overwrites an existing file (false, nothing created, when there is none). A failure sets
    // errorCode: kBadFormat without an image, kFileError (with fileCause) for the file.
    bool saveFile(const std::string &path);

    // Copies box b of any image into this bitmap (made to the box's size and depth).
    bool copy(BMPIF &source, Box b);
    // Copies this bitmap into a writable image with direct rows (created to its size).
    bool copyTo(BMPIF &target);
    void copyPalette(const RgbQuad *entries, std::int32_t count);
    // Makes this bitmap from a packed bitmap's info header and colour table (infoBytes long)
    // and, when given, its pixel rows (bitsBytes long, all of them). False for a header it
    // cannot hold or rows that are not all there.
    bool createFromDib(const std::uint8_t *info, std::size_t infoBytes, const std::uint8_t *bits,
                       std::size_t bitsBytes);
    // Swaps row i with row height - 1 - i.
    bool flipRows();

    // Pixel conversions.
    bool fillColor(Rgb8 color);
    bool makeOpaque();
    void swapRedBlue();
    bool convertTo8(const BMP &source);
    bool copyTo32(BMP &destination, bool alphaFromPalette, std::int32_t sourceType) const;

    // Info header fields.
    std::uint32_t headerSize() const { return u32(0); }
    std::int32_t headerWidth() const { return i32(4); }
    std::int32_t headerHeight() const { return i32(8); }
    std::uint16_t planes() const { return u16(12); }
    std::uint16_t bitCount() const { return u16(14); }
    std::uint32_t compression() const { return u32(16); }
    std::uint32_t imageSize() const { return u32(20); }
    std::int32_t xPelsPerMeter() const { return i32(24); }
    std::int32_t yPelsPerMeter() const { return i32(28); }
    std::uint32_t colorsUsed() const { return u32(32); }
    std::uint32_t colorsImportant() const { return u32(36); }
    void setXPelsPerMeter(std::int32_t v) { put32(24, static_cast<std::uint32_t>(v)); }
    void setYPelsPerMeter(std::int32_t v) { put32(28, static_cast<std::uint32_t>(v)); }

    const std::uint8_t *infoBytes() const { return info; }
    RgbQuad *colorTable() { return palette; }
    const RgbQuad *colorTable() const { return palette; }
    const BmpFileHeader &fileHeader() const { return fileHeader_; }
    std::uint32_t rowBytes() const {
        return static_cast<std::uint32_t>(stride < 0 ? -stride : stride);
    }

    MessageSink *sink = nullptr;
    std::int32_t pixelType = -1;
    std::uint32_t state = 0;
    std::int32_t errorCode = 0;
    // Why the file failed when errorCode is kFileError (not found, access denied, ...).
    FileCause fileCause = FileCause::None;
    std::int32_t colorCount = 0;
    // The alpha bits of a 16- or 32-bit pixel whose layout is not the plain B, G, R, A one
    // (bit-field masks), as a file's header gives them; 0 when the pixels carry no alpha
    // there. The plain 32-bit layout keeps its alpha in the fourth byte whatever this says.
    std::uint32_t alphaMask = 0;
    // Bytes per pixel, or minus the pixels per byte (-8 for 1 bit, -2 for 4 bits).
    std::int32_t pixelStep = 0;
    // Always negative: rows are stored bottom-up.
    std::int32_t stride = 0;
    // Pixels per row of the layout: the width rounded up to whole 32-bit units of bytes.
    std::int32_t width = 0;
    std::int32_t height = 0;

protected:
    // Points the header and colour table at storage of kInfoBytes + 4 * kMaxColors bytes (or
    // a packed block's own); null palette when there is no table.
    void pointInfoAt(std::uint8_t *block, bool withPalette);
    // The header fields shared by every reader: the types and sizes a pixel layout needs.
    static bool checkInfo(const std::uint8_t *header, std::int32_t &type, std::int32_t &colors,
                          bool &bitFields, std::int32_t &errorCode);
    static std::uint64_t rowBytesOf(std::int32_t type, std::int32_t width);
    void setFileHeader(const BmpFileHeader &h) { fileHeader_ = h; }
    void put32(int offset, std::uint32_t v);
    void put16(int offset, std::uint16_t v);
    // Frees the storage of the header and colour table; a subclass keeps them elsewhere.
    void dropInfoBuffer() { infoBuffer_.reset(); }
    static std::uint32_t get32(const std::uint8_t *p);

    std::uint8_t *info = nullptr;
    RgbQuad *palette = nullptr;

private:
    class Source;
    class MemorySource;
    // Records a failure of the file itself; false.
    bool failFile(FileCause cause);
    class FileSource;
    bool read(Source &src, std::string_view name);
    void settleAlpha(std::uint32_t mask);
    void resetImage();
    std::uint32_t u32(int offset) const;
    std::int32_t i32(int offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::uint16_t u16(int offset) const;

    std::unique_ptr<std::uint8_t[]> infoBuffer_;
    std::unique_ptr<std::uint8_t[]> bitsBuffer_;
    std::uint64_t bitsSize_ = 0;
    BmpFileHeader fileHeader_;
};

// BMPIF over a BMP.
class BmpBMPIF final : public BMPIF {
public:
    explicit BmpBMPIF(BMP *bitmap) : bmp_(bitmap) {}

    std::uint32_t getCaps() const override { return kFlatBuffer; }
    bool isValid() const override { return bmp_->pixelType >= 0 && bmp_->hasBits(); }
    std::int32_t getBpp() const override { return BMP::bitsOfPixelType(bmp_->pixelType); }
    std::int32_t getDpi() const override { return dpiFromPelsPerMeter(bmp_->xPelsPerMeter()); }
    Size getSize() const override { return {bmp_->headerWidth(), bmp_->headerHeight()}; }
    Box getRect() const override { return Box::fromSize(getSize()); }
    bool isTopDown() const override { return bmp_->stride > 0; }
    bool isFlat() const override { return true; }
    bool hasDirectRows() const override { return true; }
    bool hasFixedStride() const override { return true; }
    std::int32_t getPaletteCount() const override { return bmp_->colorCount; }
    const RgbQuad *getPalette() const override { return bmp_->colorTable(); }
    void setPalette(const RgbQuad *entries, std::int32_t count) override;
    bool create(std::int32_t w, std::int32_t h, std::int32_t bpp) override {
        return bmp_->create(w, h, bpp);
    }
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override {
        return bmp_->hasBits() ? bmp_->rowAddress(x, y) : nullptr;
    }
    std::uint8_t *pixelAt(std::int32_t x, std::int32_t y) override { return rowAt(x, y); }
    std::uint8_t *getBits() override { return bmp_->getBits(); }
    std::uint32_t getImageBytes() const override { return bmp_->getBitsSize(); }
    std::int32_t byteOffset(std::int32_t x) const override;
    std::int32_t getRowBytes() const override {
        return static_cast<std::int32_t>(bmp_->rowBytes());
    }
    std::int32_t getStride() const override { return bmp_->stride; }
    std::int32_t getBytesPerPixel() const override {
        return bmp_->pixelStep > 0 ? bmp_->pixelStep : 1;
    }
    bool saveAsBmp(const std::string &path, std::int32_t) override { return bmp_->saveFile(path); }

private:
    BMP *bmp_;
};

} // namespace morvane
