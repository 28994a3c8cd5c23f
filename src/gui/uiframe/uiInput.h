#pragma once

#include "core/base/box.h"

#include <QtCore/qnamespace.h>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace morvane {

// One mouse input of a tool window's client area, made from Qt's event: what happened, the
// button that went down or up (none for moves and the wheel), the buttons held after it (a
// press holds its button, a release no longer does), the modifier keys, the point in client
// pixels and the wheel's turn (120 per notch).
struct UIMouse {
    enum class Kind { kMove, kPress, kRelease, kDoubleClick, kWheel };

    Kind kind = Kind::kMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    Point pos;
    int delta = 0;

    static UIMouse of(const QMouseEvent &event, const Point &pos);
    static UIMouse of(const QWheelEvent &event, const Point &pos);
    // At the event's own position, truncated to whole pixels.
    static UIMouse of(const QMouseEvent &event);
    static UIMouse of(const QWheelEvent &event);
    // Inputs made by the program itself (a pop-up's own press, tests).
    static UIMouse press(Qt::MouseButton b, const Point &p, Qt::KeyboardModifiers m = {}) {
        return {Kind::kPress, b, b, m, p, 0};
    }
    static UIMouse release(Qt::MouseButton b, const Point &p, Qt::KeyboardModifiers m = {}) {
        return {Kind::kRelease, b, {}, m, p, 0};
    }
    static UIMouse doubleClick(Qt::MouseButton b, const Point &p, Qt::KeyboardModifiers m = {}) {
        return {Kind::kDoubleClick, b, b, m, p, 0};
    }
    static UIMouse move(Qt::MouseButtons held, const Point &p, Qt::KeyboardModifiers m = {}) {
        return {Kind::kMove, Qt::NoButton, held, m, p, 0};
    }
    static UIMouse wheel(int delta, const Point &p, Qt::KeyboardModifiers m = {}) {
        return {Kind::kWheel, Qt::NoButton, {}, m, p, delta};
    }

    // The same input at another point.
    UIMouse at(const Point &p) const {
        UIMouse m = *this;
        m.pos = p;
        return m;
    }
    bool held(Qt::MouseButton b) const { return buttons.testFlag(b); }
    bool anyHeld() const {
        return (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) != Qt::NoButton;
    }
    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool control() const { return modifiers.testFlag(Qt::ControlModifier); }
    bool alt() const { return modifiers.testFlag(Qt::AltModifier); }
    // A left or right button went down or was double-clicked.
    bool leftOrRight() const { return button == Qt::LeftButton || button == Qt::RightButton; }
};

// One key press offered to the parts: Qt's key, the modifiers and whether it repeats.
struct UIKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;

    static UIKey of(const QKeyEvent &event);
};

} // namespace morvane
