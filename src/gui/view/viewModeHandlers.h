#pragma once

#include "core/base/box.h"
#include "gui/modes/modeMngr.h"

#include <Qt>

#include <cstdint>

class QPainter;

namespace morvane {

class CZarelView;

// A mouse event as the canvas handlers take it: the button that changed (none for a move),
// the buttons held (after a press, with its button; after a release, without it), the
// modifiers, and the client point, already mirrored while the view is flipped.
struct ViewMouse {
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    Point point;

    bool held(Qt::MouseButton b) const { return buttons.testFlag(b); }
    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool control() const { return modifiers.testFlag(Qt::ControlModifier); }
    // The same event with the right button held as the left one: a right press that acts
    // as a left press would.
    ViewMouse asLeft() const {
        ViewMouse m = *this;
        if (m.held(Qt::RightButton))
            m.buttons = (m.buttons & ~Qt::MouseButtons(Qt::RightButton)) | Qt::LeftButton;
        return m;
    }
};

// The point of an end handler's event; null when the press ended without one.
inline const Point *pointOf(const ViewMouse *mouse) {
    return mouse != nullptr ? &mouse->point : nullptr;
}

// Codes of the notify slot.
namespace ModeNotify {
inline constexpr std::int32_t kEntered = 1;
inline constexpr std::int32_t kLeft = 2;
// Argument bits: 1 the scale changed, 2 the rotation changed.
inline constexpr std::int32_t kViewChanged = 3;
inline constexpr std::int32_t kAfterUndoRedo = 4;
// Argument bits: the brush's density changed, its tip size changed.
inline constexpr std::int32_t kDensityChanged = 5;
inline constexpr std::int32_t kViewDestroyed = 6;
inline constexpr std::uint32_t kScaleBit = 1;
inline constexpr std::uint32_t kRotationBit = 2;
inline constexpr std::uint32_t kDensityBit = 1;
inline constexpr std::uint32_t kTipSizeBit = 2;
} // namespace ModeNotify

// The input handlers of one mode. The view calls them for presses, moves, releases, double
// clicks, keys, overlay drawing, commits, resets and notifications; a handler answers whether
// it handled the event. Points are client points, already mirrored while the view is flipped.
// The field comments give the slot numbers the handlers are known by.
struct ViewModeHandlers {
    using PointHandler = bool (*)(CZarelView &view, const ViewMouse &mouse);
    // The event is null when the press ends without one (a lost release, a reset).
    using EndHandler = bool (*)(CZarelView &view, const ViewMouse *mouse);
    using KeyHandler = bool (*)(CZarelView &view, std::uint32_t virtualKey, std::int32_t repeat,
                                std::uint32_t keyData);
    using OverlayHandler = bool (*)(CZarelView &view, QPainter &painter);
    using CommitHandler = bool (*)(CZarelView &view, Point anchor, Point end);
    using ResetHandler = bool (*)(CZarelView &view, const Point *point);
    // change is set for codes 1 and 2, bits for code 3 (and the argument of 4 and 5).
    using NotifyHandler = bool (*)(CZarelView &view, std::int32_t code, std::uint32_t bits,
                                   const ModeChange *change);

    // The mode takes double clicks.
    bool doubleClicks = false;
    PointHandler leftPress = nullptr;   // 1, also a middle press of the middle-button tool
    PointHandler leftMove = nullptr;    // 2, also a middle drag of a temporary tool
    EndHandler leftRelease = nullptr;   // 3, also the middle release
    PointHandler doubleClick = nullptr; // 4, any button
    PointHandler rightPress = nullptr;  // 9
    PointHandler rightMove = nullptr;   // 10
    EndHandler rightRelease = nullptr;  // 11
    PointHandler hover = nullptr;       // 13, a move without buttons
    KeyHandler keyDown = nullptr;       // 14
    KeyHandler sysKeyDown = nullptr;    // 15, keys with Alt
    OverlayHandler overlay = nullptr;   // 16
    CommitHandler commit = nullptr;     // 17, a finished drag or outline
    ResetHandler endReset = nullptr;    // 18, through CZarelView::callAtCursor
    NotifyHandler notify = nullptr;     // 19
};

// A tool family installs its mode's handlers at start-up, before the first view exists or at
// any time after: slots left null in row keep the defaults (the default hover and end for
// every mode, nothing else). Views see the change at once. Modes outside 0..10 are ignored.
void installModeHandlers(std::int32_t mode, const ViewModeHandlers &row);
// Back to the defaults only (tests).
void resetModeHandlers(std::int32_t mode);
// The shared table of a mode (0 for a mode outside 0..10); views keep a pointer to it.
const ViewModeHandlers &modeHandlersOf(std::int32_t mode);

} // namespace morvane
