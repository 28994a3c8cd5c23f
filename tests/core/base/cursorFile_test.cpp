// Cursor files: the first image of a cursor, icon or animated cursor with its hot spot, and
// damaged files refused with their codes.
#include "core/base/cursorFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, the order the format uses; the casts drop bits above the sixteenth.
void put16(Bytes &b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes &b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Takes exactly four characters, so the closing zero of the string stays out of the file.
void putTag(Bytes &b, const char *tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A bitmap entry: the header (height doubled), palette, colour rows bottom up, mask rows.
Bytes dib(std::int32_t w, std::int32_t h, std::uint16_t bits, const Bytes &palette,
          const Bytes &pixels, const Bytes &mask) {
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    // Colour rows and mask rows are counted together, so a picture 2 rows high is written as 4.
    put32(b, static_cast<std::uint32_t>(h * 2));
    put16(b, 1);
    put16(b, bits);
    // Compression, data size and the two resolutions. The compression field lands at byte 16 of
    // this header, where a later test patches in a 1.
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    put32(b, static_cast<std::uint32_t>(palette.size() / 4));
    put32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    // Rows go in as given, without padding. The caller must fill each one up to four bytes, as
    // {0x40, 0, 0, 0} does for two 1-bit pixels.
    b.insert(b.end(), pixels.begin(), pixels.end());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

// Builds a file with a single entry: 6 bytes of header, 16 of entry, then the image. The damage
// test counts on this layout: type at 2, image length at 14, image offset at 18, image at 22.
Bytes directory(const Bytes &image, std::uint16_t type, std::uint8_t w, std::uint8_t h,
                std::uint16_t hotX, std::uint16_t hotY) {
    Bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, 1);
    b.push_back(w);
    b.push_back(h);
    b.push_back(0);
    b.push_back(0);
    put16(b, hotX);
    put16(b, hotY);
    put32(b, static_cast<std::uint32_t>(image.size()));
    // The image follows directly after the 6 + 16 bytes written so far.
    put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// A 2 x 2 cursor of 32-bit pixels: blue, green / red, white (top row first), hot spot 1, 0.
Bytes cursor32() {
    const Bytes pixels = {0,   0, 255, 255, 255, 255, 255, 128,  // bottom row: red, white
                          255, 0, 0,   255, 0,   255, 0,   255}; // top row: blue, green
    // The mask is all zero, two rows of four bytes, so transparency can come only from the alpha
    // bytes of the pixels.
    return directory(dib(2, 2, 32, {}, pixels, Bytes(8, 0)), 2, 2, 2, 1, 0);
}

TEST(CursorFile, ReadsTheBitmapTopRowFirstWithItsHotSpot) {
    CursorImage image;
    const Bytes file = cursor32();
    ASSERT_EQ(readCursorFile(file, image), CursorCode::kOk);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 0);
    EXPECT_EQ(image.pixels,
              (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}));
}

TEST(CursorFile, PalettedPixelsTakeTheirTransparencyFromTheMask) {
    // 1-bit, 2 x 1: palette black, white; pixels 0b01, mask 0b10 (the first pixel clear).
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // 0x40 has its second bit set, so the pixels take entries 0 and 1. 0x80 masks out the first,
    // which must come back with alpha 0 and the second with 255.
    const Bytes file =
        directory(dib(2, 1, 1, palette, {0x40, 0, 0, 0}, {0x80, 0, 0, 0}), 2, 2, 1, 0, 0);
    CursorImage image;
    ASSERT_EQ(readCursorFile(file, image), CursorCode::kOk);
    EXPECT_EQ(image.pixels, (Bytes{0, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(CursorFile, AnAnimatedCursorGivesItsFirstFrame) {
    const Bytes frame = cursor32();
    Bytes icon;
    putTag(icon, "icon");
    put32(icon, static_cast<std::uint32_t>(frame.size()));
    icon.insert(icon.end(), frame.begin(), frame.end());
    Bytes body;
    putTag(body, "ACON");
    putTag(body, "anih");
    put32(body, 4);
    put32(body, 36);
    putTag(body, "LIST");
    // The list length includes the four bytes of "fram" as well as the icon chunk: 4 + 94 = 98.
    put32(body, static_cast<std::uint32_t>(4 + icon.size()));
    putTag(body, "fram");
    body.insert(body.end(), icon.begin(), icon.end());
    Bytes file;
    putTag(file, "RIFF");
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    CursorImage image;
    ASSERT_EQ(readCursorFile(file, image), CursorCode::kOk);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.pixels.size(), 16u);
    // Cut inside the frame list.
    file.resize(file.size() - 10);
    CursorImage cut;
    // The three chunk lengths still describe the full file, so the reader has to notice that the
    // data ends 10 bytes early.
    EXPECT_EQ(readCursorFile(file, cut), CursorCode::kShortRead);
    EXPECT_EQ(cut.width, 0) << "nothing changed";
}

TEST(CursorFile, DamagedFilesAreRefusedWithTheirCodes) {
    const Bytes good = cursor32();
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        // Copies the value in the machine's byte order, so the offsets and values below assume a
        // little-endian host: 0x00050000 becomes 0, 0, 5, 0 and puts 5 in the type field.
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // The first file ends inside the 6-byte header, the second 8 bytes into the bitmap header. The
    // others keep their full length and have one field overwritten.
    const std::vector<std::pair<Bytes, std::int32_t>> cases = {
        {Bytes(good.begin(), good.begin() + 4), CursorCode::kShortRead},
        {Bytes(good.begin(), good.begin() + 30), CursorCode::kShortRead},
        {patched(18, 0xFFFFFFF0u), CursorCode::kShortRead}, // image offset
        {patched(14, 0x7FFFFFFFu), CursorCode::kShortRead}, // image length
        {patched(22 + 8, static_cast<std::uint32_t>(-4)), CursorCode::kBadImageSize},
        {patched(22 + 4, 5000), CursorCode::kBadImageSize},
        {patched(22 + 16, 1), CursorCode::kBadCompression},  // run-length bitmap
        {patched(22, 4000), CursorCode::kBadImageHeader},    // header beyond the data
        {patched(0, 0x00050000u), CursorCode::kUnsupported}, // type 5
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A fresh image for each case, so pixels left by one could not hide in the next.
        CursorImage image;
        EXPECT_EQ(readCursorFile(cases[i].first, image), cases[i].second) << i;
        EXPECT_TRUE(image.pixels.empty()) << i;
    }
}

TEST(CursorFile, APngEntryIsHandedBackUndecoded) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    CursorImage image;
    // A size byte of 0 stands for 256. The bytes after the signature are no real PNG chunk, so the
    // width can come only from the directory.
    ASSERT_EQ(readCursorFile(directory(png, 2, 0, 0, 300, 7), image), CursorCode::kOk);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.png, png);
    EXPECT_EQ(image.hotX, 128) << "a hot spot outside the picture moves to its centre";
}

} // namespace
} // namespace morvane
