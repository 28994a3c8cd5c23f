/*
 * Draws the drop mark as a child widget laid over its parent: showShape stores the shape and
 * places the widget, and paintEvent strokes whatever shape was stored last.
 */
#include "gui/uiframe/dockDropMark_p.h"

#include <QPainter>

namespace morvane {

DockDropMark::DockDropMark(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void DockDropMark::showShape(Shape shape, const QRect &area) {
    shape_ = shape;
    if (shape == Shape::kNone) {
        hide();
        return;
    }
    setGeometry(area);
    raise();
    show();
    update();
}

void DockDropMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    painter.setBrush(Qt::NoBrush);
    const QRect r = rect();
    switch (shape_) {
    case Shape::kFrame:
        // The 2-pixel pen is centred on its path, so the frame is inset by 1 to keep the whole
        // stroke inside.
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        break;
    case Shape::kTopLine:
        painter.drawLine(0, 1, r.width(), 1);
        break;
    case Shape::kBottomLine:
        painter.drawLine(0, r.height() - 1, r.width(), r.height() - 1);
        break;
    case Shape::kNone:
        break;
    }
}

} // namespace morvane
