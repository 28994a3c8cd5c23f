/*
 * Holds the PackBits codec to hand-written byte strings, to a second decoder written here, and to
 * its own decoder. Rows are packed by encode and unpacked by both modelDecode and the codec, so a
 * mistake shared by the codec's two directions still shows against the model. Both encodeRow and
 * decode write into the buffer given by setOutput, and the length comes from encodeRow's result or
 * from codec.total. The last test builds random packed rows and compares the static
 * rowsExpandWithin with decoding them one by one.
 */
#include "core/fileio/packBitsCodec.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(const Bytes &row) {
    // Two bytes for each input byte is the most the tests allow a packed row; the extra two keep
    // the buffer from being empty for an empty row.
    Bytes out(row.size() * 2 + 2);
    PackBitsCodec codec;
    codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
    // The returned count cuts off the spare room, so comparisons see packed bytes only.
    out.resize(static_cast<std::size_t>(
        codec.encodeRow(static_cast<std::int32_t>(row.size()), row.data())));
    return out;
}

// The scheme as plainly as it can be written: the reference the codec is held to.
Bytes modelDecode(const Bytes &in) {
    Bytes out;
    // Expects whole runs, as encode produces them: nothing here checks that the bytes a header
    // announces are present.
    for (std::size_t i = 0; i < in.size();) {
        const std::uint8_t n = in[i++];
        if (n < 128) {
            // i is already past the header, so a header of 2 copies in[i] to in[i + 2] and then
            // steps on by 3.
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
            i += n + 1u;
        } else if (n > 128) {
            // A header of 0xFE gives 257 - 254 = 3 copies of the next byte. A header of exactly
            // 128 enters neither branch and adds nothing.
            out.insert(out.end(), 257u - n, in[i++]);
        }
    }
    return out;
}

Bytes repeated(std::size_t n, std::uint8_t value) {
    return Bytes(n, value);
}

// No two neighbours are equal, so the encoder finds no repeats and has to use literal runs.
Bytes alternating(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i & 1);
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PackBitsCodec, EncodesTheKnownRows) {
    // A run covers at most 128 bytes. 130 repeats split into 0x81 (257 - 129 = 128 copies) and
    // 0xFF (2 copies). With 129, one byte is left over, and a repeat of one has no header, so it
    // becomes a literal with header 0x00.
    const struct {
        const char *what;
        Bytes row;
        Bytes expected;
    } cases[] = {
        {"literal", {1, 2, 3}, {0x02, 1, 2, 3}},
        {"literal then pair", {1, 2, 3, 3}, {0x01, 1, 2, 0xFF, 3}},
        {"130 repeats", repeated(130, 7), {0x81, 7, 0xFF, 7}},
        {"129 repeats leave a one-byte literal", repeated(129, 7), {0x81, 7, 0x00, 7}},
        {"single byte", {9}, {0x00, 9}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encode(c.row), c.expected) << c.what;

    // 128 literals fit one run: header 0x7F and 128 bytes, 129 in all. One more byte opens a
    // second run, so the size is 129 + 2 = 131, with the new header at 129 and the last value, 128
    // & 1 = 0, at 130.
    const Bytes long128 = encode(alternating(128));
    ASSERT_EQ(long128.size(), 129u);
    EXPECT_EQ(long128[0], 0x7F);
    const Bytes long129 = encode(alternating(129));
    ASSERT_EQ(long129.size(), 131u);
    EXPECT_EQ(long129[0], 0x7F);
    EXPECT_EQ(long129[129], 0x00);
    EXPECT_EQ(long129[130], 0);
}

TEST(PackBitsCodec, RowsSurviveEncodingAndStayWithinTwiceTheirLength) {
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(1000);
    for (auto &b : noise)
        b = static_cast<std::uint8_t>(random());
    Bytes lowNoise(777);
    // Three values only, so short repeats and short literals keep interrupting each other.
    for (auto &b : lowNoise)
        b = static_cast<std::uint8_t>(random() % 3);
    const Bytes rows[] = {
        {5},
        {5, 5},
        {5, 6},
        repeated(128, 1),
        repeated(256, 1),
        repeated(257, 1),
        alternating(255),
        alternating(256),
        concat({alternating(127), repeated(3, 9), alternating(200)}),
        concat({repeated(2, 4), {1}, repeated(2, 4), {1, 2}}),
        noise,
        lowNoise,
    };
    for (const Bytes &row : rows) {
        const Bytes packed = encode(row);
        // The single-byte row meets this bound exactly: {5} packs to a header and the byte, 2 = 2
        // * 1.
        EXPECT_LE(packed.size(), 2 * row.size());
        EXPECT_EQ(modelDecode(packed), row) << "row of " << row.size();

        // The output has exactly the row's length, so expanding to even one byte more would be
        // refused as an overrun.
        Bytes out(row.size());
        PackBitsCodec codec;
        codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
        ASSERT_TRUE(codec.decode(static_cast<std::int32_t>(packed.size()), packed.data()));
        EXPECT_EQ(codec.total, static_cast<std::int32_t>(row.size()));
        EXPECT_EQ(out, row);
    }
}

TEST(PackBitsCodec, DecodeSkipsNoOpsAndExpandsRepeats) {
    const struct {
        Bytes packed;
        Bytes expected;
    } cases[] = {
        {{0x80, 0x00, 0x05}, {5}},
        {{0xFE, 0x09}, {9, 9, 9}},
        {{0x01, 1, 2, 0x80, 0xFF, 3}, {1, 2, 3, 3}},
    };
    for (const auto &c : cases) {
        Bytes out(8);
        PackBitsCodec codec;
        codec.setOutput(out.data(), 8);
        ASSERT_TRUE(codec.decode(static_cast<std::int32_t>(c.packed.size()), c.packed.data()));
        // The buffer is larger than any expected row; total says how much of it was written.
        out.resize(static_cast<std::size_t>(codec.total));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(PackBitsCodec, DecodeRefusesOverrunsAndTruncatedRows) {
    std::uint8_t out[3];
    PackBitsCodec codec;
    // 0xFE expands to 3 bytes and just fills out; 0xFD expands to 4, one too many.
    const std::uint8_t fits[] = {0xFE, 9};
    const std::uint8_t tooLong[] = {0xFD, 9};
    codec.setOutput(out, 3);
    EXPECT_TRUE(codec.decode(2, fits));
    codec.setOutput(out, 3);
    // An overrun of the output throws, while input that ends too early, below, only returns false.
    EXPECT_THROW(codec.decode(2, tooLong), std::bad_alloc);
    const std::uint8_t literalTooLong[] = {0x03, 1, 2, 3, 4};
    codec.setOutput(out, 3);
    EXPECT_THROW(codec.decode(5, literalTooLong), std::bad_alloc);

    // A run whose bytes are not all there ends the row without reading past it.
    const struct {
        // The first row announces 6 literals but holds 2, and none of them count. The second
        // decodes its one literal, then meets a repeat without a value, so total stays at 1.
        Bytes packed;
        std::int32_t decodedBefore;
    } truncated[] = {{{0x05, 1, 2}, 0}, {{0x00, 7, 0xFE}, 1}};
    for (const auto &c : truncated) {
        Bytes input = c.packed; // exactly sized, so the sanitizer sees any over-read
        codec.setOutput(out, 3);
        EXPECT_FALSE(codec.decode(static_cast<std::int32_t>(input.size()), input.data()));
        EXPECT_EQ(codec.total, c.decodedBefore);
    }
    codec.setOutput(out, 3);
    // No input bytes, or no input pointer, is a failure and not an empty row.
    EXPECT_FALSE(codec.decode(0, fits));
    EXPECT_FALSE(codec.decode(2, nullptr));
}

// The header walk that checks rows before they are expanded agrees with decoding them: a set
// of rows passes when every row decodes whole to at most the limit, in sets of any size (the
// rows are walked several side by side).
TEST(PackBitsCodec, RowCheckAgreesWithDecode) {
    std::mt19937 random(11);
    PackBitsCodec codec;
    // A row has at most 11 runs of at most 128 bytes, 1408 in all, so decode cannot throw for lack
    // of room here.
    Bytes out(40 * 128);
    for (std::int32_t i = 0; i < 3000; ++i) {
        const std::size_t n = 1 + random() % 20;
        std::vector<Bytes> packed(n);
        std::vector<const std::uint8_t *> rows(n);
        std::vector<std::int32_t> counts(n);
        // Damage is rare enough that many sets pass.
        const bool cut = random() % 3 == 0;
        const std::int64_t limit = 64 + random() % 2000;
        bool expected = true;
        for (std::size_t r = 0; r < n; ++r) {
            Bytes &row = packed[r];
            for (std::size_t k = random() % 12; k > 0; --k) {
                const auto header = static_cast<std::uint8_t>(
                    random() % 4 == 0 ? 128 + random() % 128 : random() % 128);
                row.push_back(header);
                // The number of bytes that must follow the header: the literals, one value for a
                // repeat, none for 128.
                const std::size_t data = header < 128 ? header + 1u : header > 128 ? 1u : 0u;
                for (std::size_t d = 0; d < data; ++d)
                    row.push_back(static_cast<std::uint8_t>(random()));
            }
            // Losing the last byte does not always damage a row: if it was a 128 header, the rest
            // is still whole. That is why expected comes from decode and not from cut.
            if (cut && r == n / 2 && !row.empty())
                row.pop_back();
            // Taken only once the row has its final length, since push_back can move its bytes.
            rows[r] = row.data();
            counts[r] = static_cast<std::int32_t>(row.size());
            codec.setOutput(out.data(), static_cast<std::int32_t>(out.size()));
            // decode refuses a count of zero, but rowsExpandWithin passes a row without bytes, so
            // empty rows skip both decode and total.
            const bool whole = row.empty() || codec.decode(counts[r], row.data());
            expected = expected && whole && (row.empty() || codec.total <= limit);
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(PackBitsCodec::rowsExpandWithin(rows.data(), counts.data(), n, limit), expected);
    }
    // The first two bytes are a whole row that expands to one byte; the third starts a repeat
    // without its value. The limit is inclusive: 1 passes that row and 0 does not.
    const std::uint8_t cutRepeat[] = {0x00, 7, 0xFE};
    const std::uint8_t *rows[] = {cutRepeat};
    const std::int32_t three[] = {3}, two[] = {2};
    EXPECT_FALSE(PackBitsCodec::rowsExpandWithin(rows, three, 1, 100));
    EXPECT_TRUE(PackBitsCodec::rowsExpandWithin(rows, two, 1, 1));
    EXPECT_FALSE(PackBitsCodec::rowsExpandWithin(rows, two, 1, 0));
}

} // namespace
} // namespace morvane
