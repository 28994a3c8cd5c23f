#include "core/base/bmp.h"
#include "core/base/bmpif.h"
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/packBitsCodec.h"
#include "core/fileio/psdFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <vector>
#include <zlib.h>

namespace morvane {

namespace {

constexpr std::uint32_t kPixelsNeed = PsdFlag::kHeader | PsdFlag::kSections;

// The head of a thumbnail resource before its JPEG stream.
constexpr std::uint32_t kThumbHeadSize = 28;
// Thumbnails are small previews; a head that claims more is not one.
constexpr std::uint32_t kMaxThumbSide = 4096;
// The most bytes deflate can store in one.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Decodes one stored row into out, which holds room bytes: 1 decoded, 0 truncated, -1 when the
// row expands past room (what fitted is written).
std::int32_t decodeRow(PackBitsCodec &codec, const std::uint8_t *data, std::int32_t count,
                       std::uint8_t *out, std::int32_t room, std::int32_t &decoded) {
    codec.setOutput(out, room);
    try {
        if (!codec.decode(count, data))
            return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
    decoded = codec.total;
    return 1;
}

// Expands a stored row of count bytes (0 for an empty row) into out, which holds room bytes;
// a row that expands past room is expanded again into spare (twice the row's bytes) and cut to
// room. The bytes the row expands to, or -1 for a damaged row (cut off inside a run, or
// expanding past spare).
std::int32_t expandRow(PackBitsCodec &codec, const std::uint8_t *data, std::int32_t count,
                       std::uint8_t *out, std::int32_t room, std::span<std::uint8_t> spare) {
    std::int32_t decoded = 0;
    if (count == 0)
        return 0;
    const std::int32_t direct = decodeRow(codec, data, count, out, room, decoded);
    if (direct > 0)
        return decoded;
    if (direct == 0 || decodeRow(codec, data, count, spare.data(),
                                 static_cast<std::int32_t>(spare.size()), decoded) != 1)
        return -1;
    std::memcpy(out, spare.data(), static_cast<std::size_t>(room));
    return decoded;
}

// expandRow for a row of one byte a pixel that fills its room whole: a row that stops short
// is padded with zeros (counted in padded) when pad is set. The bytes the row delivers (room
// when padded), or -1 for a damaged row.
std::int64_t expandPaddedRow(PackBitsCodec &codec, const std::uint8_t *data, std::int32_t count,
                             std::uint8_t *out, std::int64_t room, bool pad,
                             std::span<std::uint8_t> spare, std::int32_t &padded) {
    const std::int32_t decoded =
        expandRow(codec, data, count, out, static_cast<std::int32_t>(room), spare);
    if (decoded < 0)
        return -1;
    const std::int64_t n = std::min<std::int64_t>(decoded, room);
    if (!pad || n == room)
        return n;
    std::memset(out + n, 0, static_cast<std::size_t>(room - n));
    ++padded;
    return room;
}

// Whether a request can take `need` bytes: the size fits a 32-bit count and a buffer the
// caller gave is large enough.
std::int32_t checkBuffer(const PsdChannelData &request, std::uint64_t need) {
    // Sizes travel as 32-bit counts; a channel larger than that is no image the program holds.
    if (need > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return PsdCode::kNoMemory;
    if (request.data == nullptr)
        return PsdCode::kOk;
    if (request.bufferSize == 0 && need != 0)
        return PsdCode::kBadArgument;
    if (static_cast<std::uint64_t>(request.bufferSize) < need)
        return PsdCode::kBadSize;
    return PsdCode::kOk;
}

// Gives the request a buffer of `need` bytes: its own when large enough, else a new one, set
// to zero unless the caller writes every byte of it (zeroed false).
std::int32_t prepareBuffer(PsdChannelData &request, std::uint64_t need, bool zeroed = true) {
    request.delivered = 0;
    request.paddedRows = 0;
    if (const std::int32_t code = checkBuffer(request, need))
        return code;
    if (request.data == nullptr) {
        const auto n = static_cast<std::size_t>(need);
        request.owned = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        if (zeroed)
            std::memset(request.owned.get(), 0, n);
        request.data = request.owned.get();
        request.bufferSize = static_cast<std::int32_t>(need);
    }
    return PsdCode::kOk;
}

} // namespace

std::int32_t PsdFile::readChannelRaw(PsdChannelData &request, std::uint64_t offset,
                                     std::uint32_t length) const {
    if (const std::int32_t code = prepareBuffer(request, length))
        return code;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(request.bufferSize), length);
    if (n != 0 && !readExact(offset, request.data, n))
        return PsdCode::kImageShort;
    request.delivered = static_cast<std::int32_t>(n);
    return PsdCode::kOk;
}

std::int32_t PsdFile::rleRowBytes(std::int64_t width, std::int64_t &rowBytes) const {
    if (colorMode != 0 && colorMode != 1 && colorMode != 3)
        return PsdCode::kBadMode;
    // The header's depth is the file's word: only the depths the format has give rows.
    if (colorMode == 0 ? depth != 1 : depth != 8 && depth != 16 && depth != 32)
        return PsdCode::kBadDepth;
    rowBytes = colorMode == 0 ? (width + 7) / 8 : depth / 8 * width;
    return PsdCode::kOk;
}

std::int32_t PsdFile::readChannelRle(PsdChannelData &request, std::uint64_t countsOffset,
                                     std::uint64_t dataOffset, std::uint64_t dataEnd,
                                     bool expandNow) const {
    const std::int64_t w = request.width, h = request.height;
    std::int64_t rowBytes = 0;
    if (const std::int32_t code = rleRowBytes(w, rowBytes))
        return code;
    request.stored.clear();
    request.storedRows = false;
    request.delivered = 0;
    request.paddedRows = 0;
    if (const std::int32_t code = checkBuffer(request, static_cast<std::uint64_t>(w * h)))
        return code;
    const auto finish = [&] {
        request.storedRows = true;
        return expandNow ? expandStoredRows(request) : PsdCode::kOk;
    };
    if (h == 0 || w == 0)
        return finish();
    // The row counts and the rows lie inside the channel's own data.
    const std::uint64_t tableBytes = static_cast<std::uint64_t>(h) * 2;
    if (countsOffset + tableBytes > dataEnd || dataOffset > dataEnd)
        return PsdCode::kImageShort;
    FillBuffer &stored = request.stored;
    stored.resize(static_cast<std::size_t>(tableBytes));
    if (!readExact(countsOffset, stored.data(), stored.size()))
        return PsdCode::kImageShort;
    std::uint64_t total = 0;
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint32_t c = getBE16(stored.data() + 2 * y);
        if (c > 4 * w)
            return PsdCode::kImageShort;
        total += c;
    }
    if (total > dataEnd - dataOffset)
        return PsdCode::kImageShort;
    stored.resize(static_cast<std::size_t>(tableBytes + total));
    if (total != 0 && !readExact(dataOffset, stored.data() + tableBytes, total))
        return PsdCode::kImageShort;
    return finish();
}

std::int32_t PsdFile::expandStoredRows(PsdChannelData &request) const {
    if (!request.storedRows)
        return PsdCode::kOk;
    request.storedRows = false;
    const std::int64_t w = request.width, h = request.height;
    std::int64_t rowBytes = 0;
    if (const std::int32_t code = rleRowBytes(w, rowBytes))
        return code;
    // Rows of one byte a pixel fill the buffer whole: a row that stops short of the width is
    // padded with zeros, which count as delivered, so that every row is taken whole and in its
    // place (the pixels the file left out are zero). The rows of a bitmap leave its end
    // unwritten and deliver only what they decoded.
    const bool wholeRows = rowBytes == w;
    if (const std::int32_t code =
            prepareBuffer(request, static_cast<std::uint64_t>(w * h), !wholeRows))
        return code;
    if (h == 0 || w == 0)
        return PsdCode::kOk;
    std::vector<std::uint8_t> spare(static_cast<std::size_t>(2 * w));
    PackBitsCodec codec;
    const std::uint8_t *table = request.stored.data();
    const std::uint8_t *src = table + 2 * h;
    std::uint8_t *out = request.data;
    std::int64_t left = request.bufferSize;
    for (std::int64_t y = 0; y < h && left > 0; ++y) {
        const std::int32_t c = getBE16(table + 2 * y);
        const std::int64_t n = expandPaddedRow(codec, src, c, out, std::min(rowBytes, left),
                                               wholeRows, spare, request.paddedRows);
        if (n < 0)
            return PsdCode::kImageShort;
        src += c;
        out += rowBytes;
        left -= rowBytes;
        request.delivered += static_cast<std::int32_t>(n);
    }
    // Emptied, not freed: an open hands each worker's buffer from channel to channel.
    request.stored.clear();
    return PsdCode::kOk;
}

std::int32_t PsdFile::expandStoredRowBands(PsdChannelData &request, std::int32_t firstRows,
                                           std::int32_t bandRows, const PsdBandFn &band,
                                           bool checkFirst) const {
    if (!request.storedRows || firstRows < 1 || bandRows < 1)
        return PsdCode::kBadArgument;
    const std::int64_t w = request.width, h = request.height;
    std::int64_t rowBytes = 0;
    if (const std::int32_t code = rleRowBytes(w, rowBytes))
        return code;
    if (rowBytes != w)
        return PsdCode::kBadDepth;
    request.storedRows = false;
    request.delivered = 0;
    request.paddedRows = 0;
    const std::uint8_t *table = request.stored.data();
    const std::uint8_t *rows = table + 2 * h;
    const std::uint8_t *src = rows;
    // A row that expandRow would not take whole (cut off inside a run, or past its spare)
    // fails the channel before any row is expanded.
    for (std::int64_t y = 0; checkFirst && y < h && w != 0;) {
        constexpr std::int64_t kRows = 64;
        const std::uint8_t *starts[kRows];
        std::int32_t counts[kRows];
        const std::int64_t n = std::min(kRows, h - y);
        for (std::int64_t i = 0; i < n; ++i, ++y) {
            starts[i] = src;
            counts[i] = getBE16(table + 2 * y);
            src += counts[i];
        }
        if (!PackBitsCodec::rowsExpandWithin(starts, counts, static_cast<std::size_t>(n), 2 * w))
            return PsdCode::kImageShort;
    }
    if (w != 0 && h != 0) {
        const std::int64_t most = std::min<std::int64_t>(std::max(firstRows, bandRows), h);
        // A band's rows, then the spare row of twice the width.
        request.expanded.resize(static_cast<std::size_t>((most + 2) * w));
        std::uint8_t *const buffer = request.expanded.data();
        const std::span<std::uint8_t> spare(buffer + most * w, static_cast<std::size_t>(2 * w));
        PackBitsCodec codec;
        src = rows;
        for (std::int64_t top = 0; top < h;) {
            const auto count = static_cast<std::int32_t>(
                std::min<std::int64_t>(top == 0 ? firstRows : bandRows, h - top));
            std::uint8_t *out = buffer;
            for (std::int32_t r = 0; r < count; ++r, out += w) {
                const std::int32_t c = getBE16(table + 2 * (top + r));
                // Rows checked above never read as damaged here.
                if (expandPaddedRow(codec, src, c, out, w, true, spare, request.paddedRows) < 0)
                    return PsdCode::kImageShort;
                src += c;
            }
            band(buffer, static_cast<std::int32_t>(top), count);
            top += count;
        }
    }
    request.delivered = static_cast<std::int32_t>(w * h);
    request.stored.clear();
    return PsdCode::kOk;
}

std::int32_t PsdFile::readChannelZip(PsdChannelData &request, std::uint64_t offset,
                                     std::uint32_t length, bool predicted) const {
    // The prediction adds each sample to the one before it in its row, in samples of the
    // depth: bytes at 8 bits, big-endian words at 16. Other depths store no such rows.
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        return PsdCode::kBadDepth;
    if (predicted && depth != 8 && depth != 16)
        return PsdCode::kBadDepth;
    const std::int64_t w = request.width, h = request.height;
    const std::int64_t rowBytes = (w * depth + 7) / 8;
    const auto need = static_cast<std::uint64_t>(rowBytes * h);
    // Deflate packs at most 1032 bytes into one: a plane larger than its stored bytes can
    // expand to is damaged, and is refused before its buffer is made.
    if (need > std::uint64_t{length} * kMaxDeflateRatio)
        return PsdCode::kImageShort;
    if (const std::int32_t code = prepareBuffer(request, need))
        return code;
    if (need == 0)
        return PsdCode::kOk;
    std::vector<std::uint8_t> packed(length);
    if (length == 0 || !readExact(offset, packed.data(), packed.size()))
        return PsdCode::kImageShort;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return PsdCode::kNoMemory;
    z.next_in = packed.data();
    z.avail_in = length;
    z.next_out = request.data;
    z.avail_out = static_cast<uInt>(need);
    inflate(&z, Z_FINISH);
    const std::uint64_t produced = z.total_out;
    inflateEnd(&z);
    // A stream that is damaged or ends before the plane is full leaves no usable channel.
    if (produced != need)
        return PsdCode::kImageShort;
    if (predicted) {
        for (std::int64_t y = 0; y < h; ++y) {
            std::uint8_t *row = request.data + y * rowBytes;
            if (depth == 8) {
                for (std::int64_t x = 1; x < rowBytes; ++x)
                    row[x] = static_cast<std::uint8_t>(row[x] + row[x - 1]);
            } else {
                for (std::int64_t x = 1; x < w; ++x)
                    putBE16(row + 2 * x, static_cast<std::uint16_t>(getBE16(row + 2 * x) +
                                                                    getBE16(row + 2 * x - 2)));
            }
        }
    }
    request.delivered = static_cast<std::int32_t>(need);
    return PsdCode::kOk;
}

std::int32_t PsdFile::readLayerChannel(PsdChannelData &request) {
    return failed(readLayerChannel(request, true));
}

std::int32_t PsdFile::readLayerChannelStored(PsdChannelData &request) const {
    return readLayerChannel(request, false);
}

std::int32_t PsdFile::readLayerChannel(PsdChannelData &request, bool expandNow) const {
    if ((flags & (kPixelsNeed | PsdFlag::kLayers)) != (kPixelsNeed | PsdFlag::kLayers))
        return PsdCode::kNotReady;
    if (layers.empty())
        return PsdCode::kAbsent;
    if (request.layerIndex < 0 || request.layerIndex >= layerCount ||
        request.layerIndex >= static_cast<std::int32_t>(layers.size()))
        return PsdCode::kLayerIndex;
    const PsdLayerRec &record = layers[static_cast<std::size_t>(request.layerIndex)];
    if (request.channelIndex < 0 || request.channelIndex >= record.channelCount ||
        request.channelIndex >= static_cast<std::int32_t>(record.channels.size()))
        return PsdCode::kChannelIndex;
    const PsdChannelRec &channel = record.channels[static_cast<std::size_t>(request.channelIndex)];
    PsdBounds box = record.bounds;
    request.channelId = channel.id;
    request.compression = channel.compression;
    if (channel.id == -2) {
        if (!record.hasMask)
            return PsdCode::kNoMaskData;
        box = record.maskBounds;
    }
    request.x = box.left;
    request.y = box.top;
    request.width = static_cast<std::int32_t>(box.width());
    request.height = static_cast<std::int32_t>(box.height());
    const std::uint64_t end = channel.dataOffset + static_cast<std::uint32_t>(channel.dataLength);
    if (channel.compression == 0)
        return readChannelRaw(request, channel.dataOffset,
                              static_cast<std::uint32_t>(channel.dataLength));
    if (channel.compression == 1)
        return readChannelRle(request, channel.dataOffset,
                              channel.dataOffset + std::uint64_t{2} * box.height(), end, expandNow);
    if (channel.compression == 2 || channel.compression == 3)
        return readChannelZip(request, channel.dataOffset,
                              static_cast<std::uint32_t>(channel.dataLength),
                              channel.compression == 3);
    return PsdCode::kBadCompression;
}

std::int32_t PsdFile::readImageChannel(PsdChannelData &request) {
    if ((flags & (kPixelsNeed | PsdFlag::kImage)) != (kPixelsNeed | PsdFlag::kImage))
        return fail(PsdCode::kNotReady);
    if (request.channelIndex < 0 || request.channelIndex >= channelCount ||
        request.channelIndex >= static_cast<std::int32_t>(imageChannels.size()))
        return fail(PsdCode::kChannelIndex);
    const PsdImageChannel &channel = imageChannels[static_cast<std::size_t>(request.channelIndex)];
    request.x = request.y = 0;
    request.width = static_cast<std::int32_t>(width);
    request.height = static_cast<std::int32_t>(height);
    if (flags & PsdFlag::kAlphaNames)
        request.name = channel.alphaName;
    if (flags & PsdFlag::kUnicodeAlphaNames)
        request.unicodeName = channel.unicodeAlphaName;
    request.channelId = (flags & PsdFlag::kAlphaIds) ? channel.alphaId : -1;
    request.compression = imageCompression;
    const std::uint64_t imageEnd = imageDataStart + imageDataLength;
    if (imageCompression == 0)
        return failed(
            readChannelRaw(request, channel.dataOffset,
                           channel.dataOffset > imageEnd
                               ? 0
                               : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                     channel.dataLength, imageEnd - channel.dataOffset))));
    if (imageCompression == 1)
        return failed(readChannelRle(request, channel.tableOffset, channel.dataOffset, imageEnd));
    return fail(PsdCode::kBadCompression);
}

std::int32_t PsdFile::readComposite(BMPIF &target) {
    if ((flags & (kPixelsNeed | PsdFlag::kImage)) != (kPixelsNeed | PsdFlag::kImage))
        return fail(PsdCode::kNotReady);
    if (colorMode != 0 && colorMode != 1 && colorMode != 3)
        return fail(PsdCode::kBadMode);
    if ((colorMode == 0 && depth != 1) || (colorMode != 0 && depth != 8))
        return fail(PsdCode::kBadDepth);
    const bool mergedAlpha = (flags & PsdFlag::kMergedAlpha) && depth * colorChannels == 24 &&
                             channelCount > colorChannels;
    const std::int32_t bpp = mergedAlpha ? 32 : depth * colorChannels;
    if (!target.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), bpp))
        return fail(PsdCode::kTargetCreate);
    RgbQuad palette[256];
    if (colorMode == 1) {
        for (std::int32_t i = 0; i < 256; ++i)
            palette[i] = RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                 static_cast<std::uint8_t>(i), 0};
        target.setPalette(palette, 256);
    } else if (colorMode == 0) {
        palette[0] = RgbQuad{255, 255, 255, 0};
        palette[1] = RgbQuad{0, 0, 0, 0};
        target.setPalette(palette, 2);
    }
    if (imageCompression != 0 && imageCompression != 1)
        return fail(PsdCode::kBadCompression);
    return readCompositeRows(target, colorChannels + (mergedAlpha ? 1 : 0));
}

std::int32_t PsdFile::readCompositeRows(BMPIF &target, std::int32_t n) {
    const bool oneBit = target.getBpp() == 1 && n == 1;
    const std::int32_t bytes = target.getBytesPerPixel();
    if (!oneBit) {
        if (target.getBpp() != 8 && target.getBpp() != 24 && target.getBpp() != 32)
            return fail(PsdCode::kBadTarget);
        if (n != bytes)
            return fail(PsdCode::kBadArgument);
    }
    const auto w = static_cast<std::int32_t>(width);
    const std::int32_t rowBytes = oneBit ? (w + 7) / 8 : w;
    const std::int32_t targetRowBytes = std::min(rowBytes, target.getRowBytes());
    // The file's channels are red, green, blue (and the merged alpha); the target's pixels
    // are blue, green, red (and alpha).
    static constexpr std::int32_t kColourByte[4] = {2, 1, 0, 3};
    const bool colour = !oneBit && n >= 3;
    for (std::int32_t k = 0; k < n; ++k) {
        PsdChannelData request;
        request.channelIndex = k;
        if (const std::int32_t code = readImageChannel(request))
            return code;
        // A raw section shorter than its planes gives a shorter buffer; an RLE read leaves
        // the rows it could not fill zero in a buffer of the whole plane.
        if (static_cast<std::uint64_t>(request.bufferSize) <
            std::uint64_t{static_cast<std::uint32_t>(rowBytes)} * height)
            return fail(PsdCode::kImageShort);
        const std::int32_t to = colour ? kColourByte[k] : k;
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(height); ++y) {
            const std::uint8_t *src = request.data + static_cast<std::size_t>(y) * rowBytes;
            std::uint8_t *dst = target.rowAt(0, y);
            if (dst == nullptr)
                return fail(PsdCode::kBadTarget);
            if (oneBit) {
                std::memcpy(dst, src, static_cast<std::size_t>(targetRowBytes));
                continue;
            }
            for (std::int32_t x = 0; x < w; ++x)
                dst[x * bytes + to] = src[x];
        }
    }
    return PsdCode::kOk;
}

std::int32_t PsdFile::readThumbnail(BMP &target) {
    const PsdResource *r = findResource(1033);
    const bool bgr = r != nullptr;
    if (!r)
        r = findResource(1036);
    if (!r)
        return fail(PsdCode::kAbsent);
    if (r->length < kThumbHeadSize)
        return fail(PsdCode::kBadSignature);
    std::uint8_t head[kThumbHeadSize];
    if (!readExact(r->dataOffset, head, sizeof head))
        return fail(PsdCode::kResourceShort);
    const std::uint32_t w = getBE32(head + 4), h = getBE32(head + 8);
    const std::uint32_t compressed = getBE32(head + 20);
    // The sizes are checked before the JPEG decoder sees the stream.
    if (getBE32(head) != 1 || compressed > r->length - kThumbHeadSize || w == 0 || h == 0 ||
        w > kMaxThumbSide || h > kMaxThumbSide)
        return fail(PsdCode::kBadSignature);
    io->seek(static_cast<std::int64_t>(r->dataOffset + kThumbHeadSize), File::SeekFrom::Begin);
    Jpeg6bFileBmp loader(*io, target);
    ImageFileInfo info;
    if (!loader.checkColor(info, false))
        return fail(PsdCode::kThumbnailDecode);
    if (static_cast<std::uint32_t>(info.width) != w || static_cast<std::uint32_t>(info.height) != h)
        return fail(PsdCode::kThumbnailDecode);
    if (!target.create(info.width, info.height, 24))
        return fail(PsdCode::kTargetCreate);
    io->seek(static_cast<std::int64_t>(r->dataOffset + kThumbHeadSize), File::SeekFrom::Begin);
    if (!loader.decompress(false))
        return fail(PsdCode::kThumbnailDecode);
    if (bgr && target.hasBits()) {
        BmpBMPIF image(&target);
        BMPIF::swapRB(image);
    }
    return PsdCode::kOk;
}

} // namespace morvane
