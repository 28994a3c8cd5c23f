/*
 * Packs and unpacks bytes with PackBits run-length coding, where a header byte announces a
 * literal, a repeat or nothing. decode and encodeRow both walk the input through remaining and
 * inputCursor and write through append and appendRepeat, which check the capacity before each
 * write. total holds the bytes produced by the current call. rowsExpandWithin writes nothing: it
 * measures whether packed rows are complete and how far they would expand.
 */
#include "core/fileio/packBitsCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// The longest run one header can describe: 127 for a literal of 128 bytes, 129 for a repeat of
// 128.
constexpr std::int32_t kMaxRun = 128;

// Length of the run of bytes equal to p[0], at most n.
std::int32_t repeatLength(const std::uint8_t *p, std::int32_t n) {
    std::int32_t c = 1;
    while (c < n && p[c] == p[0])
        ++c;
    return c;
}

// Length of the literal that starts at p: up to the first byte (from the second on) that
// equals the byte after it, which begins the next repeat; all n when there is none.
std::int32_t literalLength(const std::uint8_t *p, std::int32_t n) {
    for (std::int32_t i = 1; i + 1 < n; ++i)
        if (p[i] == p[i + 1])
            return i;
    return n;
}

} // namespace

// Leaves total alone, so each caller adds the count itself, unlike appendRepeat, which does its
// own counting. The sum is taken in 64 bits so that it cannot overflow before the comparison.
void PackBitsCodec::append(const std::uint8_t *bytes, std::int32_t count) {
    if (count < 0 || static_cast<std::int64_t>(total) + count > capacity)
        throw std::bad_alloc();
    std::memcpy(outputCursor, bytes, static_cast<std::size_t>(count));
    outputCursor += count;
}

void PackBitsCodec::appendRepeat(std::uint8_t value, std::int32_t count) {
    if (count < 0 || static_cast<std::int64_t>(total) + count > capacity)
        throw std::bad_alloc();
    std::memset(outputCursor, value, static_cast<std::size_t>(count));
    outputCursor += count;
    total += count;
}

void PackBitsCodec::emitHeader(std::uint8_t header) {
    append(&header, 1);
    total += 1;
}

// Returns false for empty input or when a header promises more data than is left; output written
// before that point stays. Too little room for the output throws instead.
bool PackBitsCodec::decode(std::int32_t count, const std::uint8_t *data) {
    if (count <= 0 || data == nullptr)
        return false;
    inputSize = remaining = count;
    inputStart = inputCursor = data;
    total = 0;
    while (remaining > 0) {
        const std::uint8_t header = *inputCursor;
        // 128 is a header without data that produces nothing.
        if (header == 128) {
            consume(1);
        } else if (header > 128) {
            if (remaining < 2)
                return false;
            // Header 255 repeats the next byte twice, 129 repeats it 128 times.
            appendRepeat(inputCursor[1], 257 - header);
            consume(2);
        } else {
            // Header 4 means five literal bytes, so six input bytes must remain, counting the
            // header.
            const std::int32_t c = header + 1;
            if (remaining < c + 1)
                return false;
            append(inputCursor + 1, c);
            total += c;
            consume(c + 1);
        }
    }
    return true;
}

bool PackBitsCodec::rowsExpandWithin(const std::uint8_t *const *rows, const std::int32_t *counts,
                                     std::size_t n, std::int64_t limit) {
    // What a header stands for: the input bytes it and its data take, and the bytes they
    // expand to.
    struct Header {
        std::uint8_t taken;
        std::uint8_t expanded;
    };
    // Both fields fit a byte: the largest values are 129 taken and 128 expanded, for header 127.
    static constexpr auto kHeaders = [] {
        std::array<Header, 256> headers{};
        for (std::int32_t h = 0; h < 256; ++h)
            headers[static_cast<std::size_t>(h)] =
                h < 128 ? Header{static_cast<std::uint8_t>(h + 2), static_cast<std::uint8_t>(h + 1)}
                : h == 128 ? Header{1, 0}
                           : Header{2, static_cast<std::uint8_t>(257 - h)};
        return headers;
    }();
    constexpr std::size_t kSide = 8;
    // Rows are walked in groups of eight, one header per row in each round, until the longest row
    // is done. Unused places in the last group have at and end both zero, so their null pointers
    // are not read.
    for (std::size_t first = 0; first < n; first += kSide) {
        const std::uint8_t *row[kSide] = {};
        std::int64_t at[kSide] = {}, end[kSide] = {}, total[kSide] = {};
        for (std::size_t i = 0; i < kSide && first + i < n; ++i) {
            row[i] = rows[first + i];
            // A count of zero or less makes an empty row, which decode would refuse.
            end[i] = std::max(counts[first + i], 0);
        }
        for (bool walking = true; walking;) {
            walking = false;
            for (std::size_t i = 0; i < kSide; ++i) {
                if (at[i] >= end[i])
                    continue;
                const Header h = kHeaders[row[i][at[i]]];
                at[i] += h.taken;
                total[i] += h.expanded;
                walking = true;
            }
        }
        // A truncated row steps past its end: with 3 bytes and a first header of 5, at becomes 7.
        // Only a row that ends exactly on a header boundary passes.
        for (std::size_t i = 0; i < kSide; ++i)
            if (at[i] != end[i] || total[i] > limit)
                return false;
    }
    return true;
}

// Starts a row: total goes back to zero, while the output cursor stays where it is.
void PackBitsCodec::beginEncode(std::int32_t count, const std::uint8_t *data) {
    inputSize = remaining = count;
    inputStart = inputCursor = data;
    total = 0;
}

// Encodes one repeat or one literal from the input cursor, splitting it where it is longer than
// kMaxRun. At least one byte must remain.
void PackBitsCodec::encodeRun() {
    const std::uint8_t *p = inputCursor;
    // A last single byte is handled first because the comparison below reads p[1].
    if (remaining == 1) {
        emitHeader(0);
        append(p, 1);
        total += 1;
        consume(1);
        return;
    }
    if (p[0] == p[1]) {
        std::int32_t c = repeatLength(p, remaining);
        consume(c);
        // Leaves c between 1 and 128. A repeat of 300 gives two full runs with header 129, and the
        // last 44 get header 213. Header 128, which decodes to nothing, cannot arise.
        for (; c > kMaxRun; c -= kMaxRun) {
            const std::uint8_t run[2] = {129, p[0]};
            append(run, 2);
            total += 2;
        }
        // 257 - c as a byte; a single byte left over is a one-byte literal (header 0).
        const std::uint8_t run[2] = {static_cast<std::uint8_t>(1 - c), p[0]};
        append(run, 2);
        total += 2;
        return;
    }
    std::int32_t n = literalLength(p, remaining);
    consume(n);
    // A literal of 300 goes out as 128, 128 and 44 bytes with headers 127, 127 and 43. p still
    // marks the literal's start, as it was saved before consume.
    for (; n > 0; p += kMaxRun, n -= kMaxRun) {
        const std::int32_t piece = n > kMaxRun ? kMaxRun : n;
        emitHeader(static_cast<std::uint8_t>(piece - 1));
        append(p, piece);
        total += piece;
    }
}

// Returns the packed size, headers included; a count of zero gives 0. The end of the row ends any
// run, so nothing carries over into the next row.
std::int32_t PackBitsCodec::encodeRow(std::int32_t count, const std::uint8_t *data) {
    beginEncode(count, data);
    while (remaining > 0)
        encodeRun();
    return total;
}

} // namespace morvane
