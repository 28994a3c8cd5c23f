#pragma once

#include "gui/modes/modeMngr.h"

#include <cstdint>
#include <string>

namespace morvane {

// The tool settings a tool's status hint depends on (tool section of the settings).
struct ToolHintSettings {
    bool altSpuit = true;             // Alt+click picks a colour
    bool rightButtonSpuit = false;    // a right click picks a colour
    std::int32_t shiftPaintTool = 22; // tool id of the brush's Shift+drag
    bool paintCtrlMove = true;        // the brush's Ctrl+drag moves the layer
    bool moveAutoSel = true;          // Ctrl+click selects the layer under the cursor
    std::int32_t middleButtonTool = 2;
    bool dragZoom = true;     // a zoom tool's drag zooms freely (else by a rectangle)
    bool moveRotates = false; // the move tools' right drag rotates the view
    bool clickDeletes = true; // a click outside the selection deselects
};

// What the hint says about the document: whether the active view's paper has a selection and
// whether the view keeps a previous tentative rectangle.
struct ToolHintState {
    bool hasSelection = false;
    bool previousTentative = false;
};

// The hint bytes (CP932) after which no middle-button fragment is added, and the cut of
// every hint and tooltip text.
inline constexpr std::size_t kToolHintBytes = 160;
inline constexpr std::size_t kToolTipBytes = 80;

// The status hint of a tool: its name, its modifier keys and the middle-button tool, UTF-8,
// at most kToolHintBytes CP932 bytes.
std::string composeToolHint(const ToolEntry &tool, const ModeMngr &modes,
                            const ToolHintSettings &settings, const ToolHintState &state);

// UTF-8 text cut to at most maxBytes of its CP932 form, on a character boundary.
std::string cutToCp932Bytes(const std::string &text, std::size_t maxBytes);

// The hint identity of a tool: (mode * 256 + sub) with the two top bits set.
constexpr std::uint32_t toolHintId(std::int32_t mode, std::int32_t sub) {
    return 0xC0000000u | static_cast<std::uint32_t>(mode * 256 + sub);
}

} // namespace morvane
