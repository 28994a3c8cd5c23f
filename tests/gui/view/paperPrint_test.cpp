/*
 * Covers printing in three stages: the pixel size of a preview image, the rectangle a picture
 * takes on a page, and the finished page itself. The first two tests compare size arithmetic with
 * worked values. The third prints into a temporary PDF, asks pdfinfo for the page count, has
 * pdftoppm turn the page into a raster and measures the dark area there, so both tools must be on
 * the path.
 */
#include "gui/view/paperPrint.h"

#include "gui/base/guiTestApp.h"
#include "support/tempDir.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The longer side is capped at 1280 and the other follows in proportion; a paper that fits keeps
// its size. For 1280 x 1281 the width becomes 1280 * 1280 / 1281, just over 1279.
TEST(PaperPrintTest, PreviewImagesStayWithin1280) {
    const struct {
        Size paper, preview;
    } cases[] = {{{1000, 600}, {1000, 600}},
                 {{4000, 2000}, {1280, 640}},
                 {{2000, 4000}, {640, 1280}},
                 {{3000, 3000}, {1280, 1280}},
                 {{1280, 1281}, {1279, 1280}}};
    for (const auto &c : cases)
        EXPECT_EQ(previewImageSize(c.paper), c.preview) << c.paper.w << "x" << c.paper.h;
}

TEST(PaperPrintTest, ThePageIsFilledOnOneAxisAndCentredOnTheOther) {
    const QRect portrait(10, 20, 500, 700);
    // Width limits here: 500 / 4000 gives a height of 250, and (700 - 250) / 2 = 225 is left
    // above.
    EXPECT_EQ(printRect({4000, 2000}, portrait), QRect(10, 20 + 225, 500, 250));
    // Height limits here: the width is 175, and half of the remaining 325 is cut down to 162.
    EXPECT_EQ(printRect({1000, 4000}, portrait), QRect(10 + 162, 20, 175, 700));
    // Same 5:7 shape as the page, so the smaller picture is doubled and fills it.
    EXPECT_EQ(printRect({250, 350}, portrait), portrait);
}

// Prints a 4000 x 2000 black picture into a PDF and reads the page back.
TEST(PaperPrintTest, AWidePaperPrintsAsOneFullWidthPageCentredVertically) {
    guiTestApp();
    TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("page.pdf"));
    {
        // The block ends the printer's life before the tools open the PDF.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Portrait);
        QImage image(4000, 2000, QImage::Format_RGB32);
        image.fill(Qt::black);
        printPage(printer, image);
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\n)Pages:\\s+1\\n"))))
        << text.toStdString();
    const QString png = QString::fromStdString(dir.file("page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {"-r", "20", "-png", "-singlefile", pdf, png});
    ASSERT_TRUE(render.waitForFinished(30000));
    QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The bounds start inside out, so the first dark pixel sets all four; right stays -1 if there
    // is none.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing printed";
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // Half as high as wide, centred between equal margins above and below.
    EXPECT_NEAR(height * 2, width, 3);
    EXPECT_NEAR(top, page.height() - 1 - bottom, 2);
    // The margins left and right are those of the printable area, equal on both sides.
    EXPECT_NEAR(left, page.width() - 1 - right, 2);
    EXPECT_GT(width, page.width() * 3 / 4);
}

} // namespace
} // namespace morvane
