/*
 * Writes and reads the pieces of a block file: block heads, length-prefixed strings and images
 * held as plain or LZ-Huffman packed rows. The writer puts down a head first and can correct its
 * size once the body's end is known. Image writers fill one header layout, and the readers check
 * that same layout before any data is used. Results travel as BlockCode values, while the helpers
 * that reposition or cut a file after a problem pass the caller's code through. The codec's
 * working states are kept per thread and shared by every compress and expand call on that thread.
 */
#include "core/fileio/blockFile.h"

#include "core/base/appException.h"
#include "core/base/bmpif.h"
#include "core/base/byteFields.h"
#include "core/base/lzHuffmanCodec.h"
#include "platform/cp932.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// Starting capacity of the compressed output, not a limit: the encoder receives the buffer and its
// capacity by address, with a function to enlarge it.
constexpr std::size_t kFirstOutput = 64 * 1024;

// Must stay paired with the std::malloc in lzhCompress, since the block enlarged here was
// allocated there.
void *reallocBytes(void *buffer, std::size_t capacity) {
    return std::realloc(buffer, capacity);
}

// The codec's working states are large; each thread keeps one of each.
LzHuffmanCodec::EncoderState &encoderState() {
    // Being thread-local, the state needs no lock, but two encodes must not overlap on one thread.
    // The reallocation function is set once, when the state is made.
    thread_local std::unique_ptr<LzHuffmanCodec::EncoderState> state;
    if (!state) {
        state = std::make_unique<LzHuffmanCodec::EncoderState>();
        state->reallocFn = reallocBytes;
    }
    return *state;
}

LzHuffmanCodec::DecoderState &decoderState() {
    thread_local std::unique_ptr<LzHuffmanCodec::DecoderState> state;
    if (!state)
        state = std::make_unique<LzHuffmanCodec::DecoderState>();
    return *state;
}

// Rounds up to the next multiple of four: 13 becomes 16 and 16 stays 16.
std::uint32_t align4(std::uint32_t n) {
    return (n + 3u) & ~3u;
}

// The fixed record before the pixel data. Kind 0 holds plain rows and kind 1 a packed stream; raw
// is the byte count of all rows, packed that of the stream, and stored what the data takes in the
// file with its padding.
struct ImageHeader {
    std::uint8_t kind = 0;
    std::uint8_t bpp = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t rowBytes = 0;
    std::uint32_t stored = 0;
    std::uint32_t raw = 0;
    std::uint32_t packed = 0;
};

void packImageHeader(const ImageHeader &h, std::uint8_t out[kImageHeaderSize]) {
    // Bytes that no field covers are written as zero, so equal headers give equal bytes. The
    // offsets below must match those in unpackImageHeader.
    std::memset(out, 0, kImageHeaderSize);
    out[0] = h.kind;
    out[1] = h.bpp;
    putI32(out + 8, h.width);
    putI32(out + 12, h.height);
    putU32(out + 24, h.rowBytes);
    putU32(out + 28, h.stored);
    putU32(out + 32, h.raw);
    putU32(out + 36, h.packed);
}

// Only picks out the fields; nothing is judged here, so checkImageHeader has to run before a value
// is used as a size.
ImageHeader unpackImageHeader(const std::uint8_t in[kImageHeaderSize]) {
    ImageHeader h;
    h.kind = in[0];
    h.bpp = in[1];
    h.width = getI32(in + 8);
    h.height = getI32(in + 12);
    h.rowBytes = getU32(in + 24);
    h.stored = getU32(in + 28);
    h.raw = getU32(in + 32);
    h.packed = getU32(in + 36);
    return h;
}

// The checks every image header passes before anything is made from it. Row bytes must be
// what the width and depth give (packed, or rounded up to 4 bytes as bitmap rows are), so a
// row never reaches past the row the image makes for it.
std::int32_t checkImageHeader(const ImageHeader &h) {
    if (h.kind > 1)
        return BlockCode::kBadImageHeader;
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxImageObjectSide ||
        h.height > kMaxImageObjectSide)
        return BlockCode::kBadImageHeader;
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return BlockCode::kBadImageHeader;
    // Worked out in 64 bits so width times depth cannot overflow. A width of 5 at 24 bits gives
    // (120 + 7) / 8 = 15, so the header may say 15 or, rounded up, 16.
    const std::uint64_t packedRow =
        (std::uint64_t{static_cast<std::uint32_t>(h.width)} * h.bpp + 7) / 8;
    if (h.rowBytes != packedRow && h.rowBytes != ((packedRow + 3) & ~std::uint64_t{3}))
        return BlockCode::kBadImageHeader;
    // The 64-bit product keeps an overflowing size from matching by chance. With 16 row bytes and
    // a height of 10, raw must be 160; later code relies on this to index rows inside a buffer of
    // raw bytes.
    if (std::uint64_t{h.rowBytes} * static_cast<std::uint32_t>(h.height) != h.raw)
        return BlockCode::kBadImageHeader;
    // Plain rows may be followed by padding but never exceed the stored size, which keeps the
    // stored minus raw skip in readImage from wrapping.
    if (h.kind == 0 && h.raw > h.stored)
        return BlockCode::kBadImageHeader;
    // The packed stream is decoded out of a buffer of stored bytes, so it has to fit there, and a
    // packed image with no stream is refused.
    if (h.packed > h.stored || (h.kind == 1 && h.packed == 0))
        return BlockCode::kBadImageHeader;
    return BlockCode::kOk;
}

} // namespace

// Takes the low byte of the tag as the first character, so 0x44434241 reads "ABCD". Bytes outside
// printable ASCII become question marks, which keeps the text at four visible characters.
std::string tagText(std::uint32_t tag) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text[static_cast<std::size_t>(i)] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::int32_t lzhCompress(const std::uint8_t *source, std::size_t size, MallocBuffer &out,
                         std::size_t &outSize) {
    outSize = 0;
    // The codec counts in int, so larger input is refused before the cast below could change it.
    if (size > static_cast<std::size_t>(INT_MAX))
        return BlockCode::kEncodeFailed;
    auto *buffer = static_cast<std::uint8_t *>(std::malloc(kFirstOutput));
    if (buffer == nullptr)
        return BlockCode::kNoMemory;
    int capacity = static_cast<int>(kFirstOutput);
    const int n =
        LzHuffmanCodec::encode(encoderState(), source, static_cast<int>(size), &buffer, &capacity);
    // Ownership is taken only after encoding, because the encoder may have moved the block and
    // changed the pointer. From here each return releases it or hands it on; on failure out keeps
    // what it held.
    MallocBuffer owned(buffer);
    if (n <= 0)
        return BlockCode::kEncodeFailed;
    out = std::move(owned);
    outSize = static_cast<std::size_t>(n);
    return BlockCode::kOk;
}

// The caller must know the unpacked size beforehand, as dest is not enlarged. Sizes beyond int are
// refused for the same reason as in lzhCompress.
std::int32_t lzhExpand(const std::uint8_t *source, std::size_t sourceSize, std::uint8_t *dest,
                       std::size_t destSize) {
    if (sourceSize > static_cast<std::size_t>(INT_MAX) ||
        destSize > static_cast<std::size_t>(INT_MAX))
        return BlockCode::kDecodeFailed;
    return LzHuffmanCodec::decode(decoderState(), source, static_cast<int>(sourceSize), dest,
                                  static_cast<int>(destSize)) == 0
               ? BlockCode::kOk
               : BlockCode::kDecodeFailed;
}

// ---- writing ------------------------------------------------------------------------------

void BlockFileWriter::writeHead(File &file, std::uint32_t tag, std::uint32_t size) {
    std::uint8_t head[kBlockHeadSize];
    putU32(head, tag);
    putU32(head + 4, size);
    file.write(head, sizeof head);
}

// Fills in the size of a block whose body has just been written; the file must stand at the body's
// end. The size counts the body only, without the head, and lies 4 bytes into it, after the tag.
// The position is put back at the end so that writing goes on from there.
void BlockFileWriter::patchSize(File &file, std::uint64_t headPos) {
    const std::uint64_t end = file.position();
    std::uint8_t size[4];
    putU32(size, static_cast<std::uint32_t>(end - headPos - kBlockHeadSize));
    file.seek(static_cast<std::int64_t>(headPos + 4), File::SeekFrom::Begin);
    file.write(size, sizeof size);
    file.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
}

// One call writes at most 4096 zeros, so it serves for short padding only; image padding is at
// most three bytes.
void BlockFileWriter::writeZeros(File &file, std::size_t n) {
    static const std::uint8_t zeros[4096] = {};
    file.write(zeros, std::min(n, sizeof zeros));
}

// Returns the bytes used in the file, including the 4-byte length. That length counts the padding
// too, so a reader finds the text's end by its first zero byte. A stored length of 0 leaves just
// the length field.
std::uint32_t BlockFileWriter::writeStringBody(File &file, const std::string &cp932) {
    const std::uint32_t stored = stringStoredLength(cp932.size());
    std::uint8_t length[4];
    putU32(length, stored);
    file.write(length, sizeof length);
    if (stored != 0) {
        file.write(cp932.data(), cp932.size());
        writeZeros(file, stored - cp932.size());
    }
    return 4 + stored;
}

std::int32_t BlockFileWriter::writeRawImage(File &file, BMPIF &image) {
    // The order matters: beginRows is reached only for a valid image that offers direct rows.
    if (!image.isValid() || !image.hasDirectRows() || !image.beginRows(1))
        return BlockCode::kUnsupportedFormat;
    const Size size = image.getSize();
    ImageHeader h;
    h.kind = 0;
    h.bpp = static_cast<std::uint8_t>(image.getBpp());
    h.width = size.w;
    h.height = size.h;
    h.rowBytes = static_cast<std::uint32_t>(image.getRowBytes());
    h.raw = h.rowBytes * static_cast<std::uint32_t>(size.h);
    h.stored = align4(h.raw);
    std::uint8_t head[kImageHeaderSize];
    packImageHeader(h, head);
    file.write(head, sizeof head);
    // Rows go out one by one without a copy of the whole image. The header is already in the file
    // by now, so a missing row leaves a partial object behind for the caller to cut off.
    for (std::int32_t y = 0; y < size.h; ++y) {
        const std::uint8_t *row = image.rowAt(0, y);
        if (row == nullptr)
            return BlockCode::kObjectSeek;
        file.write(row, h.rowBytes);
    }
    writeZeros(file, h.stored - h.raw);
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeLzImage(File &file, BMPIF &image) {
    if (!image.isValid() || !image.hasDirectRows() || !image.beginRows(1))
        return BlockCode::kUnsupportedFormat;
    const Size size = image.getSize();
    const auto rowBytes = static_cast<std::uint32_t>(image.getRowBytes());
    // Computed in 64 bits, then checked, because the header keeps the raw size in 32 bits.
    const std::uint64_t raw = std::uint64_t{rowBytes} * static_cast<std::uint32_t>(size.h);
    if (raw > UINT32_MAX)
        return BlockCode::kUnsupportedFormat;
    std::vector<std::uint8_t> rows;
    try {
        rows.resize(raw);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return BlockCode::kNoMemory;
    }
    // The codec takes one continuous source, so the rows are gathered without gaps. Nothing has
    // been written to the file yet, so a failure up to the end of compression leaves it unchanged.
    for (std::int32_t y = 0; y < size.h; ++y) {
        const std::uint8_t *row = image.rowAt(0, y);
        if (row == nullptr)
            return BlockCode::kObjectSeek;
        std::memcpy(rows.data() + std::uint64_t{rowBytes} * static_cast<std::uint32_t>(y), row,
                    rowBytes);
    }
    MallocBuffer packed;
    std::size_t packedSize = 0;
    // The test relies on kOk being zero; any other code goes straight to the caller.
    if (const std::int32_t code = lzhCompress(rows.data(), rows.size(), packed, packedSize))
        return code;
    ImageHeader h;
    h.kind = 1;
    h.bpp = static_cast<std::uint8_t>(image.getBpp());
    h.width = size.w;
    h.height = size.h;
    h.rowBytes = rowBytes;
    h.raw = static_cast<std::uint32_t>(raw);
    h.packed = static_cast<std::uint32_t>(packedSize);
    // Cannot wrap, since the packed size comes from a positive int. A stream of 1001 bytes is
    // stored as 1004, with three zeros after it.
    h.stored = align4(h.packed);
    std::uint8_t head[kImageHeaderSize];
    packImageHeader(h, head);
    file.write(head, sizeof head);
    file.write(packed.get(), packedSize);
    writeZeros(file, h.stored - h.packed);
    return BlockCode::kOk;
}

// Cuts the file back to position and leaves it standing there. On success it returns the code
// passed in, so a caller can clean up and report its first error in one statement; a failed cut
// replaces that code with kCutFailed.
std::int32_t BlockFileWriter::truncateAt(File &file, std::int64_t position,
                                         std::int32_t code) noexcept {
    if (position < 0)
        return BlockCode::kCutFailed;
    try {
        file.seek(position, File::SeekFrom::Begin);
        file.setLength(static_cast<std::uint64_t>(position));
    } catch (...) {
        return BlockCode::kCutFailed;
    }
    return code;
}

// ---- reading ------------------------------------------------------------------------------

bool BlockFileReader::readExact(File &file, void *buffer, std::size_t n) {
    return file.read(buffer, n) == n;
}

// Leaves head untouched when fewer bytes than a full head remain.
bool BlockFileReader::readHead(File &file, BlockHead &head) {
    std::uint8_t bytes[kBlockHeadSize];
    if (!readExact(file, bytes, sizeof bytes))
        return false;
    head.tag = getU32(bytes);
    head.size = getU32(bytes + 4);
    return true;
}

bool BlockFileReader::readStringBody(File &file, std::string &text, std::uint64_t &consumed,
                                     std::uint32_t length, std::uint64_t limit) {
    // Set before the checks, so it is known even when the read fails. It includes the 4-byte
    // length field, which the caller has already read.
    consumed = 4 + std::uint64_t{length};
    text.clear();
    // Checked before the buffer is made, so a damaged length cannot ask for more memory than the
    // file could fill.
    if (length > limit || length > file.bytesLeft())
        return false;
    std::string bytes(length, '\0');
    if (!readExact(file, bytes.data(), length))
        return false;
    // Drops the padding by cutting at the first zero byte: five characters and three zeros give a
    // length of 5. Without a zero, the string's own terminator ends the search.
    bytes.resize(std::strlen(bytes.c_str()));
    text = cp932ToUtf8(bytes);
    return true;
}

// The limit covers header and data together. On success the file stands just past the stored data,
// padding included; on failure it stays wherever reading stopped, and the image may already be
// created or partly filled.
std::int32_t BlockFileReader::readImage(File &file, BMPIF &image, std::uint64_t limit) {
    if ((image.getCaps() & (BMPIF::kRowCached | BMPIF::kRowCachedOther)) != 0)
        return BlockCode::kUnsupportedFormat;
    std::uint8_t head[kImageHeaderSize];
    if (!readExact(file, head, sizeof head))
        return BlockCode::kShortRead;
    const ImageHeader h = unpackImageHeader(head);
    if (const std::int32_t code = checkImageHeader(h))
        return code;
    // The data must lie inside what holds the object.
    if (limit < kImageHeaderSize || h.stored > limit - kImageHeaderSize)
        return h.kind == 0 ? BlockCode::kImageRead : BlockCode::kShortRead;
    if (!image.create(h.width, h.height, h.bpp) || !image.isValid())
        return BlockCode::kImageCreate;
    // The created image is measured again rather than taken on its word: its rows must hold at
    // least the header's row bytes, because the loops below copy that many into each.
    const Size size = image.getSize();
    if (size.w < h.width || size.h < h.height || image.getBpp() != h.bpp ||
        !image.hasDirectRows() || static_cast<std::uint32_t>(image.getRowBytes()) < h.rowBytes ||
        !image.beginRows(1))
        return BlockCode::kImageCreate;
    if (h.kind == 0) {
        for (std::int32_t y = 0; y < h.height; ++y) {
            std::uint8_t *row = image.rowAt(0, y);
            if (row == nullptr)
                return BlockCode::kObjectSeek;
            if (!readExact(file, row, h.rowBytes))
                return BlockCode::kImageRead;
            image.commitRow(0, y, h.width);
        }
        // Steps over the padding, so the next object is read from the right place.
        file.seek(static_cast<std::int64_t>(h.stored - h.raw), File::SeekFrom::Current);
        return BlockCode::kOk;
    }
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> rows;
    try {
        // The buffer takes the padding as well, which moves the file past the whole object in one
        // read; only the first packed bytes are then decoded.
        packed.resize(h.stored);
        rows.resize(h.raw);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return BlockCode::kNoMemory;
    }
    if (!readExact(file, packed.data(), packed.size()))
        return BlockCode::kShortRead;
    if (lzhExpand(packed.data(), h.packed, rows.data(), rows.size()) != BlockCode::kOk)
        return BlockCode::kDecodeFailed;
    for (std::int32_t y = 0; y < h.height; ++y) {
        std::uint8_t *row = image.rowAt(0, y);
        if (row == nullptr)
            return BlockCode::kObjectSeek;
        std::memcpy(row, rows.data() + std::uint64_t{h.rowBytes} * static_cast<std::uint32_t>(y),
                    h.rowBytes);
        image.commitRow(0, y, h.width);
    }
    return BlockCode::kOk;
}

// Checks an image header and steps over its data without making an image.
std::int32_t BlockFileReader::readNibImageHeader(File &file) {
    std::uint8_t head[kImageHeaderSize];
    if (!readExact(file, head, sizeof head))
        return BlockCode::kShortRead;
    if (const std::int32_t code = checkImageHeader(unpackImageHeader(head)))
        return code;
    // Offset 28 is the stored size, padding included.
    file.seek(getU32(head + 28), File::SeekFrom::Current);
    return BlockCode::kOk;
}

// Moves past the block whose head begins at position, wherever the file stood before, and returns
// the caller's code. A negative position, an incomplete head or an exception gives kSkipFailed
// instead.
std::int32_t BlockFileReader::skipBlock(File &file, std::int64_t position,
                                        std::int32_t code) noexcept {
    if (position < 0)
        return BlockCode::kSkipFailed;
    try {
        file.seek(position, File::SeekFrom::Begin);
        BlockHead head;
        if (!readHead(file, head))
            return BlockCode::kSkipFailed;
        file.seek(head.size, File::SeekFrom::Current);
    } catch (...) {
        return BlockCode::kSkipFailed;
    }
    return code;
}

// Differs from skipBlock in one case: when no full head can be read, the file stays where that
// read ended and the caller's code is still returned.
std::int32_t BlockFileReader::seekPmslBlock(File &file, std::int64_t position,
                                            std::int32_t code) noexcept {
    if (position < 0)
        return BlockCode::kSkipFailed;
    try {
        file.seek(position, File::SeekFrom::Begin);
        BlockHead head;
        if (readHead(file, head))
            file.seek(head.size, File::SeekFrom::Current);
    } catch (...) {
        return BlockCode::kSkipFailed;
    }
    return code;
}

} // namespace morvane
