#include "gui/dialogs/prevFileDlg.h"

#include "gui/base/guiTestApp.h"
#include "support/tempDir.h"

#include <QLabel>

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace morvane {
namespace {

const QColor kFace(0x40, 0x50, 0x60);

QImage flat(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(PrevFileDlgTest, PreviewsFitTheAreaAndAreNeverEnlarged) {
    guiTestApp();
    const QSize area(200, 150);
    const QImage small = fitPreview(flat(100, 80, 0xFF0000FF), area, kFace);
    EXPECT_EQ(small.size(), QSize(100, 80));
    const QImage wide = fitPreview(flat(400, 100, 0xFFFF0000), area, kFace);
    ASSERT_EQ(wide.size(), area);
    // 200 x 50, centred vertically: 50 rows of background above and below.
    EXPECT_EQ(wide.pixel(100, 49), kFace.rgb());
    EXPECT_EQ(wide.pixel(100, 50), 0xFFFF0000u);
    EXPECT_EQ(wide.pixel(100, 99), 0xFFFF0000u);
    EXPECT_EQ(wide.pixel(100, 100), kFace.rgb());
    const QImage tall = fitPreview(flat(100, 300, 0xFF00FF00), area, kFace);
    EXPECT_EQ(tall.pixel(74, 75), kFace.rgb());
    EXPECT_EQ(tall.pixel(75, 75), 0xFF00FF00u);
}

TEST(PrevFileDlgTest, ReadsPicturesWithTheirInfoAndShowsTransparencyOverTheFace) {
    guiTestApp();
    TempDir dir;
    QImage argb(300, 100, QImage::Format_ARGB32);
    argb.fill(0x00000000);
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 100; ++y)
            argb.setPixel(x, y, 0xFF112233);
    const std::string png = dir.file("half.png");
    ASSERT_TRUE(argb.save(QString::fromStdString(png)));
    QImage image;
    PreviewInfo info;
    ASSERT_TRUE(readPreviewImage(png, kFace, image, info));
    EXPECT_EQ(info.width, 300);
    EXPECT_EQ(info.height, 100);
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(image.pixel(10, 10), 0xFF112233u);
    EXPECT_EQ(image.pixel(290, 10), kFace.rgb());
    // A PSD without a thumbnail shows its merged image, in its own colours.
    static const char psd[] = "8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x01"
                              "\x00\x00\x00\x02\x00\x08\x00\x03"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\xFF\xFF\x00\x00\x00\x00";
    const std::string red = dir.file("red.psd");
    ASSERT_TRUE(writeFileBytes(red, std::string_view(psd, sizeof psd - 1)));
    ASSERT_TRUE(readPreviewImage(red, kFace, image, info));
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    // A palette PNG's entries show over the face with their own alphas (0, 154, 77).
    const std::string alphas =
        std::string(std::getenv("MORVANE_TEST_DATA")) + "/fileio/png_pal8_alphas.png";
    ASSERT_TRUE(readPreviewImage(alphas, kFace, image, info));
    const auto over = [](QRgb colour, int alpha) {
        const auto mix = [alpha](int c, int face) {
            return (c * alpha + face * (255 - alpha)) / 255;
        };
        return QColor(mix(qRed(colour), kFace.red()), mix(qGreen(colour), kFace.green()),
                      mix(qBlue(colour), kFace.blue()));
    };
    const QColor expected[3] = {kFace, over(0xFF00FF00, 154), over(0xFF0000FF, 77)};
    for (int x = 0; x < 3; ++x) {
        const QColor shown(image.pixel(x, 0));
        EXPECT_NEAR(shown.red(), expected[x].red(), 2) << x;
        EXPECT_NEAR(shown.green(), expected[x].green(), 2) << x;
        EXPECT_NEAR(shown.blue(), expected[x].blue(), 2) << x;
    }
    const std::string junk = dir.file("junk.png");
    writeFileBytes(junk, "not a picture");
    EXPECT_FALSE(readPreviewImage(junk, kFace, image, info));
    EXPECT_FALSE(readPreviewImage(dir.file("missing.jpg"), kFace, image, info));
}

// A 16-bit BMP shows as File > Open reads it: the alpha of 1-5-5-5 and 4-4-4-4 pixels lets
// the face through, 5-5-5 pixels are opaque.
TEST(PrevFileDlgTest, SixteenBitBitmapsShowTheirAlpha) {
    guiTestApp();
    const std::string data = std::string(std::getenv("MORVANE_TEST_DATA")) + "/bmp/";
    const struct {
        const char *file;
        QRgb blue; // the pixel at 2, 0: blue with alpha 0 where the file has alpha
    } cases[] = {
        {"v5-argb1555.bmp", kFace.rgb()},
        {"v5-argb4444.bmp", kFace.rgb()},
        {"v5-rgb555.bmp", 0xFF0000FF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QImage image;
        PreviewInfo info;
        ASSERT_TRUE(readPreviewImage(data + c.file, kFace, image, info));
        EXPECT_EQ(info.bitsPerPixel, 16);
        EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(image.pixel(2, 0), c.blue);
        EXPECT_EQ(image.pixel(3, 1), c.blue == kFace.rgb() ? kFace.rgb() : 0xFF000000u);
    }
}

TEST(PrevFileDlgTest, TheSameFileIsReadOnceAndTheBoxHidesThePreview) {
    guiTestApp();
    TempDir dir;
    const std::string bmp = dir.file("pic.bmp");
    QImage picture = flat(640, 480, 0xFF808000);
    picture.setDotsPerMeterX(3780); // 96 dpi
    picture.setDotsPerMeterY(3780);
    ASSERT_TRUE(picture.save(QString::fromStdString(bmp)));
    PrevFileMruDlg dlg(true, {}, "BMP files (*.bmp)|*.bmp||", nullptr);
    ASSERT_TRUE(dlg.loadPreview(bmp));
    dlg.updateInfoText();
    EXPECT_EQ(dlg.infoLabel()->text(), QStringLiteral("w 640 x h 480\n24bpp, 96dpi"));
    EXPECT_EQ(dlg.preview().size(), dlg.previewArea());
    EXPECT_TRUE(dlg.loadPreview(bmp));
    EXPECT_EQ(dlg.reads, 1);
    dlg.setShowPreview(false);
    EXPECT_TRUE(dlg.infoLabel()->text().isEmpty());
    dlg.setShowPreview(true);
    EXPECT_EQ(dlg.reads, 1);
    EXPECT_FALSE(dlg.infoLabel()->text().isEmpty());
    EXPECT_FALSE(dlg.loadPreview(dir.file("gone.bmp")));
    EXPECT_TRUE(dlg.preview().isNull());
}

TEST(PrevFileDlgTest, FilterIndexesAreOneBased) {
    guiTestApp();
    PrevFileDlg dlg(true, {}, "A (*.a)|*.a|B (*.b)|*.b|C (*.c)|*.c||", nullptr);
    selectFilterIndex(dlg, 2);
    EXPECT_EQ(selectedFilterIndex(dlg), 2);
    selectFilterIndex(dlg, 9);
    EXPECT_EQ(selectedFilterIndex(dlg), 2);
}

} // namespace
} // namespace morvane
