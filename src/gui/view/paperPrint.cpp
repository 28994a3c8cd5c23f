/*
 * Prints a document as a single page or shows it in a preview. printImage copies the composite
 * into a QImage, reduced for the preview; printRect works out where it goes on the page, and
 * printPage draws it there. Printing, preview and set-up share one printer object, so settings
 * made in one carry over to the others.
 */
#include "gui/view/paperPrint.h"

#include "core/app/commandIds.h"
#include "core/base/bmpif.h"
#include "core/base/messageSink.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"

#include <QDir>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace morvane {

namespace {

constexpr std::int32_t kPreviewLimit = 1280;

// The program's printer, kept for the run so the set-up holds for later prints.
QPrinter &thePrinter() {
    // Created on the first call, so the check for available printers happens once, at that moment,
    // and is not repeated in later calls.
    static std::unique_ptr<QPrinter> printer = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Without a printer the page goes to a PDF file in the home folder.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(QDir::home().filePath(QStringLiteral("print.pdf")));
        }
        return p;
    }();
    return *printer;
}

} // namespace

// The longer side becomes 1280 and the shorter one follows in proportion, rounded down: 2560 x
// 1920 gives 1280 x 960. A paper within the limit on both sides is never enlarged.
Size previewImageSize(Size paper) {
    const std::int32_t w = paper.w;
    const std::int32_t h = paper.h;
    if (w <= kPreviewLimit && h <= kPreviewLimit)
        return paper;
    if (static_cast<float>(w) / static_cast<float>(h) == 1.0f)
        return {kPreviewLimit, kPreviewLimit};
    // The product is formed in 64 bits, since a side above 1677721 times 1280 would overflow 32
    // bits.
    if (static_cast<float>(w) / static_cast<float>(h) > 1.0f)
        return {kPreviewLimit, static_cast<std::int32_t>(std::int64_t{h} * kPreviewLimit / w)};
    return {static_cast<std::int32_t>(std::int64_t{w} * kPreviewLimit / h), kPreviewLimit};
}

// Both heights must be non-zero, as they are divisors. On a 1000 x 1000 page, a 400 x 200 image
// becomes 1000 x 500 and starts 250 below the top; a 200 x 400 image becomes 500 x 1000 and starts
// 250 from the left.
QRect printRect(QSize image, const QRect &page) {
    const float imageRatio = static_cast<float>(image.width()) / static_cast<float>(image.height());
    const float pageRatio = static_cast<float>(page.width()) / static_cast<float>(page.height());
    if (imageRatio == pageRatio)
        return page;
    if (imageRatio > pageRatio) {
        const auto h =
            static_cast<int>(std::int64_t{image.height()} * page.width() / image.width());
        return {page.left(), page.top() + (page.height() - h) / 2, page.width(), h};
    }
    const auto w = static_cast<int>(std::int64_t{image.width()} * page.height() / image.height());
    return {page.left() + (page.width() - w) / 2, page.top(), w, page.height()};
}

QImage printImage(CZarelDoc &doc, bool preview) {
    const char *failure =
        preview ? "印刷プレビューの準備に失敗しました！\n" : "印刷の準備に失敗しました！\n";
    BMPIF *composite = doc.compositeImage();
    // Only a 32-bit composite is accepted, because the rows are copied below as 4 bytes per pixel
    // without conversion.
    if (composite == nullptr || !composite->isValid() || composite->getBpp() != 32) {
        threadSink().warning(failure);
        return {};
    }
    const Size size = composite->getSize();
    // Format_RGB32 ignores the fourth byte of each pixel, so alpha values in the composite have no
    // effect on the page.
    QImage full(size.w, size.h, QImage::Format_RGB32);
    if (full.isNull()) {
        threadSink().warning(failure);
        return {};
    }
    // Copies row by row through scanLine; a 32-bit QImage row is exactly size.w * 4 bytes, without
    // padding.
    for (std::int32_t y = 0; y < size.h; ++y)
        composite->readRow(0, y, size.w, full.scanLine(y), size.w * 4);
    if (!preview)
        return full;
    const Size target = previewImageSize(size);
    if (target.w == size.w && target.h == size.h)
        return full;
    // The aspect ratio can be ignored here because previewImageSize has already worked it into the
    // target.
    return full.scaled(target.w, target.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void printPage(QPrinter &printer, const QImage &image) {
    // The painter opens the print job, and its destructor ends it when the function returns. Its
    // viewport is the page area in device pixels.
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(printRect(image.size(), page), image);
}

void printDocument(CZarelDoc &doc, QWidget *parent, bool withDialog) {
    QPrinter &printer = thePrinter();
    printer.setDocName(doc.title());
    // The document is a single page, so both the print range and the dialog's limits are fixed to
    // page 1.
    printer.setFromTo(1, 1);
    if (withDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, 1);
        // Cancelling leaves before the full-size image is built.
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const QImage image = printImage(doc, false);
    if (!image.isNull())
        printPage(printer, image);
}

void previewDocument(CZarelDoc &doc, QWidget *parent) {
    const QImage image = printImage(doc, true);
    if (image.isNull())
        return;
    QPrintPreviewDialog dialog(&thePrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // The dialog may ask for the page repeatedly, for instance after a change of orientation, and
    // gets the same image each time. Capturing it by reference works because exec returns only
    // when the dialog closes, while image is still in scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&image](QPrinter *printer) { printPage(*printer, image); });
    dialog.exec();
}

void printerSetup(QWidget *parent) {
    QPageSetupDialog dialog(&thePrinter(), parent);
    dialog.exec();
}

} // namespace morvane
