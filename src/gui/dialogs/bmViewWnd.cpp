/*
 * Turns a bitmap into a QImage once, when it is set, so that painting only stretches the stored
 * picture or fills with the background colour.
 */
#include "gui/dialogs/bmViewWnd.h"

#include "core/base/bmp.h"
#include "core/fileio/imageFileInfo.h"
#include "gui/dialogs/bmpImage_p.h"

#include <QPainter>

namespace morvane {

BMViewWnd::BMViewWnd(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bmViewWnd"));
}

bool BMViewWnd::setImage(const BMP *bitmap) {
    if (bitmap == nullptr)
        return false;
    // The conversion may change its input, so it gets a copy; the cast below only satisfies a
    // non-const parameter.
    BMP copy;
    BmpBMPIF source(const_cast<BMP *>(bitmap));
    const Size size = source.getSize();
    QImage converted;
    if (!copy.copy(source, {0, 0, size.w, size.h}) ||
        !bmpToImage(copy, PngColorKey{}, Qt::white, converted))
        return false;
    image_ = converted;
    update();
    return true;
}

void BMViewWnd::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!image_.isNull()) {
        // The control's rectangle alone sets the size, so the picture's proportions are not kept.
        painter.drawImage(rect(), image_);
        return;
    }
    painter.fillRect(rect(), QColor(static_cast<int>(background & 0xFF),
                                    static_cast<int>((background >> 8) & 0xFF),
                                    static_cast<int>((background >> 16) & 0xFF)));
}

} // namespace morvane
