/*
 * Turns Qt mouse, wheel and key events into calls of the current tool's handlers. A press marks
 * its button in the view's inputFlags, may hook a temporary tool, and then runs the press handler;
 * moves are passed on while that mark agrees with the buttons Qt reports, and the release runs the
 * end handler, unhooks the tool and clears the marks. One button at a time owns a press, and the
 * other methods rely on that. The state lives in the view rather than here, so handlers can change
 * the same flags during a call, and the order of clearing and calling matters.
 */
#include "gui/view/viewInputRouter.h"

#include "gui/view/zarelView.h"

#include "core/base/messageSink.h"
#include "gui/base/toolModes.h"
#include "gui/modes/modifierState.h"
#include "gui/platform/keyStrokes.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/viewScrollZoom.h"
#include "gui/view/viewTemporaryTool.h"
#include "platform/keyboardLayout.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvane {

namespace {

// Both tables are indexed by kLeft, kRight and kMiddle and must keep that order.
constexpr std::uint32_t kButtonBit[3] = {CZarelView::kLeftDown, CZarelView::kRightDown,
                                         CZarelView::kMiddleDown};
constexpr Qt::MouseButton kQtButton[3] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};

// The -1 for other buttons must be caught before the value is used as an index; the callers here
// do so.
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

// The event for the handlers, at its mirrored client point.
ViewMouse mouseOf(const CZarelView &view, const QMouseEvent &event) {
    // toPoint rounds to whole pixels before the mirroring, so 10.6 becomes 11.
    const QPoint p = event.position().toPoint();
    return {event.button(), event.buttons(), event.modifiers(), view.mirrored(Point{p.x(), p.y()})};
}

using enum CZarelView::InputFlag;
using enum CZarelView::Button;

} // namespace

// The result says whether a handler took the press. False does not mean that nothing happened: the
// button may be marked down by then, and its release is still needed to clear it.
bool ViewInputRouter::handleMouseDown(const ViewMouse &mouse) {
    const std::int32_t button = buttonOf(mouse.button);
    if (button < 0)
        return false;
    // A used-up press blocks further ones until onButtonUp or releaseButtons clears the flag.
    if ((view_.inputFlags & kPressUsedUp) != 0)
        return false;
    // The same button still marked down lost its release: that press ends first. Another
    // button held refuses the press below, and its own press goes on.
    if ((view_.inputFlags & kButtonBit[button]) != 0) {
        if (button == kLeft && view_.currentMode == Mode::kBrush && view_.strokeInProgress &&
            CZarelView::settings().toolRBtnSpuit)
            threadSink().info("CZarelView::handleMouseDown: LBtn busy: another MouseDown event!\n");
        else
            viewInputHost().beep();
        // The null mouse tells the release handler that there is no event and no position for this
        // end.
        onButtonUp(button, nullptr);
    }
    const std::uint32_t others = (kLeftDown | kRightDown | kMiddleDown) & ~kButtonBit[button];
    if ((view_.inputFlags & others) != 0)
        return false;
    view_.inputFlags |= kButtonBit[button];
    // Leftovers of the previous press go first, or its repaint request would be carried out at the
    // end of this one.
    view_.inputFlags &= ~(kReleased | kRepaintAtEnd);
    view_.inputFlags |= kPressing;
    // While kKeepCapture is set, pressPoint keeps its earlier value and does not move to this
    // press.
    if ((view_.inputFlags & kKeepCapture) == 0) {
        view_.inputFlags |= kCaptured;
        view_.pressPoint = mouse.point;
    } else if ((view_.inputFlags & kCaptured) == 0) {
        view_.inputFlags |= kCaptured;
    }

    // The middle button is left out because its temporary tool comes from a setting, further down.
    if (button != kMiddle) {
        ToolPair tool;
        if (view_.temporaryTool().query(tool, false)) {
            if (tool == ToolPair{Mode::kEyedropper, EyedropperSub::kPick}) {
                viewInputHost().pickColourAt(view_, mouse.point);
                // The colour is already picked, so the rest of this press must reach no tool:
                // moves and double clicks are refused while the flag stands. The button stays
                // marked down for its release.
                view_.inputFlags |= kPressUsedUp;
                return false;
            }
            view_.temporaryTool().hook(tool);
        }
    }
    // The handlers are looked up after the hook, so that a handler set changed by it receives this
    // very press.
    ViewModeHandlers::PointHandler handler = nullptr;
    if (button == kLeft) {
        handler = view_.modeHandlers->leftPress;
    } else if (button == kRight) {
        handler = view_.modeHandlers->rightPress;
    } else {
        // A middle press that starts no tool is not handled: the press is the window's again.
        if (!view_.temporaryTool().hookMiddleButton(CZarelView::settings().toolMBtnFunc))
            return false;
        // The middle button works the hooked tool as the left button would; onMouseMove and
        // releaseHandlerOf choose the left handlers for it as well.
        handler = view_.modeHandlers->leftPress;
    }
    return handler != nullptr && handler(view_, mouse);
}

bool ViewInputRouter::releaseHandlerOf(std::int32_t button, const ViewMouse *mouse) {
    // Anything but the right button ends through leftRelease, which matches the middle press that
    // began with leftPress.
    const ViewModeHandlers::EndHandler handler =
        button == kRight ? view_.modeHandlers->rightRelease : view_.modeHandlers->leftRelease;
    return handler != nullptr && handler(view_, mouse);
}

void ViewInputRouter::endButton(std::int32_t button, const ViewMouse *mouse) {
    // A release whose press was not recorded runs no handler, but the general flags below are
    // still tidied.
    if ((view_.inputFlags & kButtonBit[button]) != 0) {
        // The handler runs with its button still marked down; the mark goes after the tool is
        // unhooked.
        releaseHandlerOf(button, mouse);
        view_.inputFlags |= kReleased;
        // A tool the keys hooked outlives a drag made inside it (a key move adds the drag).
        if (!view_.temporaryTool().heldByKeys())
            view_.temporaryTool().unhook(mouse != nullptr);
        view_.inputFlags &= ~kButtonBit[button];
    }
    view_.inputFlags &= ~(kPressing | kPressUsedUp);
    view_.inputFlags |= kReleased;
    // With kKeepCapture set, both the capture and a pending tablet stroke outlast this button.
    if ((view_.inputFlags & kKeepCapture) != 0)
        return;
    if ((view_.inputFlags & kCaptured) != 0) {
        // The flag is cleared before the grab is released: onCaptureChanged returns at once
        // without it, so an UngrabMouse event raised by the release cannot end the tool a second
        // time.
        view_.inputFlags &= ~kCaptured;
        if (view_.viewport() == QWidget::mouseGrabber())
            view_.viewport()->releaseMouse();
    }
    if (view_.tabletPending) {
        // Cleared before the call, so that a nested end does not finish the stroke twice.
        view_.tabletPending = false;
        viewInputHost().endTabletStroke();
    }
}

// Flags are read on both sides of endButton. The copy from before still knows of an overlay drawn
// during the drag, and the copy from after catches a repaint the release handler asked for.
void ViewInputRouter::onButtonUp(std::int32_t button, const ViewMouse *mouse) {
    const std::uint32_t before = view_.inputFlags;
    endButton(button, mouse);
    const std::uint32_t after = view_.inputFlags;
    // Cleared before the redraw, so the repaint already sees the press as over.
    view_.inputFlags &= ~(kRepaintAtEnd | kPressUsedUp | kKeepCapture | kOverlayDrawn);
    if ((before & kOverlayDrawn) != 0 || (after & kRepaintAtEnd) != 0) {
        // The tool's frames are projected again before the redraw, which would otherwise show them
        // at their old place.
        if (view_.overlays_ != nullptr)
            view_.overlays_->reprojectToolFrame(view_);
        view_.redrawNow(true, false, false);
    }
}

bool ViewInputRouter::releaseButtons(const Point *point) {
    const std::uint32_t before = view_.inputFlags;
    // Stopping at the first marked button is enough, because handleMouseDown refuses a press while
    // another button is down.
    for (std::int32_t b = kLeft; b <= kMiddle; ++b) {
        if ((view_.inputFlags & kButtonBit[b]) != 0) {
            if (point != nullptr) {
                // A made-up event: it carries the button and the given point, with no held buttons
                // and no modifiers.
                const ViewMouse mouse{kQtButton[b], {}, {}, *point};
                releaseHandlerOf(b, &mouse);
            } else {
                releaseHandlerOf(b, nullptr);
            }
            view_.inputFlags &= ~kButtonBit[b];
            break;
        }
    }
    // Runs even if no button was down, so a tool hooked by keys alone ends here too; endButton
    // spares such a tool.
    view_.temporaryTool().unhook(false);
    // Read after the unhook, so that a repaint requested by the handler or by the unhook is still
    // noticed once the flags are cleared.
    const std::uint32_t afterUnhook = view_.inputFlags;
    view_.inputFlags &=
        ~(kPressing | kRepaintAtEnd | kPressUsedUp | kKeepCapture | kToolState | kOverlayDrawn);
    if (view_.tabletPending) {
        view_.tabletPending = false;
        viewInputHost().endTabletStroke();
    }
    if ((before & kOverlayDrawn) != 0 || (afterUnhook & kRepaintAtEnd) != 0) {
        if (view_.overlays_ != nullptr)
            view_.overlays_->reprojectToolFrame(view_);
        view_.invalidateView();
        viewInputHost().clearDragInfo();
    }
    view_.refreshCursor(true);
    return true;
}

// This path marks no button as down, so it starts no press of its own.
bool ViewInputRouter::onDoubleClick(const ViewMouse &mouse) {
    if ((view_.inputFlags & kPressUsedUp) != 0 || view_.modeHandlers->doubleClick == nullptr)
        return false;
    return view_.modeHandlers->doubleClick(view_, mouse);
}

bool ViewInputRouter::onMouseMove(const ViewMouse &mouse) {
    // A postponed cursor update is made up for first, even when the press is used up and the move
    // goes no further.
    if ((view_.inputFlags & kCursorPending) != 0) {
        view_.inputFlags &= ~kCursorPending;
        view_.updateCursor(false);
    }
    if ((view_.inputFlags & kPressUsedUp) != 0)
        return false;
    ViewModeHandlers::PointHandler handler = nullptr;
    // Qt's held buttons and the view's own mark must agree. A button pressed elsewhere and dragged
    // in has no mark and gets neither a move nor a hover. With several held, left goes before
    // right and right before middle.
    if (mouse.held(Qt::LeftButton)) {
        if ((view_.inputFlags & kLeftDown) != 0)
            handler = view_.modeHandlers->leftMove;
    } else if (mouse.held(Qt::RightButton)) {
        if ((view_.inputFlags & kRightDown) != 0)
            handler = view_.modeHandlers->rightMove;
    } else if (!mouse.held(Qt::MiddleButton)) {
        // Hover means that none of the three buttons is held.
        handler = view_.modeHandlers->hover;
    } else if ((view_.inputFlags & (kMiddleDown | kHooked)) == (kMiddleDown | kHooked)) {
        handler = view_.modeHandlers->leftMove;
    }
    return handler != nullptr && handler(view_, mouse);
}

void ViewInputRouter::onCaptureChanged() {
    // Without the flag the press has already ended in the normal way and there is nothing to
    // reset.
    if ((view_.inputFlags & kCaptured) == 0)
        return;
    // The flag stays set during the call, so the reset handler still finds the capture marked.
    view_.callAtCursor(view_.modeHandlers->endReset);
    view_.inputFlags &= ~kCaptured;
}

// True means the event was routed, not that a tool used it; that is told by accept or ignore, and
// an ignored event goes on to the parent widget.
bool ViewInputRouter::mousePress(QMouseEvent *event) {
    if (buttonOf(event->button()) < 0 || view_.modeHandlers == nullptr)
        return false;
    if (handleMouseDown(mouseOf(view_, *event)))
        event->accept();
    else
        event->ignore();
    return true;
}

bool ViewInputRouter::mouseRelease(QMouseEvent *event) {
    const std::int32_t button = buttonOf(event->button());
    if (button < 0 || view_.modeHandlers == nullptr)
        return false;
    const ViewMouse mouse = mouseOf(view_, *event);
    onButtonUp(button, &mouse);
    // A release is accepted whatever its handler answered.
    event->accept();
    return true;
}

void ViewInputRouter::mouseDoubleClick(QMouseEvent *event) {
    if (view_.modeHandlers == nullptr)
        return;
    const ViewMouse mouse = mouseOf(view_, *event);
    // Without double clicks the second click is a press, as for a window class without them.
    const bool handled =
        CZarelView::takesDoubleClicks() ? onDoubleClick(mouse) : handleMouseDown(mouse);
    if (handled)
        event->accept();
    else
        event->ignore();
}

void ViewInputRouter::mouseMove(QMouseEvent *event) {
    if (view_.modeHandlers == nullptr)
        return;
    if (onMouseMove(mouseOf(view_, *event)))
        event->accept();
    else
        event->ignore();
}

void ViewInputRouter::wheel(QWheelEvent *event) {
    // The wheel point is passed on without mirroring, unlike the points mouseOf makes.
    const QPoint p = event->position().toPoint();
    if (view_.scrollZoom().onMouseWheel(event->modifiers(), event->angleDelta().y(),
                                        Point{p.x(), p.y()}))
        event->accept();
    else
        event->ignore();
}

void ViewInputRouter::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::UngrabMouse)
        onCaptureChanged();
    // The pointer went elsewhere: the ghost would stay behind where it last was.
    if (event->type() == QEvent::Leave)
        view_.ghostOverlay().eraseOverlayRect();
}

// The order decides who wins: zoom keys with Ctrl come before the tool, and the tool comes before
// the Alt rule. Ctrl with another key falls through to the tool.
bool ViewInputRouter::keyPress(QKeyEvent *event) {
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        // By the key's position, so Shift and the layout do not matter; the native code of
        // the X server is the keyboard scan code plus 8.
        std::int32_t direction = 0;
        // A native code of 20 gives scan code 12. Codes of 8 or less, such as the 0 of an event
        // without one, cannot be converted, so the key's meaning is used instead.
        if (event->nativeScanCode() > 8)
            direction = CZarelView::isZoomKey(
                static_cast<std::int32_t>(event->nativeScanCode()) - 8,
                activeKeyboardLayout().kind() == KeyboardLayout::Kind::Japanese106);
        else if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
            direction = 1;
        else if (event->key() == Qt::Key_Minus)
            direction = -1;
        if (direction != 0) {
            view_.stepZoom(direction);
            event->accept();
            return true;
        }
    }
    if (keyDown(event)) {
        event->accept();
        return true;
    }
    // A lone Alt would take the keyboard to the menu bar; only when the user asks for it.
    if (event->key() == Qt::Key_Alt && !CZarelView::settings().paperAltMenuFocus) {
        event->accept();
        return true;
    }
    return false;
}

bool ViewInputRouter::keyDown(QKeyEvent *event) {
    // Auto-repeat is left out here and in keyRelease, so a held space bar stays down until it is
    // really let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        ModifierState::setSpaceDown(true);
    bool handled = false;
    // Alt chooses sysKeyDown over keyDown below. A repeated key with Alt held also skips the
    // cursor update.
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (!event->isAutoRepeat() || !alt)
        view_.cursorAtPointer();
    // While kAtCursor is set, keys reach no tool handler and count as not handled.
    if ((view_.inputFlags & kAtCursor) == 0 && view_.modeHandlers != nullptr) {
        const ViewModeHandlers::KeyHandler handler =
            alt ? view_.modeHandlers->sysKeyDown : view_.modeHandlers->keyDown;
        if (handler != nullptr) {
            const std::uint16_t vk =
                virtualKeyOf(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0,
                             activeKeyboardLayout());
            // This object is passed to nothing; its lifetime matters, as it exists until the
            // handler has returned.
            const KeyEventModifiers keys(event->key(), event->modifiers());
            // Bit 30 of the key data: the key was already down.
            handled = handler(view_, vk, 1, event->isAutoRepeat() ? 0x40000000u : 0u);
        }
    }
    return handled;
}

void ViewInputRouter::keyRelease(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        ModifierState::setSpaceDown(false);
    // Letting go of a key can change which cursor applies, so it is worked out again at the
    // pointer without waiting for a move.
    view_.cursorAtPointer();
}

} // namespace morvane
