#pragma once

#include "core/app/shortcutAccel.h"

#include <cstdint>
#include <span>

class QKeyEvent;
class QObject;

namespace morvane {

class CMainFrame;

// The main frame's key routing: keys to the commands of the shortcut tables, and the keys
// that drive the tool and paper windows (Tab, Ctrl+Tab, the modifiers).
class FrameKeyRouter {
public:
    explicit FrameKeyRouter(CMainFrame &frame) : frame_(frame) {}

    // A key pressed anywhere in the program, before its widget sees it: a key bound in the
    // shortcut table sends its command and is consumed. Keys typed into a text field, and
    // keys while a modal dialog runs, are left to them.
    bool preTranslateKey(QObject *receiver, QKeyEvent &event);
    // The shortcut part of that: false without rows, for a key no row has, and for Backspace
    // while a polygon tool uses it.
    bool translateShortcut(const QKeyEvent &event);
    // Offered every key event before anything else: Tab hides or shows the tool windows, and
    // every modifier change reaches the tool windows that follow it, also while a text field
    // has the focus (which keeps the key). True consumes the event.
    bool handleToolKey(QObject *receiver, QKeyEvent &event);
    // The frame's own keys, under the user's shortcuts.
    static std::span<const AccelRow> frameAccelerators();

private:
    // Whether a key event at receiver is its first delivery (to the focus widget, or to a
    // window when nothing has the focus).
    static bool firstDelivery(const QObject *receiver);
    // Whether the focus is in a text field, which keeps the keys typed into it.
    static bool textFieldHasFocus();
    // Whether a key event at receiver is the frame's to look at: its first delivery, not typed
    // into a text field.
    static bool keyForFrame(const QObject *receiver);
    // A key through the rows of one accelerator table.
    bool translateWith(std::span<const AccelRow> rows, const QKeyEvent &event);

    CMainFrame &frame_;
    // When Tab was last let go (the event's time, 0 for none): a held key repeats as a release
    // and a press of one moment, which the toolkit does not always mark as a repeat.
    std::uint64_t tabReleasedAt_ = 0;
};

} // namespace morvane
