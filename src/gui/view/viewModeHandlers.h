#pragma once

#include "core/base/box.h"
#include "gui/modes/modeMngr.h"

#include <cstdint>

class QPainter;

namespace morvane {

class CZarelView;

// Mouse key flags handed to the handlers (the button and modifier bits of a mouse message).
namespace KeyFlag {
inline constexpr std::uint32_t kLButton = 0x1;
inline constexpr std::uint32_t kRButton = 0x2;
inline constexpr std::uint32_t kShift = 0x4;
inline constexpr std::uint32_t kControl = 0x8;
inline constexpr std::uint32_t kMButton = 0x10;
} // namespace KeyFlag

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
    using PointHandler = bool (*)(CZarelView &view, std::uint32_t keys, Point point);
    // The point is null when the press ends without one (a lost release, a reset).
    using EndHandler = bool (*)(CZarelView &view, std::uint32_t keys, const Point *point);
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
