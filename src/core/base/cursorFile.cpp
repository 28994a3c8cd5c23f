/*
 * Turns the bytes of a cursor, icon or RIFF animated cursor into one picture with its hot spot.
 * readCursorFile picks the container by its tags; the animated path walks the chunks to the first
 * icon chunk and hands its data to the same directory reader that a plain file uses. That reader
 * takes the first entry, keeps PNG data undecoded and sends anything else through the bitmap
 * decoder. The result is built in a local image and moved out at the end, so an error code leaves
 * the caller's image unchanged.
 */
#include "core/base/cursorFile.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian read without a bounds check: the caller must already know that at + 1 is inside b.
// Bytes 0x34 0x12 give 0x1234.
std::uint16_t u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The casts come before the shifts so that a top byte of 0x80 or more is not shifted into the sign
// bit of an int. The caller checks the range.
std::uint32_t u32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

bool tagIs(Bytes b, std::size_t at, const char *tag) {
    return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr std::size_t kDirHeader = 6;
constexpr std::size_t kDirEntry = 16;
constexpr std::size_t kInfoHeader = 40;
constexpr std::uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The bitmap of a directory entry: a BITMAPINFOHEADER whose height counts the colour image
// and the 1-bit transparency mask below it, a palette for 1, 4 and 8 bits, then both images
// bottom row first, rows padded to 4 bytes.
std::int32_t readDib(Bytes dib, CursorImage &image) {
    if (dib.size() < kInfoHeader)
        return CursorCode::kShortRead;
    const std::uint32_t headerSize = u32(dib, 0);
    const auto width = static_cast<std::int32_t>(u32(dib, 4));
    const auto doubled = static_cast<std::int32_t>(u32(dib, 8));
    const std::uint16_t planes = u16(dib, 12);
    const std::uint16_t bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    std::uint32_t colours = u32(dib, 32);
    if (headerSize < kInfoHeader || headerSize > dib.size() || planes != 1)
        return CursorCode::kBadImageHeader;
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return CursorCode::kBadCompression;
    if (width <= 0 || width > kCursorMaxSide || doubled <= 0 || doubled % 2 != 0 ||
        doubled / 2 > kCursorMaxSide)
        return CursorCode::kBadImageSize;
    const std::int32_t height = doubled / 2;
    // A count of 0 means the full palette, and a larger one is cut to it: 4 bits give at most 16
    // colours. Above 8 bits no palette is skipped, so the pixels directly follow the header.
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colours == 0 || colours > most)
            colours = most;
    } else {
        colours = 0;
    }
    const std::size_t paletteAt = headerSize;
    const std::size_t pixelsAt = paletteAt + std::size_t{colours} * 4;
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes for 9 bytes of pixels.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskAt = pixelsAt + stride * static_cast<std::size_t>(height);
    // The mask is often left out of 32-bit images, whose alpha is in the pixels.
    const bool hasMask = maskAt + maskStride * static_cast<std::size_t>(height) <= dib.size();
    // After this test the palette and the colour rows are known to lie inside dib, which the
    // unchecked reads below rely on.
    if (maskAt > dib.size() || (!hasMask && bits != 32))
        return CursorCode::kShortRead;

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    bool anyAlpha = false;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = pixelsAt + stride * static_cast<std::size_t>(height - 1 - y);
        std::uint8_t *out = &pixels[static_cast<std::size_t>(y) * width * 4];
        for (std::int32_t x = 0; x < width; ++x, out += 4) {
            const std::size_t ux = static_cast<std::size_t>(x);
            if (bits >= 24) {
                const std::size_t at = row + ux * (bits / 8);
                out[0] = dib[at];
                out[1] = dib[at + 1];
                out[2] = dib[at + 2];
                out[3] = bits == 32 ? dib[at + 3] : 0xFF;
                anyAlpha = anyAlpha || (bits == 32 && out[3] != 0);
                continue;
            }
            const std::size_t bit = ux * bits;
            const std::uint32_t shift = 8 - bits - static_cast<std::uint32_t>(bit % 8);
            // The leftmost pixel is in the high bits. At 4 bits, x = 3 gives bit 12: byte 1, shift
            // 8 - 4 - 4 = 0, the low nibble.
            const std::uint32_t index = (dib[row + bit / 8] >> shift) & ((1u << bits) - 1);
            // An index can exceed a shortened palette; without this test its entry would be read
            // from the pixel data.
            if (index >= colours)
                return CursorCode::kBadImageHeader;
            const std::size_t entry = paletteAt + std::size_t{index} * 4;
            out[0] = dib[entry];
            out[1] = dib[entry + 1];
            out[2] = dib[entry + 2];
            out[3] = 0xFF;
        }
    }
    // Where the pixels carry no alpha, the mask's set bits are the transparent ones.
    if (hasMask && !(bits == 32 && anyAlpha))
        for (std::int32_t y = 0; y < height; ++y) {
            const std::size_t row = maskAt + maskStride * static_cast<std::size_t>(height - 1 - y);
            for (std::int32_t x = 0; x < width; ++x) {
                const std::size_t ux = static_cast<std::size_t>(x);
                const bool clear = (dib[row + ux / 8] >> (7 - ux % 8)) & 1;
                pixels[(static_cast<std::size_t>(y) * width + ux) * 4 + 3] = clear ? 0 : 0xFF;
            }
        }
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    image.png.clear();
    return CursorCode::kOk;
}

std::int32_t readIconDirectory(Bytes b, CursorImage &out) {
    if (b.size() < kDirHeader)
        return CursorCode::kShortRead;
    const std::uint16_t type = u16(b, 2);
    const std::uint16_t count = u16(b, 4);
    if (u16(b, 0) != 0 || (type != 1 && type != 2))
        return CursorCode::kUnsupported;
    if (count == 0)
        return CursorCode::kBadImageSize;
    if (b.size() < kDirHeader + kDirEntry)
        return CursorCode::kShortRead;
    const std::size_t e = kDirHeader;
    const std::uint32_t length = u32(b, e + 8);
    const std::uint32_t offset = u32(b, e + 12);
    // Testing offset first keeps b.size() - offset from wrapping round, and avoids a sum of the
    // two that could overflow.
    if (offset > b.size() || length > b.size() - offset)
        return CursorCode::kShortRead;
    const Bytes data = b.subspan(offset, length);
    CursorImage image;
    // Icons have no hot spot; theirs is the centre.
    if (data.size() >= sizeof kPngMagic && std::memcmp(data.data(), kPngMagic, 8) == 0) {
        // A side byte of 0 stands for 256, which a byte cannot hold. For a PNG the size comes from
        // the directory entry, not from the PNG data.
        image.width = b[e] == 0 ? 256 : b[e];
        image.height = b[e + 1] == 0 ? 256 : b[e + 1];
        image.png.assign(data.begin(), data.end());
    } else if (const std::int32_t code = readDib(data, image); code != CursorCode::kOk) {
        return code;
    }
    image.hotX = type == 2 ? u16(b, e + 4) : image.width / 2;
    image.hotY = type == 2 ? u16(b, e + 6) : image.height / 2;
    // A hot spot outside the picture is replaced by the centre on both axes, even when only one is
    // out of range.
    if (image.hotX >= image.width || image.hotY >= image.height) {
        image.hotX = image.width / 2;
        image.hotY = image.height / 2;
    }
    out = std::move(image);
    return CursorCode::kOk;
}

// The first "icon" chunk of the RIFF "ACON" file, inside its "fram" list.
std::int32_t readAnimated(Bytes b, CursorImage &out) {
    if (b.size() < 12)
        return CursorCode::kShortRead;
    // The RIFF size leaves out its own 8-byte header. Taking the smaller of it and the real length
    // ignores trailing bytes and keeps the walk inside b.
    const std::size_t end = std::min<std::size_t>(b.size(), std::size_t{u32(b, 4)} + 8);
    std::size_t at = 12;
    while (at + 8 <= end) {
        const std::uint32_t size = u32(b, at + 4);
        const std::size_t body = at + 8;
        if (size > end - body)
            return CursorCode::kShortRead;
        if (tagIs(b, at, "LIST") && size >= 4 && tagIs(b, body, "fram")) {
            std::size_t inner = body + 4;
            const std::size_t listEnd = body + size;
            while (inner + 8 <= listEnd) {
                const std::uint32_t chunk = u32(b, inner + 4);
                if (chunk > listEnd - inner - 8)
                    return CursorCode::kShortRead;
                // The entry's offset counts from the start of the chunk data, so the directory
                // reader gets only that part.
                if (tagIs(b, inner, "icon"))
                    return readIconDirectory(b.subspan(inner + 8, chunk), out);
                // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
                inner += 8 + std::size_t{chunk} + (chunk & 1);
            }
            return CursorCode::kBadImageSize;
        }
        at = body + std::size_t{size} + (size & 1);
    }
    return CursorCode::kBadImageSize;
}

} // namespace

std::int32_t readCursorFile(std::span<const std::uint8_t> bytes, CursorImage &out) {
    if (bytes.size() >= 12 && tagIs(bytes, 0, "RIFF") && tagIs(bytes, 8, "ACON"))
        return readAnimated(bytes, out);
    return readIconDirectory(bytes, out);
}

} // namespace morvane
