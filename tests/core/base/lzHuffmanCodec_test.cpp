#include "core/base/lzHuffmanCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

void *plainRealloc(void *p, std::size_t n) {
    return std::realloc(p, n);
}

// Compresses with a buffer that starts at `initialCapacity` bytes, as the callers do.
int compress(const Bytes &in, Bytes &out, int initialCapacity = 65536) {
    auto state = std::make_unique<LzHuffmanCodec::EncoderState>();
    state->reallocFn = plainRealloc;
    auto *buf = static_cast<std::uint8_t *>(std::malloc(std::size_t(initialCapacity)));
    int cap = initialCapacity;
    const int n = LzHuffmanCodec::encode(*state, in.data(), int(in.size()), &buf, &cap);
    if (n > 0)
        out.assign(buf, buf + n);
    std::free(buf);
    return n;
}

int expand(const Bytes &stream, Bytes &out, int length) {
    auto state = std::make_unique<LzHuffmanCodec::DecoderState>();
    out.assign(std::size_t(length), 0xCD);
    return LzHuffmanCodec::decode(*state, stream.data(), int(stream.size()), out.data(), length);
}

// Writes fields most significant bit first, as the stream does; only whole bytes count.
struct BitWriter {
    Bytes bytes;
    unsigned acc = 0;
    int n = 0;
    BitWriter &put(int bits, unsigned v) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++n == 8) {
                bytes.push_back(std::uint8_t(acc));
                acc = 0;
                n = 0;
            }
        }
        return *this;
    }
    BitWriter &put(const char *code) {
        for (; *code; ++code)
            put(1, *code == '1');
        return *this;
    }
};

TEST(LzHuffmanCodec, KnownStreams) {
    Bytes out;
    EXPECT_EQ(compress({}, out), 8);
    EXPECT_EQ(out, Bytes(8, 0));
    EXPECT_EQ(compress({0x41}, out), 8);
    EXPECT_EQ(out, (Bytes{0x00, 0x01, 0x00, 0x00, 0x04, 0x10, 0x00, 0x00}));
}

// A run of 300 equal bytes: one literal, then a 255-byte and a 44-byte match at distance 1.
// The expected stream is written field by field from the block layout.
TEST(LzHuffmanCodec, RunIsOneLiteralThenCappedMatches) {
    BitWriter w;
    w.put(16, 3); // codes in the block
    // Code-length code: lengths of symbols 0..4 = 0 0 1 2 2, no zeros after symbol 2.
    w.put(5, 5).put(3, 0).put(3, 0).put(3, 1).put(2, 0).put(3, 2).put(3, 2);
    // Literal/length lengths: 'x' (120) and length 255 (508) get 2 bits, length 44 (297) 1.
    // Code-length codes: zero run of 20+ "0", length 1 "10", length 2 "11".
    w.put(9, 509);
    w.put("0").put(9, 120 - 20).put("11");
    w.put("0").put(9, 176 - 20).put("10");
    w.put("0").put(9, 210 - 20).put("11");
    w.put(4, 0).put(4, 0); // position code: the single symbol 0 (distance 1)
    w.put("10").put("11").put("0");
    w.put(16, 0);

    Bytes out;
    ASSERT_GT(compress(Bytes(300, 'x'), out), 0);
    EXPECT_EQ(out, w.bytes);
}

// Planar 8-bit layer content, row by row: paper white, a gradient, brushed texture and noise
// in zones of 500 x 300 pixels.
Bytes paintedLayer(std::size_t n, std::size_t width = 4000) {
    Bytes b(n);
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t x = i % width, y = i / width;
        const std::size_t zone = ((x / 500) + (y / 300)) % 4;
        b[i] = zone == 0   ? 255
               : zone == 1 ? std::uint8_t((x + y) / 16)
               : zone == 2 ? std::uint8_t(124 + rng() % 9)
                           : std::uint8_t(rng());
    }
    return b;
}

struct SizeCase {
    std::string name;
    Bytes data;
    // What the encoder wrote before its match search became hash chains (a trie of the
    // window): the stream may not grow past it.
    std::size_t earlierSize;
};

std::vector<SizeCase> sizeCases() {
    std::mt19937 rng(7);
    auto random = [&](std::size_t n, int range) {
        Bytes b(n);
        for (auto &v : b)
            v = std::uint8_t(rng() % unsigned(range));
        return b;
    };
    auto image = [&](std::size_t n) { // flat areas, gradients and noise, as in layers
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t zone = (i / 5000) % 3;
            b[i] = zone == 0 ? 200 : zone == 1 ? std::uint8_t(i / 37) : std::uint8_t(rng());
        }
        return b;
    };
    auto periodic = [&](std::size_t n, std::size_t period) {
        Bytes seed = random(period, 256), b(n);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = seed[i % period];
        return b;
    };
    auto skewed = [&] { // Fibonacci frequencies push Huffman depths past 16
        Bytes b;
        unsigned a = 1, c = 1;
        for (int sym = 0; sym < 20; ++sym) {
            b.insert(b.end(), a, std::uint8_t(sym * 13));
            const unsigned t = a + c;
            a = c;
            c = t;
        }
        std::shuffle(b.begin(), b.end(), rng);
        return b;
    };
    auto allValues = [] {
        Bytes b;
        for (int r = 0; r < 3; ++r)
            for (int v = 0; v < 256; ++v)
                b.push_back(std::uint8_t(v));
        return b;
    };
    // Runs of every length from 1 to 300 in turn, each of the next byte value.
    auto runLengths = [] {
        Bytes b;
        for (int len = 1; len <= 300; ++len)
            b.insert(b.end(), std::size_t(len), std::uint8_t(len));
        return b;
    };
    // A random chunk repeated at a distance of exactly the window, with a few bytes changed
    // so that matches end at every length near the longest.
    auto windowEcho = [&] {
        Bytes b = random(6000, 256);
        for (std::size_t i = 2048; i < b.size(); ++i)
            b[i] = b[i - 2048];
        for (std::size_t i = 2048 + 254; i < b.size(); i += 257)
            b[i] ^= 0x55;
        return b;
    };
    std::vector<SizeCase> cases = {
        {"empty", {}, 8},
        {"one byte", {0x20}, 8},
        {"two bytes", {1, 2}, 9},
        {"spaces", Bytes(1000, ' '), 14}, // equal to the dictionary's initial fill
        {"run 300", Bytes(300, 9), 13},
        {"run 100000", Bytes(100000, 0), 61},
        {"runs of every length", runLengths(), 811},
        {"random 200000", random(200000, 256), 201145},
        {"four symbols", random(70000, 4), 20960},
        {"all values", allValues(), 307},
        {"period 2047", periodic(20000, 2047), 2241},
        {"period 2049", periodic(20000, 2049), 20005},
        {"window echo", windowEcho(), 6010},
        {"image 1 MB", image(1 << 20), 371557},
        {"painted layer 1 MB", paintedLayer(1 << 20), 474771},
        {"skewed", skewed(), 6975},
    };
    // Lengths around a match, the window, a block of codes and a page.
    const Bytes layer = paintedLayer(70000);
    struct Length {
        std::size_t n, randomSize, layerSize;
    };
    const Length lengths[] = {
        {3, 13, 8},
        {4, 15, 10},
        {254, 301, 11},
        {255, 302, 11},
        {256, 303, 11},
        {257, 301, 11},
        {2047, 2088, 973},
        {2048, 2087, 973},
        {2049, 2090, 973},
        {2303, 2347, 974},
        {2304, 2348, 974},
        {16383, 16514, 7323},
        {16384, 16508, 7323},
        {16385, 16510, 7323},
        {65535, 65950, 29400},
        {65536, 65948, 29402},
        {65537, 65953, 29402},
    };
    for (const Length &l : lengths) {
        cases.push_back({"random " + std::to_string(l.n), random(l.n, 256), l.randomSize});
        cases.push_back({"layer " + std::to_string(l.n), Bytes(layer.begin(), layer.begin() + l.n),
                         l.layerSize});
    }
    return cases;
}

TEST(LzHuffmanCodec, RoundTripsNoLargerThanBefore) {
    for (const auto &c : sizeCases()) {
        SCOPED_TRACE(c.name);
        Bytes stream, back;
        const int n = compress(c.data, stream);
        ASSERT_GT(n, 0);
        ASSERT_EQ(expand(stream, back, int(c.data.size())), 0);
        EXPECT_TRUE(back == c.data);
        EXPECT_LE(std::size_t(n), c.earlierSize);
        // The same bytes always give the same stream, whatever the starting buffer.
        Bytes again;
        ASSERT_EQ(compress(c.data, again, 0), n);
        EXPECT_TRUE(again == stream);
    }
}

// Bytes of two kinds one after the other inside one buffer of codes: the codes are cut where
// the kind changes, so the whole costs little more than the two parts packed apart.
TEST(LzHuffmanCodec, CodesFollowTheirPartOfTheData) {
    std::mt19937 rng(11);
    Bytes low(12000), high(12000);
    for (auto &v : low)
        v = std::uint8_t(rng() % 16);
    for (auto &v : high)
        v = std::uint8_t(240 + rng() % 16);
    Bytes both = low;
    both.insert(both.end(), high.begin(), high.end());
    Bytes a, b, whole, back;
    ASSERT_GT(compress(low, a), 0);
    ASSERT_GT(compress(high, b), 0);
    ASSERT_GT(compress(both, whole), 0);
    // One code for both would spend a fifth bit on every byte (1500 bytes more).
    EXPECT_LT(whole.size(), a.size() + b.size() + 200);
    ASSERT_EQ(expand(whole, back, int(both.size())), 0);
    EXPECT_TRUE(back == both);
}

// Data repeating with a period of the whole window can only be matched 2048 bytes back.
TEST(LzHuffmanCodec, MatchesReachTheWholeWindow) {
    std::mt19937 rng(9);
    Bytes seed(2048), data(40000);
    for (auto &v : seed)
        v = std::uint8_t(rng());
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = seed[i % seed.size()];
    Bytes stream, back;
    ASSERT_GT(compress(data, stream), 0);
    EXPECT_LT(stream.size(), seed.size() + 512);
    ASSERT_EQ(expand(stream, back, int(data.size())), 0);
    EXPECT_TRUE(back == data);
}

TEST(LzHuffmanCodec, CompressesRepetitiveData) {
    Bytes stream;
    ASSERT_GT(compress(Bytes(1 << 20, 0x7F), stream), 0);
    EXPECT_LT(stream.size(), 6000u);
}

void *failingRealloc(void *, std::size_t) {
    return nullptr;
}

TEST(LzHuffmanCodec, EncoderFailures) {
    auto state = std::make_unique<LzHuffmanCodec::EncoderState>();
    Bytes in(5000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::uint8_t(i * i >> 3); // compresses to far more than 16 bytes
    auto *buf = static_cast<std::uint8_t *>(std::malloc(16));
    int cap = 16;
    buf[0] = 0xAB;
    // No growth function: nothing happens.
    EXPECT_EQ(LzHuffmanCodec::encode(*state, in.data(), int(in.size()), &buf, &cap), -2);
    EXPECT_EQ(buf[0], 0xAB);
    // A buffer that cannot grow: failure, and the caller's block is still its own.
    state->reallocFn = failingRealloc;
    EXPECT_EQ(LzHuffmanCodec::encode(*state, in.data(), int(in.size()), &buf, &cap), -1);
    EXPECT_EQ(cap, 16);
    std::free(buf);
    // No buffer at all and no way to get one.
    std::uint8_t *none = nullptr;
    int zero = 0;
    EXPECT_EQ(LzHuffmanCodec::encode(*state, in.data(), int(in.size()), &none, &zero), -1);
    EXPECT_EQ(none, nullptr);
}

// Streams built by hand for the decoder.
struct StreamCase {
    const char *name;
    Bytes stream;
    int length;
    int result;
    std::string output; // checked when result is 0
};

// A block of one code whose three code tables each name a single symbol.
BitWriter &singleSymbolBlock(BitWriter &w, unsigned count, unsigned literal, unsigned position) {
    return w.put(16, count)
        .put(5, 0)
        .put(5, 0)
        .put(9, 0)
        .put(9, literal)
        .put(4, 0)
        .put(4, position);
}

std::vector<StreamCase> decoderCases() {
    std::vector<StreamCase> cases;
    {
        // Block 1: the literal 'A'. Block 2: a 4-byte match at distance 3, reaching back
        // before the first byte (spaces) and over bytes it writes itself.
        BitWriter w;
        singleSymbolBlock(w, 1, 'A', 0);
        singleSymbolBlock(w, 1, 4 + 253, 2).put(1, 0); // position symbol 2: d = 2 + 1 bit
        cases.push_back({"match before the start", w.put(16, 0).bytes, 5, 0, "A  A "});
    }
    {
        // A match longer than the output that is left stops at the end of the output.
        BitWriter w;
        singleSymbolBlock(w, 2, 'z', 0);
        cases.push_back({"literal block", w.put(16, 0).bytes, 2, 0, "zz"});
        BitWriter m;
        singleSymbolBlock(m, 1, 255 + 253, 0);
        cases.push_back({"match clipped to output", m.put(16, 0).bytes, 7, 0, "       "});
    }
    cases.push_back({"missing input reads as zero bits", {}, 4, 0, std::string(4, '\0')});
    {
        // Code-length code: every symbol is 3 (length 1); three literal codes of length 1
        // overfill the 4096-entry table.
        BitWriter w;
        w.put(16, 1).put(5, 0).put(5, 3).put(9, 3);
        cases.push_back({"short codes past the table", w.put(16, 0).bytes, 1, -2, ""});
    }
    {
        BitWriter w;
        w.put(16, 1).put(5, 20);
        cases.push_back({"code-length count above 19", w.put(32, 0).bytes, 1, -2, ""});
        BitWriter s;
        s.put(16, 1).put(5, 0).put(5, 19);
        cases.push_back({"code-length symbol above 18", s.put(32, 0).bytes, 1, -2, ""});
    }
    {
        BitWriter w;
        w.put(16, 1).put(5, 0).put(5, 0).put(9, 510);
        cases.push_back({"literal count above 509", w.put(32, 0).bytes, 1, -2, ""});
        BitWriter s;
        s.put(16, 1).put(5, 0).put(5, 0).put(9, 0).put(9, 509);
        cases.push_back({"literal symbol above 508", s.put(32, 0).bytes, 1, -2, ""});
    }
    {
        // Every code-length symbol is 2 (a run of 20 + 9 bits zeros): 531 zeros overrun.
        BitWriter w;
        w.put(16, 1).put(5, 0).put(5, 2).put(9, 509).put(9, 511);
        cases.push_back({"zero run past the alphabet", w.put(32, 0).bytes, 1, -2, ""});
    }
    {
        BitWriter w;
        singleSymbolBlock(w, 1, 'a', 0);
        BitWriter p;
        p.put(16, 1).put(5, 0).put(5, 0).put(9, 0).put(9, 'a').put(4, 13);
        cases.push_back({"position count above 12", p.put(32, 0).bytes, 1, -2, ""});
        BitWriter q;
        q.put(16, 1).put(5, 0).put(5, 0).put(9, 0).put(9, 'a').put(4, 0).put(4, 12);
        cases.push_back({"position symbol above 11", q.put(32, 0).bytes, 1, -2, ""});
    }
    {
        // A code-length length of 17 (3 ones, 10 ones, a zero) is longer than any code.
        BitWriter w;
        w.put(16, 1).put(5, 1).put(14, 0x3FFE);
        cases.push_back({"code length above 16", w.put(32, 0).bytes, 1, -2, ""});
    }
    return cases;
}

TEST(LzHuffmanCodec, DecodesHandBuiltStreams) {
    for (const auto &c : decoderCases()) {
        SCOPED_TRACE(c.name);
        Bytes out;
        ASSERT_EQ(expand(c.stream, out, c.length), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
        }
    }
}

TEST(LzHuffmanCodec, CorruptStreamsStayInsideTheOutput) {
    // Damaged copies of a real stream: whatever the result, nothing outside the output
    // changes (the sanitizers watch the reads).
    Bytes data(40000);
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t((i / 100) ^ (rng() % 4));
    Bytes stream;
    ASSERT_GT(compress(data, stream), 0);
    auto state = std::make_unique<LzHuffmanCodec::DecoderState>();
    for (int trial = 0; trial < 200; ++trial) {
        Bytes bad = stream;
        for (int k = 0; k < 4; ++k)
            bad[rng() % bad.size()] ^= std::uint8_t(1u << (rng() % 8));
        bad.resize(bad.size() - rng() % 64);
        Bytes out(data.size() + 16, 0x5A);
        const int r = LzHuffmanCodec::decode(*state, bad.data(), int(bad.size()), out.data(),
                                             int(data.size()));
        EXPECT_TRUE(r == 0 || r == -2);
        for (std::size_t i = data.size(); i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0x5A);
        }
    }
}

TEST(LzHuffmanCodec, RejectsUnusableArguments) {
    auto state = std::make_unique<LzHuffmanCodec::DecoderState>();
    std::uint8_t b[4] = {};
    EXPECT_EQ(LzHuffmanCodec::decode(*state, b, -1, b, 4), -1);
    EXPECT_EQ(LzHuffmanCodec::decode(*state, b, 4, b, -1), -1);
    EXPECT_EQ(LzHuffmanCodec::decode(*state, b, 4, nullptr, 4), -1);
    EXPECT_EQ(LzHuffmanCodec::decode(*state, nullptr, 0, b, 0), 0);
}

} // namespace
} // namespace morvane
