#include "gui/view/zarelView.h"

#include "core/base/messageSink.h"
#include "gui/base/toolModes.h"
#include "gui/modes/modifierState.h"
#include "gui/view/viewKeyFlags.h"
#include "platform/keyboardLayout.h"
#include "platform/qt/keyStrokes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvane {

namespace {

ViewInputHost &host() {
    static ViewInputHost none;
    ViewInputHost *h = CZarelView::services().host;
    return h != nullptr ? *h : none;
}

constexpr std::uint32_t kButtonBit[3] = {CZarelView::kLeftDown, CZarelView::kRightDown,
                                         CZarelView::kMiddleDown};
constexpr std::uint32_t kButtonKey[3] = {KeyFlag::kLButton, KeyFlag::kRButton, KeyFlag::kMButton};

std::int32_t buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return CZarelView::kLeft;
    case Qt::RightButton:
        return CZarelView::kRight;
    case Qt::MiddleButton:
        return CZarelView::kMiddle;
    default:
        return -1;
    }
}

Point clientPoint(const QMouseEvent &event) {
    const QPoint p = event.position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

std::uint32_t keyFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t keys = 0;
    if ((buttons & Qt::LeftButton) != 0)
        keys |= KeyFlag::kLButton;
    if ((buttons & Qt::RightButton) != 0)
        keys |= KeyFlag::kRButton;
    if ((buttons & Qt::MiddleButton) != 0)
        keys |= KeyFlag::kMButton;
    if ((modifiers & Qt::ShiftModifier) != 0)
        keys |= KeyFlag::kShift;
    if ((modifiers & Qt::ControlModifier) != 0)
        keys |= KeyFlag::kControl;
    return keys;
}

Point CZarelView::mirrored(Point point) const {
    return flipped_ ? Point{clientSize_.w - point.x - 1, point.y} : point;
}

bool CZarelView::handleMouseDown(std::int32_t button, std::uint32_t keys, Point point) {
    if ((inputFlags & kPressUsedUp) != 0)
        return false;
    // The same button still marked down lost its release: that press ends first. Another
    // button held refuses the press below, and its own press goes on.
    if ((inputFlags & kButtonBit[button]) != 0) {
        if (button == kLeft && currentMode == Mode::kBrush && strokeInProgress &&
            settings().toolRBtnSpuit)
            threadSink().info("CZarelView::handleMouseDown: LBtn busy: another MouseDown event!\n");
        else
            host().beep();
        onButtonUp(button, kButtonKey[button], nullptr);
    }
    const std::uint32_t others = (kLeftDown | kRightDown | kMiddleDown) & ~kButtonBit[button];
    if ((inputFlags & others) != 0)
        return false;
    inputFlags |= kButtonBit[button];
    inputFlags &= ~(kReleased | kRepaintAtEnd);
    inputFlags |= kPressing;
    if ((inputFlags & kKeepCapture) == 0) {
        inputFlags |= kCaptured;
        pressPoint = point;
    } else if ((inputFlags & kCaptured) == 0) {
        inputFlags |= kCaptured;
    }

    if (button != kMiddle) {
        ToolPair tool;
        if (querySysMode(tool, false)) {
            if (tool == ToolPair{Mode::kEyedropper, EyedropperSub::kPick}) {
                host().pickColourAt(*this, point);
                inputFlags |= kPressUsedUp;
                return false;
            }
            hookSysMode(tool);
        }
    }
    ViewModeHandlers::PointHandler handler = nullptr;
    if (button == kLeft) {
        handler = modeHandlers->leftPress;
    } else if (button == kRight) {
        handler = modeHandlers->rightPress;
    } else {
        // A middle press that starts no tool is not handled: the press is the window's again.
        if (!hookMiddleButtonTool(settings().toolMBtnFunc))
            return false;
        handler = modeHandlers->leftPress;
    }
    return handler != nullptr && handler(*this, keys, point);
}

bool CZarelView::releaseHandlerOf(std::int32_t button, std::uint32_t keys, const Point *point) {
    const ViewModeHandlers::EndHandler handler =
        button == kRight ? modeHandlers->rightRelease : modeHandlers->leftRelease;
    return handler != nullptr && handler(*this, keys, point);
}

void CZarelView::endButton(std::int32_t button, std::uint32_t keys, const Point *point) {
    if ((inputFlags & kButtonBit[button]) != 0) {
        releaseHandlerOf(button, keys, point);
        inputFlags |= kReleased;
        unhookSysMode(point != nullptr);
        inputFlags &= ~kButtonBit[button];
    }
    inputFlags &= ~(kPressing | kPressUsedUp);
    inputFlags |= kReleased;
    if ((inputFlags & kKeepCapture) != 0)
        return;
    if ((inputFlags & kCaptured) != 0) {
        inputFlags &= ~kCaptured;
        if (viewport() == QWidget::mouseGrabber())
            viewport()->releaseMouse();
    }
    if (tabletPending) {
        tabletPending = false;
        host().endTabletStroke();
    }
}

void CZarelView::onButtonUp(std::int32_t button, std::uint32_t keys, const Point *point) {
    const std::uint32_t before = inputFlags;
    endButton(button, keys, point);
    const std::uint32_t after = inputFlags;
    inputFlags &= ~(kRepaintAtEnd | kPressUsedUp | kKeepCapture | kOverlayDrawn);
    if ((before & kOverlayDrawn) != 0 || (after & kRepaintAtEnd) != 0) {
        if (overlays_ != nullptr)
            overlays_->reprojectToolFrame(*this);
        redrawNow(true, false, false);
    }
}

bool CZarelView::onButtonRelease(std::int32_t button, std::uint32_t keys, Point point) {
    onButtonUp(button, keys, &point);
    return true;
}

bool CZarelView::releaseButtons(const Point *point) {
    const std::uint32_t before = inputFlags;
    for (std::int32_t b = kLeft; b <= kMiddle; ++b) {
        if ((inputFlags & kButtonBit[b]) != 0) {
            releaseHandlerOf(b, kButtonKey[b], point);
            inputFlags &= ~kButtonBit[b];
            break;
        }
    }
    unhookSysMode(false);
    const std::uint32_t afterUnhook = inputFlags;
    inputFlags &=
        ~(kPressing | kRepaintAtEnd | kPressUsedUp | kKeepCapture | kToolState | kOverlayDrawn);
    if (tabletPending) {
        tabletPending = false;
        host().endTabletStroke();
    }
    if ((before & kOverlayDrawn) != 0 || (afterUnhook & kRepaintAtEnd) != 0) {
        if (overlays_ != nullptr)
            overlays_->reprojectToolFrame(*this);
        invalidateView();
        host().clearDragInfo();
    }
    refreshCursor(true);
    return true;
}

bool CZarelView::onDoubleClick(std::uint32_t keys, Point point) {
    if ((inputFlags & kPressUsedUp) != 0 || modeHandlers->doubleClick == nullptr)
        return false;
    return modeHandlers->doubleClick(*this, keys, point);
}

bool CZarelView::onMouseMove(std::uint32_t keys, Point point) {
    if ((inputFlags & kCursorPending) != 0) {
        inputFlags &= ~kCursorPending;
        updateCursor(false);
    }
    if ((inputFlags & kPressUsedUp) != 0)
        return false;
    ViewModeHandlers::PointHandler handler = nullptr;
    if ((keys & KeyFlag::kLButton) != 0) {
        if ((inputFlags & kLeftDown) != 0)
            handler = modeHandlers->leftMove;
    } else if ((keys & KeyFlag::kRButton) != 0) {
        if ((inputFlags & kRightDown) != 0)
            handler = modeHandlers->rightMove;
    } else if ((keys & KeyFlag::kMButton) == 0) {
        handler = modeHandlers->hover;
    } else if ((inputFlags & (kMiddleDown | kHooked)) == (kMiddleDown | kHooked)) {
        handler = modeHandlers->leftMove;
    }
    return handler != nullptr && handler(*this, keys, point);
}

void CZarelView::onCaptureChanged() {
    if ((inputFlags & kCaptured) == 0)
        return;
    callAtCursor(modeHandlers->endReset);
    inputFlags &= ~kCaptured;
}

void CZarelView::mousePressEvent(QMouseEvent *event) {
    const std::int32_t button = buttonOf(event->button());
    if (button < 0 || modeHandlers == nullptr) {
        CScrollViewEx::mousePressEvent(event);
        return;
    }
    const std::uint32_t keys = keyFlagsOf(event->buttons(), event->modifiers());
    if (handleMouseDown(button, keys, mirrored(clientPoint(*event))))
        event->accept();
    else
        event->ignore();
}

void CZarelView::mouseReleaseEvent(QMouseEvent *event) {
    const std::int32_t button = buttonOf(event->button());
    if (button < 0 || modeHandlers == nullptr) {
        CScrollViewEx::mouseReleaseEvent(event);
        return;
    }
    const std::uint32_t keys = keyFlagsOf(event->buttons(), event->modifiers());
    onButtonRelease(button, keys, mirrored(clientPoint(*event)));
    event->accept();
}

void CZarelView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (modeHandlers == nullptr)
        return;
    const std::uint32_t keys = keyFlagsOf(event->buttons(), event->modifiers());
    const Point point = mirrored(clientPoint(*event));
    // Without double clicks the second click is a press, as for a window class without them.
    const std::int32_t button = buttonOf(event->button());
    bool handled = false;
    if (takesDoubleClicks())
        handled = onDoubleClick(keys, point);
    else if (button >= 0)
        handled = handleMouseDown(button, keys, point);
    if (handled)
        event->accept();
    else
        event->ignore();
}

void CZarelView::mouseMoveEvent(QMouseEvent *event) {
    if (modeHandlers == nullptr)
        return;
    const std::uint32_t keys = keyFlagsOf(event->buttons(), event->modifiers());
    if (onMouseMove(keys, mirrored(clientPoint(*event))))
        event->accept();
    else
        event->ignore();
}

void CZarelView::wheelEvent(QWheelEvent *event) {
    const QPoint p = event->position().toPoint();
    const std::uint32_t keys = keyFlagsOf(event->buttons(), event->modifiers());
    if (onMouseWheel(keys, event->angleDelta().y(), Point{p.x(), p.y()}))
        event->accept();
    else
        event->ignore();
}

bool CZarelView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::UngrabMouse)
        onCaptureChanged();
    // The pointer went elsewhere: the ghost would stay behind where it last was.
    if (event->type() == QEvent::Leave)
        ghostOverlay.eraseOverlayRect();
    return CScrollViewEx::viewportEvent(event);
}

void CZarelView::focusOutEvent(QFocusEvent *event) {
    // The window system takes the pointer away with the focus (a pop-up, another window):
    // the press that held it ends as a lost capture.
    onCaptureChanged();
    CScrollViewEx::focusOutEvent(event);
}

bool CZarelView::keyDown(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        ModifierState::setSpaceDown(true);
    bool handled = false;
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (!event->isAutoRepeat() || !alt)
        cursorAtPointer();
    if ((inputFlags & kAtCursor) == 0 && modeHandlers != nullptr) {
        const ViewModeHandlers::KeyHandler handler =
            alt ? modeHandlers->sysKeyDown : modeHandlers->keyDown;
        if (handler != nullptr) {
            const std::uint16_t vk =
                virtualKeyOf(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0,
                             activeKeyboardLayout());
            // Bit 30 of the key data: the key was already down.
            handled = handler(*this, vk, 1, event->isAutoRepeat() ? 0x40000000u : 0u);
        }
    }
    return handled;
}

void CZarelView::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        ModifierState::setSpaceDown(false);
    cursorAtPointer();
    CScrollViewEx::keyReleaseEvent(event);
}

} // namespace morvane
