// Scanning: the frames of every kind the scanner library sends turned into pictures, the scan
// loop against a scripted source, the device list, and whole scans from the library's test
// backend when it is installed.

#include "gui/scan/saneScanner.h"
#include "gui/scan/scanFrame.h"
#include "gui/scan/scannerSource.h"

#include "core/base/bmp.h"
#include "gui/scan/scriptedScanner.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace morvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The numbers follow the SANE_Frame values of the SANE library; the last three each carry one
// colour of a three-pass scan.
enum { kGrey = 0, kRgb = 1, kRed = 2, kGreen = 3, kBlue = 4 };

// Takes the arguments in the order the cases read best, which is not the field order of
// ScanFrameFormat; last defaults to true because a single frame is usually the whole picture.
ScanFrameFormat frame(std::int32_t format, std::int32_t depth, std::int32_t width,
                      std::int32_t lines, std::int32_t bytesPerLine, bool last = true) {
    return ScanFrameFormat{format, last, bytesPerLine, width, lines, depth};
}

// Lays the samples out as a scanner would deliver them, so the 16-bit cases hold on little-endian
// and big-endian machines alike.
Bytes u16s(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) {
        std::uint8_t b[2];
        std::memcpy(b, &v, 2); // 16-bit samples come in the machine's byte order
        out.insert(out.end(), b, b + 2);
    }
    return out;
}

// The picture's pixel as grey or 0xRRGGBB.
std::uint32_t pixelAt(const BMP &bmp, std::int32_t x, std::int32_t y) {
    const std::uint8_t *row = bmp.rowAddress(0, y);
    switch (bmp.bitCount()) {
    case 1: {
        // The leftmost pixel is the high bit of its byte: x = 0 tests 0x80 and x = 1 tests 0x40.
        // The bit is only an index, and the colour table decides whether it shows black or white.
        const bool set = row[x / 8] & (0x80 >> (x % 8));
        return bmp.colorTable()[set ? 1 : 0].red;
    }
    case 8:
        // Reading the colour through the table rather than the raw index checks the palette too;
        // red stands for the grey level.
        return bmp.colorTable()[row[x]].red;
    default:
        // Pixels are stored blue, green, red, so the bytes 3, 2, 1 read back as 0x010203.
        return std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 |
               row[3 * x];
    }
}

struct ConversionCase {
    const char *what;
    // Frames in the order they arrive, each with the bytes delivered for it.
    std::vector<std::pair<ScanFrameFormat, Bytes>> frames;
    std::int32_t bits;
    std::vector<std::uint32_t> pixels; // 2 x 2, rows top-down
};

// The cases are small enough to follow by hand. With 3 bytes per line and 2 pixels, the third byte
// of each line is padding and must vanish. In line art 0x80 sets the first pixel of its row,
// giving 0 then 255. A line count of -1 means unknown, so 4 bytes at 2 per line make 2 lines.
TEST(ScanImageBuilder, TurnsEveryFrameKindIntoAPicture) {
    const ConversionCase cases[] = {
        {"grey 8, padded lines",
         {{frame(kGrey, 8, 2, 2, 3), {10, 20, 0, 30, 40, 0}}},
         8,
         {10, 20, 30, 40}},
        {"grey 16 keeps the high byte",
         {{frame(kGrey, 16, 2, 2, 4), u16s({0x0AFF, 0x1400, 0x1E80, 0xFFFF})}},
         8,
         {0x0A, 0x14, 0x1E, 0xFF}},
        {"line art: a set bit is black",
         {{frame(kGrey, 1, 2, 2, 1), {0x80, 0x40}}},
         1,
         {0, 255, 255, 0}},
        {"RGB 8",
         {{frame(kRgb, 8, 2, 2, 6), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
         24,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
        {"RGB 16",
         {{frame(kRgb, 16, 2, 2, 12), u16s({0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700,
                                            0x0800, 0x0900, 0x0A00, 0x0B00, 0x0C00})}},
         24,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
        {"three passes in any order",
         {{frame(kBlue, 8, 2, 2, 2, false), {3, 6, 9, 12}},
          {frame(kRed, 8, 2, 2, 2, false), {1, 4, 7, 10}},
          {frame(kGreen, 8, 2, 2, 2, true), {2, 5, 8, 11}}},
         24,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
        {"lines not known before the end",
         {{frame(kGrey, 8, 2, -1, 2), {10, 20, 30, 40}}},
         8,
         {10, 20, 30, 40}},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.what);
        ScanImageBuilder builder;
        // Each frame is begun with its format and ended with all its bytes before the next begins;
        // build comes after the last one.
        for (const auto &[format, bytes] : c.frames) {
            ASSERT_EQ(builder.beginFrame(format), ScanImageBuilder::kOk);
            ASSERT_EQ(builder.endFrame(bytes), ScanImageBuilder::kOk);
        }
        BMP out;
        ASSERT_EQ(builder.build(out, 300), ScanImageBuilder::kOk);
        EXPECT_EQ(out.bitCount(), c.bits);
        ASSERT_EQ(out.headerWidth(), 2);
        ASSERT_EQ(out.headerHeight(), 2);
        // i walks the 2 x 2 picture row by row: i = 2 is x 0, y 1.
        for (std::int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(pixelAt(out, i % 2, i / 2), c.pixels[std::size_t(i)]) << i;
        // The header stores whole pixels per metre, so the resolution is compared after converting
        // back to dots per inch.
        EXPECT_EQ(dpiFromPelsPerMeter(out.xPelsPerMeter()), 300);
    }
}

// Faults visible in the format alone are refused by beginFrame, as with 4 RGB pixels that need 12
// bytes in a line of 11. Faults in the amount of data appear only in endFrame, as with 3 bytes
// where 2 lines of 2 were announced.
TEST(ScanImageBuilder, RefusesFramesTheirParametersDoNotDescribe) {
    struct Case {
        const char *what;
        std::vector<std::pair<ScanFrameFormat, Bytes>> frames;
        ScanImageBuilder::Result at; // the refusal of the last step
        // True when beginFrame refuses, false when endFrame does.
        bool atBegin;
    };
    const Case cases[] = {
        {"line shorter than its pixels",
         {{frame(kRgb, 8, 4, 2, 11), {}}},
         ScanImageBuilder::kBadParameters,
         true},
        {"depth 12", {{frame(kGrey, 12, 2, 2, 4), {}}}, ScanImageBuilder::kBadParameters, true},
        {"colour line art",
         {{frame(kRgb, 1, 2, 2, 1), {}}},
         ScanImageBuilder::kBadParameters,
         true},
        {"no lines", {{frame(kGrey, 8, 2, 0, 2), {}}}, ScanImageBuilder::kBadParameters, true},
        {"frame ends short",
         {{frame(kGrey, 8, 2, 2, 2), {1, 2, 3}}},
         ScanImageBuilder::kShortFrame,
         false},
        {"half a line at the end",
         {{frame(kGrey, 8, 2, -1, 2), {1, 2, 3}}},
         ScanImageBuilder::kShortFrame,
         false},
        {"grey after red",
         {{frame(kRed, 8, 2, 2, 2, false), {1, 2, 3, 4}}, {frame(kGrey, 8, 2, 2, 2), {}}},
         ScanImageBuilder::kMismatch,
         true},
        {"red twice",
         {{frame(kRed, 8, 2, 2, 2, false), {1, 2, 3, 4}}, {frame(kRed, 8, 2, 2, 2), {}}},
         ScanImageBuilder::kMismatch,
         true},
        {"green of another width",
         {{frame(kRed, 8, 2, 2, 2, false), {1, 2, 3, 4}}, {frame(kGreen, 8, 3, 2, 3), {}}},
         ScanImageBuilder::kMismatch,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScanImageBuilder builder;
        ScanImageBuilder::Result last = ScanImageBuilder::kOk;
        bool atBegin = false;
        for (const auto &[format, bytes] : c.frames) {
            // Set before beginFrame and cleared only after it accepts, so when the loop breaks the
            // flag tells which of the two calls refused.
            atBegin = true;
            if ((last = builder.beginFrame(format)) != ScanImageBuilder::kOk)
                break;
            atBegin = false;
            if ((last = builder.endFrame(bytes)) != ScanImageBuilder::kOk)
                break;
        }
        EXPECT_EQ(last, c.at);
        EXPECT_EQ(atBegin, c.atBegin);
    }
    // Two colours of three are no picture.
    ScanImageBuilder partial;
    // Even a complete red pass, accepted at both steps, must not build: the green and blue ones
    // have not come.
    ASSERT_EQ(partial.beginFrame(frame(kRed, 8, 1, 1, 1, false)), ScanImageBuilder::kOk);
    ASSERT_EQ(partial.endFrame({1}), ScanImageBuilder::kOk);
    BMP out;
    EXPECT_EQ(partial.build(out, 72), ScanImageBuilder::kIncomplete);
}

// Runs the whole loop of start, read and build against ScriptedSource. Too few bytes and too many
// give different results, and a source that cannot start or read gives kScanFailed.
TEST(RunScan, ReadsEveryFrameAndRefusesShortOrLongOnes) {
    struct Case {
        const char *what;
        std::vector<ScriptedSource::Frame> frames;
        bool failRead;
        std::int32_t result;
    };
    const Case cases[] = {
        {"three passes",
         {{frame(kRed, 8, 2, 2, 2, false), {1, 2, 3, 4}},
          {frame(kGreen, 8, 2, 2, 2, false), {1, 2, 3, 4}},
          {frame(kBlue, 8, 2, 2, 2, true), {1, 2, 3, 4}}},
         false,
         0},
        {"short read",
         {{frame(kGrey, 8, 2, 2, 2), {1, 2, 3}}},
         false,
         ScanImageBuilder::kShortFrame},
        {"more than promised",
         {{frame(kGrey, 8, 2, 2, 2), {1, 2, 3, 4, 5}}},
         false,
         ScanImageBuilder::kMismatch},
        {"read error", {{frame(kGrey, 8, 2, 2, 2), {1, 2, 3, 4}}}, true, kScanFailed},
        {"no frame starts", {}, false, kScanFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSource source;
        source.frames.assign(c.frames.begin(), c.frames.end());
        source.failRead = c.failRead;
        BMP out;
        EXPECT_EQ(runScan(source, 100, out), c.result);
        // The picture has bits only after success; every refused scan here leaves it empty.
        EXPECT_EQ(out.hasBits(), c.result == 0);
    }

    ScriptedSource cancelled;
    cancelled.frames.push_back({frame(kGrey, 8, 2, 2, 2), {1, 2, 3, 4}});
    BMP out;
    std::int64_t lastDone = 0, lastExpected = 0;
    // Returning false from the progress callback stops the scan. The source hands out 3 bytes per
    // read, so the first report is 3 done of the 4 expected (2 lines of 2 bytes), and the device
    // is cancelled exactly once.
    EXPECT_EQ(runScan(cancelled, 100, out,
                      [&](std::int64_t done, std::int64_t expected) {
                          lastDone = done;
                          lastExpected = expected;
                          return false;
                      }),
              kScanCancelled);
    EXPECT_EQ(lastDone, 3);
    EXPECT_EQ(lastExpected, 4);
    EXPECT_EQ(cancelled.cancels, 1);
}

// A device without a name cannot be opened and is dropped; of two with the same name the first
// stays, so "again" is not offered. With no vendor or model the label is just the name.
TEST(ScannerDevices, OffersEachNamedDeviceOnce) {
    const std::vector<ScannerDevice> listed = {
        {"test:0", "Noname", "frontend-tester", "virtual device"},
        {"", "Ghost", "no name", ""},
        {"test:1", "", "", ""},
        {"test:0", "Noname", "again", ""},
    };
    const std::vector<ScannerDevice> offered = choosableDevices(listed);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].label(), "Noname frontend-tester (test:0)");
    EXPECT_EQ(offered[1].label(), "test:1");
}

// Whole scans from the library's test backend, configured in a folder of the test's own.
class SaneTestBackend : public ::testing::Test {
protected:
    // dll.conf names the backends to load, so listing just "test" keeps real scanners out of the
    // run, and test.conf gives that backend a single device, test:0.
    void SetUp() override {
        // The library reads its configuration once, when it is first loaded.
        ASSERT_TRUE(writeFileBytes(dir.file("dll.conf"), "test\n"));
        ASSERT_TRUE(writeFileBytes(dir.file("test.conf"), "number_of_devices 1\n"));
        ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("SANE_CONFIG_DIR"); }

    // Scans with the test backend drawing picture, in three passes when asked.
    std::int32_t scan(const std::string &picture, bool threePass, const ScanSettings &settings,
                      BMP &out) {
        // Returns runScan's result, or -1 when the library is not loaded and -2 when the device
        // does not open, so a caller expecting 0 can tell these apart.
        SaneScanner scanner;
        if (!scanner.isLoaded())
            return -1;
        std::vector<ScannerDevice> devices;
        EXPECT_TRUE(scanner.devices(devices));
        EXPECT_FALSE(choosableDevices(devices).empty());
        if (!scanner.open("test:0"))
            return -2;
        EXPECT_TRUE(scanner.setOption("test-picture", picture));
        EXPECT_TRUE(scanner.apply(settings));
        // The option is set after the settings are applied, and a refusal counts as a failure only
        // when three passes were asked for.
        EXPECT_TRUE(scanner.setOption("three-pass", threePass ? 1 : 0) || !threePass);
        const std::int32_t result = runScan(scanner, settings.dpi, out);
        scanner.close();
        return result;
    }

    TempDir dir;
};

TEST_F(SaneTestBackend, ScansInEachModeMatchTheTestPicture) {
    // A throwaway scanner object probes for the library, so a machine without it skips the test
    // instead of failing.
    if (!SaneScanner().isLoaded())
        GTEST_SKIP() << "the scanner library is not installed";
    struct Case {
        const char *mode;
        std::int32_t depth;
        bool threePass;
        const char *picture;
        // Bits per pixel of the finished picture, not of the scan: depth 16 still ends as 8 for
        // grey and 24 for colour.
        std::int32_t bits;
        std::uint32_t pixel;
    };
    const Case cases[] = {
        {"Gray", 1, false, "Solid black", 1, 0},
        {"Gray", 1, false, "Solid white", 1, 255},
        {"Gray", 8, false, "Solid white", 8, 255},
        {"Gray", 16, false, "Solid white", 8, 255},
        {"Gray", 8, false, "Solid black", 8, 0},
        {"Color", 8, false, "Solid white", 24, 0xFFFFFF},
        {"Color", 16, false, "Solid black", 24, 0},
        {"Color", 8, true, "Solid white", 24, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.depth) + " " + c.picture +
                     (c.threePass ? " three-pass" : ""));
        ScanSettings settings;
        settings.dpi = 50;
        settings.mode = c.mode;
        settings.depth = c.depth;
        // The area is in millimetres: 10 mm at 50 dpi is about 19.7 pixels, and the width check
        // below allows 18 to 21 for the backend's rounding.
        settings.width = 10;
        settings.height = 10;
        BMP out;
        ASSERT_EQ(scan(c.picture, c.threePass, settings, out), 0);
        EXPECT_EQ(out.bitCount(), c.bits);
        EXPECT_GE(out.headerWidth(), 18);
        EXPECT_LE(out.headerWidth(), 21);
        EXPECT_EQ(dpiFromPelsPerMeter(out.xPelsPerMeter()), 50);
        // A solid picture needs no full comparison; every third pixel in both directions is
        // sampled.
        for (std::int32_t y = 0; y < out.headerHeight(); y += 3)
            for (std::int32_t x = 0; x < out.headerWidth(); x += 3)
                ASSERT_EQ(pixelAt(out, x, y), c.pixel) << x << "," << y;
    }
}

} // namespace
} // namespace morvane::test
