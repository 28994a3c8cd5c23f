/*
 * Converts pixels to and from image objects, a 40-byte head followed by tightly packed rows. Both
 * writers check the sides and pixel size, let startRaw lay out the head and a zeroed pixel area,
 * then fill in the rows themselves; they produce kind 0 only. The reader parses the head, tests it
 * against itself, the target image and the buffer's length, expands kind 1 into a temporary buffer
 * and creates the image last.
 */
#include "core/cmd/imageObject.h"

#include "core/base/byteFields.h"
#include "core/base/dibCore.h"
#include "core/base/lzHuffmanCodec.h"
#include "core/base/planeArray.h"

#include <cstring>
#include <memory>
#include <new>

namespace morvane {

namespace {

constexpr std::size_t kBitsAt = 1;
constexpr std::size_t kWidthAt = 8;
constexpr std::size_t kHeightAt = 12;
constexpr std::size_t kRowBytesAt = 24;
constexpr std::size_t kStoredSizeAt = 28;
constexpr std::size_t kRawSizeAt = 32;
constexpr std::size_t kPackedSizeAt = 36;

} // namespace

// Reads 40 bytes without a length check, so the caller must hold that many; no value is judged
// here, that is left to plausible.
ImageObjectHeader ImageObjectHeader::parse(const std::uint8_t *b) {
    ImageObjectHeader h;
    h.kind = b[0];
    h.bitsPerPixel = b[kBitsAt];
    h.width = getI32(b + kWidthAt);
    h.height = getI32(b + kHeightAt);
    h.rowBytes = getU32(b + kRowBytesAt);
    h.storedSize = getU32(b + kStoredSizeAt);
    h.rawSize = getU32(b + kRawSizeAt);
    h.packedSize = getU32(b + kPackedSizeAt);
    return h;
}

void ImageObjectHeader::write(std::uint8_t *b) const {
    // Gives the bytes that belong to no field, 2 to 7 and 16 to 23, a fixed zero value; parse
    // skips them.
    std::memset(b, 0, kSize);
    b[0] = kind;
    b[kBitsAt] = bitsPerPixel;
    putI32(b + kWidthAt, width);
    putI32(b + kHeightAt, height);
    putU32(b + kRowBytesAt, rowBytes);
    putU32(b + kStoredSizeAt, storedSize);
    putU32(b + kRawSizeAt, rawSize);
    putU32(b + kPackedSizeAt, packedSize);
}

bool ImageObjectHeader::plausible() const {
    // One side may exceed the limit if the other does not, so 20000 by 50 passes here; read is
    // stricter and refuses it.
    if (width <= 0 || height <= 0 || (width > kMaxSide && height > kMaxSide))
        return false;
    // A 32-bit product could wrap and pass: 65536 rows of 65536 bytes would come out as 0.
    if (rawSize < std::uint64_t{std::uint32_t(height)} * rowBytes)
        return false;
    if (kind == 0 && storedSize < rawSize)
        return false;
    if (kind > 1)
        return false;
    return packedSize <= storedSize;
}

} // namespace morvane

namespace morvane::ImageObject {

namespace {

// Header and room for the rows and the padding; the rows are filled by the caller.
std::uint8_t *startRaw(std::int32_t w, std::int32_t h, std::int32_t bytesPerPixel,
                       std::vector<std::uint8_t> &out) {
    ImageObjectHeader head;
    head.kind = 0;
    head.bitsPerPixel = static_cast<std::uint8_t>(bytesPerPixel * 8);
    head.width = w;
    head.height = h;
    head.rowBytes = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(bytesPerPixel);
    // Fits 32 bits only because sizeUsable has passed: 10,000 by 10,000 at 4 bytes is 400,000,000.
    head.rawSize = head.rowBytes * static_cast<std::uint32_t>(h);
    // Rounds up to a multiple of 4: 3 by 3 grey pixels are 9 raw bytes, stored as 12, and the
    // object takes 52.
    head.storedSize = (head.rawSize + 3u) & ~3u;
    out.assign(ImageObjectHeader::kSize + head.storedSize, 0);
    head.write(out.data());
    return out.data() + ImageObjectHeader::kSize;
}

bool sizeUsable(std::int32_t w, std::int32_t h, std::int32_t bytesPerPixel) {
    return w > 0 && h > 0 && w <= ImageObjectHeader::kMaxSide && h <= ImageObjectHeader::kMaxSide &&
           bytesPerPixel > 0 && bytesPerPixel <= 4;
}

} // namespace

std::int32_t writeRaw(const DibCore &image, std::vector<std::uint8_t> &out) {
    if (!image.isValid() || !sizeUsable(image.width, image.height, image.bytesPerPixel))
        return kNotValid;
    try {
        std::uint8_t *rows = startRaw(image.width, image.height, image.bytesPerPixel, out);
        const std::size_t rowBytes = std::size_t(image.width) * image.bytesPerPixel;
        for (std::int32_t y = 0; y < image.height; ++y)
            std::memcpy(rows + rowBytes * y, image.getPixelPtr(0, y), rowBytes);
    } catch (const std::bad_alloc &) {
        // Leaves no partial object behind when memory runs out.
        out.clear();
        return kNotValid;
    }
    return kOk;
}

std::int32_t writeRaw(PlaneArray4 &planes, std::vector<std::uint8_t> &out) {
    const Box b = planes.box();
    if (!planes.isValid() || !sizeUsable(b.w, b.h, 4))
        return kNotValid;
    try {
        std::uint8_t *rows = startRaw(b.w, b.h, 4, out);
        const std::int32_t rowBytes = b.w * 4;
        // The box need not start at 0, so the planes are read from its origin while the object's
        // rows count from 0.
        for (std::int32_t y = 0; y < b.h; ++y)
            planes.readRow(Point{b.x, b.y + y}, b.w, rows + std::size_t(rowBytes) * y, rowBytes);
    } catch (const std::bad_alloc &) {
        out.clear();
        return kNotValid;
    }
    return kOk;
}

std::int32_t read(const std::uint8_t *data, std::size_t length, DibCore &image) {
    if (!data || length < ImageObjectHeader::kSize)
        return kShortRead;
    const ImageObjectHeader h = ImageObjectHeader::parse(data);
    // Tested ahead of plausible, which also refuses other kinds, so that the caller gets kBadKind
    // and not kBadHeader.
    if (h.kind > 1)
        return kBadKind;
    if (!h.plausible() || h.width > ImageObjectHeader::kMaxSide ||
        h.height > ImageObjectHeader::kMaxSide)
        return kBadHeader;
    // The image's pixel size is read before create, so the caller must pass an image that already
    // has it. Rows with padding are refused, as the lengths must be equal.
    const std::uint64_t rowBytes = std::uint64_t(std::uint32_t(h.width)) * image.bytesPerPixel;
    if (h.bitsPerPixel != image.bytesPerPixel * 8 || h.rowBytes != rowBytes)
        return kBadHeader;
    // Cannot wrap, as length is at least 40 by now. For a raw object this also bounds the copy
    // below: the rows fit rawSize, that fits storedSize, and that fits the buffer.
    if (length - ImageObjectHeader::kSize < h.storedSize)
        return kShortRead;
    const std::uint8_t *stored = data + ImageObjectHeader::kSize;
    // Taken from the rows, not from rawSize, which plausible allows to be larger.
    const std::uint64_t raw = rowBytes * std::uint32_t(h.height);
    std::unique_ptr<std::uint8_t[]> expanded;
    if (h.kind == 1) {
        // The compressed stream is the packed size when one is given, else all stored bytes.
        const std::uint32_t packed = h.packedSize ? h.packedSize : h.storedSize;
        expanded.reset(new (std::nothrow) std::uint8_t[raw]);
        auto state = std::make_unique<LzHuffmanCodec::DecoderState>();
        if (!expanded || LzHuffmanCodec::decode(*state, stored, static_cast<int>(packed),
                                                expanded.get(), static_cast<int>(raw)) != 0)
            return kDecodeFailed;
        stored = expanded.get();
    }
    // Comes after decoding, so an object refused earlier leaves the caller's image as it was.
    if (!image.create(h.width, h.height, true) || !image.isValid())
        return kCannotCreate;
    for (std::int32_t y = 0; y < h.height; ++y)
        std::memcpy(image.getPixelPtr(0, y), stored + rowBytes * y, rowBytes);
    return kOk;
}

} // namespace morvane::ImageObject
