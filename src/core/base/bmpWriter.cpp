/*
 * Composes a .bmp header block first and then sends the pixel rows one at a time, padded to
 * multiples of four bytes. The writers that take a BMPIF ask it for depth, size and resolution and
 * fetch rows through readRow, so they do not depend on how the pixels are stored; writeBmpFile8
 * takes a raw pointer and a stride instead. Depth and size are checked before the first byte is
 * written. Functions given a path pass the writing to replaceFile as a callback, while those given
 * a File write straight to it.
 */
#include "core/base/bmpWriter.h"

#include "core/base/bmpifAdapters.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// Only the low 16 bits of v are stored; put32 relies on this when it passes its whole value for
// the lower half.
void put16(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, 16 bytes. The product is 64-bit so that a wide row cannot overflow it.
std::uint32_t paddedRowBytes(std::int32_t bits, std::int32_t w) {
    return static_cast<std::uint32_t>((std::uint64_t(std::uint32_t(w)) * bits + 31) / 32 * 4);
}

// The 54 header bytes (and the palette's 1024 for 8 bits) of a file of this depth and size.
std::vector<std::uint8_t> headers(std::int32_t bits, Size size, std::int32_t dpi,
                                  const RgbQuad *palette256) {
    const std::uint32_t rowBytes = paddedRowBytes(bits, size.w);
    const std::uint32_t offBits = bits == 8 ? 14 + 40 + 1024 : 14 + 40;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(size.h);
    std::vector<std::uint8_t> out(offBits, 0);
    writeFileHeader(out.data(), {BmpFileHeader::kTypeBM, offBits + imageBytes, 0, 0, offBits});
    std::uint8_t *h = out.data() + 14;
    // Fields not set here, such as the compression at h + 16, keep the 0 the vector was filled
    // with, which means uncompressed. The positive height tells readers that the bottom row comes
    // first, so the rows must be written in that order.
    put32(h, 40);
    put32(h + 4, static_cast<std::uint32_t>(size.w));
    put32(h + 8, static_cast<std::uint32_t>(size.h));
    put16(h + 12, 1);
    put16(h + 14, static_cast<std::uint32_t>(bits));
    put32(h + 20, imageBytes);
    put32(h + 24, static_cast<std::uint32_t>(pelsPerMeterFromDpi(dpi)));
    put32(h + 28, static_cast<std::uint32_t>(pelsPerMeterFromDpi(dpi)));
    if (bits == 8) {
        put32(h + 32, 256);
        // Reads all 256 entries, so an 8-bit caller must supply a full table; for other depths the
        // pointer is never used and may be null.
        std::memcpy(out.data() + 54, palette256, 1024);
    }
    return out;
}

void greyRamp(RgbQuad *table) {
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        table[i] = {v, v, v, 0};
    }
}

bool validSize(Size s) {
    return s.w > 0 && s.h > 0 && s.w <= kMaxImageSide && s.h <= kMaxImageSide;
}

// Rows of the image, bottom row first, through readRow; bytes a read leaves are zero.
// convert32to24 drops every fourth byte of 32-bit rows.
void writeRows(File &file, BMPIF &image, std::uint32_t rowBytes, bool convert32to24) {
    const Box rect = image.getRect();
    const std::size_t inBytes =
        convert32to24 ? std::max<std::size_t>(std::size_t(std::max(image.getRowBytes(), 0)),
                                              std::size_t(rect.w) * 4)
                      : rowBytes;
    std::vector<std::uint8_t> in(inBytes), out(rowBytes);
    for (std::int32_t n = rect.h - 1; n >= 0; --n) {
        // Cleared for each row because readRow may deliver fewer bytes than asked, and the
        // previous row would show through. Its result is not checked: an unreadable row is written
        // as zeros.
        std::fill(in.begin(), in.end(), 0);
        image.readRow(rect.x, rect.y + n, rect.w, in.data(), static_cast<std::int32_t>(inBytes));
        if (convert32to24) {
            // The padding in out is never touched and stays 0: with 5 pixels the last one goes
            // from in[16..18] to out[12..14], and byte 15 remains 0.
            for (std::int32_t x = 0; x < rect.w; ++x)
                std::memcpy(&out[3 * std::size_t(x)], &in[4 * std::size_t(x)], 3);
            file.write(out.data(), rowBytes);
        } else {
            file.write(in.data(), rowBytes);
        }
    }
}

// writeBmpFile with an explicit resolution.
bool writeImage(File &file, BMPIF &image, std::int32_t dpi) {
    if (!image.isValid())
        return false;
    const std::int32_t bits = image.getBpp();
    const Size size = image.getSize();
    if ((bits != 8 && bits != 24 && bits != 32) || !validSize(size))
        return false;
    RgbQuad table[256] = {};
    if (bits == 8) {
        // A negative count counts as 256.
        const auto count =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(image.getPaletteCount()), 256);
        // Grey is tested first, so a grey image needs no palette. A shorter palette leaves the
        // remaining entries black, as table starts out zeroed.
        if (image.isGrey())
            greyRamp(table);
        else if (count == 0 || !image.getPalette())
            return false;
        else
            std::memcpy(table, image.getPalette(), 4 * std::size_t(count));
    }
    const std::vector<std::uint8_t> head = headers(bits, size, dpi, table);
    file.write(head.data(), head.size());
    writeRows(file, image, paddedRowBytes(bits, size.w), false);
    return true;
}

} // namespace

// The 32-bit fields lie at offsets 2 and 10, which are not multiples of 4, so they are stored byte
// by byte instead of copying a struct.
void writeFileHeader(std::uint8_t out[14], const BmpFileHeader &h) {
    put16(out, h.type);
    put32(out + 2, h.size);
    put16(out + 6, h.reserved1);
    put16(out + 8, h.reserved2);
    put32(out + 10, h.offBits);
}

std::int32_t fillBitmapInfoHeader(std::uint8_t out[40], BMPIF &image) {
    const std::int32_t bits = image.getBpp();
    const Size size = image.getSize();
    if ((bits != 8 && bits != 24 && bits != 32) || !validSize(size))
        return 0;
    // For 8 bits headers copies 1024 palette bytes, so it needs a real table, though only the 40
    // bytes after the file header are kept.
    RgbQuad unused[256];
    const std::vector<std::uint8_t> head = headers(bits, size, image.getDpi(), unused);
    std::memcpy(out, head.data() + 14, 40);
    // Replaces the fixed 256 that headers enters for 8 bits with the image's own palette count.
    put32(out + 32, bits == 8 ? static_cast<std::uint32_t>(image.getPaletteCount()) : 0);
    return static_cast<std::int32_t>(paddedRowBytes(bits, size.w));
}

bool writeBmpFile(File &file, BMPIF &image) {
    try {
        return writeImage(file, image, image.getDpi());
    } catch (...) {
        return false;
    }
}

// A 24-bit image needs no conversion and takes the ordinary path; 8-bit images are refused.
bool writeBmpFile24(File &file, BMPIF &image) {
    const std::int32_t bits = image.getBpp();
    if (bits == 24)
        return writeBmpFile(file, image);
    const Size size = image.getSize();
    if (bits != 32 || !image.isValid() || !validSize(size))
        return false;
    try {
        const std::vector<std::uint8_t> head = headers(24, size, image.getDpi(), nullptr);
        file.write(head.data(), head.size());
        writeRows(file, image, paddedRowBytes(24, size.w), true);
        return true;
    } catch (...) {
        return false;
    }
}

bool saveBmpFile(const std::string &path, BMPIF &image) {
    return saveBmpFile(path, image, image.getDpi());
}

bool saveBmpFile(const std::string &path, BMPIF &image, std::int32_t dpi) {
    // Tested before replaceFile, so an invalid image never gets as far as the path.
    if (!image.isValid())
        return false;
    return replaceFile(path, [&](File &file) { return writeImage(file, image, dpi); });
}

bool writeBmpFile8(const std::string &path, std::int32_t dpi, Size size,
                   const std::uint8_t *firstRow, std::int32_t stride) {
    if (!firstRow || !validSize(size))
        return false;
    RgbQuad table[256];
    greyRamp(table);
    const std::uint32_t rowBytes = paddedRowBytes(8, size.w);
    return replaceFile(path, [&](File &file) {
        const std::vector<std::uint8_t> head = headers(8, size, dpi, table);
        file.write(head.data(), head.size());
        std::vector<std::uint8_t> row(rowBytes, 0);
        const std::uint8_t *p = firstRow;
        // stride may be negative: for 3 rows 16 bytes apart, a start at offset 32 with stride -16
        // reads offsets 32, 16 and 0. Only size.w bytes are copied per row, so the padding stays
        // 0.
        for (std::int32_t y = 0; y < size.h; ++y, p += stride) {
            std::memcpy(row.data(), p, std::size_t(size.w));
            file.write(row.data(), rowBytes);
        }
        return true;
    });
}

bool AlignedImageBMPIF::saveAsBmp(const std::string &path, std::int32_t dpi) {
    // The two-argument saveBmpFile takes the resolution from getDpi, so the member is set before
    // the call; it keeps the new value afterwards.
    dpi_ = dpi;
    return saveBmpFile(path, *this);
}

} // namespace morvane
