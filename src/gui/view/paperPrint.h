#pragma once

#include "core/base/box.h"

#include <QImage>
#include <QRect>

class QPainter;
class QPrinter;
class QWidget;

namespace morvane {

class CZarelDoc;

// A document prints as one page: the paper's composite image, scaled to fit the printable area
// with its aspect ratio kept and centred on the other axis.

// The print preview's image size: the paper's size, or at most 1280 pixels on its longer side.
Size previewImageSize(Size paper);
// Where an image of size w x h lands on a page area: the full width and centred vertically
// when it is relatively wider, the full height and centred horizontally otherwise.
QRect printRect(QSize image, const QRect &page);

// The document's composite image for printing (full size) or for the preview (reduced);
// null with a warning when it cannot be had.
QImage printImage(CZarelDoc &doc, bool preview);
// Draws the image as the page of printer.
void printPage(QPrinter &printer, const QImage &image);

// Print with the print dialog or directly, the print preview, and the printer set-up, all on
// the program's one printer (the view's print commands call the first two).
void printDocument(CZarelDoc &doc, QWidget *parent, bool withDialog);
void previewDocument(CZarelDoc &doc, QWidget *parent);
void printerSetup(QWidget *parent);

} // namespace morvane
