#pragma once

#include "core/fileio/blockFileCodes.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

class BMPIF;

// The framing that every file of the program's own formats shares: blocks of a four-character
// tag, a 32-bit little-endian body size and the body; string bodies; image objects (a 40-byte
// header and raw or LZ-compressed rows). All numbers are little-endian.

// A tag as the little-endian number of its four characters ("LYR " with its blank).
constexpr std::uint32_t blockTag(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
// The four characters of a tag, for messages.
std::string tagText(std::uint32_t tag);

inline constexpr std::uint32_t kBlockHeadSize = 8;
inline constexpr std::uint32_t kImageHeaderSize = 40;
// Image objects wider or taller than this are refused, each side on its own.
inline constexpr std::int32_t kMaxImageObjectSide = 10000;

struct BlockHead {
    std::uint32_t tag = 0;
    std::uint32_t size = 0;
};

// A buffer of the C allocator, as the codec grows its output by reallocation.
struct FreeDeleter {
    void operator()(std::uint8_t *p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// Compresses size bytes into a new buffer (64 KiB at first, grown by the codec). 0 with
// out and outSize set; 2 when the first buffer cannot be had; 42 when the codec fails.
std::int32_t lzhCompress(const std::uint8_t *source, std::size_t size, MallocBuffer &out,
                         std::size_t &outSize);
// Expands a stream into exactly destSize bytes of dest. 0, or 43 when the stream does not
// expand to that (also for sizes the codec cannot take).
std::int32_t lzhExpand(const std::uint8_t *source, std::size_t sourceSize, std::uint8_t *dest,
                       std::size_t destSize);

// The stored length of a string body for text of n bytes: 0 for none, else the next multiple
// of 4 above n (so at least one zero byte ends the text).
inline std::uint32_t stringStoredLength(std::size_t n) {
    return n == 0 ? 0u : static_cast<std::uint32_t>((n + 4) & ~std::size_t{3});
}

namespace BlockFileWriter {

void writeHead(File &file, std::uint32_t tag, std::uint32_t size);
// Rewrites the size of the head at headPos from the file's end position and returns there.
void patchSize(File &file, std::uint64_t headPos);
// Writes n zero bytes (n < 4096).
void writeZeros(File &file, std::size_t n);
// Writes CP932 text as a string body; the bytes written (4 + stored length).
std::uint32_t writeStringBody(File &file, const std::string &cp932);

// Image objects. Kind 0: 21 when the image cannot be locked for reading. Kind 1: also 21
// without direct rows, 2 without memory for the gathered rows, 42 when compression fails.
std::int32_t writeRawImage(File &file, BMPIF &image);
std::int32_t writeLzImage(File &file, BMPIF &image);

// Cuts the file at position and returns code; 28 for the marker -1 or when cutting throws.
std::int32_t truncateAt(File &file, std::int64_t position, std::int32_t code) noexcept;

// Runs a block writer: a code from it or from what it throws; on failure the file is cut
// back to where the block began. 64 (nothing to write) gives 0 when nothingIsFine.
template <typename Fn>
std::int32_t guardedWrite(File &file, Fn &&fn, bool nothingIsFine = false) noexcept {
    std::int64_t start = -1;
    const std::int32_t code = runGuarded([&] {
        start = static_cast<std::int64_t>(file.position());
        return fn();
    });
    if (code == BlockCode::kNothingToWrite && nothingIsFine)
        return truncateAt(file, start, BlockCode::kOk);
    if (code == BlockCode::kOk)
        return code;
    return truncateAt(file, start, code);
}

} // namespace BlockFileWriter

namespace BlockFileReader {

// Reads exactly n bytes; false when the file ends first.
bool readExact(File &file, void *buffer, std::size_t n);
// Reads an 8-byte block head; false when the file ends first.
bool readHead(File &file, BlockHead &head);
// The text part of a string body whose stored length was read already: length bytes taken
// whole, the text ending at its first zero byte, converted to UTF-8. A length above limit
// (the bytes the enclosing block still holds) or above what the file still holds is refused
// before anything is allocated.
// consumed becomes 4 + length. False on a short read or a length beyond the limit.
bool readStringBody(File &file, std::string &text, std::uint64_t &consumed, std::uint32_t length,
                    std::uint64_t limit);

// Reads an image object into image, created at the stored size and depth. limit: the bytes
// of the enclosing block from the header on. 0; 21 for a row-cached image; 13 short header
// or data; 56 bad header (sizes, kind, row bytes that do not match the width and depth);
// 55 the image cannot be created as stored; 53 short raw rows; 2 no memory; 43 the stream
// does not expand; 63 a row of the image not available.
std::int32_t readImage(File &file, BMPIF &image, std::uint64_t limit);
// Checks an image header and steps over its data: 0, 13, 56.
std::int32_t readNibImageHeader(File &file);

// Seeks to position, reads the block head there and seeks past its body; returns code, or
// 29 for the marker -1, a head that cannot be read or a failing file.
std::int32_t skipBlock(File &file, std::int64_t position, std::int32_t code) noexcept;
// The brush list's variant: a head that cannot be read leaves the file where it is and
// still gives code; only -1 and a failing file give 29.
std::int32_t seekPmslBlock(File &file, std::int64_t position, std::int32_t code) noexcept;

// Runs a block reader: a code from it or from what it throws; on failure the file is moved
// past the block that began where the reader started.
template <typename Fn> std::int32_t guardedRead(File &file, Fn &&fn) noexcept {
    std::int64_t start = -1;
    const std::int32_t code = runGuarded([&] {
        start = static_cast<std::int64_t>(file.position());
        return fn();
    });
    if (code == BlockCode::kOk)
        return code;
    return skipBlock(file, start, code);
}

} // namespace BlockFileReader

} // namespace morvane
