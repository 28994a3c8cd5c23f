/*
 * Builds and reads command bodies that describe a bitmap: a fixed head, then the layout's parts,
 * then the bitmap header with its colour entries. The pixels are not in the body; the head only
 * states their length, which the reader compares with the command's extra data. DibPacketHead
 * holds the byte layout for both directions. On the sending side setBitmap and the three setInfo
 * methods all end in build, which validates everything before it allocates; on the receiving side
 * readImageBody decodes the head and checks the lengths it claims.
 */
#include "core/cmd/imageBody.h"

#include "core/base/bmp.h"
#include "core/base/byteFields.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace morvane {

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::size_t kDpiAt = 16;
constexpr std::size_t kLayoutAt = 18;

// Planes times bits per plane, so 1 plane of 24 bits gives 24. The header must have at least 16
// readable bytes.
std::int32_t bitsPerPixel(const std::uint8_t *header) {
    return static_cast<std::int32_t>(getU16(header + 12)) * getU16(header + 14);
}

// The 40-byte header of a bitmap and as many colour entries as the body will carry, from
// wherever the bitmap keeps them. Empty when the bitmap cannot supply them.
std::vector<std::uint8_t> bitmapInfo(const BMP &bitmap) {
    const std::uint8_t *header = bitmap.infoBytes();
    if (header == nullptr ||
        bitmap.headerSize() != static_cast<std::uint32_t>(DibPacketBuf::kInfoHeaderSize))
        return {};
    const std::int32_t colors = DibPacketBuf::colorCountOf(header);
    if (colors < 0)
        return {};
    std::vector<std::uint8_t> info(header, header + DibPacketBuf::kInfoHeaderSize);
    if (colors > 0) {
        const RgbQuad *table = bitmap.colorTable();
        if (table == nullptr || (bitmap.colorCount < colors && colors != 3))
            return {};
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(table);
        // Each entry is 4 bytes, so a full 8-bit palette makes 40 + 4 * 256 = 1064 bytes of info.
        info.insert(info.end(), bytes, bytes + 4 * static_cast<std::size_t>(colors));
    }
    return info;
}

} // namespace

// Layout 1 has no parts and so gives 0, the same as an unknown layout; readImageBody refuses both.
std::size_t DibPacketHead::partCount() const {
    return layout == 3 ? 4 : layout == 2 ? 2 : 0;
}

// Computed in 64 bits because a decoded colourCount can be any 32-bit value, and four times that
// would wrap in 32.
std::uint64_t DibPacketHead::infoLength() const {
    return std::uint64_t{infoHeaderSize} + 4 * std::uint64_t{colourCount};
}

std::uint64_t DibPacketHead::bodyLength() const {
    std::uint64_t length = kSize + infoLength();
    for (std::size_t i = 0; i < partCount(); ++i)
        length += partLength[i];
    return length;
}

// The size is written twice, and decode reads back only the first pair. Bytes that a layout does
// not use stay zero.
std::array<std::uint8_t, DibPacketHead::kSize> DibPacketHead::encode() const {
    std::array<std::uint8_t, kSize> out{};
    std::uint8_t *head = out.data();
    putI32(head, size.w);
    putI32(head + 4, size.h);
    putI32(head + 8, size.w);
    putI32(head + 12, size.h);
    putU16(head + kDpiAt, dpi);
    head[kLayoutAt] = layout;
    // Layout 3 narrows the header size and colour count to u16 to make room for four part lengths,
    // which moves bitsLength from 28 to 24 and row from 32 to 28. Part 1's length is also u16 here
    // but u32 in layout 2, so any change must be mirrored in decode and in build's length limits.
    if (layout == 3) {
        putU16(head + 20, static_cast<std::uint16_t>(infoHeaderSize));
        putU16(head + 22, static_cast<std::uint16_t>(colourCount));
        putU32(head + 24, bitsLength);
        putU16(head + 28, row);
        putU16(head + 32, static_cast<std::uint16_t>(partLength[0]));
        putU16(head + 34, static_cast<std::uint16_t>(partLength[1]));
        putU32(head + 36, partLength[2]);
        putU32(head + 40, partLength[3]);
        return out;
    }
    putU32(head + 20, infoHeaderSize);
    putU32(head + 24, colourCount);
    putU32(head + 28, bitsLength);
    if (layout == 2) {
        putU16(head + 32, row);
        putU16(head + 34, static_cast<std::uint16_t>(partLength[0]));
        putU32(head + 36, partLength[1]);
    }
    return out;
}

// Checks only that the head is complete and its layout known. The lengths come back as stated, and
// comparing them with the real body is left to the caller.
std::optional<DibPacketHead> DibPacketHead::decode(std::span<const std::uint8_t> body) {
    if (body.size() < kSize)
        return std::nullopt;
    const std::uint8_t *b = body.data();
    DibPacketHead out;
    out.size = {getI32(b), getI32(b + 4)};
    out.dpi = getU16(b + kDpiAt);
    out.layout = b[kLayoutAt];
    switch (out.layout) {
    case 1:
    case 2:
        out.infoHeaderSize = getU32(b + 20);
        out.colourCount = getU32(b + 24);
        out.bitsLength = getU32(b + 28);
        if (out.layout == 2) {
            out.row = getU16(b + 32);
            out.partLength[0] = getU16(b + 34);
            out.partLength[1] = getU32(b + 36);
        }
        return out;
    case 3:
        out.infoHeaderSize = getU16(b + 20);
        out.colourCount = getU16(b + 22);
        out.bitsLength = getU32(b + 24);
        out.row = getU16(b + 28);
        out.partLength[0] = getU16(b + 32);
        out.partLength[1] = getU16(b + 34);
        out.partLength[2] = getU32(b + 36);
        out.partLength[3] = getU32(b + 40);
        return out;
    default:
        return std::nullopt;
    }
}

// Points out into the command's own body and copies nothing, so the command must outlive it. The
// fields are filled before the final length checks, which means out may be used only when the
// result is true.
bool readImageBody(const CmdParam &command, ImageBody &out) {
    const std::optional<DibPacketHead> head = DibPacketHead::decode(command.bodyBytes());
    if (!head || head->partCount() == 0)
        return false;
    const std::uint8_t *b = command.body;
    out.layout = head->layout;
    out.row = head->row;
    out.bitsLength = head->bitsLength;
    std::uint64_t at = DibPacketHead::kSize;
    for (std::size_t i = 0; i < head->partCount(); ++i) {
        out.part[i] = b + at;
        out.partLength[i] = head->partLength[i];
        at += head->partLength[i];
    }
    out.infoLength = head->infoLength();
    // Clamped to the end of the body, as the stated part lengths have not been checked yet.
    out.info = b + std::min<std::uint64_t>(at, static_cast<std::uint64_t>(command.bodyLength));
    // The stated lengths must add up to the body exactly, with no bytes left over. A negative
    // extraLength counts as 0, and the extra pointer may be null only when no pixels are
    // announced.
    return head->bodyLength() == static_cast<std::uint64_t>(command.bodyLength) &&
           out.bitsLength == static_cast<std::uint64_t>(std::max(command.extraLength, 0)) &&
           (out.bitsLength == 0 || command.extra);
}

// The smallest box holding both rect and the whole paper. For rect {-10, 20, 50, 40} on a 100 by
// 80 paper, x is -10 and y is 0, the right edge is max(40, 100) and the bottom max(60, 80), giving
// {-10, 0, 110, 80}.
Box coverPaper(const Box &rect, Size paper) {
    const std::int32_t x = std::min(rect.x, 0), y = std::min(rect.y, 0);
    return {x, y, std::max(rect.x + rect.w, paper.w) - x, std::max(rect.y + rect.h, paper.h) - y};
}

std::uint16_t DibPacketBuf::dpiOf(std::int32_t pelsPerMeter) {
    // Single precision throughout, so the value matches what earlier recordings carry.
    const float inch = static_cast<float>(pelsPerMeter) * 0.0254f;
    // Adding 0.41 before the cast truncates rounds up from a fraction of about .59: 11811 per
    // metre is just under 300 per inch and gives 300, while 3780 gives 96.01 and then 96.
    const float rounded = inch + 0.41f;
    if (!(rounded > 0.0f))
        return 0;
    // Values outside the u16 range are clamped first, since casting such a float would be
    // undefined.
    if (rounded >= 65535.0f)
        return 0xFFFF;
    return static_cast<std::uint16_t>(rounded);
}

// The number of 4-byte entries after the header, or -1 for a header that is not supported. With 8
// bits, a used count of 0 means the full 256, 16 gives 16 and 300 gives -1.
std::int32_t DibPacketBuf::colorCountOf(const std::uint8_t *header) {
    const std::int32_t bits = bitsPerPixel(header);
    const std::uint32_t used = getU32(header + 32);
    switch (bits) {
    case 1:
    case 4:
    case 8: {
        const std::uint32_t most = 1u << bits;
        if (used > most)
            return -1;
        return static_cast<std::int32_t>(used != 0 ? used : most);
    }
    case 16:
    case 32:
        // Bit-field bitmaps store three colour masks where a palette would be; they travel as
        // three entries. The used count is ignored at these depths.
        return getU32(header + 16) == kBitFields ? 3 : 0;
    case 24:
        return 0;
    default:
        return -1;
    }
}

// The size of all pixel rows, with 0 meaning a compression, size or depth that is not supported.
std::uint64_t DibPacketBuf::rowBytesOf(const std::uint8_t *header) {
    const std::int32_t bits = bitsPerPixel(header);
    const std::uint32_t compression = getU32(header + 16);
    if (compression != kRgb && !(compression == kBitFields && (bits == 16 || bits == 32)))
        return 0;
    const std::int64_t width = getI32(header + 4);
    std::int64_t height = getI32(header + 8);
    // A negative height marks a top-down bitmap. It was widened to 64 bits first, so even the
    // lowest 32-bit value can be negated.
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || colorCountOf(header) < 0)
        return 0;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes. With at most 32 bits per pixel, the product with the height still fits 64 bits.
    const std::uint64_t row = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    return row * static_cast<std::uint64_t>(height);
}

// pixelBytes is the size of the caller's pixel block, an upper bound for the rows and not the
// length that gets recorded.
bool DibPacketBuf::setInfo(std::span<const std::uint8_t> info, std::uint64_t pixelBytes) {
    return build(1, info, pixelBytes, 0, {});
}

bool DibPacketBuf::setInfoWithParts(std::span<const std::uint8_t> info, std::uint64_t pixelBytes,
                                    std::uint16_t target, std::span<const std::uint8_t> part1,
                                    std::span<const std::uint8_t> part2) {
    const std::span<const std::uint8_t> parts[] = {part1, part2};
    return build(2, info, pixelBytes, target, parts);
}

bool DibPacketBuf::setInfoWithFourParts(std::span<const std::uint8_t> info,
                                        std::uint64_t pixelBytes, std::uint16_t target,
                                        std::span<const std::uint8_t> part1,
                                        std::span<const std::uint8_t> part2,
                                        std::span<const std::uint8_t> part3,
                                        std::span<const std::uint8_t> part4) {
    // The last two parts must have content in this layout; the first two may be empty.
    if (part3.empty() || part4.empty())
        return false;
    const std::span<const std::uint8_t> parts[] = {part1, part2, part3, part4};
    return build(3, info, pixelBytes, target, parts);
}

bool DibPacketBuf::build(std::uint8_t layout, std::span<const std::uint8_t> info,
                         std::uint64_t pixelBytes, std::uint16_t target,
                         std::span<const std::span<const std::uint8_t>> parts) {
    // The old packet is dropped before any check, so a failure in here leaves an empty one. The
    // info and parts passed in must therefore not point into data_.
    data_.clear();
    pixelBytes_ = 0;
    colors_ = 0;
    if (info.size() < kInfoHeaderSize || getU32(info.data()) != kInfoHeaderSize)
        return false;
    const std::uint8_t *header = info.data();
    const std::int32_t colors = colorCountOf(header);
    const std::uint64_t rows = rowBytesOf(header);
    // With colors at -1 this wraps to a meaningless length, but the test below rejects a negative
    // count before infoLength is compared or used.
    const std::size_t infoLength = kInfoHeaderSize + 4 * static_cast<std::size_t>(colors);
    // Rows are computed from the header, never taken from its size field, and must all be
    // in the caller's pixel block.
    if (colors < 0 || colors > kMaxColors || rows == 0 || rows > pixelBytes ||
        rows > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        info.size() < infoLength)
        return false;
    // Parts whose lengths the head cannot state are refused, not cut short.
    std::uint64_t partTotal = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // These are the lengths that encode writes as u16: part 0 in either layout with parts, and
        // part 1 in layout 3 only.
        const bool shortLength = i == 0 || (layout == 3 && i == 1);
        const std::uint64_t limit =
            shortLength ? kMaxShortPart : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
        if (parts[i].size() > limit)
            return false;
        partTotal += parts[i].size();
    }
    const std::uint64_t total = kHeadSize + partTotal + infoLength;
    if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    try {
        data_.assign(static_cast<std::size_t>(total), 0);
    } catch (const std::bad_alloc &) {
        data_.clear();
        return false;
    }
    DibPacketHead head;
    // The height keeps its sign here, so a top-down bitmap stays recognisable from the head.
    head.size = {getI32(header + 4), getI32(header + 8)};
    head.dpi = dpiOf(getI32(header + 24));
    head.layout = layout;
    head.infoHeaderSize = kInfoHeaderSize;
    head.colourCount = static_cast<std::uint32_t>(colors);
    // The computed rows and not the caller's pixelBytes: a larger pixel block is accepted, but its
    // surplus is not announced.
    head.bitsLength = static_cast<std::uint32_t>(rows);
    if (layout != 1)
        head.row = target;
    for (std::size_t i = 0; i < parts.size(); ++i)
        head.partLength[i] = static_cast<std::uint32_t>(parts[i].size());
    const auto encoded = head.encode();
    std::copy(encoded.begin(), encoded.end(), data_.begin());
    std::uint8_t *at = data_.data() + kHeadSize;
    for (const auto &part : parts) {
        // An empty span may have a null pointer, which memcpy must not be given even for 0 bytes.
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    // Copies only the entries the header calls for; further bytes in info are left out.
    std::memcpy(at, header, infoLength);
    pixelBytes_ = static_cast<std::uint32_t>(rows);
    colors_ = colors;
    return true;
}

bool DibPacketBuf::setBitmap(const BMP &image, std::int32_t layout, std::uint16_t target,
                             const ImageBodyParts &parts) {
    // Cleared here as well as in build, because the checks below can return before build runs and
    // must not leave an earlier packet behind.
    data_.clear();
    pixelBytes_ = 0;
    colors_ = 0;
    if (!image.hasBits())
        return false;
    const std::vector<std::uint8_t> info = bitmapInfo(image);
    if (info.empty())
        return false;
    // Only the parts a layout carries are passed on: none for 1, the first two for 2. Extra
    // entries in parts are ignored without an error.
    switch (layout) {
    case 1:
        return setInfo(info, image.getBitsSize());
    case 2:
        return setInfoWithParts(info, image.getBitsSize(), target, parts[0], parts[1]);
    case 3:
        return setInfoWithFourParts(info, image.getBitsSize(), target, parts[0], parts[1], parts[2],
                                    parts[3]);
    default:
        return false;
    }
}

} // namespace morvane
