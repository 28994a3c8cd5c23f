#include "gui/dialogs/prevFileDlg.h"

#include "gui/base/guiTestApp.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <zlib.h>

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

// The area takes the height of the dialog beside the lists (the lists take added width); a
// taller dialog reads the held file again for the taller area.
TEST(PrevFileDlgTest, ResizingTheDialogRescalesThePreview) {
    guiTestApp();
    TempDir dir;
    const std::string bmp = dir.file("wide.bmp");
    ASSERT_TRUE(flat(1600, 1200, 0xFF2040C0).save(QString::fromStdString(bmp)));
    PrevFileMruDlg dlg(true, {}, "BMP files (*.bmp)|*.bmp||", nullptr);
    dlg.resize(700, 420);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.loadPreview(bmp));
    const QSize before = dlg.previewArea();
    EXPECT_EQ(dlg.preview().size(), before);
    dlg.resize(1000, 700);
    QCoreApplication::processEvents();
    const QSize after = dlg.previewArea();
    EXPECT_GT(after.height(), before.height());
    EXPECT_EQ(dlg.preview().size(), after);
    EXPECT_EQ(dlg.reads, 2);
}

// A PNG of the given size whose pixel data is no compressed data at all: its header is whole,
// and any decode of its pixels fails.
std::string pngWithoutPixels(std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](std::string &out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(v >> shift);
    };
    const auto chunk = [&](const char *type, const std::string &data) {
        std::string out;
        be32(out, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
                                                   static_cast<uInt>(body.size()))));
        return out;
    };
    std::string header;
    be32(header, width);
    be32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", "no pixels here") + chunk("IEND", "");
}

// Choosing a large picture costs the dialog its header alone: its size shows at once without
// a picture, nothing of its pixels is decoded, and Open goes on with it.
TEST(PrevFileDlgTest, ALargePictureShowsItsSizeUndecodedAndOpens) {
    guiTestApp();
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("large.png"), pngWithoutPixels(8000, 6000)));
    PrevFileMruDlg dlg(true, {}, "PNG files (*.png)|*.png||", nullptr);
    dlg.setDirectory(QString::fromStdString(dir.path()));
    int result = -1;
    QTimer::singleShot(0, &dlg, [&] {
        auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (name != nullptr && buttons != nullptr) {
            name->setText(QStringLiteral("large.png"));
            EXPECT_EQ(dlg.reads, 1);
            EXPECT_TRUE(dlg.preview().isNull());
            EXPECT_TRUE(dlg.infoLabel()->text().startsWith(QStringLiteral("w8000 x h6000\n24bpp")))
                << dlg.infoLabel()->text().toStdString();
            buttons->button(QDialogButtonBox::Open)->click();
        }
        if (dlg.isVisible())
            dlg.reject();
    });
    result = dlg.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.selectedFiles(), QStringList{QString::fromStdString(dir.file("large.png"))});
    EXPECT_EQ(dlg.reads, 1);
}

// Past the pixel limit a JPEG is decoded at an eighth of its size and any other picture shows
// its size alone; within it a picture is read whole.
TEST(PrevFileDlgTest, PastTheLimitAJpegIsReducedAndOtherPicturesShowTheirSize) {
    guiTestApp();
    TempDir dir;
    const QImage picture = flat(400, 304, 0xFF3070B0);
    const std::string jpeg = dir.file("picture.jpg");
    const std::string png = dir.file("picture.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG", 95));
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    const std::int64_t limit = 10000;
    QImage image;
    PreviewInfo info;
    ASSERT_TRUE(readPreviewImage(jpeg, kFace, image, info, QSize(), limit));
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 304);
    EXPECT_EQ(image.size(), QSize(50, 38));
    const QColor shown(image.pixel(25, 19));
    EXPECT_NEAR(shown.red(), 0x30, 3);
    EXPECT_NEAR(shown.green(), 0x70, 3);
    EXPECT_NEAR(shown.blue(), 0xB0, 3);
    image = flat(1, 1, 0xFF000000);
    ASSERT_TRUE(readPreviewImage(png, kFace, image, info, QSize(), limit));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 304);
    ASSERT_TRUE(readPreviewImage(png, kFace, image, info, QSize(), 400 * 304));
    EXPECT_EQ(image.size(), QSize(400, 304));
}

// A JPEG larger than the preview area is decoded reduced by the most (of 2, 4 and 8) that keeps
// it at least as large as the area shows it; a smaller one, or one read for no area, whole.
TEST(PrevFileDlgTest, AJpegIsDecodedNoLargerThanThePreviewShowsIt) {
    guiTestApp();
    TempDir dir;
    const struct {
        QSize picture;
        QSize area;
        QSize decoded;
    } cases[] = {
        {{1600, 1200}, {200, 150}, {200, 150}}, // shown 200 x 150: an eighth
        {{1000, 600}, {200, 150}, {250, 150}},  // shown 200 x 120: an eighth is 125 x 75
        {{1000, 600}, {300, 300}, {500, 300}},  // shown 300 x 180: a quarter is too small
        {{401, 300}, {200, 150}, {201, 150}},   // the library rounds a reduced side up
        {{180, 120}, {200, 150}, {180, 120}},   // fits: shown unscaled
        {{1600, 1200}, {}, {1600, 1200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height()
                                        << " in " << c.area.width() << " x " << c.area.height());
        const std::string jpeg = dir.file("picture.jpg");
        ASSERT_TRUE(flat(c.picture.width(), c.picture.height(), 0xFF3070B0)
                        .save(QString::fromStdString(jpeg), "JPEG", 95));
        QImage image;
        PreviewInfo info;
        ASSERT_TRUE(readPreviewImage(jpeg, kFace, image, info, c.area));
        EXPECT_EQ(image.size(), c.decoded);
        EXPECT_EQ(info.width, c.picture.width());
        const QColor shown(image.pixel(image.width() / 2, image.height() / 2));
        EXPECT_NEAR(shown.red(), 0x30, 3);
        EXPECT_NEAR(shown.blue(), 0xB0, 3);
    }
}

// A progressive JPEG whose frame header claims 12000 x 12000 pixels: reduced by eight it is
// within the preview's limit, but the library keeps every coefficient of the whole image
// until the last scan (about 430 MB), whatever the file's own few bytes hold.
TEST(PrevFileDlgTest, AProgressiveJpegTooLargeToReduceInMemoryShowsItsSize) {
    guiTestApp();
    TempDir dir;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "JPEG");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(flat(16, 16, 0xFF3070B0)));
    }
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(frame, 0) << "no progressive frame header";
    for (const qsizetype at : {frame + 5, frame + 7}) {
        bytes[at] = static_cast<char>(12000 >> 8);
        bytes[at + 1] = static_cast<char>(12000 & 0xFF);
    }
    const std::string path = dir.file("progressive.jpg");
    ASSERT_TRUE(writeFileBytes(path, bytes.toStdString()));
    QImage image = flat(1, 1, 0xFF000000);
    PreviewInfo info;
    ASSERT_TRUE(readPreviewImage(path, kFace, image, info));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(info.width, 12000);
    EXPECT_EQ(info.height, 12000);
}

// A left click on the row of path in the dialog's file list (the one shown, as a list or with
// details), once the list shows it.
void clickFile(QFileDialog &dlg, const std::string &path) {
    QAbstractItemView *view = nullptr;
    for (const char *name : {"listView", "treeView"})
        if (auto *found = dlg.findChild<QAbstractItemView *>(QString::fromLatin1(name));
            found != nullptr && found->isVisible())
            view = found;
    ASSERT_NE(view, nullptr);
    auto *model = qobject_cast<QFileSystemModel *>(view->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->index(QString::fromStdString(path));
    // The model reads the folder on a thread of its own; the row shows when it is done.
    for (int wait = 0; wait < 5000 && view->visualRect(index).isEmpty(); ++wait)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(view->visualRect(index).isEmpty()) << "the list never showed the file";
    const QPoint at = view->visualRect(index).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    QCoreApplication::processEvents();
}

// One click on a file is one read: a file that cannot be read shows its warning box once.
TEST(PrevFileDlgTest, AClickOnADamagedFileWarnsOnce) {
    guiTestApp();
    RecordingMessageSink sink;
    ThreadSinkScope scope(sink);
    TempDir dir;
    const std::string jpeg = dir.file("damaged.jpg");
    const std::string gif = dir.file("damaged.gif");
    const std::string bmp = dir.file("good.bmp");
    ASSERT_TRUE(writeFileBytes(jpeg, std::string_view("\xFF\xD8\xFF\xC0\x00\x03", 6)));
    // A logical screen, then a byte that starts no block.
    ASSERT_TRUE(
        writeFileBytes(gif, std::string_view("GIF89a\x02\x00\x02\x00\x00\x00\x00\x99", 14)));
    ASSERT_TRUE(flat(8, 8, 0xFF808000).save(QString::fromStdString(bmp)));
    PrevFileMruDlg dlg(true, {}, "Pictures (*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp||", nullptr);
    dlg.setDirectory(QString::fromStdString(dir.path()));
    dlg.show();
    const struct {
        const std::string &path;
        int reads;
        std::size_t boxes;
    } clicks[] = {{jpeg, 1, 1}, {gif, 2, 2}, {bmp, 3, 2}, {jpeg, 4, 3}};
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.path);
        ASSERT_NO_FATAL_FAILURE(clickFile(dlg, click.path));
        EXPECT_EQ(dlg.reads, click.reads);
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), click.boxes);
    }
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
