/*
 * Turns one-byte images into raw image objects and reads such objects back into a DibCore.
 * writeGrey strings the writers together as header, rows and padding, and that order has to hold
 * because read takes the rows right behind the header and steps over the padding by the stored
 * size. read answers a code, and on a failure it leaves the file position where it stopped.
 */
#include "core/base/imageObject.h"

#include "core/base/byteFields.h"

namespace morvane {

namespace ImageObject {

void writeHeader(File &f, std::int32_t bpp, std::int32_t w, std::int32_t h,
                 std::uint32_t rowBytes) {
    // Starting from zeros keeps the fields not set below at 0, among them the packed size that
    // read takes from byte 36.
    std::uint8_t head[kHeaderSize] = {};
    const std::uint32_t raw = rowBytes * static_cast<std::uint32_t>(h);
    head[0] = 0;
    head[1] = static_cast<std::uint8_t>(bpp);
    putI32(head + 8, w);
    putI32(head + 12, h);
    putU32(head + 24, rowBytes);
    // Rounds up to a multiple of 4: 5 x 3 grey pixels give raw 15 and stored 16, so writePadding
    // adds 1 byte.
    putU32(head + 28, (raw + 3u) & ~3u);
    putU32(head + 32, raw);
    f.write(head, sizeof head);
}

void writePadding(File &f, std::uint32_t raw) {
    static const std::uint8_t zeros[4] = {};
    const std::uint32_t pad = ((raw + 3u) & ~3u) - raw;
    if (pad)
        f.write(zeros, pad);
}

void writeGrey(File &f, const Channel &img) {
    const auto rowBytes = static_cast<std::uint32_t>(img.width);
    writeHeader(f, 8, img.width, img.height, rowBytes);
    for (std::int32_t y = 0; y < img.height; ++y)
        f.write(img.getPixelPtr(0, y), rowBytes);
    writePadding(f, rowBytes * static_cast<std::uint32_t>(img.height));
}

std::int32_t read(File &f, DibCore &img, std::int32_t bytesPerPixel, std::uint64_t limit,
                  std::uint64_t &consumed) {
    consumed = 0;
    if (limit < kHeaderSize)
        return kDoesNotFit;
    std::uint8_t head[kHeaderSize];
    if (f.read(head, sizeof head) != sizeof head)
        return kShortRead;
    const std::uint8_t kind = head[0];
    const std::int32_t bpp = head[1];
    const std::int32_t w = getI32(head + 8);
    const std::int32_t h = getI32(head + 12);
    const std::uint32_t rowBytes = getU32(head + 24);
    const std::uint32_t stored = getU32(head + 28);
    const std::uint32_t raw = getU32(head + 32);
    const std::uint32_t packed = getU32(head + 36);
    if (kind > 1 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return kBadHeader;
    if (static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(h) > raw)
        return kBadHeader;
    if ((kind == 0 && raw > stored) || packed > stored)
        return kBadHeader;
    // Tested after the header checks, so a compressed object with inconsistent sizes answers
    // kBadHeader instead.
    if (kind == 1)
        return kCompressed;
    // The subtraction cannot wrap, because limit was found to be at least kHeaderSize above.
    if (stored > limit - kHeaderSize)
        return kDoesNotFit;
    // The exact row length matters: the loop below reads rowBytes straight into each image row.
    if (bpp != bytesPerPixel * 8 ||
        rowBytes != static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(bytesPerPixel))
        return kCannotCreate;
    if (!img.create(w, h, true) || !img.isValid())
        return kCannotCreate;
    for (std::int32_t y = 0; y < h; ++y)
        if (f.read(img.getPixelPtr(0, y), rowBytes) != rowBytes)
            return kShortRows;
    // Whatever the header counts beyond the rows (padding) is stepped over.
    f.seek(static_cast<std::int64_t>(stored) -
               static_cast<std::int64_t>(rowBytes) * static_cast<std::int64_t>(h),
           File::SeekFrom::Current);
    consumed = kHeaderSize + static_cast<std::uint64_t>(stored);
    return kOk;
}

} // namespace ImageObject

} // namespace morvane
