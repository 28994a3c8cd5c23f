/*
 * Lays a QImage over the base class's pixel buffer, so painters and direct writes work on the same
 * memory.
 */
#include "gui/base/dibDC32.h"

#include <QPainter>

#include <algorithm>

namespace morvane {

DibDC32::~DibDC32() {
    DibDC32::release();
}

void DibDC32::release() {
    // The wrapper goes first, since it points into the memory the base frees next.
    surface_ = QImage();
    Dib32::release();
}

bool DibDC32::create(std::int32_t w, std::int32_t h, bool) {
    if (isValid() && std::max(w, 1) == width && std::max(h, 1) == height)
        return true;
    release();
    if (!Dib32::create(w, h, true))
        return false;
    // This QImage neither copies nor owns bits, so it must not be used after the buffer is
    // released.
    surface_ = QImage(bits, width, height, stride, QImage::Format_ARGB32);
    if (surface_.isNull()) {
        release();
        return false;
    }
    return true;
}

bool DibDC32::draw(QPainter &painter, std::int32_t x, std::int32_t y) const {
    if (surface_.isNull())
        return false;
    painter.drawImage(QPoint(x, y), surface_);
    return true;
}

bool DibDC32::frameRect(const Rect &r) {
    if (surface_.isNull() || r.isEmpty())
        return false;
    QPainter painter(&surface_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor red(255, 0, 0);
    const QRect q(r.left, r.top, r.right - r.left, r.bottom - r.top);
    painter.fillRect(QRect(q.left(), q.top(), q.width(), 1), red);
    // QRect's bottom and right are the last row and column inside: left 2 and right 10 paint
    // columns 2 and 9.
    painter.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), red);
    painter.fillRect(QRect(q.left(), q.top(), 1, q.height()), red);
    painter.fillRect(QRect(q.right(), q.top(), 1, q.height()), red);
    return true;
}

} // namespace morvane
