/*
 * Converts Qt's mouse, wheel and key events into the plain UIMouse and UIKey values. The overloads
 * without a point take the event's own position and hand on to those with one.
 */
#include "gui/uiframe/uiInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvane {

UIMouse UIMouse::of(const QMouseEvent &event, const Point &pos) {
    // An event type not listed below stays a move, and so carries no button.
    Kind kind = Kind::kMove;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        kind = Kind::kPress;
        break;
    case QEvent::MouseButtonRelease:
        kind = Kind::kRelease;
        break;
    case QEvent::MouseButtonDblClick:
        kind = Kind::kDoubleClick;
        break;
    default:
        break;
    }
    return {kind,
            kind == Kind::kMove ? Qt::NoButton : event.button(),
            event.buttons(),
            event.modifiers(),
            pos,
            0};
}

// Only the vertical turn is kept; a purely sideways scroll gives delta 0.
UIMouse UIMouse::of(const QWheelEvent &event, const Point &pos) {
    return {Kind::kWheel,      Qt::NoButton, event.buttons(),
            event.modifiers(), pos,          event.angleDelta().y()};
}

namespace {

// The cast truncates towards zero, so 12.7, -0.4 becomes 12, 0.
Point pointOf(const QPointF &p) {
    return {static_cast<int>(p.x()), static_cast<int>(p.y())};
}

} // namespace

UIMouse UIMouse::of(const QMouseEvent &event) {
    return of(event, pointOf(event.position()));
}

UIMouse UIMouse::of(const QWheelEvent &event) {
    return of(event, pointOf(event.position()));
}

UIKey UIKey::of(const QKeyEvent &event) {
    return {event.key(), event.modifiers(), event.isAutoRepeat()};
}

} // namespace morvane
