/*
 * Hosts drawn parts such as sliders in an ordinary widget by forwarding its events to a part
 * container and showing that container's buffer. Adding a part or invalidating the buffer leads to
 * a repaint of the parts on the next paint event; otherwise the finished buffer is simply drawn
 * again.
 */
#include "gui/filters/fltPartArea_p.h"

#include "gui/base/dibDC32.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace morvane {

FltPartArea::FltPartArea(QWidget *parent, Size size) : QWidget(parent) {
    setFixedSize(size.w, size.h);
    // Qt then skips erasing the background, as the buffer covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a pressed button too.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    parts.setOwner(this);
    parts.setBaseSize(size);
    parts.layoutOnSize = false;
    const QColor face = palette().color(QPalette::Window);
    // Red goes into the low byte and blue into the third, the reverse of QRgb.
    parts.setBgColor(static_cast<ColorRef>(face.red() | face.green() << 8 | face.blue() << 16));
}

bool FltPartArea::addPart(const UIPartDesc &desc) {
    if (!parts.resizeBuffer())
        return false;
    const bool added = parts.addPart(desc);
    parts.setBufferValid(false);
    update();
    return added;
}

void FltPartArea::paintEvent(QPaintEvent *) {
    DibDC32 &buffer = parts.buffer();
    if (parts.empty() || !buffer.isValid())
        return;
    if (!parts.bufferValid()) {
        parts.paint(buffer, Box{0, 0, buffer.width, buffer.height});
        parts.setBufferValid(true);
    }
    // Wraps the buffer's memory without copying, and RGB32 ignores whatever the alpha bytes hold.
    const QImage opaque(buffer.surface().constBits(), buffer.width, buffer.height, buffer.stride,
                        QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), opaque);
}

void FltPartArea::mousePressEvent(QMouseEvent *e) {
    parts.dispatchMouse(UIMouse::of(*e));
}

void FltPartArea::mouseReleaseEvent(QMouseEvent *e) {
    parts.dispatchMouse(UIMouse::of(*e));
}

void FltPartArea::mouseMoveEvent(QMouseEvent *e) {
    parts.dispatchMouse(UIMouse::of(*e));
}

void FltPartArea::wheelEvent(QWheelEvent *e) {
    parts.dispatchMouse(UIMouse::of(*e));
    // Keeps the wheel from also reaching the parent widget.
    e->accept();
}

void FltPartArea::keyPressEvent(QKeyEvent *e) {
    // Escape goes to the parts only during a capture; otherwise it travels on and can close the
    // dialog.
    if (e->key() == Qt::Key_Escape && parts.captureIndex() >= 0 && parts.dispatchKey(UIKey::of(*e)))
        return;
    QWidget::keyPressEvent(e);
}

bool FltPartArea::event(QEvent *e) {
    // A drag ends as with a lost capture when the surface is hidden.
    if (e->type() == QEvent::Hide && parts.captureIndex() >= 0)
        parts.captureChanged();
    return QWidget::event(e);
}

} // namespace morvane
