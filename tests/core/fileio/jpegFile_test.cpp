#include "core/base/bmp.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/jpegScanCount.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "imageFixtures.h"
#include "platform/file.h"
#include "psdFixtures.h"
#include "support/bareJpegDecode.h"
#include "support/fuzzSeeds.h"
#include "support/manyScanJpeg.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;
using test::keepFuzzSeed;
using test::manyScanJpeg;
using test::PsdBytes;
using test::PsdChannelBytes;
using test::psdJpegThumbnail;

// A smooth picture, as JPEG keeps it well: 32 bits with a varying alpha.
void makeGradient(BMP &bitmap, std::int32_t width, std::int32_t height) {
    bitmap.create(width, height, 32);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t *p = bitmap.rowAddress(0, y);
        for (std::int32_t x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(x * 6);
            p[1] = static_cast<std::uint8_t>(y * 10);
            p[2] = static_cast<std::uint8_t>((x + y) * 3);
            p[3] = static_cast<std::uint8_t>(x);
        }
    }
}

bool decode(const std::string &path, BMP &bitmap, ImageFileInfo &info) {
    File file(path, File::ModeRead);
    Jpeg6bFileBmp loader(file, bitmap);
    if (!loader.checkColor(info, true) || !bitmap.create(info.width, info.height, 24))
        return false;
    return loader.decompress(true);
}

struct ReadCase {
    const char *file;
    std::uint8_t grey;
    std::int32_t dpi;
};

class JpegReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JpegReadTest, ReadsWhatImageMagickShows) {
    const ReadCase c = GetParam();
    BMP bitmap;
    ImageFileInfo info;
    ASSERT_TRUE(decode(fixturePath(c.file), bitmap, info));
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.flag1, c.grey);
    EXPECT_EQ(info.xDpi, c.dpi);
    EXPECT_EQ(bitmap.pixelType, 4);
    // Both decode through libjpeg; the tolerance covers a different upsampling choice.
    EXPECT_LE(maxDifference(rgbaOf(bitmap), expectedRgba(c.file)), 2);
    if (c.grey)
        for (std::int32_t x = 0; x < 13; ++x) {
            const std::uint8_t *p = bitmap.rowAddress(x, 3);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegReadTest,
                         ::testing::Values(ReadCase{"jpg_ycbcr.jpg", 0, 0},
                                           ReadCase{"jpg_grey.jpg", 1, 0},
                                           ReadCase{"jpg_progressive.jpg", 0, 0},
                                           // 2 dots per centimetre
                                           ReadCase{"jpg_2dpcm.jpg", 0, 5}),
                         [](const auto &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(JpegFile, DensityBecomesTheBitmapResolution) {
    BMP bitmap;
    ImageFileInfo info;
    ASSERT_TRUE(decode(fixturePath("jpg_2dpcm.jpg"), bitmap, info));
    EXPECT_EQ(bitmap.xPelsPerMeter(), 200);
}

TEST(JpegFile, CmykIsRefusedAtTheHeader) {
    RecordingMessageSink::Installed sink;
    BMP bitmap;
    bitmap.create(13, 7, 24);
    File file(fixturePath("jpg_cmyk.jpg"), File::ModeRead);
    Jpeg6bFileBmp loader(file, bitmap);
    EXPECT_FALSE(loader.decompress(true));
    EXPECT_EQ(loader.rowsDelivered(), 0);
    const std::string log = sink.joined(Kind::Error);
    EXPECT_NE(log.find("JPEG6b: output CMYK color is unsupported.  input color = "),
              std::string::npos);
}

TEST(JpegFile, CutFileDecodesWithAWarningEmptyFileFails) {
    RecordingMessageSink::Installed sink;
    TempDir dir;
    BMP source;
    makeGradient(source, 64, 64);
    {
        File out(dir.file("whole.jpg"), File::ModeCreate | File::ModeWrite);
        ASSERT_TRUE(Jpeg6bFileSaverBmp(source).saveDefault(out));
    }
    const std::string bytes = readFileBytes(dir.file("whole.jpg"));
    ASSERT_TRUE(writeFileBytes(dir.file("cut.jpg"), bytes.substr(0, bytes.size() * 4 / 5)));
    ASSERT_TRUE(writeFileBytes(dir.file("empty.jpg"), ""));
    BMP bitmap;
    ImageFileInfo info;
    EXPECT_TRUE(decode(dir.file("cut.jpg"), bitmap, info));
    EXPECT_NE(sink.joined(Kind::Info).find("Premature end of JPEG file"), std::string::npos);
    EXPECT_FALSE(decode(dir.file("empty.jpg"), bitmap, info));
    EXPECT_NE(sink.joined(Kind::Warning).find("empty"), std::string::npos);
}

TEST(JpegFile, WriterRoundTripsColourResolutionAndOptions) {
    TempDir dir;
    BMP source;
    makeGradient(source, 40, 24);
    source.setXPelsPerMeter(13779); // 350 dpi
    source.setYPelsPerMeter(13779);
    struct Case {
        const char *name;
        JpegOptions options;
        std::uint8_t grey;
        bool progressive;
    };
    JpegOptions best;
    best.quality = 100;
    JpegOptions greyProgressive = best;
    greyProgressive.grey = greyProgressive.progressive = 1;
    for (const Case &c :
         {Case{"colour.jpg", best, 0, false}, Case{"grey.jpg", greyProgressive, 1, true}}) {
        {
            File out(dir.file(c.name), File::ModeCreate | File::ModeWrite);
            ASSERT_TRUE(Jpeg6bFileSaverBmp(source).save(out, c.options));
        }
        BMP back;
        ImageFileInfo info;
        ASSERT_TRUE(decode(dir.file(c.name), back, info));
        EXPECT_EQ(info.xDpi, 350);
        EXPECT_EQ(info.flag1, c.grey);
        const std::string bytes = readFileBytes(dir.file(c.name));
        EXPECT_EQ(bytes.find("\xFF\xC2") != std::string::npos, c.progressive);
        if (!c.grey) {
            // The alpha of the 32-bit source is dropped; colours survive within JPEG's error.
            std::vector<std::uint8_t> expected = rgbaOf(source);
            for (std::size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
            EXPECT_LE(maxDifference(rgbaOf(back), expected), 6);
        }
    }
}

// The rows of a decode at 1/reduction, blue, green, red without padding.
std::vector<std::uint8_t> reducedRows(const std::string &path, std::int32_t reduction) {
    File file(path, File::ModeRead);
    BMP bitmap;
    Jpeg6bFileBmp loader(file, bitmap);
    loader.setReduction(reduction);
    ImageFileInfo info;
    if (!loader.checkColor(info, true))
        return {};
    const Size size = loader.getSize();
    if (!bitmap.create(size.w, size.h, 24) || !loader.decompress(true))
        return {};
    std::vector<std::uint8_t> rows;
    for (std::int32_t y = 0; y < size.h; ++y)
        rows.insert(rows.end(), bitmap.rowAddress(0, y), bitmap.rowAddress(0, y) + size.w * 3);
    return rows;
}

// Decoded at an eighth of its size, a block of a component sampled at the frame's full rate
// gives one pixel, from its DC coefficient alone: the decode passes over that component's AC
// scans, so garbage in them changes nothing and raises no warning, and the picture is the
// library's own reduced decode. A subsampled component's AC scans still count.
TEST(JpegFile, AnEighthOfAProgressiveFileSkipsTheScansItDoesNotNeed) {
    TempDir dir;
    BMP source;
    makeGradient(source, 120, 72);
    for (std::int32_t y = 0; y < 72; ++y)
        for (std::int32_t x = 0; x < 120; ++x)
            source.rowAddress(x, y)[(x * 7 + y * 3) % 3] ^= static_cast<std::uint8_t>(x * y);
    struct Case {
        const char *name;
        bool grey;
        std::uint8_t garbled; // the component whose AC scans are overwritten
        bool sameReduced;
    };
    const Case cases[] = {
        {"grey", true, 1, true},
        {"colour, luminance", false, 1, true},
        {"colour, subsampled chroma", false, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clean = dir.file("clean.jpg");
        JpegOptions options;
        options.progressive = 1;
        options.grey = c.grey ? 1 : 0;
        {
            File out(clean, File::ModeCreate | File::ModeWrite);
            ASSERT_TRUE(Jpeg6bFileSaverBmp(source).save(out, options));
        }
        std::string bytes = readFileBytes(clean);
        std::vector<JpegScan> scans;
        {
            File in(clean, File::ModeRead);
            scans = listJpegScans(in, 0, 100);
        }
        int garbled = 0;
        for (const JpegScan &scan : scans) {
            if (scan.firstCoefficient == 0 || scan.components[0] != c.garbled)
                continue;
            const std::size_t header =
                scan.begin + 2 +
                (std::uint8_t(bytes[scan.begin + 2]) << 8 | std::uint8_t(bytes[scan.begin + 3]));
            ASSERT_LT(header, scan.end);
            for (std::size_t i = header; i < scan.end; ++i)
                bytes[i] = static_cast<char>((0x5A ^ i) & 0x7F);
            ++garbled;
        }
        ASSERT_GT(garbled, 0);
        const std::string damaged = dir.file("damaged.jpg");
        ASSERT_TRUE(writeFileBytes(damaged, bytes));
        int w = 0, h = 0;
        const std::vector<std::uint8_t> library = test::bareJpegDecode(clean, 8, w, h);
        ASSERT_EQ(w, 15);
        EXPECT_EQ(reducedRows(clean, 8), library);
        RecordingMessageSink::Installed sink;
        EXPECT_EQ(reducedRows(damaged, 8) == library, c.sameReduced);
        EXPECT_EQ(sink.entries().empty(), c.sameReduced);
        // At full size the garbage is read.
        EXPECT_NE(reducedRows(damaged, 1), reducedRows(clean, 1));
    }
}

TEST(JpegFile, PaletteImagesAreWrittenThroughTheirColours) {
    TempDir dir;
    BMP source;
    source.create(16, 16, 8);
    source.fillBytes(3);
    source.colorTable()[3] = {10, 200, 90, 0};
    {
        File out(dir.file("p.jpg"), File::ModeCreate | File::ModeWrite);
        BmpBMPIF image(&source);
        ASSERT_TRUE(Jpeg6bFileSaverBMPIF(image).saveDefault(out));
    }
    BMP back;
    ImageFileInfo info;
    ASSERT_TRUE(decode(dir.file("p.jpg"), back, info));
    const std::uint8_t *p = back.rowAddress(5, 5);
    EXPECT_NEAR(p[0], 10, 3);
    EXPECT_NEAR(p[1], 200, 3);
    EXPECT_NEAR(p[2], 90, 3);
}

TEST(JpegFile, WriterRefusesDepthsItCannotWrite) {
    struct Case {
        std::int32_t bits;
        const char *message;
    };
    for (const Case &c :
         {Case{16, "Jpeg6bFileSaverBmp: 16bpp のデータをセーブすることはできません！"},
          Case{4, "Jpeg6bFileSaverBmp: 8/24/32bpp 以外のデータをセーブすることはできません！"}}) {
        RecordingMessageSink::Installed sink;
        TempDir dir;
        BMP source;
        source.create(8, 8, c.bits);
        File out(dir.file("x.jpg"), File::ModeCreate | File::ModeWrite);
        EXPECT_FALSE(Jpeg6bFileSaverBmp(source).saveDefault(out));
        EXPECT_EQ(sink.texts(Kind::Warning), std::vector<std::string>{c.message});
        EXPECT_EQ(out.length(), 0u);
    }
}

const std::string kTooManyScans = "Progressive JPEG file has more than " +
                                  std::to_string(Jpeg6bFileLoader::kMaxScans) +
                                  " scans\n    file = ";

// Small files that claim a large picture and hold far more scans than any encoder writes are
// refused with the reader's message at their header, whole (as File > Open reads) and reduced
// (as the Open dialog's preview reads): before a bitmap of the claimed size is made, and before
// the decoder sets up its coefficients or goes through a scan. The type probe still gives their
// size, which the preview shows alone.
TEST(JpegFile, FilesWithTooManyScansAreRefused) {
    struct Case {
        const char *name;
        std::uint16_t width, height;
        int acScans;
    };
    TempDir dir;
    for (const Case &c :
         {Case{"wide-1000.jpg", 8000, 6000, 1000}, Case{"wide-10000.jpg", 8000, 6000, 10000},
          Case{"square-1000.jpg", 11000, 11000, 1000}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(writeFileBytes(path, manyScanJpeg(c.width, c.height, c.acScans)));
        {
            File file(path, File::ModeRead);
            ImageFileInfo info;
            EXPECT_TRUE(probeJpegFile(file, info));
            EXPECT_EQ(info.width, c.width);
        }
        {
            RecordingMessageSink::Installed sink;
            BMP reduced;
            File file(path, File::ModeRead);
            Jpeg6bFileBmp loader(file, reduced);
            loader.setReduction(8);
            ImageFileInfo info;
            EXPECT_FALSE(loader.checkColor(info, true));
            EXPECT_EQ(sink.joined(Kind::Warning), kTooManyScans + path + "\n");
        }
        RecordingMessageSink::Installed sink;
        BMP whole;
        File file(path, File::ModeRead);
        ImageFileInfo info;
        EXPECT_FALSE(readImageFile(whole, file, &info));
        EXPECT_FALSE(whole.hasBits()) << "no bitmap of the claimed size";
        EXPECT_EQ(sink.joined(Kind::Warning), kTooManyScans + path + "\n");
    }
}

// The limit is on the scans a file holds, whatever they hold: one at the limit decodes, one
// past it is refused. The fuzz target keeps both as seeds.
TEST(JpegFile, ScanLimitIsExact) {
    TempDir dir;
    for (const int scans : {Jpeg6bFileLoader::kMaxScans, Jpeg6bFileLoader::kMaxScans + 1}) {
        SCOPED_TRACE(scans);
        RecordingMessageSink::Installed sink;
        const std::string name = "scans-" + std::to_string(scans) + ".jpg";
        const std::string path = dir.file(name);
        ASSERT_TRUE(writeFileBytes(path, manyScanJpeg(40, 24, scans - 1)));
        keepFuzzSeed("jpegRead", name, path);
        BMP bitmap;
        ImageFileInfo info;
        EXPECT_EQ(decode(path, bitmap, info), scans == Jpeg6bFileLoader::kMaxScans);
        EXPECT_EQ(sink.joined(Kind::Warning).empty(), scans == Jpeg6bFileLoader::kMaxScans)
            << sink.joined(Kind::Warning);
    }
}

// A PSD's JPEG thumbnail decodes through the same reader: one with too many scans is refused
// (and the preview falls back to the merged image).
TEST(JpegFile, PsdThumbnailWithTooManyScansIsRefused) {
    RecordingMessageSink::Installed sink;
    TempDir dir;
    PsdBytes psd;
    psd.width = psd.height = 2;
    psd.resources = psdJpegThumbnail(manyScanJpeg(4096, 4096, 1000), 4096, 4096);
    psd.composite = std::string(12, '\x7F');
    const std::string path = dir.file("thumbnail.psd");
    ASSERT_TRUE(writeFileBytes(path, psd.build()));
    keepFuzzSeed("psdRead", "many-scan-thumbnail.psd", path);
    BMP thumbnail;
    ImageFileInfo info;
    std::int32_t code = 0;
    EXPECT_FALSE(getPsdThumbnail(path, thumbnail, info, code));
    EXPECT_EQ(code, PsdCode::kThumbnailDecode);
    EXPECT_EQ(sink.joined(Kind::Warning).find(kTooManyScans), 0u);
}

// The Open dialog shows a PSD's thumbnail from the header and the image resources alone: a
// file whose layer records are damaged beyond them still shows it, with its size and layers
// counted.
TEST(JpegFile, PsdThumbnailIsReadWithoutTheLayerRecords) {
    TempDir dir;
    BMP source;
    makeGradient(source, 40, 24);
    {
        File out(dir.file("thumb.jpg"), File::ModeCreate | File::ModeWrite);
        ASSERT_TRUE(Jpeg6bFileSaverBmp(source).saveDefault(out));
    }
    PsdBytes psd;
    psd.width = 80;
    psd.height = 48;
    psd.resources = psdJpegThumbnail(readFileBytes(dir.file("thumb.jpg")), 40, 24);
    psd.layers.push_back({0, 0, 1, 1, "a", {PsdChannelBytes{0, 0, "\x10"}}});
    psd.composite = std::string(80 * 48 * 3, '\x7F');
    std::string bytes = psd.build();
    // The layer's channel count, after the header, the two section lengths, the resources, the
    // layer section's two lengths, the layer count and the record's bounds.
    const std::size_t channelCount = 26 + 4 + 4 + psd.resources.size() + 4 + 4 + 2 + 16;
    bytes[channelCount] = '\x7F';
    const std::string path = dir.file("damaged-layers.psd");
    ASSERT_TRUE(writeFileBytes(path, bytes));
    BMP thumbnail;
    ImageFileInfo info;
    std::int32_t code = 0;
    ASSERT_TRUE(getPsdThumbnail(path, thumbnail, info, code)) << code;
    EXPECT_EQ(thumbnail.headerWidth(), 40);
    EXPECT_EQ(info.width, 80);
    PsdInfo summary;
    ASSERT_TRUE(getPsdType(path, summary));
    EXPECT_EQ(summary.layerCount, 1);
}

} // namespace
} // namespace morvane
