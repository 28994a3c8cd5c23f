#include "core/fileio/packBitsCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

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

bool PackBitsCodec::decode(std::int32_t count, const std::uint8_t *data) {
    if (count <= 0 || data == nullptr)
        return false;
    inputSize = remaining = count;
    inputStart = inputCursor = data;
    total = 0;
    while (remaining > 0) {
        const std::uint8_t header = *inputCursor;
        if (header == 128) {
            consume(1);
        } else if (header > 128) {
            if (remaining < 2)
                return false;
            appendRepeat(inputCursor[1], 257 - header);
            consume(2);
        } else {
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

std::int64_t PackBitsCodec::expandedLength(std::int32_t count, const std::uint8_t *data) {
    std::int64_t at = 0, total = 0;
    while (at < count) {
        const std::uint8_t header = data[at];
        if (header < 128) {
            at += header + 2;
            total += header + 1;
        } else if (header > 128) {
            at += 2;
            total += 257 - header;
        } else {
            ++at;
        }
    }
    return at == std::max(count, 0) ? total : -1;
}

void PackBitsCodec::beginEncode(std::int32_t count, const std::uint8_t *data) {
    inputSize = remaining = count;
    inputStart = inputCursor = data;
    total = 0;
}

void PackBitsCodec::encodeRun() {
    const std::uint8_t *p = inputCursor;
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
    for (; n > 0; p += kMaxRun, n -= kMaxRun) {
        const std::int32_t piece = n > kMaxRun ? kMaxRun : n;
        emitHeader(static_cast<std::uint8_t>(piece - 1));
        append(p, piece);
        total += piece;
    }
}

std::int32_t PackBitsCodec::encodeRow(std::int32_t count, const std::uint8_t *data) {
    beginEncode(count, data);
    while (remaining > 0)
        encodeRun();
    return total;
}

} // namespace morvane
