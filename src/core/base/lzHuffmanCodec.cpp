#include "core/base/lzHuffmanCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace morvane {
namespace {

using Codec = LzHuffmanCodec;
constexpr int dicSize = Codec::window;
constexpr int textStart = dicSize + Codec::maxMatch; // first input byte goes here
constexpr int nil = 0;
constexpr int percFlag = 0x8000;
constexpr int literalCountBits = 9;
constexpr int lengthCountBits = 5;
constexpr int positionCountBits = 4;
constexpr int hashBase = 2 * dicSize;
constexpr int literalTableBits = 12;
constexpr int smallTableBits = 8;

// ---------------------------------------------------------------------------------------------
// Encoder

class Encoder {
public:
    Encoder(Codec::EncoderState &s, std::uint8_t **buffer, int *capacity)
        : s_(s), buffer_(buffer), capacity_(capacity) {}

    bool run(const std::uint8_t *input, int inputLength);
    int written() const { return written_; }

private:
    // Match search over the trie of the window.
    void initSlide();
    int child(int q, std::uint8_t c) const;
    void makeChild(int q, std::uint8_t c, int r);
    void split(int old);
    void insertNode();
    void deleteNode();
    void advance(); // next position: slide the window when needed, then insert and search

    // Block coding.
    bool output(int c, int p);
    bool sendBlock();
    int makeTree(int n, std::uint16_t *freq, std::uint8_t *len, std::uint16_t *code);
    void countLengthFreq();
    bool writeSmallLengths(int n, int countBits, int special);
    bool writeLiteralLengths();
    bool putBits(int n, unsigned x);
    bool putByte(std::uint8_t b);

    Codec::EncoderState &s_;
    std::uint8_t **buffer_;
    int *capacity_;
    int written_ = 0;
    std::uint32_t bitBuf_ = 0; // pending bits, right aligned
    int bitCount_ = 0;

    const std::uint8_t *input_ = nullptr;
    int inputLeft_ = 0; // bytes not yet copied into the text buffer
    int remainder_ = 0; // bytes from pos_ to the end of the text read so far
    int pos_ = 0;
    int matchPos_ = 0;
    int matchLen_ = 0;
    int avail_ = 0;

    int blockPos_ = 0;
    int flagPos_ = 0;
    unsigned flagMask_ = 0;
};

void Encoder::initSlide() {
    for (int i = dicSize; i < dicSize + 256; ++i) {
        s_.level[i] = 1;
        s_.position[i] = nil; // roots are never flagged, so position updates stop there
    }
    for (int i = dicSize; i < 2 * dicSize; ++i)
        s_.parent[i] = nil;
    avail_ = 1;
    for (int i = 1; i < dicSize - 1; ++i)
        s_.next[i] = static_cast<std::int16_t>(i + 1);
    s_.next[dicSize - 1] = nil;
    std::fill(std::begin(s_.next) + hashBase, std::end(s_.next), std::int16_t(nil));
}

int Encoder::child(int q, std::uint8_t c) const {
    int r = s_.next[q + 4 * c + hashBase];
    // parent[nil] would be the sentinel; comparing against nil keeps the table read-only.
    while (r != nil && s_.parent[r] != q)
        r = s_.next[r];
    return r;
}

void Encoder::makeChild(int q, std::uint8_t c, int r) {
    const int h = q + 4 * c + hashBase;
    const int t = s_.next[h];
    s_.next[h] = static_cast<std::int16_t>(r);
    s_.next[r] = static_cast<std::int16_t>(t);
    s_.prev[t] = static_cast<std::int16_t>(r);
    s_.prev[r] = static_cast<std::int16_t>(h);
    s_.parent[r] = static_cast<std::int16_t>(q);
    ++s_.childCount[q];
}

void Encoder::split(int old) {
    const int node = avail_;
    avail_ = s_.next[node];
    s_.childCount[node] = 0;
    int t = s_.prev[old];
    s_.prev[node] = static_cast<std::int16_t>(t);
    s_.next[t] = static_cast<std::int16_t>(node);
    t = s_.next[old];
    s_.next[node] = static_cast<std::int16_t>(t);
    s_.prev[t] = static_cast<std::int16_t>(node);
    s_.parent[node] = s_.parent[old];
    s_.level[node] = static_cast<std::uint8_t>(matchLen_);
    s_.position[node] = static_cast<std::uint16_t>(pos_);
    makeChild(node, s_.text[matchPos_ + matchLen_], old);
    makeChild(node, s_.text[pos_ + matchLen_], pos_);
}

// Inserts the string at pos_ and leaves in matchLen_/matchPos_ the longest match against the
// window, taken from the position recorded in the node where the search ends.
void Encoder::insertNode() {
    int q, r;
    if (matchLen_ >= 4) {
        // The string at pos_ shares matchLen_ - 1 bytes with the one after the last match:
        // start from that leaf's ancestor instead of the root.
        --matchLen_;
        r = (matchPos_ + 1) | dicSize;
        while ((q = s_.parent[r]) == nil)
            r = s_.next[r];
        while (s_.level[q] >= matchLen_) {
            r = q;
            q = s_.parent[q];
        }
        // Ancestors learn of the new position lazily: a flagged node has not yet passed its
        // position on to its parent; an update runs up through flagged nodes only.
        int t = q;
        while (s_.position[t] & percFlag) {
            s_.position[t] = static_cast<std::uint16_t>(pos_);
            t = s_.parent[t];
        }
        if (t < dicSize)
            s_.position[t] = static_cast<std::uint16_t>(pos_ | percFlag);
    } else {
        q = s_.text[pos_] + dicSize;
        const std::uint8_t c = s_.text[pos_ + 1];
        if ((r = child(q, c)) == nil) {
            makeChild(q, c, pos_);
            matchLen_ = 1;
            return;
        }
        matchLen_ = 2;
    }
    for (;;) {
        int limit;
        if (r >= dicSize) {
            limit = Codec::maxMatch;
            matchPos_ = r;
        } else {
            limit = s_.level[r];
            matchPos_ = s_.position[r] & ~percFlag;
        }
        if (matchPos_ >= pos_)
            matchPos_ -= dicSize;
        const std::uint8_t *t1 = &s_.text[pos_ + matchLen_];
        const std::uint8_t *t2 = &s_.text[matchPos_ + matchLen_];
        while (matchLen_ < limit) {
            if (*t1 != *t2) {
                split(r);
                return;
            }
            ++matchLen_;
            ++t1;
            ++t2;
        }
        if (matchLen_ >= Codec::maxMatch)
            break;
        s_.position[r] = static_cast<std::uint16_t>(pos_);
        q = r;
        if ((r = child(q, *t1)) == nil) {
            makeChild(q, *t1, pos_);
            return;
        }
        ++matchLen_;
    }
    // A full-length match: the new leaf takes the old one's place; the old leaf keeps a link
    // to its successor so that a later search starting from it finds the tree again.
    int t = s_.prev[r];
    s_.prev[pos_] = static_cast<std::int16_t>(t);
    s_.next[t] = static_cast<std::int16_t>(pos_);
    t = s_.next[r];
    s_.next[pos_] = static_cast<std::int16_t>(t);
    s_.prev[t] = static_cast<std::int16_t>(pos_);
    s_.parent[pos_] = static_cast<std::int16_t>(q);
    s_.parent[r] = nil;
    s_.next[r] = static_cast<std::int16_t>(pos_);
}

// Removes the leaf of the position that is leaving the window (the one numbered pos_).
void Encoder::deleteNode() {
    if (s_.parent[pos_] == nil)
        return;
    int r = s_.prev[pos_];
    int t = s_.next[pos_];
    s_.next[r] = static_cast<std::int16_t>(t);
    s_.prev[t] = static_cast<std::int16_t>(r);
    r = s_.parent[pos_];
    s_.parent[pos_] = nil;
    if (r >= dicSize || --s_.childCount[r] > 1)
        return;
    // r is left with one child: pass r's position on to the flagged ancestors, then splice
    // that child into r's place.
    t = s_.position[r] & ~percFlag;
    if (t >= pos_)
        t -= dicSize;
    int best = t;
    int q = s_.parent[r];
    int u;
    while ((u = s_.position[q]) & percFlag) {
        u &= ~percFlag;
        if (u >= pos_)
            u -= dicSize;
        best = std::max(best, u);
        s_.position[q] = static_cast<std::uint16_t>(best | dicSize);
        q = s_.parent[q];
    }
    if (q < dicSize) {
        if (u >= pos_)
            u -= dicSize;
        best = std::max(best, u);
        s_.position[q] = static_cast<std::uint16_t>(best | dicSize | percFlag);
    }
    const int sole = child(r, s_.text[t + s_.level[r]]);
    t = s_.prev[sole];
    const int after = s_.next[sole];
    s_.next[t] = static_cast<std::int16_t>(after);
    s_.prev[after] = static_cast<std::int16_t>(t);
    t = s_.prev[r];
    s_.next[t] = static_cast<std::int16_t>(sole);
    s_.prev[sole] = static_cast<std::int16_t>(t);
    t = s_.next[r];
    s_.prev[t] = static_cast<std::int16_t>(sole);
    s_.next[sole] = static_cast<std::int16_t>(t);
    s_.parent[sole] = s_.parent[r];
    s_.parent[r] = nil;
    s_.next[r] = static_cast<std::int16_t>(avail_);
    avail_ = r;
}

void Encoder::advance() {
    --remainder_;
    if (++pos_ == 2 * dicSize) {
        std::memmove(&s_.text[0], &s_.text[dicSize], textStart);
        const int n = std::min(inputLeft_, dicSize);
        std::memcpy(&s_.text[textStart], input_, static_cast<std::size_t>(n));
        input_ += n;
        inputLeft_ -= n;
        remainder_ += n;
        pos_ = dicSize;
    }
    deleteNode();
    insertNode();
}

bool Encoder::putByte(std::uint8_t b) {
    if (written_ == *capacity_) {
        if (*capacity_ > INT_MAX - 4096)
            return false;
        const int grown = *capacity_ + 4096;
        void *p = s_.reallocFn(*buffer_, static_cast<std::size_t>(grown));
        if (!p)
            return false; // the caller's block stays as it was and still belongs to it
        *buffer_ = static_cast<std::uint8_t *>(p);
        *capacity_ = grown;
    }
    (*buffer_)[written_++] = b;
    return true;
}

// Writes the low n bits of x (n <= 16), most significant first; only whole bytes go out.
bool Encoder::putBits(int n, unsigned x) {
    bitBuf_ = (bitBuf_ << n) | (x & ((1u << n) - 1));
    bitCount_ += n;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        if (!putByte(static_cast<std::uint8_t>(bitBuf_ >> bitCount_)))
            return false;
    }
    bitBuf_ &= (1u << bitCount_) - 1;
    return true;
}

// Builds the Huffman code of an alphabet of n symbols from freq (which must have room for
// 2n - 1 entries) and returns the root; a root below n means a single symbol of length 0.
int Encoder::makeTree(int n, std::uint16_t *freq, std::uint8_t *len, std::uint16_t *code) {
    std::int16_t *heap = s_.heap;
    int heapSize = 0;
    heap[1] = 0;
    for (int i = 0; i < n; ++i) {
        len[i] = 0;
        if (freq[i])
            heap[++heapSize] = static_cast<std::int16_t>(i);
    }
    if (heapSize < 2) {
        code[heap[1]] = 0;
        return heap[1];
    }
    auto downHeap = [&](int i) {
        const int k = heap[i];
        int j;
        while ((j = 2 * i) <= heapSize) {
            if (j < heapSize && freq[heap[j]] > freq[heap[j + 1]])
                ++j;
            if (freq[k] <= freq[heap[j]])
                break;
            heap[i] = heap[j];
            i = j;
        }
        heap[i] = static_cast<std::int16_t>(k);
    };
    for (int i = heapSize / 2; i >= 1; --i)
        downHeap(i);
    int leaves = 0;
    int avail = n;
    int k;
    do {
        const int i = heap[1];
        if (i < n)
            s_.leafOrder[leaves++] = static_cast<std::int16_t>(i);
        heap[1] = heap[heapSize--];
        downHeap(1);
        const int j = heap[1];
        if (j < n)
            s_.leafOrder[leaves++] = static_cast<std::int16_t>(j);
        k = avail++;
        freq[k] = static_cast<std::uint16_t>(freq[i] + freq[j]);
        heap[1] = static_cast<std::int16_t>(k);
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
bool Encoder::writeSmallLengths(int n, int countBits, int special) {
    while (n > 0 && s_.smallLen[n - 1] == 0)
        --n;
    if (!putBits(countBits, static_cast<unsigned>(n)))
        return false;
    int i = 0;
    while (i < n) {
        const int k = s_.smallLen[i++];
        const bool ok =
            k <= 6 ? putBits(3, static_cast<unsigned>(k)) : putBits(k - 3, (1u << (k - 3)) - 2);
        if (!ok)
            return false;
        if (i == special) {
            while (i < 6 && s_.smallLen[i] == 0)
                ++i;
            if (!putBits(2, static_cast<unsigned>(i - 3) & 3))
                return false;
        }
    }
    return true;
}

bool Encoder::writeLiteralLengths() {
    int n = Codec::literalSymbols;
    while (n > 0 && s_.literalLen[n - 1] == 0)
        --n;
    if (!putBits(literalCountBits, static_cast<unsigned>(n)))
        return false;
    auto sym = [&](int c) { return putBits(s_.smallLen[c], s_.smallCode[c]); };
    int i = 0;
    while (i < n) {
        const int k = s_.literalLen[i++];
        bool ok;
        if (k == 0) {
            int count = 1;
            while (i < n && s_.literalLen[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) {
                ok = sym(0) && (count == 1 || sym(0));
            } else if (count <= 18) {
                ok = sym(1) && putBits(4, static_cast<unsigned>(count - 3));
            } else if (count == 19) {
                ok = sym(0) && sym(1) && putBits(4, 15);
            } else {
                ok = sym(2) && putBits(literalCountBits, static_cast<unsigned>(count - 20));
            }
        } else {
            ok = sym(k + 2);
        }
        if (!ok)
            return false;
    }
    return true;
}

bool Encoder::sendBlock() {
    int root = makeTree(Codec::literalSymbols, s_.literalFreq, s_.literalLen, s_.literalCode);
    const unsigned size = s_.literalFreq[root];
    if (!putBits(16, size))
        return false;
    if (root >= Codec::literalSymbols) {
        countLengthFreq();
        const int lroot = makeTree(Codec::lengthSymbols, s_.lengthFreq, s_.smallLen, s_.smallCode);
        const bool ok = lroot >= Codec::lengthSymbols
                            ? writeSmallLengths(Codec::lengthSymbols, lengthCountBits, 3)
                            : putBits(lengthCountBits, 0) &&
                                  putBits(lengthCountBits, static_cast<unsigned>(lroot));
        if (!ok || !writeLiteralLengths())
            return false;
    } else if (!putBits(lengthCountBits, 0) || !putBits(lengthCountBits, 0) ||
               !putBits(literalCountBits, 0) ||
               !putBits(literalCountBits, static_cast<unsigned>(root))) {
        return false;
    }
    root = makeTree(Codec::positionSymbols, s_.positionFreq, s_.smallLen, s_.smallCode);
    const bool ok = root >= Codec::positionSymbols
                        ? writeSmallLengths(Codec::positionSymbols, positionCountBits, -1)
                        : putBits(positionCountBits, 0) &&
                              putBits(positionCountBits, static_cast<unsigned>(root));
    if (!ok)
        return false;

    int pos = 0;
    unsigned flags = 0;
    for (unsigned i = 0; i < size; ++i) {
        if (i % 8 == 0)
            flags = s_.block[pos++];
        else
            flags <<= 1;
        if (flags & 0x80) {
            const int c = s_.block[pos++] + 256;
            const unsigned p = (unsigned(s_.block[pos]) << 8) | s_.block[pos + 1];
            pos += 2;
            const int bits = p ? 32 - __builtin_clz(p) : 0;
            if (!putBits(s_.literalLen[c], s_.literalCode[c]) ||
                !putBits(s_.smallLen[bits], s_.smallCode[bits]) ||
                (bits > 1 && !putBits(bits - 1, p)))
                return false;
        } else {
            const int c = s_.block[pos++];
            if (!putBits(s_.literalLen[c], s_.literalCode[c]))
                return false;
        }
    }
    std::fill_n(s_.literalFreq, Codec::literalSymbols, std::uint16_t(0));
    std::fill_n(s_.positionFreq, Codec::positionSymbols, std::uint16_t(0));
    return true;
}

// Adds a literal (c < 256) or a match (c = length + 253, p = distance - 1) to the block.
bool Encoder::output(int c, int p) {
    if ((flagMask_ >>= 1) == 0) {
        flagMask_ = 0x80;
        if (blockPos_ >= Codec::blockBufferSize - 24) {
            if (!sendBlock())
                return false;
            blockPos_ = 0;
        }
        flagPos_ = blockPos_++;
        s_.block[flagPos_] = 0;
    }
    s_.block[blockPos_++] = static_cast<std::uint8_t>(c);
    ++s_.literalFreq[c];
    if (c >= 256) {
        s_.block[flagPos_] |= static_cast<std::uint8_t>(flagMask_);
        s_.block[blockPos_++] = static_cast<std::uint8_t>(p >> 8);
        s_.block[blockPos_++] = static_cast<std::uint8_t>(p);
        ++s_.positionFreq[p ? 32 - __builtin_clz(unsigned(p)) : 0];
    }
    return true;
}

bool Encoder::run(const std::uint8_t *input, int inputLength) {
    std::fill_n(s_.literalFreq, Codec::literalSymbols, std::uint16_t(0));
    std::fill_n(s_.positionFreq, Codec::positionSymbols, std::uint16_t(0));
    std::fill(std::begin(s_.childCount), std::end(s_.childCount), std::uint16_t(0));
    initSlide();
    // The whole buffer starts as spaces so that bytes past the input compare the same way
    // on every run.
    std::memset(s_.text, ' ', sizeof s_.text);
    const int first = std::min(inputLength, dicSize);
    if (first > 0)
        std::memcpy(&s_.text[textStart], input, static_cast<std::size_t>(first));
    input_ = input + first;
    inputLeft_ = inputLength - first;
    remainder_ = first;

    matchLen_ = 0;
    pos_ = textStart;
    insertNode();
    matchLen_ = std::min(matchLen_, remainder_);
    while (remainder_ > 0) {
        int lastLen = matchLen_;
        const int lastPos = matchPos_;
        advance();
        matchLen_ = std::min(matchLen_, remainder_);
        if (matchLen_ > lastLen || lastLen < Codec::minMatch) {
            if (!output(s_.text[pos_ - 1], 0))
                return false;
        } else {
            if (!output(lastLen + 256 - Codec::minMatch, (pos_ - lastPos - 2) & (dicSize - 1)))
                return false;
            while (--lastLen > 0)
                advance();
            matchLen_ = std::min(matchLen_, remainder_);
        }
    }
    return sendBlock() && putBits(16, 0);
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
// more tree nodes than an m-symbol code can have.
bool makeTable(int m, const std::uint8_t *len, int tableBits, std::uint16_t *table,
               std::uint16_t *left, std::uint16_t *right) {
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
    std::fill_n(table, tableSize, std::uint16_t(0));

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
            std::fill(table + start[l], table + nextCode, static_cast<std::uint16_t>(ch));
        } else {
            unsigned k = start[l];
            std::uint16_t *p = &table[k >> jut];
            for (int i = l - tableBits; i != 0; --i) {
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
    // Symbol and code length in one entry, so that most codes take a single lookup.
    void fillFastTable() {
        for (unsigned i = 0; i < (1u << literalTableBits); ++i) {
            const unsigned c = s_.literalTable[i];
            s_.literalFast[i] = c < unsigned(Codec::literalSymbols)
                                    ? c | (std::uint32_t(s_.literalLen[c]) << 16)
                                    : c;
        }
    }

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
        std::fill_n(s_.literalTable, 1u << literalTableBits, static_cast<std::uint16_t>(c));
        fillFastTable();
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
    if (!makeTable(m, s_.literalLen, literalTableBits, s_.literalTable, s_.literalLeft,
                   s_.literalRight))
        return false;
    fillFastTable();
    return true;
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
