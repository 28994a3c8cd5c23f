/*
 * Keeps an uncompressed bitmap as a 40-byte info header, a colour table and bottom-up rows, and
 * exchanges it with .bmp files, memory, device-independent bitmaps and other images. Files and
 * memory blocks both enter through a Source and share read, which checks headers, table and length
 * before it builds anything. Each build keeps one order: setPixelType clears the old image and
 * fixes the type, calcImageSize derives the row layout, setImageHeaders records the sizes, and
 * allocBits supplies the pixels. Loading and saving leave their outcome in errorCode and
 * fileCause, which showError turns into text.
 */
#include "core/base/bmp.h"

#include "core/base/appException.h"
#include "core/base/bmpWriter.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace morvane {

namespace {

// These tables share one index, the pixel type 0 to 5, for 1, 4, 8, 16, 24 and 32 bits per pixel.
// The colour count is that of a full table, and 0 where pixels hold their colour directly.
constexpr std::int32_t kDefaultColors[6] = {2, 16, 256, 0, 0, 0};
constexpr std::int32_t kBits[6] = {1, 4, 8, 16, 24, 32};
// A positive step is bytes per pixel. A negative one is pixels per byte, so -8 means eight pixels
// in each byte.
constexpr std::int32_t kPixelSteps[6] = {-8, -2, 1, 2, 3, 4};
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;

// Built byte by byte, so the address needs no alignment and the byte order of the machine does not
// matter.
std::uint32_t readLe32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t get16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

template <typename... Args> std::string format(const char *fmt, Args... args) {
    // The first call only measures and the second writes, with the closing zero landing on the
    // string's own terminator. A negative result, which means a formatting error, becomes an empty
    // string.
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string s(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(s.data(), s.size() + 1, fmt, args...);
    return s;
}

// The 32-bit colour masks of the plain B, G, R layout.
bool hasPlainMasks(const RgbQuad *masks) {
    // With bit fields the colour table holds three 32-bit masks for red, green and blue instead of
    // colours, so its entries are read as raw numbers. A null table gives false.
    const auto *m = reinterpret_cast<const std::uint8_t *>(masks);
    return m && readLe32(m) == 0xFF0000 && readLe32(m + 4) == 0xFF00 && readLe32(m + 8) == 0xFF;
}

// The 32-bit fields sit at offsets 2 and 10, off their natural alignment, so they are picked out
// one by one and no struct is laid over the bytes.
BmpFileHeader parseFileHeader(const std::uint8_t *p) {
    return {get16(p), readLe32(p + 2), get16(p + 6), get16(p + 8), readLe32(p + 10)};
}

} // namespace

std::uint32_t BMP::get32(const std::uint8_t *p) {
    return readLe32(p);
}

// Where a .bmp file's bytes come from: a file or a block of memory.
class BMP::Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t length() = 0;
    // Reads up to n bytes at pos; returns the count read.
    virtual std::size_t readAt(std::uint64_t pos, void *dst, std::size_t n) = 0;
};

class BMP::MemorySource final : public BMP::Source {
public:
    // Holds the pointer without a copy: the memory must stay in place as long as the source is
    // used.
    MemorySource(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t length() override { return size_; }
    std::size_t readAt(std::uint64_t pos, void *dst, std::size_t n) override {
        // Must come before the subtraction below, which would wrap to a huge count for a position
        // past the end.
        if (pos >= size_)
            return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos));
        std::memcpy(dst, data_ + pos, n);
        return n;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
};

class BMP::FileSource final : public BMP::Source {
public:
    explicit FileSource(File &file) : file_(file) {}
    std::uint64_t length() override { return file_.length(); }
    std::size_t readAt(std::uint64_t pos, void *dst, std::size_t n) override {
        // Seeks before each read, so the position the file had on entry does not matter: the
        // bitmap is expected at the file's first byte. Exceptions from the file pass through read
        // to loadFile.
        file_.seek(static_cast<std::int64_t>(pos), File::SeekFrom::Begin);
        return file_.read(dst, n);
    }

private:
    File &file_;
};

const char *BMP::errorText(std::int32_t code) {
    static const char *const kTexts[] = {
        "ｴﾗｰはありません。",
        "ﾌｫｰﾏｯﾄが異常です！",
        "ﾒﾓﾘｰが足りません！",
        "読み込むことのできない形式が含まれていました！",
        "含まれているﾊﾟﾚｯﾄのｻｲｽﾞが異常です！",
        "ﾃﾞｰﾀのｻｲｽﾞが異常です！",
    };
    // Codes outside the table get the format text. File failures do not come here from showError,
    // which takes their text from the cause.
    return code >= 0 && code < 6 ? kTexts[code] : kTexts[1];
}

std::int32_t dpiFromPelsPerMeter(std::int32_t pelsPerMeter) {
    // Converts pixels per metre to pixels per inch. The added 0.41 lifts values just under a whole
    // number: 3779 gives 95.99, then 96.40, and is cut to 96, while 2835 gives 72.01 and stays 72.
    const float product = static_cast<float>(pelsPerMeter) * 0.0254f;
    const double dpi = static_cast<double>(product) + 0.41;
    if (!(dpi > std::numeric_limits<std::int32_t>::min() &&
          dpi < std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(dpi);
}

void readBitmapInfoHeader(BitmapImageInfo &out, const std::uint8_t *header) {
    const std::int32_t bits = get16(header + 14);
    const std::int32_t planes = get16(header + 12);
    const std::uint32_t used = readLe32(header + 32);
    const std::uint32_t compression = readLe32(header + 16);
    // Both fields are 16-bit: their product can pass the 32-bit range, and no such image is
    // one the program reads.
    const std::int64_t product = std::int64_t{planes} * bits;
    // The depth is spread over the planes, so 3 planes of 8 bits count as 24 bits per pixel.
    out.bitsPerPixel = product <= std::numeric_limits<std::int32_t>::max()
                           ? static_cast<std::int32_t>(product)
                           : 0;
    // Decided by the bits of one plane, not by the product. A used count of 0 means a full table,
    // so 8 bits give 256 colours, as does a stated count of 300, which is capped.
    if (bits == 1 || bits == 4 || bits == 8)
        out.colorCount =
            used ? static_cast<std::int32_t>(std::min<std::uint32_t>(used, 256)) : 1 << bits;
    else if (bits == 16 || bits == 32)
        out.colorCount = compression == kBiBitFields ? 3 : 0;
    else
        out.colorCount = 0;
    // Height keeps its sign here, so rows stored top first show as a negative height.
    out.width = static_cast<std::int32_t>(readLe32(header + 4));
    out.height = static_cast<std::int32_t>(readLe32(header + 8));
    out.xDpi = dpiFromPelsPerMeter(static_cast<std::int32_t>(readLe32(header + 24)));
    out.yDpi = dpiFromPelsPerMeter(static_cast<std::int32_t>(readLe32(header + 28)));
    out.flag1 = out.flag2 = 0;
}

BMP::BMP() : sink(&threadSink()) {
    // The class library's constructor threw its memory exception here; so does this one.
    infoBuffer_.reset(new std::uint8_t[kInfoBytes + 4 * kMaxColors]());
    // Header and table share one zeroed buffer with room for the largest table, so a change of
    // pixel type needs no new info block.
    pointInfoAt(infoBuffer_.get(), true);
    state = kHasInfo;
}

BMP::~BMP() = default;

void BMP::pointInfoAt(std::uint8_t *block, bool withPalette) {
    // Both pointers are views into a block owned elsewhere, and the table must follow the header
    // directly. They have to be set again whenever that block is replaced.
    info = block;
    palette = withPalette && block ? reinterpret_cast<RgbQuad *>(block + kInfoBytes) : nullptr;
}

std::uint32_t BMP::u32(int offset) const {
    // Without an info block each field reads as 0, so size and depth queries work on an emptied
    // bitmap.
    return info ? readLe32(info + offset) : 0;
}
std::uint16_t BMP::u16(int offset) const {
    return info ? get16(info + offset) : 0;
}

void BMP::put32(int offset, std::uint32_t v) {
    // Unlike the readers this needs an info block. Callers get that assurance from setPixelType,
    // which fails without one.
    for (int i = 0; i < 4; ++i)
        info[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BMP::put16(int offset, std::uint16_t v) {
    info[offset] = static_cast<std::uint8_t>(v);
    info[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void BMP::showError() {
    if (!sink)
        return;
    const std::string text =
        errorCode == kFileError ? std::string(fileCauseText(fileCause)) : errorText(errorCode);
    sink->warning(text, nullptr, "bitmap error!", BoxStyle::Warning);
}

std::uint8_t *BMP::getBits() {
    return bitsBuffer_.get();
}

std::uint32_t BMP::getBitsSize() const {
    // The cast loses nothing, because allocBits refuses sizes beyond 32 bits.
    return static_cast<std::uint32_t>(bitsSize_);
}

bool BMP::hasBits() const {
    return bitsBuffer_ != nullptr;
}

std::uint8_t *BMP::fillBytes(std::uint8_t value) {
    std::uint8_t *bits = getBits();
    if (bits)
        std::memset(bits, value, getBitsSize());
    return bits;
}

bool BMP::allocBits(std::uint64_t size) {
    // The old pixels go first, so memory for two images is not needed at once. A refused or failed
    // request therefore leaves no pixels at all.
    freeBits();
    if (size > std::numeric_limits<std::uint32_t>::max())
        return false;
    // The pixels start as zero. A size of 0 still gets one byte, so hasBits is true after each
    // success.
    bitsBuffer_.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!bitsBuffer_)
        return false;
    bitsSize_ = size;
    return true;
}

std::uint8_t *BMP::rowAddress(std::int32_t x, std::int32_t y) {
    // Here y = 0 is the top row, which lies last in memory, and stride is negative. With height 3
    // and stride -8, y = 0 gives offset 16 and y = 2 gives 0. The pixels must exist.
    std::uint8_t *p = getBits() + std::int64_t{stride} * (std::int64_t{y} - height + 1);
    if (pixelStep > 0)
        return p + std::int64_t{x} * pixelStep;
    // Gives the byte that holds the pixel, so x = 10 at eight pixels per byte is byte 1. Finding
    // the bit inside it is left to the caller.
    return p + x / -pixelStep;
}

bool BMP::assign(BMP &other) {
    // The contents are moved, not copied, and that works only between objects that store them the
    // same way, so the class names must match.
    if (std::strcmp(className(), other.className()) != 0)
        return false;
    // Without this return the lines at the end would wipe the state of the very bitmap that was to
    // be kept.
    if (&other == this)
        return true;
    pixelType = other.pixelType;
    state = other.state;
    infoBuffer_ = std::move(other.infoBuffer_);
    bitsBuffer_ = std::move(other.bitsBuffer_);
    bitsSize_ = std::exchange(other.bitsSize_, 0);
    errorCode = other.errorCode;
    fileCause = other.fileCause;
    colorCount = other.colorCount;
    alphaMask = other.alphaMask;
    pixelStep = other.pixelStep;
    stride = other.stride;
    width = other.width;
    height = other.height;
    fileHeader_ = other.fileHeader_;
    // Moving the buffer leaves its bytes where they are, so the pointers into it stay valid under
    // the new owner. The other bitmap must lose them, and can be built again only after it gets a
    // new info block.
    info = std::exchange(other.info, nullptr);
    palette = std::exchange(other.palette, nullptr);
    other.state = 0;
    other.pixelType = -1;
    return true;
}

std::int32_t BMP::pixelTypeFromBits(std::int32_t bits) {
    for (std::int32_t t = 0; t < 6; ++t)
        if (kBits[t] == bits)
            return t;
    return -1;
}

std::int32_t BMP::bitsOfPixelType(std::int32_t type) {
    return type >= 0 && type < 6 ? kBits[type] : 0;
}

void BMP::freeBits() {
    bitsBuffer_.reset();
    bitsSize_ = 0;
}

void BMP::resetImage() {
    freeBits();
    // kHasInfo stays set and the info block stays allocated, so the object can be filled again.
    state &= ~(kLoaded | kPaletteRead | kCreated | kTypeSet);
    fileHeader_ = {};
    errorCode = 0;
    fileCause = FileCause::None;
    alphaMask = 0;
}

const std::uint8_t *BMP::setPixelType(std::int32_t type) {
    // Runs before the type is checked, so an unknown type also drops the current image.
    resetImage();
    if (type < 0 || type > 5 || !info) {
        pixelType = -1;
        return nullptr;
    }
    // Clears the header but not the colour table behind it, so callers that need certain colours
    // must set them.
    std::memset(info, 0, kInfoBytes);
    put32(0, kInfoBytes);
    put16(12, 1);
    put16(14, static_cast<std::uint16_t>(kBits[type]));
    put32(32, static_cast<std::uint32_t>(kDefaultColors[type]));
    colorCount = kDefaultColors[type];
    pixelType = type;
    state |= kTypeSet;
    return info;
}

std::uint64_t BMP::rowBytesOf(std::int32_t type, std::int32_t w) {
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits, and (240 +
    // 31) / 32 * 4 gives 32 bytes. The sum runs in 64 bits, and the type must be 0 to 5.
    return (std::uint64_t(std::uint32_t(w)) * std::uint32_t(kBits[type]) + 31) / 32 * 4;
}

std::uint32_t BMP::calcImageSize(std::int32_t w, std::int32_t h) {
    if (pixelType < 0)
        return 0;
    static constexpr std::int32_t kRound[6] = {32, 8, 4, 2, 1, 1};
    const std::int32_t r = kRound[pixelType];
    // The width field is rounded up to the pixels that fill four bytes: 10 pixels of 8 bits become
    // 12. At 24 bits it stays as given although the row is padded. The true width remains in the
    // header, so loops over real pixels use headerWidth.
    width = static_cast<std::int32_t>((std::int64_t{w} + r - 1) / r * r);
    height = h;
    pixelStep = kPixelSteps[pixelType];
    const std::uint64_t rb = rowBytesOf(pixelType, w);
    // Negative because the next row down the picture lies lower in memory; rowAddress relies on
    // this sign.
    stride = -static_cast<std::int32_t>(rb);
    return static_cast<std::uint32_t>(rb * std::uint64_t(std::uint32_t(h)));
}

void BMP::setImageHeaders(std::uint32_t size, std::int32_t w, std::int32_t h) {
    fileHeader_.type = BmpFileHeader::kTypeBM;
    fileHeader_.reserved1 = fileHeader_.reserved2 = 0;
    // The pixels start after the file header, info header and table: 14 + 40 + 4 * 256 = 1078 with
    // 256 colours. colorCount must be final before this call.
    fileHeader_.offBits = static_cast<std::uint32_t>(14 + kInfoBytes + 4 * colorCount);
    fileHeader_.size = fileHeader_.offBits + size;
    put32(4, static_cast<std::uint32_t>(w));
    put32(8, static_cast<std::uint32_t>(h));
    put32(20, size);
}

bool BMP::create(std::int32_t w, std::int32_t h, std::int32_t bitsPerPixel) {
    const std::int32_t type = pixelTypeFromBits(bitsPerPixel);
    // A bitmap that already fits is kept with its pixels and colours, so a caller who needs blank
    // pixels must clear them.
    if (type >= 0 && type == pixelType && hasBits() && headerWidth() == w && headerHeight() == h)
        return true;
    // Sizes beyond the image limit are refused before anything is allocated.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    if (!setPixelType(type))
        return false;
    // Needs the type set just above, and the headers need the size found here.
    const std::uint32_t size = calcImageSize(w, h);
    setImageHeaders(size, w, h);
    if (!allocBits(size))
        return false;
    state |= kCreated;
    return true;
}

void BMP::setPixelTypeFromBitCount() {
    pixelType = pixelTypeFromBits(bitCount());
}

bool BMP::checkInfo(const std::uint8_t *header, std::int32_t &type, std::int32_t &colors,
                    bool &bitFields, std::int32_t &error) {
    // Works on the raw header and changes only its output arguments, so a refused header leaves
    // the current bitmap alone.
    const auto w = static_cast<std::int32_t>(readLe32(header + 4));
    const auto h = static_cast<std::int32_t>(readLe32(header + 8));
    type = pixelTypeFromBits(get16(header + 14));
    error = kBadFormat;
    // The lower bound on the height also keeps out the one negative value that has no positive
    // counterpart, so callers can negate what passes.
    if (type < 0 || w <= 0 || w > kMaxImageSide || h == 0 || h < -kMaxImageSide ||
        h > kMaxImageSide)
        return false;
    const std::uint32_t compression = readLe32(header + 16);
    bitFields = compression == kBiBitFields;
    // Masks are accepted only with 16 and 32 bits, types 3 and 5. Run-length and other codings end
    // here as unsupported.
    if (compression != kBiRgb && !(bitFields && (type == 3 || type == 5))) {
        error = kUnsupported;
        return false;
    }
    const std::uint32_t used = readLe32(header + 32);
    // A table never holds more entries than the pixels can index, nor more than 256.
    const std::uint32_t limit = type <= 2 ? std::uint32_t(1) << kBits[type] : kMaxColors;
    if (used > limit) {
        error = kBadPalette;
        return false;
    }
    // Masks come before the stated count, since they fill exactly three entries. A count of 0
    // means the full table for the type, which is 0 entries above 8 bits.
    colors = bitFields ? 3 : used ? static_cast<std::int32_t>(used) : kDefaultColors[type];
    error = kNoError;
    return true;
}

bool BMP::read(Source &src, std::string_view name) {
    const std::string path(name);
    const std::uint64_t length = src.length();
    // Room for the file header and the longest info header accepted below.
    std::uint8_t raw[14 + 124];
    if (src.readAt(0, raw, 14) != 14) {
        errorCode = kBadFormat;
        return false;
    }
    BmpFileHeader fh = parseFileHeader(raw);
    if (fh.type == 0) {
        logError(format("Windows 1.0 DDB is NOT supported!\n    file = %s\n", path.c_str()));
        errorCode = kBadFormat;
        return false;
    }
    // Reads only the size field of the info header, which decides how much more to read.
    if (fh.type != BmpFileHeader::kTypeBM || src.readAt(14, raw + 14, 4) != 4) {
        errorCode = kBadFormat;
        return false;
    }
    // The info header, rebuilt as 40 bytes; a core header's fields are widened.
    std::uint8_t header[kInfoBytes] = {};
    const std::uint32_t biSize = readLe32(raw + 14);
    const bool core = biSize == 12;
    // OS/2 version 2 headers are 64 bytes: the usual 40 and fields of no use here.
    const bool os2 = biSize == 64;
    const bool known = core || os2 || biSize == 40 || biSize == 52 || biSize == 56 ||
                       biSize == 108 || biSize == 124;
    // The size must be known before it is used as a read length: it comes from the file, and only
    // the listed sizes are sure to fit raw.
    if (!known || src.readAt(14, raw + 14, biSize) != biSize) {
        errorCode = kBadFormat;
        return false;
    }
    // OS/2 compression numbers mean other codings (3 is Huffman, not bit fields).
    if (os2 && readLe32(raw + 14 + 16) != kBiRgb) {
        errorCode = kUnsupported;
        return false;
    }
    if (core) {
        const std::uint8_t *c = raw + 14;
        // Core headers have 16-bit width and height. The zeroed upper bytes widen them, and leave
        // compression and image size at 0.
        header[0] = kInfoBytes;
        header[4] = c[4], header[5] = c[5];
        header[8] = c[6], header[9] = c[7];
        header[12] = c[8], header[13] = c[9];
        header[14] = c[10], header[15] = c[11];
        fh.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX));
    } else {
        std::memcpy(header, raw + 14, kInfoBytes);
    }
    std::uint32_t sizeImage = readLe32(header + 20);
    // The two size repairs only log and go on, because some programs write wrong totals. Whether
    // the pixels are really there is decided later from width, height and depth.
    if (fh.size > length) {
        logError(format("BAD BITMAPFILEHEADER.bfSize!\n  Ignore it and calc image size.\n  "
                        "bfSize=0x%08x, biSizeImage=0x%08x, length=0x%08x\n  bmp = %s\n",
                        fh.size, sizeImage, static_cast<std::uint32_t>(length), path.c_str()));
        fh.size = static_cast<std::uint32_t>(length);
        sizeImage = 0;
    }
    // The total must at least cover both headers and the stated pixels: a 40-byte header with 1000
    // bytes of pixels needs 1054.
    if (std::uint64_t{fh.size} < std::uint64_t{sizeImage} + biSize + 14) {
        logError(format("BAD BITMAPFILEHEADER.bfSize!\n  Ignore it and reset bfSize.\n  "
                        "bfSize=0x%08x, biSizeImage=0x%08x, length=0x%08x\n  bmp = %s\n",
                        fh.size, sizeImage, static_cast<std::uint32_t>(length), path.c_str()));
        fh.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX));
    }
    if (length != fh.size && sink)
        sink->trace("BITMAP size is mismatched between file.GetLength with "
                    "BITMAPFILEHEADER.bfSize!\n");

    std::int32_t type = -1, colors = 0, error = kNoError;
    bool bitFields = false;
    if (!checkInfo(header, type, colors, bitFields, error)) {
        errorCode = error;
        return false;
    }
    // The colour table (or masks) follows the header; longer headers carry the masks inside.
    RgbQuad table[kMaxColors] = {};
    std::uint64_t pos = 14 + (core ? 12 : biSize);
    // Masks inside the header start at its byte 40, so nothing is read from the file and pos stays
    // at the header's end. With a 40-byte header they follow it and are read below as three 4-byte
    // entries.
    if (bitFields && biSize >= 52) {
        std::memcpy(table, raw + 14 + kInfoBytes, 12);
    } else if (colors > 0) {
        // Core tables have 3-byte entries. They are widened to four with a zero last byte.
        const std::size_t entry = core ? 3 : 4;
        std::uint8_t bytes[4 * kMaxColors];
        const std::size_t n = entry * static_cast<std::size_t>(colors);
        if (src.readAt(pos, bytes, n) != n) {
            errorCode = kBadFormat;
            return false;
        }
        for (std::int32_t i = 0; i < colors; ++i) {
            const std::uint8_t *e = bytes + entry * static_cast<std::size_t>(i);
            table[i] = {e[0], e[1], e[2], core ? std::uint8_t(0) : e[3]};
        }
        pos += n;
    }
    // A 40-byte header with 256 colours must have its pixels at 1078. A mismatch in an indexed
    // image would mean that the table was misread.
    if (pos != fh.offBits) {
        // Only the 16- and 32-bit layouts tolerate a gap before the pixels, and only forward.
        if ((type != 3 && type != 5) || fh.offBits < pos) {
            errorCode = kBadPalette;
            return false;
        }
        if (sink)
            sink->trace(
                "BMP::readInfo: ﾋﾞｯﾄﾏｯﾌﾟ(16bpp/32bpp)のﾊﾟﾚｯﾄの終端がｲﾒｰｼﾞの先頭に一致しません"
                "でした!\n");
        pos = fh.offBits;
    }
    const std::int32_t w = static_cast<std::int32_t>(readLe32(header + 4));
    const std::int32_t signedHeight = static_cast<std::int32_t>(readLe32(header + 8));
    const std::int32_t h = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::uint64_t bytes = rowBytesOf(type, w) * std::uint64_t(std::uint32_t(h));
    // Comparing with length - pos cannot wrap once pos is known to be within the file. Testing
    // before the build means a short file with huge dimensions causes no allocation.
    if (pos > length || bytes > length - pos) {
        errorCode = kBadFormat;
        return false;
    }

    // Everything checked: build the bitmap.
    if (!setPixelType(type))
        return false;
    // setPixelType has just zeroed the header, so the file's fields go in after it. Size and
    // height are then rewritten, as the bitmap in memory has a 40-byte header and bottom-up rows.
    std::memcpy(info, header, kInfoBytes);
    put32(0, kInfoBytes);
    put32(8, static_cast<std::uint32_t>(h));
    // Replaces the default count from setPixelType and must come before setImageHeaders, which
    // derives the pixel offset from it.
    colorCount = colors;
    state |=
        (colors > 0 ? kPaletteRead : 0) | (bitFields ? kBitFields : 0) | (core ? kCoreHeader : 0);
    const std::uint32_t size = calcImageSize(w, h);
    setImageHeaders(size, w, h);
    if (!allocBits(size)) {
        errorCode = kNoMemory;
        return false;
    }
    // After allocBits: a packed bitmap keeps its table in the block that allocBits made.
    if (palette && colors > 0)
        std::memcpy(palette, table, 4 * std::size_t(colors));
    // A short read drops the pixels, so a partly filled image is not kept.
    if (src.readAt(pos, getBits(), size) != size) {
        freeBits();
        errorCode = kBadFormat;
        return false;
    }
    // Rows stored top row first are turned to the bottom-up layout.
    if (signedHeight < 0 && !flipRows()) {
        errorCode = kNoMemory;
        return false;
    }
    if (type == 3 || type == 5) {
        // Where the alpha is: a header of 56 bytes or more gives its mask with the colour
        // masks; a plain 32-bit pixel keeps it in the fourth byte; 16-bit files without such
        // a header and 32-bit ones with other colour masks have none.
        std::uint32_t mask = 0;
        // The alpha mask is the fourth one, at byte 52 of the header, behind the colour masks at
        // 40, 44 and 48.
        if (bitFields && biSize >= 56)
            mask = readLe32(raw + 14 + 52);
        else if (type == 5 && (!bitFields || hasPlainMasks(table)))
            mask = 0xFF000000;
        // Needs the pixels, the table and the kBitFields state, all of which are in place by now.
        settleAlpha(mask);
    }
    state |= kLoaded;
    errorCode = kNoError;
    return true;
}

void BMP::settleAlpha(std::uint32_t mask) {
    // Alpha that is zero in every pixel was never written: programs that ignore alpha leave
    // the bits zero, and other programs show such files opaque.
    const std::size_t step = pixelType == 3 ? 2 : 4;
    bool used = false;
    // Stops at the first pixel with any alpha bit, and is skipped when there is no mask. Only
    // pixels within the header's width count, not the padding behind them.
    for (std::int32_t y = 0; mask != 0 && !used && y < headerHeight(); ++y) {
        const std::uint8_t *p = rowAddress(0, y);
        for (std::int32_t x = 0; x < headerWidth() && !used; ++x, p += step)
            used = ((step == 2 ? get16(p) : readLe32(p)) & mask) != 0;
    }
    alphaMask = used ? mask : 0;
    // The plain layout is used as it stands, so its fourth byte must say opaque.
    if (!used && pixelType == 5 && (!(state & kBitFields) || hasPlainMasks(palette)))
        makeOpaque();
}

bool BMP::loadMemory(const std::uint8_t *data, std::size_t size) {
    // The source lives only for this call and the pixels are copied out, so the caller may release
    // the memory afterwards.
    MemorySource src(data, size);
    return read(src, "(memory)");
}

bool BMP::failFile(FileCause cause) {
    errorCode = kFileError;
    fileCause = cause;
    return false;
}

bool BMP::loadFile(const std::string &path) {
    File file;
    FileException error(FileCause::Generic, 0, path);
    // Other programs cannot write to the file while it is being read, so header and pixels belong
    // to the same state.
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite, &error))
        return failFile(error.cause());
    return loadFile(file);
}

bool BMP::loadFile(File &file) {
    try {
        FileSource src(file);
        return read(src, file.path());
    } catch (const FileException &e) {
        // The exception can come from the middle of a build. This must run before the error is
        // recorded, because resetImage also clears errorCode and fileCause.
        resetImage();
        // A file that ends early is a damaged bitmap; anything else is the file's own failure.
        if (e.cause() != FileCause::EndOfFile)
            return failFile(e.cause());
        errorCode = kBadFormat;
        return false;
    }
}

bool BMP::saveFile(const std::string &path) {
    if (!hasBits() || pixelType < 0) {
        errorCode = kBadFormat;
        return false;
    }
    // Only an existing file is replaced.
    {
        // The inner scope ends the probe before replaceFile works on the same path.
        File probe;
        FileException error(FileCause::Generic, 0, path);
        if (!probe.open(path, File::ModeRead, &error))
            return failFile(error.cause());
    }
    // 16-bit pixels without masks are 5-6-5 here, but other programs read a file without
    // masks as 5-5-5: the file states the masks, so that they read what this program shows.
    const bool addMasks = pixelType == 3 && !(state & kBitFields);
    FileCause cause = FileCause::Generic;
    const bool saved = replaceFile(
        path,
        [&](File &file) {
            std::uint8_t head[14 + kInfoBytes + 12];
            std::size_t headBytes = 14 + kInfoBytes;
            // A copy, so the additions for the file do not change the header kept in memory.
            BmpFileHeader fh = fileHeader_;
            std::memcpy(head + 14, info, kInfoBytes);
            if (addMasks) {
                // Sets the compression field and appends the red, green and blue masks of 5-6-5.
                // The pixels then start 12 bytes later, at 66 instead of 54 when there is no
                // table, so offset and total grow alike.
                putU32(head + 14 + 16, kBiBitFields);
                putU32(head + 14 + kInfoBytes, 0xF800);
                putU32(head + 14 + kInfoBytes + 4, 0x07E0);
                putU32(head + 14 + kInfoBytes + 8, 0x001F);
                headBytes += 12;
                fh.offBits += 12;
                fh.size += 12;
            }
            writeFileHeader(head, fh);
            file.write(head, headBytes);
            // For a bitmap loaded with masks the table holds them and colorCount is 3, so this
            // also writes the masks.
            if (colorCount > 0 && palette)
                file.write(palette, 4 * static_cast<std::size_t>(colorCount));
            file.write(getBits(), getBitsSize());
            return true;
        },
        &cause);
    if (!saved)
        return failFile(cause);
    errorCode = kNoError;
    fileCause = FileCause::None;
    return true;
}

bool BMP::copy(BMPIF &source, Box b) {
    const std::int32_t type = pixelTypeFromBits(source.getBpp());
    if (type < 0 || !intersectBox(b, source.getRect()))
        return false;
    // An existing buffer of the same size and type is reused, and its old pixels are overwritten
    // row by row.
    if (headerWidth() != b.w || headerHeight() != b.h || pixelType != type || !hasBits()) {
        if (!create(b.w, b.h, kBits[type])) {
            if (sink)
                sink->info("BMP::copy: cannot create bmp!\n");
            return false;
        }
    }
    if (colorCount > 0) {
        // Indexed pixels mean nothing without their colours, so a missing table on either side
        // ends the copy before any pixel is moved.
        if (!palette || source.getPaletteCount() == 0 || !source.getPalette()) {
            if (sink)
                sink->info("BMP::copy: There is no palette!");
            return false;
        }
        copyPalette(source.getPalette(), source.getPaletteCount());
    }
    // The source must agree to hand out rows before rowAt is called.
    if (!source.beginRows(1))
        return false;
    for (std::int32_t i = 0; i < b.h; ++i) {
        const std::uint8_t *s = source.rowAt(b.x, b.y + i);
        std::uint8_t *d = rowAddress(0, i);
        // A row the source cannot give is skipped, so the destination row keeps what it held.
        if (!s)
            continue;
        if (type == 0) {
            // The box may start inside a source byte while the destination starts at a byte's top
            // bit, so each side has its own mask. For b.x = 10 the source mask starts at 0x80 >> 2
            // = 0x20.
            std::uint32_t sm = 0x80u >> (b.x & 7), dm = 0x80;
            // The loop only sets bits, so old ones have to be cleared first.
            std::memset(d, 0, rowBytes());
            for (std::int32_t j = 0; j < b.w; ++j) {
                if (*s & sm)
                    *d |= static_cast<std::uint8_t>(dm);
                // A mask shifted down to 0 has passed the byte's last pixel, so it restarts at the
                // top bit of the next byte.
                if (!(sm >>= 1))
                    sm = 0x80, ++s;
                if (!(dm >>= 1))
                    dm = 0x80, ++d;
            }
        } else if (type == 1) {
            std::memset(d, 0, rowBytes());
            for (std::int32_t j = 0; j < b.w; ++j) {
                // The index is relative to the byte of pixel b.x, and an even pixel is the high
                // half. With b.x = 3, the first pixel is the low half of byte 0 and the second the
                // high half of byte 1.
                const std::uint8_t sb = s[(b.x + j) / 2 - b.x / 2];
                const std::uint8_t nib = ((b.x + j) & 1) ? sb & 15 : sb >> 4;
                d[j / 2] |= static_cast<std::uint8_t>((j & 1) ? nib : nib << 4);
            }
        } else {
            // Limited by both the destination row and the bytes that b.w source pixels take, so
            // neither side is overrun.
            const auto n = std::min<std::int64_t>(rowBytes(), source.byteOffset(b.w));
            std::memcpy(d, s, static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
        }
    }
    return true;
}

void BMP::copyPalette(const RgbQuad *entries, std::int32_t count) {
    if (palette && count > 0 && entries) {
        // The smaller count wins. A shorter source table leaves the remaining entries unchanged.
        std::memcpy(palette, entries, 4 * static_cast<std::size_t>(std::min(count, colorCount)));
    } else if (pixelType >= 0 && pixelType <= 2 && sink) {
        // Reached also for null or empty entries, and reported only for the indexed types, which
        // cannot do without colours.
        sink->info("BMP::copyPalette: no palette!\n");
    }
}

bool BMP::copyTo(BMPIF &target) {
    if (pixelType < 0 || !hasBits() ||
        !target.create(headerWidth(), headerHeight(), kBits[pixelType])) {
        if (sink)
            sink->info("BMP::copyTo: cannot create bmpif!\n");
        return false;
    }
    if (colorCount > 0) {
        // The three entries of a 32-bit bitmap with bit fields are masks, not colours. The plain
        // layout needs none of them on the other side, and a different layout is refused because
        // the bytes are copied as they are.
        if (pixelType == 5 && compression() == kBiBitFields && colorCount == 3) {
            if (!hasPlainMasks(palette)) {
                if (sink)
                    sink->info("BMP::copyTo: unsupported BPP32 color bitfield!\n");
                return false;
            }
        } else if (!target.getPalette() || !palette) {
            if (sink)
                sink->info("BMP::copyTo: There is no palette!\n");
            return false;
        } else {
            target.setPalette(palette, colorCount);
        }
    }
    // Rows are written straight into the target's memory, so it must offer direct rows and allow
    // writing.
    if (!target.hasDirectRows() || !(target.getCaps() & BMPIF::kWritable))
        return false;
    const Box rect = target.getRect();
    // The target may pad its rows differently, so only the shorter length is copied. A negative
    // length counts as 0.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(rowBytes(), std::max(target.getRowBytes(), 0)));
    for (std::int32_t i = 0; i < headerHeight() && i < rect.h; ++i)
        if (std::uint8_t *d = target.rowAt(rect.x, rect.y + i))
            std::memcpy(d, rowAddress(0, i), n);
    return true;
}

bool BMP::createFromDib(const std::uint8_t *dib, std::size_t infoBytes, const std::uint8_t *bits,
                        std::size_t bitsBytes) {
    // Only the plain 40-byte header is taken, so the colour table or the masks start at a fixed
    // place behind it.
    if (!dib || infoBytes < kInfoBytes || readLe32(dib) != kInfoBytes)
        return false;
    std::int32_t type = -1, colors = 0, error = kNoError;
    bool bitFields = false;
    if (!checkInfo(dib, type, colors, bitFields, error))
        return false;
    // Bottom-up rows only: a packed bitmap handed over with rows keeps their order.
    const auto h = static_cast<std::int32_t>(readLe32(dib + 8));
    // Also makes sure that the whole table, or the three masks, lies inside the info block before
    // it is copied.
    if (h < 0 || infoBytes < kInfoBytes + 4 * static_cast<std::size_t>(colors))
        return false;
    // Rows that are given must all be there: a short block never sizes a large image.
    if (bits && bitsBytes < rowBytesOf(type, static_cast<std::int32_t>(readLe32(dib + 4))) *
                                std::uint64_t(std::uint32_t(h)))
        return false;
    if (!setPixelType(type))
        return false;
    // Must precede headerWidth below, which reads the header just copied. Sizes are then computed
    // afresh, not taken from the caller.
    std::memcpy(info, dib, kInfoBytes);
    colorCount = colors;
    if (bitFields)
        state |= kBitFields;
    const std::int32_t w = headerWidth();
    const std::uint32_t size = calcImageSize(w, h);
    setImageHeaders(size, w, h);
    if (!allocBits(size))
        return false;
    // As in read, the table is filled only after allocBits.
    if (colors > 0 && palette)
        std::memcpy(palette, dib + kInfoBytes, 4 * static_cast<std::size_t>(colors));
    state |= kCreated;
    // Without rows from the caller the bitmap is complete but zeroed, ready to be filled through
    // getBits.
    if (bits)
        std::memcpy(getBits(), bits, size);
    return true;
}

bool BMP::flipRows() {
    const std::size_t rb = rowBytes();
    // Fewer than two rows have nothing to swap and count as success, so false means only that the
    // temporary row could not be had.
    if (!hasBits() || height < 2)
        return true;
    std::unique_ptr<std::uint8_t[]> tmp(new (std::nothrow) std::uint8_t[rb]);
    if (!tmp)
        return false;
    // Swaps from the outside in. With 5 rows it exchanges 0 with 4 and 1 with 3, and the middle
    // row stays.
    for (std::int32_t i = 0; i < height / 2; ++i) {
        std::uint8_t *a = rowAddress(0, i);
        std::uint8_t *b = rowAddress(0, height - 1 - i);
        std::memcpy(tmp.get(), a, rb);
        std::memcpy(a, b, rb);
        std::memcpy(b, tmp.get(), rb);
    }
    return true;
}

void BmpBMPIF::setPalette(const RgbQuad *entries, std::int32_t count) {
    // Entries beyond the bitmap's own colour count are dropped, and a missing table or an empty
    // input changes nothing.
    if (RgbQuad *table = bmp_->colorTable(); table && entries && count > 0)
        std::memcpy(table, entries,
                    4 * static_cast<std::size_t>(std::min(count, bmp_->colorCount)));
}

std::int32_t BmpBMPIF::byteOffset(std::int32_t x) const {
    const std::int32_t b = bmp_->pixelStep;
    if (b < 0)
        return static_cast<std::int32_t>((std::int64_t{x} - b - 1) / -b);
    return x * b;
}

} // namespace morvane
