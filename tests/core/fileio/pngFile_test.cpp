/*
 * Checks PNG reading and writing against fixture images with known pixels and against images
 * written here and read back. Pixels are compared as RGBA bytes through rgbaOf(), so bitmaps of
 * different depths can be held against one expectation. The header reader is tested apart from the
 * image loader, because it reports depth, resolution and transparency keys without delivering a
 * bitmap. Broken input and an unsupported depth are checked by the returned result and the
 * messages sent to the sink.
 */
#include "core/base/bmp.h"
#include "core/fileio/pngFileLoader.h"
#include "core/fileio/pngFileSaver.h"
#include "imageFixtures.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

struct ReadCase {
    const char *file;
    // This is the depth of the bitmap delivered, not of the file: 16-bit RGB arrives as 24, 16-bit
    // grey as 8, and 2-bit images as 8.
    std::int32_t bits;
    // 16-bit samples are cut to their high byte, ImageMagick rounds them.
    int tolerance;
    // Set where the alpha is kept in the colour table. It switches background compositing off and
    // makes rgbaOf() take alpha from the table. The two belong together, since compositing would
    // leave the pixels opaque.
    bool tableAlpha;
};

class PngReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PngReadTest, ReadsWhatImageMagickShows) {
    const ReadCase c = GetParam();
    RecordingMessageSink::Installed sink;
    File file(fixturePath(c.file), File::ModeRead);
    BMP bitmap;
    PngFileBmp loader(file, bitmap);
    loader.applyBackground = c.tableAlpha ? 0 : 1;
    ASSERT_TRUE(loader.readImage(true));
    EXPECT_EQ(BMP::bitsOfPixelType(bitmap.pixelType), c.bits);
    // A width of 13 does not fill whole bytes at low depths: a 1-bit row takes 13 bits, so 2 bytes
    // with 3 bits unused, and a 4-bit row ends in half a byte. Mistakes at the row end therefore
    // show up in the comparison.
    EXPECT_EQ(bitmap.headerWidth(), 13);
    EXPECT_EQ(bitmap.headerHeight(), 7);
    EXPECT_LE(maxDifference(rgbaOf(bitmap, c.tableAlpha), expectedRgba(c.file)), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    EveryColourTypeAndDepth, PngReadTest,
    ::testing::Values(
        ReadCase{"png_rgb8.png", 24, 0, false}, ReadCase{"png_rgb16.png", 24, 1, false},
        ReadCase{"png_rgba8.png", 32, 0, false}, ReadCase{"png_rgba16.png", 32, 1, false},
        ReadCase{"png_grey1.png", 1, 0, false}, ReadCase{"png_grey2.png", 8, 0, false},
        ReadCase{"png_grey4.png", 4, 0, false}, ReadCase{"png_grey8.png", 8, 0, false},
        ReadCase{"png_grey16.png", 8, 1, false}, ReadCase{"png_greyalpha8.png", 32, 0, false},
        ReadCase{"png_pal2.png", 8, 0, false}, ReadCase{"png_pal4.png", 4, 0, false},
        ReadCase{"png_pal8.png", 8, 0, false}, ReadCase{"png_pal8_trns.png", 8, 0, true},
        ReadCase{"png_rgb8_interlaced.png", 24, 0, false}),
    [](const auto &info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the extension
        // is cut off: png_rgb8.png becomes png_rgb8.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(PngFile, TwoBitPaletteImagesHoldTheirIndices) {
    File file(fixturePath("png_pal2.png"), File::ModeRead);
    BMP bitmap;
    ASSERT_TRUE(PngFileBmp(file, bitmap).readImage(true));
    // Two bits hold the indices 0 to 3. Had the samples been stretched to the 8-bit range, as is
    // right for grey, index 3 would become 255 and point to the wrong colour.
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 13; ++x)
            EXPECT_LT(bitmap.rowAddress(x, y)[0], 4);
}

TEST(PngFile, HeaderReportsDeliveredDepthResolutionAndKeys) {
    struct Case {
        const char *file;
        std::uint32_t bits;
        std::int32_t dpi;
        std::uint8_t grey, alpha;
    };
    for (const Case c :
         {Case{"png_rgb16.png", 24, 0, 0, 0}, Case{"png_rgb8_300dpi.png", 24, 300, 0, 0},
          Case{"png_greyalpha8.png", 32, 0, 1, 1}, Case{"png_grey2.png", 8, 0, 1, 0}}) {
        File file(fixturePath(c.file), File::ModeRead);
        PngInfo info;
        ASSERT_TRUE(PngInfoLoader(file).readInfo(info, true)) << c.file;
        EXPECT_EQ(info.bitsPerPixel, c.bits) << c.file;
        EXPECT_EQ(info.xDpi, c.dpi) << c.file;
        EXPECT_EQ(info.yDpi, c.dpi) << c.file;
        EXPECT_EQ(info.isGrey, c.grey) << c.file;
        EXPECT_EQ(info.hasAlpha, c.alpha) << c.file;
    }

    File file(fixturePath("png_rgb8_300dpi.png"), File::ModeRead);
    BMP bitmap;
    ASSERT_TRUE(PngFileBmp(file, bitmap).readImage(true));
    // BMP stores pixels per metre: 300 / 0.0254 = 11811.02, which is kept as 11811.
    EXPECT_EQ(bitmap.xPelsPerMeter(), 11811);
}

TEST(PngFile, TransparencyKeys) {
    PngColorKey key, background;
    PngInfo info;
    // The info only points to these two keys, which belong to the test. The same pair serves all
    // three files below, so each read has to overwrite what the one before left.
    info.transparencyKey = &key;
    info.backgroundKey = &background;
    {
        File file(fixturePath("png_rgb8_key.png"), File::ModeRead);
        ASSERT_TRUE(PngInfoLoader(file).readInfo(info, true));
        EXPECT_EQ(key.colourValid, 1);
        EXPECT_EQ(key.indexValid, 0);
        EXPECT_EQ(key.keyColour, 0x0000FFu); // pure red as 0x00BBGGRR
        EXPECT_EQ(background.colourValid, 1);
    }
    {
        File file(fixturePath("png_pal8_trns.png"), File::ModeRead);
        ASSERT_TRUE(PngInfoLoader(file).readInfo(info, true));
        EXPECT_EQ(key.indexValid, 1);
        EXPECT_EQ(key.paletteAlpha, 1);
        BMP bitmap;
        File again(fixturePath("png_pal8_trns.png"), File::ModeRead);
        PngFileBmp loader(again, bitmap);
        loader.applyBackground = 0;
        ASSERT_TRUE(loader.readImage(true));
        // Compositing is off for this read, so the table entry named by the key still carries its
        // own alpha of 0 in the reserved byte.
        EXPECT_EQ(bitmap.colorTable()[key.index].reserved, 0);
    }
    {
        File file(fixturePath("png_rgb8.png"), File::ModeRead);
        ASSERT_TRUE(PngInfoLoader(file).readInfo(info, true));
        // The previous file left indexValid at 1, so this also proves that reading a file without
        // transparency clears the flags.
        EXPECT_EQ(key.indexValid | key.colourValid, 0);
    }
}

// A colour image may carry a suggested palette (PLTE) beside its colour key (tRNS): the palette
// changes nothing in how the image reads.
TEST(PngFile, SuggestedPaletteBesideAColourKeyReadsAsWithout) {
    for (const std::uint8_t apply : {0, 1}) {
        const auto read = [apply](const char *name) {
            File file(fixturePath(name), File::ModeRead);
            BMP bitmap;
            PngFileBmp loader(file, bitmap);
            loader.applyBackground = apply;
            // EXPECT is used because the lambda returns a value, and a fatal ASSERT works only in
            // functions returning void.
            EXPECT_TRUE(loader.readImage(true)) << name;
            return rgbaOf(bitmap);
        };
        EXPECT_EQ(read("png_rgb8_plte_key.png"), read("png_rgb8_key.png")) << int(apply);
    }
}

TEST(PngFile, TransparencyIsCompositedOverTheBackgroundOnlyWhenAsked) {
    const auto read = [](bool apply, BMP &bitmap) {
        File file(fixturePath("png_pal8_trns.png"), File::ModeRead);
        PngFileBmp loader(file, bitmap);
        loader.applyBackground = apply ? 1 : 0;
        return loader.readImage(true);
    };
    PngColorKey background;
    PngInfo info;
    info.backgroundKey = &background;
    File file(fixturePath("png_pal8_trns.png"), File::ModeRead);
    ASSERT_TRUE(PngInfoLoader(file).readInfo(info, true));

    BMP flat, keyed;
    ASSERT_TRUE(read(true, flat));
    ASSERT_TRUE(read(false, keyed));
    // Column 0 is fully transparent: the background shows there, and only there.
    const std::vector<std::uint8_t> composited = rgbaOf(flat), own = rgbaOf(keyed, true);
    // The first three bytes are red, green and blue, packed here into the 0x00BBGGRR form of the
    // key. For example, the bytes 0x10, 0x20, 0x30 give 0x302010.
    EXPECT_EQ(std::uint32_t(composited[0] | composited[1] << 8 | composited[2] << 16),
              background.colour);
    EXPECT_EQ(own[3], 0);
    EXPECT_EQ(composited[3], 255);
    // At four bytes per pixel this is the red byte of pixel 12, the last one in the first row of
    // 13. Being opaque, it must be the same with and without compositing.
    const std::size_t opaque = 4 * 12;
    EXPECT_EQ(composited[opaque], own[opaque]);
}

TEST(PngFile, BrokenFilesFail) {
    TempDir dir;
    const std::string bytes = readFileBytes(fixturePath("png_rgb8.png"));
    struct Case {
        const char *name;
        std::string content;
        bool message;
    };
    for (const Case &c :
         {Case{"cut.png", bytes.substr(0, bytes.size() / 2), true},
          Case{"text.png", "not a png file at all", false}, Case{"empty.png", "", false}}) {
        RecordingMessageSink::Installed sink;
        ASSERT_TRUE(writeFileBytes(dir.file(c.name), c.content));
        File file(dir.file(c.name), File::ModeRead);
        BMP bitmap;
        EXPECT_FALSE(PngFileBmp(file, bitmap).readImage(true)) << c.name;
        // Only the cut file gets far enough to run out of data and give this message. The text and
        // the empty file fail without it, so the test compares presence with expectation in both
        // directions.
        EXPECT_EQ(sink.joined(Kind::Error).find("PNG read size error!") != std::string::npos,
                  c.message)
            << c.name;
    }
}

struct WriteCase {
    std::int32_t bits;
    bool writeAlpha;
    // Differs from bits in one case: a 32-bit image saved without alpha comes back as 24-bit.
    std::int32_t readBits;
};

class PngWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PngWriteTest, WrittenImagesReadBackEqual) {
    const WriteCase c = GetParam();
    TempDir dir;
    BMP source;
    // At a width of 31 a 24-bit row has 93 bytes and is padded to 96 in a bitmap, so padding that
    // slipped into the file would shift the pixels.
    makePattern(source, 31, 9, c.bits);
    {
        // The inner block closes the file before it is opened again for reading.
        File out(dir.file("out.png"), File::ModeCreate | File::ModeWrite);
        BmpBMPIF image(&source);
        ASSERT_TRUE(PngFileSaverBmp(out, image, c.writeAlpha).save());
    }
    File in(dir.file("out.png"), File::ModeRead);
    BMP back;
    ASSERT_TRUE(PngFileBmp(in, back).readImage(true));
    EXPECT_EQ(BMP::bitsOfPixelType(back.pixelType), c.readBits);
    std::vector<std::uint8_t> expected = rgbaOf(source);
    // Alpha that was not written cannot come back, so each fourth byte is expected as opaque.
    // Without this the source's own alpha would count as a difference.
    if (c.bits == 32 && !c.writeAlpha)
        for (std::size_t i = 3; i < expected.size(); i += 4)
            expected[i] = 255;
    EXPECT_EQ(maxDifference(rgbaOf(back), expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, PngWriteTest,
                         ::testing::Values(WriteCase{8, false, 8}, WriteCase{24, false, 24},
                                           WriteCase{32, true, 32}, WriteCase{32, false, 24}));

TEST(PngFile, WrittenFileCarriesTheSoftwareText) {
    TempDir dir;
    BMP source;
    makePattern(source, 4, 4, 24);
    // The name is set through a free function and not on a saver, so it has to be in place before
    // save() runs.
    setPngSoftwareName("Morvane");
    {
        File out(dir.file("s.png"), File::ModeCreate | File::ModeWrite);
        BmpBMPIF image(&source);
        ASSERT_TRUE(PngFileSaverBmp(out, image, false).save());
    }
    const std::string bytes = readFileBytes(dir.file("s.png"));
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end: 4 for tEXt, 8 for Software, 1 for the zero and 7 for Morvane make 20.
    EXPECT_NE(bytes.find(std::string("tEXtSoftware\0Morvane", 20)), std::string::npos);
    EXPECT_EQ(bytes.find("pHYs"), std::string::npos);
}

TEST(PngFile, SixteenBitImagesAreRefusedBeforeAnythingIsWritten) {
    RecordingMessageSink::Installed sink;
    TempDir dir;
    BMP source;
    source.create(4, 4, 16);
    {
        File out(dir.file("16.png"), File::ModeCreate | File::ModeWrite);
        BmpBMPIF image(&source);
        EXPECT_FALSE(PngFileSaverBmp(out, image, false).save());
    }
    // Opening with ModeCreate already makes the file, so its existence says nothing. A size of 0
    // shows that the refusal comes before even the PNG signature is written.
    EXPECT_EQ(readFileBytes(dir.file("16.png")).size(), 0u);
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{"PNG: 16bit データの保存はサポートしていません！"});
}

} // namespace
} // namespace morvane
