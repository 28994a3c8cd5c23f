#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The run-length scheme of PSD channel rows. A header byte n is followed by data:
//   0..127    copy the next n + 1 bytes;
//   128       nothing (the byte is skipped);
//   129..255  repeat the next byte 257 - n times.
// The codec works on one caller's buffer in and one out and owns neither. One object serves
// every row of a channel: set the output members before each row, then decode or encode.
class PackBitsCodec final {
public:
    // Decodes count bytes at data into the output. False when count is not positive, data is
    // none, or the input ends inside a run (a truncated row: nothing is read past the input
    // and the bytes before that run stay decoded). A row that expands past the capacity
    // throws std::bad_alloc before that run is written. The output length is total.
    bool decode(std::int32_t count, const std::uint8_t *data);

    // Whether each of n rows (counts[i] bytes at rows[i]; 0 or less for an empty row) ends on
    // a run and expands to at most limit bytes, found from the run headers alone: nothing is
    // written, and a damaged row is found before any row is expanded. The rows' headers are
    // walked several rows side by side, so that the walks overlap.
    static bool rowsExpandWithin(const std::uint8_t *const *rows, const std::int32_t *counts,
                                 std::size_t n, std::int64_t limit);

    // Sets the input to a row of count bytes and total to 0 before encodeRun is called.
    void beginEncode(std::int32_t count, const std::uint8_t *data);
    // Encodes and consumes the next run of the input (remaining must be at least 1). Equal
    // byte pairs are always written as repeats, so the output never exceeds twice the input
    // and an output buffer of twice the row always suffices.
    void encodeRun();
    // Encodes a whole row into the output; the compressed length (also in total).
    std::int32_t encodeRow(std::int32_t count, const std::uint8_t *data);

    // Copies count bytes to the output cursor; throws std::bad_alloc when total + count would
    // exceed the capacity. The caller adds count to total.
    void append(const std::uint8_t *bytes, std::int32_t count);

    // Points the output at a buffer of capacity bytes and empties it.
    void setOutput(std::uint8_t *buffer, std::int32_t size) {
        outputStart = outputCursor = buffer;
        capacity = size;
        total = 0;
    }

    std::int32_t inputSize = 0;
    const std::uint8_t *inputStart = nullptr;
    std::int32_t remaining = 0;
    const std::uint8_t *inputCursor = nullptr;
    std::int32_t total = 0;
    std::int32_t capacity = 0;
    std::uint8_t *outputStart = nullptr;
    std::uint8_t *outputCursor = nullptr;

private:
    void appendRepeat(std::uint8_t value, std::int32_t count);
    void emitHeader(std::uint8_t header);
    void consume(std::int32_t n) {
        inputCursor += n;
        remaining -= n;
    }
};

} // namespace morvane
