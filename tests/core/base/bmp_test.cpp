/*
 * Tests BMP through reading, refusing, saving, converting, filling and copying bitmaps. Input
 * bytes come from the testbmp encoder, from sample files under MORVANE_TEST_DATA, or from images
 * that are saved and loaded again. For encoder input, fillPixels normally runs before
 * testbmp::file, because it fills the pixel grids that the encoder reads and returns the colours
 * to expect. Decoded images are mostly compared as 32-bit output through pixel32, while failures
 * are judged by errorCode, fileCause and the texts caught by a RecordingMessageSink.
 */
#include "core/base/bmp.h"

#include "bmpTestEncoder.h"
#include "core/base/appException.h"
#include "core/base/bmpWriter.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace morvane {
namespace {

using testbmp::Color;
using testbmp::Layout;

// Colours whose low bits survive the 5- and 6-bit masked readings unchanged; the plain 5-6-5
// reading repeats each field's high bits instead (expand565).
const std::vector<Color> kColors = {
    {0x07, 0x47, 0x87, 0x10}, {0xFF, 0x07, 0x07, 0x20}, {0x07, 0xFF, 0x07, 0x30},
    {0x07, 0x07, 0xFF, 0x40}, {0xC7, 0x87, 0x47, 0x50}, {0xFF, 0xFF, 0xFF, 0x60},
    {0x47, 0x47, 0x47, 0x70}, {0x87, 0xC7, 0x07, 0x80}, {0x27, 0x67, 0xA7, 0x90},
    {0xE7, 0x27, 0x67, 0xA0}, {0x67, 0xE7, 0x27, 0xB0}, {0xA7, 0x67, 0xE7, 0xC0},
    {0x17, 0x37, 0x57, 0xD0}, {0x77, 0x97, 0xB7, 0xE0}, {0xD7, 0xF7, 0x17, 0xF0},
    {0x37, 0x17, 0xF7, 0xFF},
};

// Shifts the pattern by two per row, so misplaced rows show up; for n = 16, (3, 2) gives 7. With n
// = 2 the row term vanishes and the rows are all alike.
std::uint32_t indexAt(int x, int y, int n) {
    return static_cast<std::uint32_t>((x + 2 * y) % n);
}

// A colour as a 5-6-5 pixel reads back: each field's high bits repeated into its low bits.
Color expand565(Color c) {
    // Keeps the top five bits and repeats the top three below them: 0x47 becomes 0x40 | 0x02 =
    // 0x42.
    const auto five = [](std::uint8_t v) {
        return static_cast<std::uint8_t>((v >> 3) << 3 | v >> 5);
    };
    // Keeps the top six bits and repeats the top two below them: 0x47 becomes 0x44 | 0x01 = 0x45.
    const auto six = [](std::uint8_t v) {
        return static_cast<std::uint8_t>((v >> 2) << 2 | v >> 6);
    };
    return {five(c.r), six(c.g), five(c.b), c.a};
}

// Fills the layout's pixels from the colour grid; returns the expected decoded colours.
std::vector<std::vector<Color>> fillPixels(Layout &s, int paletteSize, bool alphaKept) {
    // The sign of the height affects the stored row order alone. The grids here run top row first
    // in both cases, so expect[0] is the top row of the picture.
    const int h = s.height < 0 ? -s.height : s.height;
    // Indexed layouts stay below paletteSize, which may be less than the table length: the core
    // header case has 256 entries but uses 16.
    const int n = s.bits <= 8 ? paletteSize : static_cast<int>(kColors.size());
    std::vector<std::vector<Color>> expect(h, std::vector<Color>(s.width));
    s.indices.assign(h, std::vector<std::uint32_t>(s.width));
    s.colors.assign(h, std::vector<Color>(s.width));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t i = indexAt(x, y, n);
            s.indices[y][x] = i;
            s.colors[y][x] = kColors[i];
            Color c = s.bits <= 8 ? s.palette[i] : kColors[i];
            // Layouts that carry no alpha must decode as opaque, whatever the fourth component of
            // the source colour holds.
            c.a = alphaKept ? kColors[i].a : 255;
            expect[y][x] =
                s.bits == 16 && s.masks == std::vector<std::uint32_t>{0xF800, 0x07E0, 0x1F}
                    ? expand565(c)
                    : c;
        }
    return expect;
}

// The bytes in memory run blue, green, red, alpha. The bitmap must already be 32-bit, and y counts
// from the top of the picture.
Color pixel32(const BMP &b, int x, int y) {
    const std::uint8_t *p = b.rowAddress(x, y);
    return {p[2], p[1], p[0], p[3]};
}

// One readable file. paletteSize is the number of table entries the pixels use, 0 for direct
// colour; alphaKept says whether the stored fourth byte must come through decoding.
struct FileCase {
    const char *name;
    Layout layout;
    int paletteSize;
    bool alphaKept = false;
};

std::vector<FileCase> filesFromOtherPrograms() {
    auto pal = [](int n) { return std::vector<Color>(kColors.begin(), kColors.begin() + n); };
    // A core header has no field for the number of colours, so an 8-bit file has to hold the full
    // table of 256 entries even though 16 are used.
    std::vector<Color> core256(256);
    for (int i = 0; i < 16; ++i)
        core256[i] = kColors[i];
    std::vector<FileCase> cases;
    // Ten pixels take one full byte and two bits of the next, and the row is then padded to four
    // bytes.
    cases.push_back({"1-bit", {.width = 10, .height = 3, .bits = 1, .palette = pal(2)}, 2});
    // Three table entries instead of the full 16, with seven pixels so that the last byte holds a
    // single nibble.
    cases.push_back({"4-bit, 3 colours used",
                     {.width = 7, .height = 3, .bits = 4, .clrUsed = 3, .palette = pal(3)},
                     3});
    cases.push_back({"8-bit top-down",
                     {.width = 6, .height = -4, .bits = 8, .clrUsed = 16, .palette = pal(16)},
                     16});
    cases.push_back({"8-bit core header",
                     {.headerSize = 12, .width = 5, .height = 3, .bits = 8, .palette = core256},
                     16});
    cases.push_back(
        {"16-bit 5-6-5 bit fields",
         {.width = 5, .height = 3, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}},
         0});
    // 5 x 3 = 15 bytes per row, padded to 16.
    cases.push_back({"24-bit padded rows", {.width = 5, .height = 3, .bits = 24}, 0});
    cases.push_back({"32-bit top-down", {.width = 4, .height = -3, .bits = 32}, 0, true});
    // The masks lie inside the 108-byte header here. Its alpha mask stays zero, so the pixels are
    // expected to be opaque although they have 32 bits.
    cases.push_back({"32-bit bit fields in a version 4 header",
                     {.headerSize = 108,
                      .width = 4,
                      .height = 2,
                      .bits = 32,
                      .compression = 3,
                      .masks = {0xFF0000, 0xFF00, 0xFF}},
                     0});
    // Extra bytes before the pixels are accepted at 32 bits; hostileFiles has a 24-bit file with a
    // gap that must be refused.
    cases.push_back({"32-bit with a gap before the pixels",
                     {.width = 2, .height = 2, .bits = 32, .gap = 8},
                     0,
                     true});
    return cases;
}

TEST(BMP, ReadsFilesOfOtherPrograms) {
    // Taken by value because fillPixels writes into the layout.
    for (FileCase c : filesFromOtherPrograms()) {
        const auto expect = fillPixels(c.layout, c.paletteSize, c.alphaKept);
        const std::vector<std::uint8_t> bytes = testbmp::file(c.layout);
        BMP bmp;
        ASSERT_TRUE(bmp.loadMemory(bytes.data(), bytes.size())) << c.name << " " << bmp.errorCode;
        const int h = static_cast<int>(expect.size());
        EXPECT_EQ(bmp.headerWidth(), c.layout.width) << c.name;
        EXPECT_EQ(bmp.headerHeight(), h) << c.name;
        // The stride is negative for top-down files too: once loaded, the bottom row comes first
        // in memory and moving down the picture steps backwards.
        EXPECT_EQ(bmp.stride, -static_cast<int>(bmp.rowBytes())) << c.name;
        BMP out;
        ASSERT_TRUE(bmp.copyTo32(out, false, bmp.pixelType)) << c.name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.layout.width; ++x)
                ASSERT_EQ(pixel32(out, x, y), expect[y][x]) << c.name << " at " << x << "," << y;
    }
}

// Files written by ImageMagick (some with a header field or the pixels rewritten, see
// tests/data/bmp/README.md) from one 4 x 2 image, checked pixel for pixel, top row first.
TEST(BMP, ReadsAlphaAndMasksAsOtherProgramsShowThem) {
    const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255};
    const Color blue0{0, 0, 255, 0}, clear{0, 0, 0, 0}, blue{0, 0, 255, 255};
    const std::vector<Color> withAlpha = {
        red, green, blue0, white, black, {136, 136, 136, 128}, {255, 136, 0, 0}, clear};
    // Where alpha does not count, the colours stay and alpha becomes 255, so the fully transparent
    // black pixel turns into plain black.
    const std::vector<Color> opaque = {
        red, green, blue, white, black, {136, 136, 136, 255}, {255, 136, 0, 255}, black};
    // 5-bit channels: the files hold 16 for 136, which reads 132 (16 x 255 / 31, rounded).
    const std::vector<Color> fiveBit = {
        red, green, blue0, white, black, {132, 132, 132, 255}, {255, 132, 0, 0}, clear};
    std::vector<Color> fiveBitOpaque = fiveBit;
    for (Color &c : fiveBitOpaque)
        c.a = 255;
    // 136 survives four bits exactly: it is stored as 8, and 8 x 255 / 15 = 136.
    const std::vector<Color> fourBit = {
        red, green, blue0, white, black, {136, 136, 136, 255}, {255, 136, 0, 0}, clear};
    // pixels refers to one of the vectors above, so those must be declared before the table and
    // outlive it.
    struct Case {
        const char *file;
        std::int32_t pixelType;
        const std::vector<Color> &pixels;
    };
    const Case cases[] = {
        {"rgb32-alpha.bmp", 5, withAlpha},
        // No alpha anywhere: never written, so opaque rather than invisible.
        {"rgb32-zero-alpha.bmp", 5, opaque},
        {"v5-32-no-alpha-mask.bmp", 5, opaque},
        {"v5-32-rgba-masks.bmp", 5, withAlpha},
        {"v5-argb1555.bmp", 3, fiveBit},
        {"v5-argb4444.bmp", 3, fourBit},
        {"v5-rgb555.bmp", 3, fiveBitOpaque},
        {"os2v2-4bit.bmp", 1, opaque},
        {"os2v2-24bit.bmp", 4, opaque},
    };
    // The environment variable must name the test data directory; without it the test fails
    // instead of being skipped.
    const char *data = std::getenv("MORVANE_TEST_DATA");
    ASSERT_NE(data, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        BMP bmp;
        ASSERT_TRUE(bmp.loadFile(std::string(data) + "/bmp/" + c.file)) << bmp.errorCode;
        EXPECT_EQ(bmp.pixelType, c.pixelType);
        BMP out;
        ASSERT_TRUE(bmp.copyTo32(out, false, bmp.pixelType));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(pixel32(out, x, y), c.pixels[4 * y + x]) << x << "," << y;
                // The plain 32-bit layout is used as it stands, without copyTo32.
                if (c.pixelType == 5 && (bmp.state & BMP::kBitFields) == 0) {
                    // The alpha is settled during loading: in the zero-alpha file the loaded bytes
                    // themselves must already read 255.
                    EXPECT_EQ(bmp.rowAddress(x, y)[3], c.pixels[4 * y + x].a);
                }
            }
    }
}

TEST(BMP, CoreHeaderWidensTheTable) {
    // Picks the core header case by its position, so a case inserted before it in
    // filesFromOtherPrograms changes what is tested here.
    FileCase c = filesFromOtherPrograms()[3];
    fillPixels(c.layout, 16, false);
    const auto bytes = testbmp::file(c.layout);
    BMP bmp;
    ASSERT_TRUE(bmp.loadMemory(bytes.data(), bytes.size()));
    EXPECT_TRUE(bmp.state & BMP::kCoreHeader);
    EXPECT_EQ(bmp.colorCount, 256);
    // Entry 4 is the colour C7 87 47, stored blue first. The file holds three bytes per entry; the
    // fourth byte is set to zero when the table is widened.
    EXPECT_EQ(bmp.colorTable()[4], (RgbQuad{0x47, 0x87, 0xC7, 0}));
}

// One file that must be refused, with the error code that loadMemory has to leave behind.
struct HostileCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    std::int32_t error;
};

// Starts from small valid files and spoils one thing in each, so a refusal has a single cause. In
// the patched bytes the header size is at 14, width at 18, height at 22, bit count at 28,
// compression at 30 and colour count at 46.
std::vector<HostileCase> hostileFiles() {
    auto make = [](Layout s) {
        fillPixels(s, static_cast<int>(s.palette.size()), false);
        return testbmp::file(s);
    };
    const Layout rgb{.width = 4, .height = 3, .bits = 24};
    std::vector<HostileCase> cases;
    cases.push_back({"empty", {}, BMP::kBadFormat});
    auto shortFile = make(rgb);
    shortFile.resize(10);
    cases.push_back({"shorter than a file header", shortFile, BMP::kBadFormat});
    auto wrongType = make(rgb);
    wrongType[0] = 'X';
    cases.push_back({"not BM", wrongType, BMP::kBadFormat});
    auto ddb = make(rgb);
    ddb[0] = ddb[1] = 0;
    cases.push_back({"device bitmap", ddb, BMP::kBadFormat});
    auto badHeader = make(rgb);
    // 20 lies between the 12-byte core header and the 40-byte info header.
    badHeader[14] = 20;
    cases.push_back({"header size 20", badHeader, BMP::kBadFormat});
    auto headerPastEnd = make(rgb);
    // The header claims 124 bytes, but after the 14-byte file header only 46 are left.
    headerPastEnd[14] = 124;
    headerPastEnd.resize(60);
    cases.push_back({"header past the end", headerPastEnd, BMP::kBadFormat});

    // Edits the layout before encoding, for faults the encoder can express. Values it could not
    // lay out, such as a negative width that fillPixels would use as a vector size, are patched
    // into the finished bytes instead.
    auto with = [&](auto edit) {
        Layout s = rgb;
        edit(s);
        return make(s);
    };
    cases.push_back({"width 0", with([](Layout &s) { s.width = 0; }), BMP::kBadFormat});
    cases.push_back({"height 0", with([](Layout &s) { s.height = 0; }), BMP::kBadFormat});
    auto negativeWidth = make(rgb);
    // The top byte of the little-endian width, so setting 0x80 there makes the field negative.
    negativeWidth[18 + 3] = 0x80;
    cases.push_back({"negative width", negativeWidth, BMP::kBadFormat});
    auto minHeight = make(rgb);
    // This is -2147483648, which has no positive counterpart in 32 bits, so it must be refused
    // before the sign is dropped to get the row count.
    std::memcpy(&minHeight[22], "\x00\x00\x00\x80", 4);
    cases.push_back({"smallest height", minHeight, BMP::kBadFormat});
    auto huge = make(rgb);
    // These sizes call for about 3.2 GB of rows, while the file has 90 bytes. The reader has to
    // compare the claim with the bytes present before it reserves memory.
    std::memcpy(&huge[18], "\xFF\x7F\x00\x00", 4);
    std::memcpy(&huge[22], "\xFF\x7F\x00\x00", 4);
    cases.push_back({"32767 x 32767 in a tiny file", huge, BMP::kBadFormat});
    auto tooWide = make(rgb);
    // Little-endian 0x00010000, a width of 65536.
    std::memcpy(&tooWide[18], "\x00\x00\x01\x00", 4);
    cases.push_back({"wider than any image", tooWide, BMP::kBadFormat});
    auto bits7 = make(rgb);
    bits7[28] = 7;
    cases.push_back({"7 bits per pixel", bits7, BMP::kBadFormat});
    auto rle = make(rgb);
    // Compression 1 is a known BMP coding that is not read, hence kUnsupported and not kBadFormat.
    rle[30] = 1;
    cases.push_back({"run-length compressed", rle, BMP::kUnsupported});
    // The masks and compression value look like those of a readable 16-bit file, but with a
    // 64-byte header the value 3 must not be taken for bit fields.
    cases.push_back({"OS/2 header with a coding of its own",
                     make({.headerSize = 64,
                           .width = 2,
                           .height = 1,
                           .bits = 16,
                           .compression = 3,
                           .masks = {0x7C00, 0x03E0, 0x001F}}),
                     BMP::kUnsupported});
    auto fields24 = make(rgb);
    fields24[30] = 3;
    cases.push_back({"bit fields on 24 bits", fields24, BMP::kUnsupported});

    const Layout indexed{.width = 4, .height = 2, .bits = 8, .palette = {kColors[0], kColors[1]}};
    auto manyColours = make(indexed);
    std::memcpy(&manyColours[46], "\x2C\x01\x00\x00", 4); // 300
    cases.push_back({"300 colours", manyColours, BMP::kBadPalette});
    // One bit can address two entries, so a third is an error even though the table is present in
    // full.
    Layout one{.width = 8,
               .height = 1,
               .bits = 1,
               .clrUsed = 3,
               .palette = {kColors[0], kColors[1], kColors[2]}};
    cases.push_back({"3 colours on 1 bit", make(one), BMP::kBadPalette});
    auto hugeCount = make(indexed);
    // At four bytes per entry this count exceeds 32 bits, so it must be refused before a table
    // size is worked out from it.
    std::memcpy(&hugeCount[46], "\xFF\xFF\xFF\x7F", 4);
    cases.push_back({"colour count near 2^31", hugeCount, BMP::kBadPalette});
    Layout tableShort = indexed;
    tableShort.clrUsed = 2;
    auto cutTable = make(tableShort);
    // Two entries need eight bytes after the headers, and six are left.
    cutTable.resize(14 + 40 + 6);
    cases.push_back({"table cut short", cutTable, BMP::kBadFormat});
    cases.push_back(
        {"gap before 24-bit pixels", with([](Layout &s) { s.gap = 4; }), BMP::kBadPalette});
    cases.push_back({"pixel offset inside the header", with([](Layout &s) {
                         s.bits = 32;
                         // The true offset is 54, so this one points to byte 34, inside the info
                         // header.
                         s.offBitsDelta = -20;
                     }),
                     BMP::kBadPalette});
    cases.push_back({"pixel offset past the end", with([](Layout &s) {
                         s.bits = 32;
                         s.offBitsDelta = 1 << 20;
                     }),
                     BMP::kBadFormat});
    // Rows of 4 x 3 = 12 bytes have no padding, so the missing byte is pixel data.
    cases.push_back({"rows cut short", with([](Layout &s) { s.truncate = 1; }), BMP::kBadFormat});
    return cases;
}

TEST(BMP, RefusesHostileFilesBeforeAllocating) {
    RecordingMessageSink::Installed sink;
    for (const auto &c : hostileFiles()) {
        BMP bmp;
        EXPECT_FALSE(bmp.loadMemory(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(bmp.errorCode, c.error) << c.name;
        // A refused file must leave the bitmap empty, with no pixel memory and pixelType -1, so
        // that callers cannot go on with a half-loaded image.
        EXPECT_FALSE(bmp.hasBits()) << c.name;
        EXPECT_EQ(bmp.pixelType, -1) << c.name;
    }
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Error).find("Windows 1.0 DDB"),
              std::string::npos);
}

TEST(BMP, RepairsFileSizeField) {
    RecordingMessageSink::Installed sink;
    Layout s{.width = 3, .height = 2, .bits = 24};
    fillPixels(s, 0, false);
    auto bytes = testbmp::file(s);
    // The field now reads 65535 while the file has 54 + 24 = 78 bytes. This is repaired with a
    // message instead of being refused, and the stored size becomes offset plus pixel bytes.
    bytes[2] = 0xFF, bytes[3] = 0xFF; // file size far beyond the bytes present
    BMP bmp;
    ASSERT_TRUE(bmp.loadMemory(bytes.data(), bytes.size()));
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Error).find("BAD BITMAPFILEHEADER.bfSize"),
              std::string::npos);
    EXPECT_EQ(bmp.fileHeader().size, bmp.fileHeader().offBits + bmp.getBitsSize());
}

// Fills every pixel byte of the bitmap with a position pattern.
void paint(BMP &b) {
    // rowBytes includes the padding, so a later comparison of whole pixel buffers has defined
    // values there too. Row 1, byte 2 gets 31 + 14 + 1 = 46.
    for (int y = 0; y < b.headerHeight(); ++y) {
        std::uint8_t *r = b.rowAddress(0, y);
        for (std::uint32_t i = 0; i < b.rowBytes(); ++i)
            r[i] = static_cast<std::uint8_t>(31 * y + 7 * i + 1);
    }
}

TEST(BMP, EveryPixelTypeRoundTripsThroughAFile) {
    TempDir dir;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        BMP b;
        // Thirteen pixels leave 1-bit and 4-bit rows ending inside a byte, and 24-bit rows needing
        // a padding byte.
        ASSERT_TRUE(b.create(13, 5, bits)) << bits;
        paint(b);
        for (int i = 0; i < b.colorCount; ++i)
            b.colorTable()[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
        b.setXPelsPerMeter(pelsPerMeterFromDpi(350));
        const std::string path = dir.file("rt" + std::to_string(bits) + ".bmp");
        EXPECT_FALSE(b.saveFile(path)) << "only an existing file is replaced";
        // Puts a file at the path first, since saving replaces an existing file and the call above
        // was refused for lack of one.
        ASSERT_TRUE(writeFileBytes(path, "old"));
        BmpBMPIF adapter(&b);
        // Passing 0 as the resolution keeps the one set on the bitmap, as the 350 dpi read back
        // below shows.
        ASSERT_TRUE(adapter.saveAsBmp(path, 0)) << bits;

        BMP back;
        ASSERT_TRUE(back.loadFile(path)) << bits << " error " << back.errorCode;
        EXPECT_EQ(back.pixelType, b.pixelType);
        EXPECT_EQ(back.headerWidth(), 13);
        EXPECT_EQ(back.headerHeight(), 5);
        EXPECT_EQ(BmpBMPIF(&back).getDpi(), 350) << bits;
        ASSERT_EQ(back.getBitsSize(), b.getBitsSize());
        EXPECT_EQ(std::memcmp(back.getBits(), b.getBits(), b.getBitsSize()), 0) << bits;
        if (bits == 16) {
            // Written with the 5-6-5 masks that other programs need to read it as it is.
            EXPECT_EQ(back.compression(), 3u);
            // At 16 bits the table holds the three masks, low byte first (0xF800 is 00 F8), and
            // colorCount counts them. The general table comparison below therefore does not apply.
            ASSERT_EQ(back.colorCount, 3);
            const RgbQuad masks[3] = {{0x00, 0xF8, 0, 0}, {0xE0, 0x07, 0, 0}, {0x1F, 0, 0, 0}};
            EXPECT_EQ(std::memcmp(back.colorTable(), masks, sizeof(masks)), 0);
            continue;
        }
        ASSERT_EQ(back.colorCount, b.colorCount);
        EXPECT_EQ(std::memcmp(back.colorTable(), b.colorTable(), 4 * std::size_t(b.colorCount)), 0);
    }
}

TEST(BMP, LoadFileRefusesWhatIsNotAFileWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. The load
    // must reject anything but a regular file before it reads, or this test would hang.
    for (const std::string &path : {fifo, dir.path(), std::string("/dev/zero")}) {
        BMP bmp;
        EXPECT_FALSE(bmp.loadFile(path)) << path;
        EXPECT_FALSE(bmp.hasBits()) << path;
        EXPECT_EQ(bmp.errorCode, BMP::kFileError) << path;
        EXPECT_EQ(bmp.fileCause, FileCause::AccessDenied) << path;
    }
}

TEST(BMP, LoadAndSaveKeepTheCauseOfAFileFailure) {
    TempDir dir;
    RecordingMessageSink sink;
    BMP bmp;
    // A sink set on the object receives what showError reports, with no installed sink needed.
    bmp.sink = &sink;
    EXPECT_FALSE(bmp.loadFile(dir.file("missing.bmp")));
    EXPECT_EQ(bmp.errorCode, BMP::kFileError);
    EXPECT_EQ(bmp.fileCause, FileCause::FileNotFound);
    bmp.showError();
    ASSERT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), 1u);
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning)[0],
              std::string(fileCauseText(FileCause::FileNotFound)));

    // A damaged file is still a damaged bitmap, not a file failure.
    const std::string cut = dir.file("cut.bmp");
    // Three bytes can be read but are too few for the 14-byte file header. The error code left by
    // the missing file must be replaced, since the same object is used again.
    ASSERT_TRUE(writeFileBytes(cut, "BM\x10"));
    EXPECT_FALSE(bmp.loadFile(cut));
    EXPECT_EQ(bmp.errorCode, BMP::kBadFormat);

    BMP image;
    EXPECT_FALSE(image.saveFile(dir.file("x.bmp")));
    EXPECT_EQ(image.errorCode, BMP::kBadFormat) << "nothing to save";
    ASSERT_TRUE(image.create(2, 2, 24));
    EXPECT_FALSE(image.saveFile(dir.file("missing.bmp")));
    EXPECT_EQ(image.errorCode, BMP::kFileError);
    EXPECT_EQ(image.fileCause, FileCause::FileNotFound);
    const std::string locked = dir.file("locked.bmp");
    ASSERT_TRUE(writeFileBytes(locked, "old"));
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(image.saveFile(locked));
    EXPECT_EQ(image.errorCode, BMP::kFileError);
    EXPECT_EQ(image.fileCause, FileCause::AccessDenied);
    // A refused save must not have emptied or shortened the file that was there.
    EXPECT_EQ(readFileBytes(locked), "old");
    ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    ASSERT_TRUE(image.saveFile(locked));
    // A successful save also clears the error left by the failed one.
    EXPECT_EQ(image.errorCode, BMP::kNoError);
}

TEST(BMP, SaveFileNeverCreatesAFile) {
    TempDir dir;
    BMP b;
    ASSERT_TRUE(b.create(2, 2, 24));
    const std::string path = dir.file("missing.bmp");
    EXPECT_FALSE(b.saveFile(path));
    EXPECT_TRUE(readFileBytes(path).empty());
}

TEST(BMP, FlatImagesWriteFilesThatReadBack) {
    TempDir dir;
    for (bool topDown : {true, false}) {
        Dib32 d;
        ASSERT_TRUE(d.create(7, 4, topDown));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x)
                *d.pixel32(x, y) = 0x01020304u * std::uint32_t(x + 1) + 0x10000000u * y;
        const std::string path = dir.file("d32.bmp");
        ASSERT_TRUE(d.saveAsBmp(path, 72));
        const std::string raw = readFileBytes(path);
        // 14 bytes of file header and 40 of info header, then rows of 28 bytes that need no
        // padding.
        ASSERT_EQ(raw.size(), 54u + 7 * 4 * 4);
        std::int32_t ppm;
        // The horizontal resolution is at offset 38. 72 dpi is 2834.6 pixels per metre, and the
        // fraction is dropped.
        std::memcpy(&ppm, raw.data() + 38, 4);
        EXPECT_EQ(ppm, 2834);

        BMP b;
        ASSERT_TRUE(b.loadFile(path));
        Dib32 back;
        // back starts empty and is created by copyTo through the adapter. The adapter gets the
        // same row order as d, so that the two can be compared as equal.
        DibBMPIF target(&back, topDown);
        ASSERT_TRUE(b.copyTo(target));
        EXPECT_TRUE(back.equals(d)) << topDown;

        Channel c;
        ASSERT_TRUE(c.create(5, 3, topDown));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                *c.getPixelPtr(x, y) = static_cast<std::uint8_t>(40 * y + x);
        ASSERT_TRUE(c.saveAsBmp(path, 96));
        BMP g;
        ASSERT_TRUE(g.loadFile(path));
        EXPECT_EQ(g.pixelType, 2);
        EXPECT_EQ(g.colorCount, 256);
        // A channel has a single value per pixel, so its file carries a grey table in which entry
        // i is (i, i, i) and each pixel byte is its own index.
        EXPECT_EQ(g.colorTable()[77], (RgbQuad{77, 77, 77, 0}));
        EXPECT_EQ(BmpBMPIF(&g).getDpi(), 96);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(*g.rowAddress(x, y), *c.getPixelPtr(x, y)) << topDown;
    }
}

TEST(BMP, WritersOverTheInterface) {
    TempDir dir;
    Dib32 d;
    ASSERT_TRUE(d.create(5, 2, true));
    d.fillAll(0x80112233);
    DibBMPIF img(&d, true);
    const std::string path = dir.file("w24.bmp");
    {
        // The inner block closes the file before it is loaded again.
        File f(path, File::ModeCreate | File::ModeReadWrite);
        ASSERT_TRUE(writeBmpFile24(f, img));
    }
    BMP b;
    ASSERT_TRUE(b.loadFile(path));
    EXPECT_EQ(b.pixelType, 4);
    EXPECT_EQ(b.rowBytes(), 16u);
    const std::uint8_t *r = b.rowAddress(0, 1);
    // Byte 2 of pixel 3 is red, 0x11 out of 0x80112233; the alpha 0x80 has no place in 24 bits.
    // Five pixels fill 15 bytes, so byte 15 is padding.
    EXPECT_EQ(r[3 * 4 + 2], 0x11);
    EXPECT_EQ(r[15], 0); // padding
    std::uint8_t header[40];
    EXPECT_EQ(fillBitmapInfoHeader(header, img), 20);

    // An 8-bit image that is neither grey nor has a palette is not written.
    Channel c;
    ASSERT_TRUE(c.create(3, 3, true));
    DibBMPIF grey(&c, true);
    EXPECT_FALSE(saveBmpFile(dir.file("c.bmp"), grey));
    EmptyBMPIF e;
    EXPECT_FALSE(saveBmpFile(dir.file("e.bmp"), e));
    EXPECT_TRUE(readFileBytes(dir.file("e.bmp")).empty());

    // A failed write leaves the old file as it was.
    const std::string keep = dir.file("keep.bmp");
    ASSERT_TRUE(writeFileBytes(keep, "precious"));
    EXPECT_FALSE(saveBmpFile(keep, grey));
    EXPECT_EQ(readFileBytes(keep), "precious");
}

TEST(BMP, LayoutOfPixelTypes) {
    BMP b;
    ASSERT_TRUE(b.create(101, 2, 8));
    // width is the stored width, rounded up so that rows end on four bytes: 101 becomes 104.
    // headerWidth keeps the real one, so loops over visible pixels must use that.
    EXPECT_EQ(b.width, 104);
    EXPECT_EQ(b.rowBytes(), 104u);
    EXPECT_EQ(b.headerWidth(), 101);
    ASSERT_TRUE(b.create(20, 3, 1));
    // Twenty 1-bit pixels take three bytes, padded to four, which is room for 32. The negative
    // pixelStep tells that eight pixels share a byte.
    EXPECT_EQ(b.width, 32);
    EXPECT_EQ(b.pixelStep, -8);
    // Pixel 9 of the top row is byte 1 of the row stored last.
    EXPECT_EQ(b.rowAddress(9, 0), b.getBits() + 2 * 4 + 1);
    BmpBMPIF a(&b);
    // byteOffset rounds up to whole bytes: five pixels take one byte at 1 bit and, below, three
    // bytes at 4 bits.
    EXPECT_EQ(a.byteOffset(5), 1);
    EXPECT_EQ(a.getBytesPerPixel(), 1);
    // The adapter keeps pointing at b, so it follows the new depth without being made again.
    ASSERT_TRUE(b.create(20, 3, 4));
    EXPECT_EQ(a.byteOffset(5), 3);
    EXPECT_FALSE(b.create(20, 3, 7));
    EXPECT_FALSE(b.create(0, 3, 8));
    EXPECT_EQ(dpiFromPelsPerMeter(2835), 72);
    // 96 dpi is 3779.5 and 350 dpi is 13779.5 pixels per metre, both cut down. The way back
    // rounds, so 13779 reads as 350 again.
    EXPECT_EQ(pelsPerMeterFromDpi(96), 3779);
    EXPECT_EQ(pelsPerMeterFromDpi(350), 13779);
}

TEST(BMP, CopyFromImagesAndBackIntoThem) {
    // A 1-bit source copied from an odd x: bit by bit.
    BMP one;
    ASSERT_TRUE(one.create(16, 2, 1));
    *one.rowAddress(0, 0) = 0b10110010;
    *one.rowAddress(8, 0) = 0b11000000;
    BmpBMPIF src(&one);
    BMP part;
    ASSERT_TRUE(part.copy(src, {3, 0, 7, 1}));
    EXPECT_EQ(part.headerWidth(), 7);
    // Bits 3 to 9 of the source are 1001011, taken across the byte border and moved to the top;
    // the unused last bit is 0.
    EXPECT_EQ(*part.rowAddress(0, 0), 0b10010110);

    BMP nib;
    ASSERT_TRUE(nib.create(6, 1, 4));
    nib.rowAddress(0, 0)[0] = 0x12;
    nib.rowAddress(0, 0)[1] = 0x34;
    nib.rowAddress(0, 0)[2] = 0x56;
    BmpBMPIF nsrc(&nib);
    BMP nPart;
    ASSERT_TRUE(nPart.copy(nsrc, {1, 0, 4, 1}));
    // The source nibbles are 1 to 6. Starting at the second one, 2 and 3 join in one byte, then 4
    // and 5, so each target byte draws on two source bytes.
    EXPECT_EQ(nPart.rowAddress(0, 0)[0], 0x23);
    EXPECT_EQ(nPart.rowAddress(0, 0)[1], 0x45);

    Dib32 d;
    ASSERT_TRUE(d.create(4, 3, true));
    d.fillAll(0x01020304);
    *d.pixel32(2, 1) = 0xAABBCCDD;
    DibBMPIF dsrc(&d, true);
    BMP b;
    // The rectangle is clipped to the 4 x 3 source, leaving 3 x 2 pixels. Source pixel (2, 1)
    // therefore lands at (1, 0).
    ASSERT_TRUE(b.copy(dsrc, {1, 1, 10, 10}));
    EXPECT_EQ(b.headerWidth(), 3);
    EXPECT_EQ(b.headerHeight(), 2);
    std::uint32_t v;
    std::memcpy(&v, b.rowAddress(1, 0), 4);
    EXPECT_EQ(v, 0xAABBCCDDu);

    // An 8-bit bitmap refuses a target without a palette.
    BMP eight;
    ASSERT_TRUE(eight.create(3, 3, 8));
    Channel c;
    DibBMPIF grey(&c, true);
    EXPECT_FALSE(eight.copyTo(grey));
    EXPECT_FALSE(b.copy(dsrc, {10, 10, 2, 2}));
}

TEST(BMP, FillColor) {
    BMP b;
    ASSERT_TRUE(b.create(4, 2, 8));
    b.colorTable()[0] = {0, 0, 0, 0};
    b.colorTable()[7] = {0, 0, 255, 0};
    b.colorTable()[9] = {0, 0, 255, 0};
    ASSERT_TRUE(b.fillColor({255, 0, 0}));
    // Entries 7 and 9 hold the same red, and the lower index is the one used.
    EXPECT_EQ(*b.rowAddress(3, 1), 7);

    BMP one;
    ASSERT_TRUE(one.create(8, 1, 1));
    one.colorTable()[0] = {0, 0, 0, 0};
    one.colorTable()[1] = {255, 255, 255, 0};
    // The channels differ from black by 383 in total and from white by 382, so white is just the
    // nearer entry and the bits are set.
    ASSERT_TRUE(one.fillColor({128, 128, 127}));
    EXPECT_EQ(*one.rowAddress(0, 0), 0xFF);
    ASSERT_TRUE(one.fillColor({0, 0, 1}));
    EXPECT_EQ(*one.rowAddress(0, 0), 0x00);

    BMP w;
    ASSERT_TRUE(w.create(2, 1, 16));
    ASSERT_TRUE(w.fillColor({255, 8, 16}));
    EXPECT_EQ(w.rowAddress(1, 0)[0] | w.rowAddress(1, 0)[1] << 8, (31 << 10) | (1 << 5) | 2);
    BMP t;
    ASSERT_TRUE(t.create(2, 1, 32));
    ASSERT_TRUE(t.fillColor({1, 2, 3}));
    EXPECT_EQ(t.rowAddress(1, 0)[0], 3);
    // fillColor leaves alpha at 0 in a 32-bit bitmap, so a caller that needs a visible image must
    // call makeOpaque afterwards.
    EXPECT_EQ(t.rowAddress(1, 0)[3], 0);
    EXPECT_TRUE(t.makeOpaque());
    EXPECT_EQ(t.rowAddress(1, 0)[3], 255);
    t.swapRedBlue();
    EXPECT_EQ(t.rowAddress(1, 0)[0], 1);
    BMP none;
    EXPECT_FALSE(none.fillColor({1, 2, 3}));
    BMP rgb;
    ASSERT_TRUE(rgb.create(2, 2, 24));
    // 24-bit pixels have no alpha byte to set.
    EXPECT_FALSE(rgb.makeOpaque());
}

TEST(BMP, ConvertTo8AndTo32) {
    BMP four;
    ASSERT_TRUE(four.create(2, 1, 4));
    *four.rowAddress(0, 0) = 0x3A;
    BMP eight;
    ASSERT_TRUE(eight.convertTo8(four));
    // The high nibble is the left pixel, so 0x3A gives 3 and then 10.
    EXPECT_EQ(eight.rowAddress(0, 0)[0], 3);
    EXPECT_EQ(eight.rowAddress(0, 0)[1], 10);

    // A two-colour file gives a 256-entry table whose entries beyond the second are zero.
    Layout s{.width = 9, .height = 2, .bits = 1, .clrUsed = 2, .palette = {kColors[1], kColors[2]}};
    fillPixels(s, 2, false);
    const auto bytes = testbmp::file(s);
    BMP one;
    ASSERT_TRUE(one.loadMemory(bytes.data(), bytes.size()));
    BMP expanded;
    expanded.colorTable()[5] = {9, 9, 9, 9}; // stale entry from an earlier image
    ASSERT_TRUE(expanded.convertTo8(one));
    EXPECT_EQ(expanded.colorCount, 256);
    EXPECT_EQ(expanded.colorTable()[1], (RgbQuad{0x07, 0xFF, 0x07, 0x30}));
    EXPECT_EQ(expanded.colorTable()[5], RgbQuad{});
    EXPECT_EQ(*expanded.rowAddress(1, 1), s.indices[1][1]);

    BMP w;
    ASSERT_TRUE(w.create(2, 1, 16));
    // Sets pixel 0 and leaves pixel 1 at the zero that create gave it, which covers both ends of
    // the range.
    w.rowAddress(0, 0)[0] = w.rowAddress(0, 0)[1] = 0xFF;
    BMP out;
    ASSERT_TRUE(w.copyTo32(out, false, 3));
    EXPECT_EQ(pixel32(out, 0, 0), (Color{255, 255, 255, 255}));
    EXPECT_EQ(pixel32(out, 1, 0), (Color{0, 0, 0, 255}));

    // Alpha from the table's fourth byte when asked.
    BMP idx;
    ASSERT_TRUE(idx.create(1, 1, 8));
    idx.colorTable()[0] = {1, 2, 3, 4};
    BMP o2;
    ASSERT_TRUE(idx.copyTo32(o2, true, 2));
    EXPECT_EQ(pixel32(o2, 0, 0), (Color{3, 2, 1, 4}));
    // A destination of another depth is never written as if it were 32-bit.
    EXPECT_FALSE(idx.copyTo32(w, false, 2));
}

// 5-6-5 pixels widen by repeating each field's high bits: black stays 0, a full field is 255,
// as the masked reading gives them.
TEST(BMP, FiveSixFivePixelsSpanTheWholeRange) {
    // The grey has just the top bit set in each field: 16 widens to 0x84 in five bits and 32 to
    // 0x82 in six. These colours come back unchanged, so the input grid also serves as the
    // expected result.
    const Color black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255},
        green{0, 255, 0, 255}, blue{0, 0, 255, 255}, grey{0x84, 0x82, 0x84, 255};
    Layout s{
        .width = 6, .height = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}};
    s.colors = {{black, white, red, green, blue, grey}};
    const auto bytes = testbmp::file(s);
    BMP bmp;
    ASSERT_TRUE(bmp.loadMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(bmp.pixelType, 3);
    BMP out;
    ASSERT_TRUE(bmp.copyTo32(out, false, 3));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pixel32(out, x, 0), s.colors[0][static_cast<std::size_t>(x)]) << x;
}

// Planes and bit count are 16-bit fields; their product passes the 32-bit range.
TEST(BMP, InfoHeaderWithHugePlanesAndBitsDoesNotOverflow) {
    std::uint8_t header[40] = {40};
    header[4] = 2;
    header[8] = 2;
    // Both fields become 65535. Their product, 4294836225, is above the signed 32-bit maximum of
    // 2147483647 and is reported as 0.
    for (const int at : {12, 13, 14, 15})
        header[at] = 0xFF;
    BitmapImageInfo info;
    readBitmapInfoHeader(info, header);
    EXPECT_EQ(info.bitsPerPixel, 0);
    header[12] = 1;
    header[13] = 0;
    readBitmapInfoHeader(info, header);
    // One plane of 65535 bits fits and is passed on as it is, so reading the header does not check
    // that the depth is a real one.
    EXPECT_EQ(info.bitsPerPixel, 65535);
}

TEST(BMP, WideningKeepsTheResolution) {
    for (const std::int32_t bits : {1, 4, 8, 16, 24}) {
        BMP narrow;
        ASSERT_TRUE(narrow.create(3, 2, bits)) << bits;
        // The two directions get different values so that a swap between them would be noticed.
        narrow.setXPelsPerMeter(pelsPerMeterFromDpi(350));
        narrow.setYPelsPerMeter(pelsPerMeterFromDpi(600));
        BMP wide;
        ASSERT_TRUE(narrow.copyTo32(wide, false, BMP::pixelTypeFromBits(bits))) << bits;
        EXPECT_EQ(dpiFromPelsPerMeter(wide.xPelsPerMeter()), 350) << bits;
        EXPECT_EQ(dpiFromPelsPerMeter(wide.yPelsPerMeter()), 600) << bits;
        if (bits <= 8) {
            BMP eight;
            ASSERT_TRUE(eight.convertTo8(narrow)) << bits;
            EXPECT_EQ(dpiFromPelsPerMeter(eight.xPelsPerMeter()), 350) << bits;
            EXPECT_EQ(dpiFromPelsPerMeter(eight.yPelsPerMeter()), 600) << bits;
        }
    }
}

TEST(BMP, CreateFromDibChecksWhatItCopies) {
    Layout s{.width = 3,
             .height = 2,
             .bits = 8,
             .clrUsed = 4,
             .palette = {kColors[0], kColors[1], kColors[2], kColors[3]}};
    fillPixels(s, 4, false);
    std::size_t rowsAt = 0;
    const auto dib = testbmp::packed(s, rowsAt);
    BMP b;
    // Header with table and rows are passed as separate blocks, each with its own length. rowsAt,
    // set by packed, is 40 + 4 x 4 = 56 and marks the split.
    ASSERT_TRUE(b.createFromDib(dib.data(), rowsAt, dib.data() + rowsAt, dib.size() - rowsAt));
    EXPECT_EQ(b.colorCount, 4);
    EXPECT_EQ(*b.rowAddress(2, 1), s.indices[1][2]);
    // Rows shorter than the image are refused; without rows the image is made empty.
    EXPECT_FALSE(b.createFromDib(dib.data(), rowsAt, dib.data() + rowsAt, dib.size() - rowsAt - 1));
    ASSERT_TRUE(b.createFromDib(dib.data(), rowsAt, nullptr, 0));
    EXPECT_EQ(*b.rowAddress(0, 0), 0);
    // A table that the given bytes do not hold is refused.
    EXPECT_FALSE(b.createFromDib(dib.data(), 40 + 8, nullptr, 0));
}

TEST(BMP, AssignMovesBetweenSameClassesOnly) {
    BMP a, b;
    ASSERT_TRUE(b.create(3, 3, 24));
    paint(b);
    const std::uint8_t *bits = b.getBits();
    ASSERT_TRUE(a.assign(b));
    // The same address proves that the pixel memory was handed over and not copied. The source
    // must then be empty, or two bitmaps would own one buffer.
    EXPECT_EQ(a.getBits(), bits);
    EXPECT_EQ(a.headerWidth(), 3);
    EXPECT_FALSE(b.hasBits());
    EXPECT_EQ(b.state, 0u);
}

TEST(BMP, ShowErrorUsesTheWarningBox) {
    RecordingMessageSink::Installed sink;
    BMP b;
    // Set by hand, since showError works from the stored code alone. With no sink on the object,
    // the message reaches the installed one.
    b.errorCode = BMP::kUnsupported;
    b.showError();
    ASSERT_EQ(sink.entries().size(), 1u);
    EXPECT_EQ(sink.entries()[0].kind, RecordingMessageSink::Kind::Warning);
    EXPECT_EQ(sink.entries()[0].caption, "bitmap error!");
    EXPECT_EQ(sink.entries()[0].text, "読み込むことのできない形式が含まれていました！");
}

} // namespace
} // namespace morvane
