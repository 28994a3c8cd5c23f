/*
 * Tests the GIF reader against fixture images and against GIF files assembled in memory. A
 * GifBuilder chain makes the bytes, with literalCodes() and subBlocks() supplying the image data;
 * load() then writes them to a temporary file, runs GifFileBmp over it and keeps the outcome in a
 * Loaded for the test to check. Pixels of built images are compared as palette indexes through
 * at(), while fixtures are also compared by colour. A chain has to start with header(), which
 * replaces the bytes, and go on in the order of the blocks in the file, since the other calls
 * append.
 */
#include "core/base/bmp.h"
#include "core/fileio/gifFileBmp.h"
#include "core/fileio/imageFileInfo.h"
#include "imageFixtures.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;
using Pixels = std::vector<std::uint8_t>;

// LZW data that codes every pixel as a literal, growing the code size exactly as a decoder
// grows its table (and never clearing it once it is full).
std::string literalCodes(const Pixels &pixels, int minCodeSize) {
    // The table never starts with fewer than four literals, so a minimum code size of 1 is coded
    // as 2: clear is 4, the end code 5, the first free code 6, and codes start 3 bits wide.
    const int root = std::max(minCodeSize, 2);
    const int clear = 1 << root;
    int size = root + 1, nextFree = clear + 2;
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    // Packs codes from the lowest bit up, as GIF stores them. size is captured by reference, so a
    // new width applies from the next code on. At most 7 bits are waiting when a code of up to 12
    // bits arrives, so the 32-bit buffer cannot overflow.
    const auto put = [&](int code) {
        buffer |= std::uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out += char(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        put(pixels[i]);
        // The first code after a clear adds no table entry, as a decoder has no previous string to
        // extend yet. Later codes add one each: with clear at 4, the third pixel brings nextFree
        // to 8, so the fourth is written with 4 bits. At 4096 nextFree stops and the width stays
        // at 12.
        if (i > 0 && nextFree < 4096 && ++nextFree == 1 << size && size < 12)
            ++size;
    }
    put(clear + 1);
    // The end code need not finish on a byte boundary; without this its leftover bits would be
    // lost.
    if (bits > 0)
        out += char(buffer & 0xFF);
    return out;
}

// Cuts the data into pieces of up to 255 bytes, the most a length byte can state, and closes them
// with a zero length. 300 bytes become pieces of 255 and 45, 303 bytes in all. Empty data gives
// the terminator alone.
std::string subBlocks(const std::string &data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::string part = data.substr(i, 255);
        out += char(part.size());
        out += part;
    }
    return out + '\0';
}

// Low byte first, for values from 0 to 65535: 300 (0x012C) gives 2C 01.
std::string le16(int v) {
    return {char(v & 0xFF), char(v >> 8)};
}

// A GIF file written byte by byte.
struct GifBuilder {
    std::string bytes;

    GifBuilder &header(int w, int h, int colours = 4, int background = 0,
                       const char *version = "89a", int aspect = 0) {
        bytes = std::string("GIF") + version + le16(w) + le16(h);
        // The table size is stored as an exponent, the smallest bits for which 2 << bits entries
        // hold the colours. 4 colours give bits 1 and the flag byte 0x81, and 256 give bits 7.
        // With 0 colours both the flag and the table are left out.
        int bits = 0;
        while ((2 << bits) < colours)
            ++bits;
        bytes += char(colours ? 0x80 | bits : 0);
        bytes += char(background);
        bytes += char(aspect);
        // The components are cut to a byte; entry 1 is red 40, green 215, blue 7.
        for (int i = 0; i < (colours ? 2 << bits : 0); ++i)
            bytes += {char(i * 40), char(255 - i * 40), char(i * 7)};
        return *this;
    }
    // A negative index clears the transparency flag and stores index 0. The delay is fixed at 10,
    // the value the probe test expects.
    GifBuilder &control(int transparentIndex) {
        bytes += "\x21\xF9\x04";
        bytes += char(transparentIndex >= 0 ? 1 : 0);
        bytes += le16(10);
        bytes += char(std::max(transparentIndex, 0));
        bytes += '\0';
        return *this;
    }
    // The minimum code size is stored as given, even where literalCodes() codes for a larger one,
    // so out-of-range values reach the reader. Data that is not empty replaces the pixels and has
    // to bring its own sub-block lengths.
    GifBuilder &image(int left, int top, int w, int h, const Pixels &pixels, int minCodeSize = 2,
                      bool interlaced = false, std::string data = {}) {
        bytes += ',' + le16(left) + le16(top) + le16(w) + le16(h);
        bytes += char(interlaced ? 0x40 : 0);
        bytes += char(minCodeSize);
        bytes += data.empty() ? subBlocks(literalCodes(pixels, minCodeSize)) : data;
        return *this;
    }
    GifBuilder &raw(const std::string &s) {
        bytes += s;
        return *this;
    }
    GifBuilder &end() { return raw(";"); }
};

// The defaults stay in place when load() stops early, so a test that expects success or a non-zero
// error then fails.
struct Loaded {
    bool ok = false;
    std::int32_t error = 0;
    std::int32_t frames = 0;
    BMP bitmap;
};

// ASSERT_TRUE needs a function returning void. A failed write leaves only this function, not the
// calling test, so callers have to check out.ok themselves.
void load(const std::string &bytes, Loaded &out) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("t.gif"), bytes));
    File file(dir.file("t.gif"), File::ModeRead);
    GifFileBmp reader(file, out.bitmap);
    out.ok = reader.load();
    out.error = reader.lastError();
    out.frames = reader.frameCount;
}

// Meant for 8-bit bitmaps, where the byte at a pixel's address is its palette index.
std::uint8_t at(const BMP &b, int x, int y) {
    return b.rowAddress(x, y)[0];
}

TEST(GifFile, FixturesReadAsImageMagickShowsThem) {
    for (const char *name :
         {"gif_plain.gif", "gif_interlaced.gif", "gif_transparent.gif", "gif_animated.gif"}) {
        File file(fixturePath(name), File::ModeRead);
        BMP bitmap;
        GifFileBmp reader(file, bitmap);
        ASSERT_TRUE(reader.load()) << name;
        ASSERT_EQ(bitmap.pixelType, 2) << name;
        const Pixels ours = rgbaOf(bitmap), theirs = expectedRgba(name);
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        for (std::size_t i = 0; i < ours.size(); i += 4) {
            if (theirs[i + 3] == 0) {
                // Transparent pixels hold the transparent index.
                EXPECT_TRUE(reader.transparent) << name;
                // i / 4 is the pixel number and the fixtures are taken to be 13 pixels wide, so
                // pixel 30 is at x 4, y 2.
                EXPECT_EQ(bitmap.rowAddress(int(i / 4 % 13), int(i / 4 / 13))[0],
                          reader.transparentIndex);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(ours[i + c], theirs[i + c]) << name << " byte " << i + c;
        }
        EXPECT_EQ(reader.frameCount, std::string(name) == "gif_animated.gif" ? 2 : 1);
    }
}

TEST(GifFile, OffsetInterlacedImageLandsInItsRectangle) {
    File file(fixturePath("gif_offset_interlaced.gif"), File::ModeRead);
    BMP bitmap;
    GifFileBmp reader(file, bitmap);
    ASSERT_TRUE(reader.load());
    ASSERT_EQ(bitmap.headerWidth(), 13);
    ASSERT_EQ(bitmap.headerHeight(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            // The image covers 5 x 3 pixels at (6, 3). RgbQuad starts with blue, so the colour
            // expected inside is pure blue; outside, the index is compared rather than the colour.
            const bool inside = x >= 6 && x < 11 && y >= 3 && y < 6;
            const RgbQuad c = bitmap.colorTable()[at(bitmap, x, y)];
            if (inside)
                EXPECT_EQ(c, (RgbQuad{255, 0, 0, 0})) << x << "," << y;
            else
                EXPECT_EQ(at(bitmap, x, y), reader.backgroundIndex()) << x << "," << y;
        }
}

TEST(GifFile, DecodesInterlacedOffsetAndSmallCodeSizes) {
    // Twenty pixels take minimum code size 2 through code widths of 3, 4 and 5 bits, while size 8
    // stays at 9 bits.
    const Pixels pixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2, 0, 3, 0, 3, 2, 1, 0, 0};
    struct Case {
        const char *what;
        int minCodeSize;
        bool interlaced;
    };
    for (const Case &c : {Case{"plain", 2, false}, Case{"size 1 read as 2", 1, false},
                          Case{"interlaced", 2, true}, Case{"size 8", 8, false}}) {
        Loaded l;
        load(GifBuilder()
                 .header(9, 7, 4, 3)
                 .image(2, 1, 4, 5, pixels, c.minCodeSize, c.interlaced)
                 .end()
                 .bytes,
             l);
        ASSERT_TRUE(l.ok) << c.what;
        // Maps the order of rows in the data to rows of the image: every eighth row from 0, every
        // eighth from 4, every fourth from 2, then the odd rows.
        static constexpr int kInterlaceOrder[5] = {0, 4, 2, 1, 3};
        for (int row = 0; row < 5; ++row) {
            const int y = c.interlaced ? kInterlaceOrder[row] : row;
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(at(l.bitmap, 2 + x, 1 + y), pixels[std::size_t(row * 4 + x)]) << c.what;
        }
        // Both corners lie outside the 4 x 5 image at (2, 1), so they keep background index 3.
        EXPECT_EQ(at(l.bitmap, 0, 0), 3) << c.what;
        EXPECT_EQ(at(l.bitmap, 8, 6), 3) << c.what;
    }
}

TEST(GifFile, LaterCodeBeyondTheTableRepeatsThePreviousString) {
    // 3-bit codes: clear (4), 1, then 7 where 6 is the next free code, then the end (5).
    Loaded l;
    // Code 7 is read as the previous string plus that string's first pixel, so 1 is followed by 1
    // 1 and the row is full. A pixel left undecoded would show background 3.
    load(GifBuilder()
             .header(3, 1, 4, 3)
             .image(0, 0, 3, 1, {}, 2, false, subBlocks("\xCC\x0B"))
             .end()
             .bytes,
         l);
    ASSERT_TRUE(l.ok);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(at(l.bitmap, x, 0), 1);
}

TEST(GifFile, FullTableOfTwelveBitCodes) {
    Pixels pixels(80 * 60);
    // The fixed seed gives the same pixels in each run. The first free code is 258, so the table
    // fills at pixel 3838 and the last 961 of the 4800 pixels are read with a full table.
    std::mt19937 rng(5);
    for (auto &p : pixels)
        p = std::uint8_t(rng());
    Loaded l;
    load(GifBuilder().header(80, 60, 256).image(0, 0, 80, 60, pixels, 8).end().bytes, l);
    ASSERT_TRUE(l.ok);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(at(l.bitmap, x, y), pixels[std::size_t(y * 80 + x)]) << x << "," << y;
}

TEST(GifFile, PixelsOutsideTheScreenAreDropped) {
    Pixels pixels(6 * 9);
    // The values run from 1 to 3, so an image pixel cannot be mistaken for background 0.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(1 + i % 3);
    for (const bool interlaced : {false, true}) {
        Loaded l;
        // 6 x 9 at (5, 1) on an 8 x 4 screen: three columns and three rows show.
        load(GifBuilder().header(8, 4).image(5, 1, 6, 9, pixels, 2, interlaced).end().bytes, l);
        ASSERT_TRUE(l.ok);
        // With nine rows the first pass holds two of them, 0 and 8.
        static constexpr int kInterlaced[9] = {0, 8, 4, 2, 6, 1, 3, 5, 7};
        for (int row = 0; row < 9; ++row) {
            const int y = interlaced ? kInterlaced[row] : row;
            if (1 + y >= 4)
                continue;
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(l.bitmap, 5 + x, 1 + y), pixels[std::size_t(row * 6 + x)]);
        }
        EXPECT_EQ(at(l.bitmap, 4, 1), 0);
    }
}

TEST(GifFile, DataEndingEarlyLeavesTheBackground) {
    // The clear code and three pixels take 3 bits each and the other three pixels 4 bits each, 24
    // bits in all. The fourth byte therefore holds the end code, and the data stops after six of
    // the sixteen pixels.
    std::string data = literalCodes({1, 2, 1, 2, 1, 2}, 2);
    data.pop_back(); // no end code, and the last pixel cut
    Loaded l;
    load(GifBuilder()
             .header(4, 4, 4, 3)
             .image(0, 0, 4, 4, {}, 2, false, subBlocks(data))
             .end()
             .bytes,
         l);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(at(l.bitmap, 0, 0), 1);
    EXPECT_EQ(at(l.bitmap, 3, 3), 3);
}

TEST(GifFile, MalformedFilesFailWithTheirCodes) {
    const Pixels four = {1, 2, 3, 0};
    // Has no trailer, so a case can append a block of its own after the image.
    const std::string good = GifBuilder().header(2, 2).image(0, 0, 2, 2, four).bytes;
    // 6 is the next free code, but straight after a clear there is no previous string to repeat,
    // so it is an error here.
    const std::string firstCodeTooHigh = "\x34"; // clear (4), then 6 in 3-bit codes
    struct Case {
        const char *what;
        std::string bytes;
        std::int32_t error;
    };
    const Case cases[] = {
        {"version 88a", GifBuilder().header(2, 2, 4, 0, "88a").image(0, 0, 2, 2, four).end().bytes,
         131},
        {"not a GIF", "PNG89a" + good.substr(6), 130},
        {"extension label 2", good + "\x21\x02\x00;", 136},
        {"zero byte between blocks", good + std::string(1, '\0') + ";", 132},
        {"no image before the end", GifBuilder().header(2, 2).bytes, 134},
        {"minimum code size 0", GifBuilder().header(2, 2).image(0, 0, 2, 2, four, 0).end().bytes,
         138},
        {"minimum code size 9", GifBuilder().header(2, 2).image(0, 0, 2, 2, four, 9).end().bytes,
         138},
        {"first code not in the table",
         GifBuilder()
             .header(2, 2)
             .image(0, 0, 2, 2, {}, 2, false, subBlocks(firstCodeTooHigh))
             .end()
             .bytes,
         138},
        // The scan that comes first finds the short block.
        {"short sub-block",
         GifBuilder().header(2, 2).image(0, 0, 2, 2, {}, 2, false, "\x0A\x01\x02").bytes, 133},
        {"aspect 113",
         GifBuilder().header(2, 2, 4, 0, "89a", 113).image(0, 0, 2, 2, four).end().bytes, -1},
    };
    for (const Case &c : cases) {
        // A new sink for each case, in place before load(), so a warning found in it was raised by
        // that case.
        RecordingMessageSink::Installed sink;
        Loaded l;
        load(c.bytes, l);
        EXPECT_FALSE(l.ok) << c.what;
        EXPECT_EQ(l.error, c.error) << c.what;
        EXPECT_NE(sink.joined(Kind::Warning).find("GIF file のﾛｰﾄﾞに失敗しました！"),
                  std::string::npos)
            << c.what;
    }
}

// The load succeeds, yet the absent trailer is still reported as a message of kind Error.
TEST(GifFile, MissingTrailerAfterAnImageIsAccepted) {
    RecordingMessageSink::Installed sink;
    Loaded l;
    load(GifBuilder().header(2, 2).image(0, 0, 2, 2, {1, 2, 3, 0}).bytes, l);
    EXPECT_TRUE(l.ok);
    EXPECT_NE(sink.joined(Kind::Error).find("GIF: bad end mark!"), std::string::npos);
}

TEST(GifFile, ProbeReportsTheFirstImagesTransparencyAndTheFrameCount) {
    TempDir dir;
    // The two control blocks name different transparent indexes, to show which one is kept. The
    // zero byte before the trailer makes a full load fail with 132, as in the malformed cases.
    const std::string bytes = GifBuilder()
                                  .header(2, 2)
                                  .control(1)
                                  .image(0, 0, 2, 2, {1, 2, 3, 0})
                                  .control(2)
                                  .image(0, 0, 1, 1, {3})
                                  .raw(std::string(1, '\0')) // passed over by the scan only
                                  .end()
                                  .bytes;
    ASSERT_TRUE(writeFileBytes(dir.file("a.gif"), bytes));
    File file(dir.file("a.gif"), File::ModeRead);
    GifFileReader reader(file);
    ImageFileInfo info;
    ASSERT_TRUE(reader.readInfo(info));
    reader.reportFrameInfo();
    // Reported as 8 although the colour table has only four entries.
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(reader.frameCount, 2);
    EXPECT_TRUE(reader.transparent);
    // Comes from the first control block; the later index 2 does not replace it.
    EXPECT_EQ(reader.transparentIndex, 1);
    EXPECT_EQ(reader.frameDelay, 10);
}

TEST(GifFile, LocalColourTableReplacesTheGlobalOne) {
    // Written by hand because image() has no way to store a local table. Flag byte 0x80 has size
    // bits 0, so 2 << 0 = 2 entries, or six bytes, follow.
    std::string bytes = GifBuilder().header(2, 1).bytes;
    bytes += ',' + le16(0) + le16(0) + le16(2) + le16(1) + char(0x80); // local table, 2 colours
    bytes += std::string("\x11\x22\x33\x44\x55\x66", 6);
    bytes += char(2) + subBlocks(literalCodes({1, 0}, 2)) + ";";
    Loaded l;
    load(bytes, l);
    ASSERT_TRUE(l.ok);
    // The file stores entry 1 as red 0x44, green 0x55, blue 0x66, and RgbQuad holds it blue first.
    // The global entry 1 would be 40, 215, 7.
    EXPECT_EQ(l.bitmap.colorTable()[1], (RgbQuad{0x66, 0x55, 0x44, 0}));
}

} // namespace
} // namespace morvane
