#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The compressed stream of the stored files: a sliding-dictionary coder (2048-byte window,
// matches of 3..255 bytes at distances 1..2048) whose output is sent in blocks, each with
// static canonical Huffman codes of its own. The stream carries neither its compressed nor
// its expanded length; callers store both beside it.
//
// The encoder output is a stored format: for a given input it always writes the same bytes.
// Matches are found through hash chains of the window searched to a bounded depth, with
// one-step lazy matching (a match is put off when the next position starts a longer one). The
// codes are cut into blocks where their statistics change, as far as that makes the stream
// shorter, so each block's codes fit its part of the data.
class LzHuffmanCodec {
public:
    static constexpr int window = 2048;
    static constexpr int minMatch = 3;
    static constexpr int maxMatch = 255;
    static constexpr int literalSymbols = 509; // 0..255 bytes, 256..508 lengths 3..255
    static constexpr int positionSymbols = 12; // bit length of (distance - 1)
    static constexpr int lengthSymbols = 19;   // code-length code
    static constexpr int hashBits = 13;
    // Codes gathered before they are cut into blocks: the count of a block, and so every
    // frequency, fits in 16 bits.
    static constexpr int bufferCodes = 32768;
    // Blocks are cut at multiples of this many codes, where the statistics change.
    static constexpr int segmentCodes = 1024;
    static constexpr int segments = bufferCodes / segmentCodes;

    // Contract of the C library's realloc: (old buffer, new capacity) -> new buffer, or null
    // with the old buffer left as it was.
    using ReallocFn = void *(*)(void *buffer, std::size_t newCapacity);

    // Working state of one compression (about 240 KB; build it on the heap). Every call
    // initialises what it uses, so the object needs no clearing and may be reused.
    struct EncoderState {
        ReallocFn reallocFn = nullptr;

        // Hash chains: the latest position of each 3-byte hash, and for every position of
        // the window the previous one with the same hash (ring indexed by position).
        std::int32_t head[1 << hashBits];
        std::int32_t chain[window];

        // The codes gathered: a byte or length symbol, and for a length the distance - 1;
        // and how often each symbol occurs in each segment of them.
        std::uint16_t blockSymbol[bufferCodes];
        std::uint16_t blockDistance[bufferCodes];
        std::uint16_t segmentLiteralFreq[segments][literalSymbols];
        std::uint16_t segmentPositionFreq[segments][positionSymbols];
        // The block being written.
        std::uint16_t literalFreq[2 * literalSymbols - 1];
        std::uint16_t positionFreq[2 * positionSymbols - 1];
        std::uint16_t lengthFreq[2 * lengthSymbols - 1];
        std::uint8_t literalLen[literalSymbols];
        std::uint16_t literalCode[literalSymbols];
        std::uint8_t smallLen[lengthSymbols]; // code-length code, then the position code
        std::uint16_t smallCode[lengthSymbols];
        // Scratch of the Huffman construction.
        std::uint32_t heap[literalSymbols + 1];
        std::int16_t left[2 * literalSymbols - 1];
        std::int16_t right[2 * literalSymbols - 1];
        std::uint8_t depth[2 * literalSymbols - 1];
        std::int16_t leafOrder[literalSymbols];
    };

    // Working state of one expansion (about 20 KB).
    struct DecoderState {
        std::uint8_t literalLen[literalSymbols];
        std::uint8_t smallLen[lengthSymbols]; // code-length code, then the position code
        std::uint32_t literalFast[4096];      // symbol | code length << 16, or a tree node
        std::uint16_t smallTable[256];
        std::uint16_t literalLeft[2 * literalSymbols - 1];
        std::uint16_t literalRight[2 * literalSymbols - 1];
        std::uint16_t smallLeft[2 * lengthSymbols - 1];
        std::uint16_t smallRight[2 * lengthSymbols - 1];
        std::uint8_t positionLen[positionSymbols];
        std::uint16_t positionTable[256];
        std::uint16_t positionLeft[2 * positionSymbols - 1];
        std::uint16_t positionRight[2 * positionSymbols - 1];
    };

    // Compresses inputLength bytes into *buffer (capacity *capacity bytes), growing it through
    // state.reallocFn by 4096 bytes whenever it is full; *buffer and *capacity then follow the
    // new block and the caller owns whatever block *buffer names at the end, also on failure.
    // Returns the number of bytes written; -2 when reallocFn is not set (nothing written);
    // -1 when the buffer cannot grow, the arguments are unusable or an exception occurred.
    static int encode(EncoderState &state, const std::uint8_t *input, int inputLength,
                      std::uint8_t **buffer, int *capacity);

    // Expands a stream into exactly outputLength bytes. Returns 0 on success; -2 when the
    // stream is corrupt (a code table that does not fit, a count or run beyond its alphabet,
    // a symbol outside its alphabet); -1 when the arguments are unusable or an exception
    // occurred. Input shorter than needed reads as if it went on with zero bits. Never
    // reads or writes outside the given buffers.
    static int decode(DecoderState &state, const std::uint8_t *input, int inputLength,
                      std::uint8_t *output, int outputLength);
};

} // namespace morvane
