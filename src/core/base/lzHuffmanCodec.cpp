#include "core/base/lzHuffmanCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

namespace morvane {
namespace {

using Codec = LzHuffmanCodec;
constexpr int literalCountBits = 9;
constexpr int lengthCountBits = 5;
constexpr int positionCountBits = 4;
constexpr int literalTableBits = 12;
constexpr int smallTableBits = 8;

// ---------------------------------------------------------------------------------------------
// Encoder

// How hard the match search tries: a chain is followed at most maxChain steps, a quarter of
// that when the match put off already reaches goodLength.
constexpr int maxChain = 64;
constexpr int goodLength = 32;
// Older than any position of a window: ends every chain.
constexpr std::int32_t noPosition = INT32_MIN;
// What a cut must save (in 1/4096 bits) to be made: a block more costs time to write and read.
constexpr std::uint64_t splitBias = std::uint64_t{64} << 12;

std::uint32_t load32(const std::uint8_t *p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint64_t load64(const std::uint8_t *p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Equal leading bytes of a and b, at most limit (a + limit must be readable; b lies before a).
int commonLength(const std::uint8_t *a, const std::uint8_t *b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
        const std::uint64_t x = load64(a + n) ^ load64(b + n);
        if (x != 0)
            return n + (__builtin_ctzll(x) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// log2(x) in 1/4096 bits for 0 < x < 2^24: the exponent, and the first 8 bits of the mantissa
// through a table (integers, so the estimate and the stream never depend on the build).
struct Log2Table {
    std::uint16_t v[256];
    Log2Table() {
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<std::uint16_t>(std::lround(std::log2(1.0 + i / 256.0) * 4096.0));
    }
};
const Log2Table log2Table;

std::uint64_t log2Fixed(std::uint32_t x) {
    const int e = 31 - __builtin_clz(x);
    const std::uint32_t m = e >= 8 ? x >> (e - 8) : x << (8 - e);
    return (static_cast<std::uint64_t>(e) << 12) + log2Table.v[m & 255];
}

// Estimated bits (in 1/4096) of two blocks: one whose symbols occur `seg` times, and the
// same joined to an open block (`open` + `seg` times). A block costs the entropy of its
// literal/length and position codes and its code tables as a rough count of their fields (a
// used symbol's length, a run of unused ones). The extra bits of the positions are left out:
// they are the same however the codes are cut.
struct BlockCosts {
    std::uint64_t alone;
    std::uint64_t joined;
};

class CostSum {
public:
    void add(std::uint32_t f) {
        if (f == 0) {
            ++zeros_;
            return;
        }
        closeRun();
        header_ += 4;
        total_ += f;
        sum_ += f * log2Fixed(f);
    }
    // The entropy so far, then a new alphabet with the same header count.
    void endAlphabet() {
        bits_ += total_ ? total_ * log2Fixed(static_cast<std::uint32_t>(total_)) - sum_ : 0;
        total_ = sum_ = 0;
        zeros_ = 0;
    }
    std::uint64_t bits() const { return bits_ + (header_ << 12); }

private:
    void closeRun() {
        header_ += zeros_ == 0 ? 0 : zeros_ <= 2 ? 3 * zeros_ : zeros_ <= 18 ? 7 : 12;
        zeros_ = 0;
    }
    std::uint64_t bits_ = 0, total_ = 0, sum_ = 0, header_ = 60;
    std::uint32_t zeros_ = 0;
};

BlockCosts blockCosts(const std::uint16_t *openLit, const std::uint16_t *openPos,
                      const std::uint16_t *segLit, const std::uint16_t *segPos) {
    CostSum alone, joined;
    for (int c = 0; c < Codec::literalSymbols; ++c) {
        alone.add(segLit[c]);
        joined.add(std::uint32_t{openLit[c]} + segLit[c]);
    }
    alone.endAlphabet();
    joined.endAlphabet();
    for (int b = 0; b < Codec::positionSymbols; ++b) {
        alone.add(segPos[b]);
        joined.add(std::uint32_t{openPos[b]} + segPos[b]);
    }
    alone.endAlphabet();
    joined.endAlphabet();
    return {alone.bits(), joined.bits()};
}

class Encoder {
public:
    Encoder(Codec::EncoderState &s, std::uint8_t **buffer, int *capacity)
        : s_(s), buffer_(buffer), capacity_(capacity) {}

    bool run(const std::uint8_t *input, int inputLength);
    int written() const { return written_; }

private:
    // Match search over the hash chains of the window.
    std::uint32_t hashAt(int pos) const {
        const std::uint8_t *p = input_ + pos;
        const std::uint32_t v =
            pos + 4 <= length_ ? load32(p) & 0xFFFFFF
                               : p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        return (v * 2654435761u) >> (32 - Codec::hashBits);
    }
    // Adds pos (with at least minMatch bytes from it) to its chain.
    void insert(int pos, std::uint32_t hash) {
        std::int32_t &h = s_.head[hash];
        s_.chain[pos & (Codec::window - 1)] = h;
        h = pos;
    }
    void insert(int pos) { insert(pos, hashAt(pos)); }
    // The longest match at pos (whose hash is given) longer than `longer` (0 when there is
    // none); ties go to the nearest. pos is not yet in the chains.
    int longestMatch(int pos, std::uint32_t hash, int longer, int &distance) const;

    // Block coding. output() adds a literal (c < 256) or a match (c = length + 253,
    // p = distance - 1) to the buffer.
    bool output(int c, int p) {
        if (blockCount_ == Codec::bufferCodes && !sendBuffer())
            return false;
        const int segment = blockCount_ / Codec::segmentCodes;
        s_.blockSymbol[blockCount_] = static_cast<std::uint16_t>(c);
        s_.blockDistance[blockCount_] = static_cast<std::uint16_t>(p);
        ++blockCount_;
        ++s_.segmentLiteralFreq[segment][c];
        if (c >= 256)
            ++s_.segmentPositionFreq[segment][p ? 32 - __builtin_clz(unsigned(p)) : 0];
        return true;
    }
    [[gnu::noinline]] bool sendBuffer();
    bool sendBlock(int first, int end);
    int makeTree(int n, std::uint16_t *freq, std::uint8_t *len, std::uint16_t *code);
    void countLengthFreq();
    void writeSmallLengths(int n, int countBits, int special);
    void writeLiteralLengths();
    bool reserve(std::int64_t bytes);
    void putBits(int n, unsigned x);
    // putBits into room already reserved: whole 32-bit words go out at once.
    void putBitsReserved(int n, unsigned x) {
        bitBuf_ = (bitBuf_ << n) | x;
        bitCount_ += n;
        if (bitCount_ >= 32) {
            bitCount_ -= 32;
            const std::uint32_t word =
                __builtin_bswap32(static_cast<std::uint32_t>(bitBuf_ >> bitCount_));
            std::memcpy(*buffer_ + written_, &word, 4);
            written_ += 4;
        }
    }

    Codec::EncoderState &s_;
    std::uint8_t **buffer_;
    int *capacity_;
    int written_ = 0;
    std::uint64_t bitBuf_ = 0; // pending bits in the low bitCount_ bits
    int bitCount_ = 0;

    const std::uint8_t *input_ = nullptr;
    int length_ = 0;
    int blockCount_ = 0;
};

int Encoder::longestMatch(int pos, std::uint32_t hash, int longer, int &distance) const {
    std::int32_t cand = s_.head[hash];
    const int lowest = pos - Codec::window;
    if (cand < lowest)
        return 0;
    const int limit = std::min(Codec::maxMatch, length_ - pos);
    if (limit <= longer || limit < Codec::minMatch)
        return 0;
    const std::uint8_t *cur = input_ + pos;
    int best = std::max(longer, Codec::minMatch - 1);
    int found = 0;
    int steps = longer >= goodLength ? maxChain / 4 : maxChain;
    for (; cand >= lowest && steps-- > 0; cand = s_.chain[cand & (Codec::window - 1)]) {
        const std::uint8_t *m = input_ + cand;
        // The byte that would make the match longer, then the first ones (other strings
        // share a hash).
        if (m[best] != cur[best] || m[0] != cur[0] || m[1] != cur[1])
            continue;
        const int n = commonLength(cur, m, limit);
        if (n > best) {
            best = n;
            found = n;
            distance = pos - cand;
            if (n >= limit)
                break;
        }
    }
    return found;
}

bool Encoder::reserve(std::int64_t bytes) {
    while (std::int64_t{written_} + bytes > *capacity_) {
        if (*capacity_ > INT_MAX - 4096)
            return false;
        const int grown = *capacity_ + 4096;
        void *p = s_.reallocFn(*buffer_, static_cast<std::size_t>(grown));
        if (!p)
            return false; // the caller's block stays as it was and still belongs to it
        *buffer_ = static_cast<std::uint8_t *>(p);
        *capacity_ = grown;
    }
    return true;
}

// Writes the low n bits of x (n <= 16), most significant first, into room already reserved;
// only whole bytes go out.
void Encoder::putBits(int n, unsigned x) {
    bitBuf_ = (bitBuf_ << n) | (x & ((1u << n) - 1));
    bitCount_ += n;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        (*buffer_)[written_++] = static_cast<std::uint8_t>(bitBuf_ >> bitCount_);
    }
}

// Builds the Huffman code of an alphabet of n symbols from freq (which must have room for
// 2n - 1 entries) and returns the root; a root below n means a single symbol of length 0.
int Encoder::makeTree(int n, std::uint16_t *freq, std::uint8_t *len, std::uint16_t *code) {
    // Heap entries carry their frequency above their node number, so that the heap compares
    // them without looking the frequencies up; only the frequencies are compared.
    std::uint32_t *heap = s_.heap;
    const auto entry = [&](int node) { return std::uint32_t{freq[node]} << 16 | unsigned(node); };
    int heapSize = 0;
    heap[1] = 0;
    for (int i = 0; i < n; ++i) {
        len[i] = 0;
        if (freq[i])
            heap[++heapSize] = entry(i);
    }
    if (heapSize < 2) {
        const int only = static_cast<int>(heap[1] & 0xFFFF);
        code[only] = 0;
        return only;
    }
    auto downHeap = [&](int i) {
        const std::uint32_t k = heap[i];
        int j;
        while ((j = 2 * i) <= heapSize) {
            if (j < heapSize && (heap[j] >> 16) > (heap[j + 1] >> 16))
                ++j;
            if ((k >> 16) <= (heap[j] >> 16))
                break;
            heap[i] = heap[j];
            i = j;
        }
        heap[i] = k;
    };
    for (int i = heapSize / 2; i >= 1; --i)
        downHeap(i);
    int leaves = 0;
    int avail = n;
    int k;
    do {
        const int i = static_cast<int>(heap[1] & 0xFFFF);
        if (i < n)
            s_.leafOrder[leaves++] = static_cast<std::int16_t>(i);
        heap[1] = heap[heapSize--];
        downHeap(1);
        const int j = static_cast<int>(heap[1] & 0xFFFF);
        if (j < n)
            s_.leafOrder[leaves++] = static_cast<std::int16_t>(j);
        k = avail++;
        freq[k] = static_cast<std::uint16_t>(freq[i] + freq[j]);
        heap[1] = entry(k);
        downHeap(1);
        s_.left[k] = static_cast<std::int16_t>(i);
        s_.right[k] = static_cast<std::int16_t>(j);
    } while (heapSize > 1);

    // Depths: children always carry smaller numbers than their parent.
    int lenCount[17] = {};
    s_.depth[k] = 0;
    for (int node = k; node >= n; --node) {
        const std::uint8_t d = static_cast<std::uint8_t>(std::min(s_.depth[node] + 1, 16));
        s_.depth[s_.left[node]] = d;
        s_.depth[s_.right[node]] = d;
    }
    for (int i = 0; i < leaves; ++i)
        ++lenCount[s_.depth[s_.leafOrder[i]]];
    // Limit to 16 bits: trade one 16-bit code for splitting the longest shorter one.
    unsigned cum = 0;
    for (int i = 16; i > 0; --i)
        cum += static_cast<unsigned>(lenCount[i]) << (16 - i);
    while (cum != (1u << 16)) {
        --lenCount[16];
        for (int i = 15; i > 0; --i) {
            if (lenCount[i] != 0) {
                --lenCount[i];
                lenCount[i + 1] += 2;
                break;
            }
        }
        --cum;
    }
    int next = 0;
    for (int i = 16; i > 0; --i)
        for (int c = lenCount[i]; c > 0; --c)
            len[s_.leafOrder[next++]] = static_cast<std::uint8_t>(i);

    // Canonical codes.
    std::uint16_t start[18];
    start[1] = 0;
    for (int i = 1; i <= 16; ++i)
        start[i + 1] = static_cast<std::uint16_t>((start[i] + lenCount[i]) << 1);
    for (int i = 0; i < n; ++i)
        code[i] = start[len[i]]++;
    return k;
}

void Encoder::countLengthFreq() {
    std::fill(std::begin(s_.lengthFreq), std::end(s_.lengthFreq), std::uint16_t(0));
    int n = Codec::literalSymbols;
    while (n > 0 && s_.literalLen[n - 1] == 0)
        --n;
    int i = 0;
    while (i < n) {
        const int k = s_.literalLen[i++];
        if (k == 0) {
            int count = 1;
            while (i < n && s_.literalLen[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) {
                s_.lengthFreq[0] = static_cast<std::uint16_t>(s_.lengthFreq[0] + count);
            } else if (count <= 18) {
                ++s_.lengthFreq[1];
            } else if (count == 19) {
                ++s_.lengthFreq[0];
                ++s_.lengthFreq[1];
            } else {
                ++s_.lengthFreq[2];
            }
        } else {
            ++s_.lengthFreq[k + 2];
        }
    }
}

// Lengths of the code-length code or the position code: 3 bits below 7, else unary. After
// the symbol numbered special - 1, two bits give the zero lengths that follow it (up to 3).
void Encoder::writeSmallLengths(int n, int countBits, int special) {
    while (n > 0 && s_.smallLen[n - 1] == 0)
        --n;
    putBits(countBits, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const int k = s_.smallLen[i++];
        if (k <= 6)
            putBits(3, static_cast<unsigned>(k));
        else
            putBits(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && s_.smallLen[i] == 0)
                ++i;
            putBits(2, static_cast<unsigned>(i - 3) & 3);
        }
    }
}

void Encoder::writeLiteralLengths() {
    int n = Codec::literalSymbols;
    while (n > 0 && s_.literalLen[n - 1] == 0)
        --n;
    putBits(literalCountBits, static_cast<unsigned>(n));
    auto sym = [&](int c) { putBits(s_.smallLen[c], s_.smallCode[c]); };
    int i = 0;
    while (i < n) {
        const int k = s_.literalLen[i++];
        if (k != 0) {
            sym(k + 2);
            continue;
        }
        int count = 1;
        while (i < n && s_.literalLen[i] == 0) {
            ++i;
            ++count;
        }
        if (count <= 2) {
            sym(0);
            if (count == 2)
                sym(0);
        } else if (count <= 18) {
            sym(1);
            putBits(4, static_cast<unsigned>(count - 3));
        } else if (count == 19) {
            sym(0);
            sym(1);
            putBits(4, 15);
        } else {
            sym(2);
            putBits(literalCountBits, static_cast<unsigned>(count - 20));
        }
    }
}

// Writes the codes first..end - 1 of the buffer as one block whose counts are in literalFreq
// and positionFreq.
bool Encoder::sendBlock(int first, int end) {
    // Room for the block's head: its count and three code tables, at most 16 + 254 + 12734 +
    // 160 bits.
    if (!reserve(2048))
        return false;
    int root = makeTree(Codec::literalSymbols, s_.literalFreq, s_.literalLen, s_.literalCode);
    putBits(16, s_.literalFreq[root]);
    if (root >= Codec::literalSymbols) {
        countLengthFreq();
        const int lroot = makeTree(Codec::lengthSymbols, s_.lengthFreq, s_.smallLen, s_.smallCode);
        if (lroot >= Codec::lengthSymbols) {
            writeSmallLengths(Codec::lengthSymbols, lengthCountBits, 3);
        } else {
            putBits(lengthCountBits, 0);
            putBits(lengthCountBits, static_cast<unsigned>(lroot));
        }
        writeLiteralLengths();
    } else {
        putBits(lengthCountBits, 0);
        putBits(lengthCountBits, 0);
        putBits(literalCountBits, 0);
        putBits(literalCountBits, static_cast<unsigned>(root));
    }
    root = makeTree(Codec::positionSymbols, s_.positionFreq, s_.smallLen, s_.smallCode);
    if (root >= Codec::positionSymbols) {
        writeSmallLengths(Codec::positionSymbols, positionCountBits, -1);
    } else {
        putBits(positionCountBits, 0);
        putBits(positionCountBits, static_cast<unsigned>(root));
    }

    // The codes take a known number of bits: room for all of them first, so that the loop
    // writes without checking.
    std::int64_t bits = bitCount_;
    for (int c = 0; c < Codec::literalSymbols; ++c)
        bits += std::int64_t{s_.literalFreq[c]} * s_.literalLen[c];
    for (int b = 0; b < Codec::positionSymbols; ++b)
        bits += std::int64_t{s_.positionFreq[b]} * (s_.smallLen[b] + std::max(b - 1, 0));
    if (!reserve(bits / 8))
        return false;
    for (int i = first; i < end; ++i) {
        const int c = s_.blockSymbol[i];
        putBitsReserved(s_.literalLen[c], s_.literalCode[c]);
        if (c >= 256) {
            const unsigned p = s_.blockDistance[i];
            const int b = p ? 32 - __builtin_clz(p) : 0;
            putBitsReserved(s_.smallLen[b], s_.smallCode[b]);
            if (b > 1)
                putBitsReserved(b - 1, p & ((1u << (b - 1)) - 1));
        }
    }
    // Whole bytes of what is left, as putBits leaves them.
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        (*buffer_)[written_++] = static_cast<std::uint8_t>(bitBuf_ >> bitCount_);
    }
    return true;
}

// Cuts the gathered codes into blocks and writes them. Segment by segment, the next segment
// joins the open block when the two cost less as one block (by the estimate) than apart, and
// otherwise starts the next block.
bool Encoder::sendBuffer() {
    const int segmentCount = (blockCount_ + Codec::segmentCodes - 1) / Codec::segmentCodes;
    std::uint16_t *lit = s_.literalFreq;
    std::uint16_t *pos = s_.positionFreq;
    std::fill_n(lit, Codec::literalSymbols, std::uint16_t(0));
    std::fill_n(pos, Codec::positionSymbols, std::uint16_t(0));
    std::uint64_t openCost =
        blockCosts(lit, pos, s_.segmentLiteralFreq[0], s_.segmentPositionFreq[0]).alone;
    std::copy_n(s_.segmentLiteralFreq[0], Codec::literalSymbols, lit);
    std::copy_n(s_.segmentPositionFreq[0], Codec::positionSymbols, pos);
    int first = 0;
    for (int k = 1; k < segmentCount; ++k) {
        const std::uint16_t *segLit = s_.segmentLiteralFreq[k];
        const std::uint16_t *segPos = s_.segmentPositionFreq[k];
        const BlockCosts costs = blockCosts(lit, pos, segLit, segPos);
        if (costs.joined <= openCost + costs.alone + splitBias) {
            for (int c = 0; c < Codec::literalSymbols; ++c)
                lit[c] = static_cast<std::uint16_t>(lit[c] + segLit[c]);
            for (int b = 0; b < Codec::positionSymbols; ++b)
                pos[b] = static_cast<std::uint16_t>(pos[b] + segPos[b]);
            openCost = costs.joined;
            continue;
        }
        if (!sendBlock(first, k * Codec::segmentCodes))
            return false;
        std::copy_n(segLit, Codec::literalSymbols, lit);
        std::copy_n(segPos, Codec::positionSymbols, pos);
        openCost = costs.alone;
        first = k * Codec::segmentCodes;
    }
    if (!sendBlock(first, blockCount_))
        return false;
    for (int k = 0; k < segmentCount; ++k) {
        std::fill_n(s_.segmentLiteralFreq[k], Codec::literalSymbols, std::uint16_t(0));
        std::fill_n(s_.segmentPositionFreq[k], Codec::positionSymbols, std::uint16_t(0));
    }
    blockCount_ = 0;
    return true;
}

bool Encoder::run(const std::uint8_t *input, int inputLength) {
    for (int k = 0; k < Codec::segments; ++k) {
        std::fill_n(s_.segmentLiteralFreq[k], Codec::literalSymbols, std::uint16_t(0));
        std::fill_n(s_.segmentPositionFreq[k], Codec::positionSymbols, std::uint16_t(0));
    }
    std::fill(std::begin(s_.head), std::end(s_.head), noPosition);
    input_ = input;
    length_ = inputLength;
    blockCount_ = 0;

    // One-step lazy matching: the match found at pos - 1 (pendingLength, 0 for none) is
    // taken unless pos starts a longer one, which then waits in its place.
    int pendingLength = 0, pendingDistance = 0;
    bool pendingByte = false; // the byte at pos - 1 is not yet sent
    int pos = 0;
    while (pos < length_) {
        int length = 0, distance = 0;
        if (pos + Codec::minMatch <= length_) {
            const std::uint32_t hash = hashAt(pos);
            length = longestMatch(pos, hash, pendingLength, distance);
            insert(pos, hash);
        }
        if (pendingLength >= Codec::minMatch && length == 0) {
            if (!output(pendingLength + 256 - Codec::minMatch, pendingDistance - 1))
                return false;
            const int end = pos - 1 + pendingLength;
            const int lastInsert = std::min(end, length_ - Codec::minMatch + 1);
            for (int q = pos + 1; q < lastInsert; ++q)
                insert(q);
            pos = end;
            pendingLength = 0;
            pendingByte = false;
            continue;
        }
        if (pendingByte && !output(input_[pos - 1], 0))
            return false;
        pendingByte = true;
        pendingLength = length;
        pendingDistance = distance;
        ++pos;
    }
    if (pendingByte && !output(input_[pos - 1], 0))
        return false;
    if (!sendBuffer() || !reserve(8))
        return false;
    putBits(16, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Decoder

class BitReader {
public:
    BitReader(const std::uint8_t *p, int n) : p_(p), end_(p + n) { refill(); }

    // At least 56 bits are valid after a refill; bits past the input are zeros.
    void refill() {
        if (end_ - p_ >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p_, 8);
            v = __builtin_bswap64(v);
            buf_ |= v >> bits_;
            p_ += (63 - bits_) >> 3;
            bits_ |= 56;
        } else {
            while (bits_ <= 56) {
                const std::uint64_t b = p_ < end_ ? *p_++ : 0;
                buf_ |= b << (56 - bits_);
                bits_ += 8;
            }
        }
    }
    unsigned peek(int n) const { return static_cast<unsigned>(buf_ >> (64 - n)); }
    std::uint64_t window() const { return buf_; }
    void skip(int n) {
        buf_ <<= n;
        bits_ -= n;
    }
    unsigned get(int n) {
        if (n == 0)
            return 0;
        const unsigned v = peek(n);
        skip(n);
        return v;
    }

private:
    const std::uint8_t *p_;
    const std::uint8_t *end_;
    std::uint64_t buf_ = 0; // valid bits from the top
    int bits_ = 0;
};

// Builds a lookup table of 2^tableBits entries for the canonical code given by len; codes
// longer than tableBits continue in a tree whose nodes are numbered from m upward. Fails on
// a code whose short codes run past the table, that collides with another code or that needs
// more tree nodes than an m-symbol code can have. A table of 32-bit entries holds each short
// code's length beside its symbol (symbol | length << 16), so that most codes take a single
// lookup; tree nodes stand in it as plain numbers.
template <typename Entry>
bool makeTable(int m, const std::uint8_t *len, int tableBits, Entry *table, std::uint16_t *left,
               std::uint16_t *right) {
    constexpr int lengthShift = sizeof(Entry) > 2 ? 16 : 0;
    std::uint16_t count[17] = {};
    std::uint16_t weight[17];
    std::uint16_t start[18];
    for (int i = 0; i < m; ++i)
        ++count[len[i]];
    start[1] = 0;
    for (int i = 1; i <= 16; ++i)
        start[i + 1] = static_cast<std::uint16_t>(start[i] + (count[i] << (16 - i)));
    const int jut = 16 - tableBits;
    for (int i = 1; i <= tableBits; ++i) {
        start[i] = static_cast<std::uint16_t>(start[i] >> jut);
        weight[i] = static_cast<std::uint16_t>(1u << (tableBits - i));
    }
    for (int i = tableBits + 1; i <= 16; ++i)
        weight[i] = static_cast<std::uint16_t>(1u << (16 - i));
    const unsigned tableSize = 1u << tableBits;
    std::fill_n(table, tableSize, Entry(0));

    unsigned avail = static_cast<unsigned>(m);
    const unsigned nodeEnd = 2u * static_cast<unsigned>(m) - 1;
    const unsigned mask = 1u << (15 - tableBits);
    for (int ch = 0; ch < m; ++ch) {
        const int l = len[ch];
        if (l == 0)
            continue;
        const unsigned nextCode = unsigned(start[l]) + weight[l];
        if (l <= tableBits) {
            if (nextCode > tableSize)
                return false;
            const auto entry = static_cast<Entry>(ch | (lengthShift ? l << lengthShift : 0));
            std::fill(table + start[l], table + nextCode, entry);
        } else {
            unsigned k = start[l];
            Entry &first = table[k >> jut];
            if (first == 0) {
                if (avail >= nodeEnd)
                    return false;
                left[avail] = right[avail] = 0;
                first = static_cast<Entry>(avail++);
            } else if ((first & 0xFFFF) < unsigned(m)) {
                return false; // a shorter code is a prefix of this one
            }
            std::uint16_t *p = (k & mask) ? &right[first] : &left[first];
            k <<= 1;
            for (int i = l - tableBits - 1; i != 0; --i) {
                if (*p == 0) {
                    if (avail >= nodeEnd)
                        return false;
                    left[avail] = right[avail] = 0;
                    *p = static_cast<std::uint16_t>(avail++);
                } else if (*p < m) {
                    return false; // a shorter code is a prefix of this one
                }
                p = (k & mask) ? &right[*p] : &left[*p];
                k <<= 1;
            }
            *p = static_cast<std::uint16_t>(ch);
        }
        start[l] = static_cast<std::uint16_t>(nextCode);
    }
    return true;
}

class Decoder {
public:
    Decoder(Codec::DecoderState &s, const std::uint8_t *in, int inLen) : s_(s), bits_(in, inLen) {}
    int run(std::uint8_t *out, int outLen);

private:
    bool readSmallLengths(std::uint8_t *len, int m, int countBits, int special,
                          std::uint16_t *table, std::uint16_t *left, std::uint16_t *right);
    bool readLiteralLengths();
    bool readBlockHeader();
    static unsigned walk(unsigned e, unsigned m, std::uint64_t bitsAfterTable,
                         const std::uint16_t *left, const std::uint16_t *right) {
        while (e >= m) {
            e = (bitsAfterTable >> 63) ? right[e] : left[e];
            bitsAfterTable <<= 1;
        }
        return e;
    }
    unsigned decodeSmall(const std::uint16_t *table, const std::uint8_t *len, unsigned m,
                         const std::uint16_t *left, const std::uint16_t *right) {
        unsigned e = table[bits_.peek(smallTableBits)];
        if (e >= m)
            e = walk(e, m, bits_.window() << smallTableBits, left, right);
        bits_.skip(len[e]);
        return e;
    }

    Codec::DecoderState &s_;
    BitReader bits_;
};

bool Decoder::readSmallLengths(std::uint8_t *len, int m, int countBits, int special,
                               std::uint16_t *table, std::uint16_t *left, std::uint16_t *right) {
    bits_.refill();
    const int n = static_cast<int>(bits_.get(countBits));
    if (n == 0) {
        const unsigned c = bits_.get(countBits);
        if (c >= unsigned(m))
            return false;
        std::fill_n(len, m, std::uint8_t(0));
        std::fill_n(table, 1u << smallTableBits, static_cast<std::uint16_t>(c));
        return true;
    }
    if (n > m)
        return false;
    int i = 0;
    while (i < n) {
        bits_.refill();
        int c = static_cast<int>(bits_.peek(3));
        if (c == 7) {
            bits_.skip(3);
            while (bits_.peek(1)) {
                if (++c > 16)
                    return false;
                bits_.skip(1);
            }
            bits_.skip(1);
        } else {
            bits_.skip(3);
        }
        len[i++] = static_cast<std::uint8_t>(c);
        if (i == special) {
            int z = static_cast<int>(bits_.get(2));
            while (--z >= 0)
                len[i++] = 0; // i stays below 6 <= m
        }
    }
    while (i < m)
        len[i++] = 0;
    return makeTable(m, len, smallTableBits, table, left, right);
}

bool Decoder::readLiteralLengths() {
    constexpr int m = Codec::literalSymbols;
    bits_.refill();
    const int n = static_cast<int>(bits_.get(literalCountBits));
    if (n == 0) {
        const unsigned c = bits_.get(literalCountBits);
        if (c >= unsigned(m))
            return false;
        std::fill_n(s_.literalLen, m, std::uint8_t(0));
        std::fill_n(s_.literalFast, 1u << literalTableBits, c);
        return true;
    }
    if (n > m)
        return false;
    int i = 0;
    while (i < n) {
        bits_.refill();
        const unsigned c = decodeSmall(s_.smallTable, s_.smallLen, Codec::lengthSymbols,
                                       s_.smallLeft, s_.smallRight);
        if (c <= 2) {
            const int run = c == 0   ? 1
                            : c == 1 ? static_cast<int>(bits_.get(4)) + 3
                                     : static_cast<int>(bits_.get(literalCountBits)) + 20;
            if (run > m - i)
                return false;
            std::fill_n(s_.literalLen + i, run, std::uint8_t(0));
            i += run;
        } else {
            s_.literalLen[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    std::fill(s_.literalLen + i, s_.literalLen + m, std::uint8_t(0));
    return makeTable(m, s_.literalLen, literalTableBits, s_.literalFast, s_.literalLeft,
                     s_.literalRight);
}

bool Decoder::readBlockHeader() {
    return readSmallLengths(s_.smallLen, Codec::lengthSymbols, lengthCountBits, 3, s_.smallTable,
                            s_.smallLeft, s_.smallRight) &&
           readLiteralLengths() &&
           readSmallLengths(s_.positionLen, Codec::positionSymbols, positionCountBits, -1,
                            s_.positionTable, s_.positionLeft, s_.positionRight);
}

int Decoder::run(std::uint8_t *out, int outLen) {
    constexpr unsigned m = Codec::literalSymbols;
    // The hot loop works on a local copy of the bit reader so that it stays in registers
    // (stores to the output could alias a member); the copy goes back for block headers.
    BitReader br = bits_;
    int r = 0;
    unsigned blockLeft = 0;
    while (r < outLen) {
        br.refill();
        if (blockLeft == 0) {
            blockLeft = br.get(16);
            bits_ = br;
            if (!readBlockHeader())
                return -2;
            br = bits_;
            br.refill();
        }
        blockLeft = (blockLeft - 1) & 0xFFFF;
        const std::uint32_t e = s_.literalFast[br.peek(literalTableBits)];
        unsigned c = e & 0xFFFF;
        if (c < m) {
            br.skip(static_cast<int>(e >> 16));
        } else {
            c = walk(c, m, br.window() << literalTableBits, s_.literalLeft, s_.literalRight);
            br.skip(s_.literalLen[c]);
        }
        if (c < 256) {
            out[r++] = static_cast<std::uint8_t>(c);
            // Two more literals fit in the bits left from this refill (56 - 3 * 16 >= 0).
            for (int more = 0; more < 2; ++more) {
                if (blockLeft == 0 || r == outLen)
                    break;
                const std::uint32_t e2 = s_.literalFast[br.peek(literalTableBits)];
                if ((e2 & 0xFFFF) >= 256)
                    break;
                br.skip(static_cast<int>(e2 >> 16));
                --blockLeft;
                out[r++] = static_cast<std::uint8_t>(e2);
            }
            continue;
        }
        int length = static_cast<int>(c) - (256 - Codec::minMatch);
        unsigned d = s_.positionTable[br.peek(smallTableBits)];
        if (d >= unsigned(Codec::positionSymbols))
            d = walk(d, Codec::positionSymbols, br.window() << smallTableBits, s_.positionLeft,
                     s_.positionRight);
        br.skip(s_.positionLen[d]);
        if (d > 1)
            d = (1u << (d - 1)) + br.get(static_cast<int>(d) - 1);
        const int distance = static_cast<int>(d) + 1;
        length = std::min(length, outLen - r);
        // Before the first byte the dictionary holds spaces.
        while (length > 0 && r < distance) {
            out[r++] = ' ';
            --length;
        }
        std::uint8_t *dst = out + r;
        const std::uint8_t *src = dst - distance;
        r += length;
        if (distance == 1) {
            std::memset(dst, *src, static_cast<std::size_t>(length));
            continue;
        }
        if (distance >= 8 && length > 0 && outLen - r >= 8) {
            // Whole 8-byte steps may run past the match into output that is written later.
            do {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
                length -= 8;
            } while (length > 0);
            continue;
        }
        if (distance >= 8) {
            while (length >= 8) {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
                length -= 8;
            }
        }
        while (length-- > 0)
            *dst++ = *src++;
    }
    return 0;
}

} // namespace

int LzHuffmanCodec::encode(EncoderState &state, const std::uint8_t *input, int inputLength,
                           std::uint8_t **buffer, int *capacity) {
    if (!state.reallocFn)
        return -2;
    if (!buffer || !capacity || inputLength < 0 || (inputLength > 0 && !input) || *capacity < 0 ||
        (*capacity > 0 && !*buffer))
        return -1;
    try {
        Encoder encoder(state, buffer, capacity);
        if (!encoder.run(input, inputLength))
            return -1;
        return encoder.written();
    } catch (...) {
        return -1;
    }
}

int LzHuffmanCodec::decode(DecoderState &state, const std::uint8_t *input, int inputLength,
                           std::uint8_t *output, int outputLength) {
    if (inputLength < 0 || outputLength < 0 || (inputLength > 0 && !input) ||
        (outputLength > 0 && !output))
        return -1;
    try {
        Decoder decoder(state, input, inputLength);
        return decoder.run(output, outputLength);
    } catch (...) {
        return -1;
    }
}

} // namespace morvane
