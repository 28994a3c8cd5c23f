/*
 * Runs the callback given at construction when the left button is released inside the swatch or
 * Space is pressed without modifiers; other keys go on to BMViewWnd.
 */
#include "gui/dialogs/options/clickSwatch_p.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace morvane {

ClickSwatch::ClickSwatch(QWidget *parent, std::function<void()> clicked)
    : BMViewWnd(parent), clicked_(std::move(clicked)) {
    setFocusPolicy(Qt::StrongFocus);
}

void ClickSwatch::mouseReleaseEvent(QMouseEvent *event) {
    // A release after dragging off the swatch lies outside rect() and is ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked_();
}

void ClickSwatch::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)
        clicked_();
    else
        BMViewWnd::keyPressEvent(event);
}

} // namespace morvane
