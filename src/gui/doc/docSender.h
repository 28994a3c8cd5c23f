#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdParam.h"
#include "gui/doc/editFlags.h"

#include <cstdint>
#include <string>

class QWidget;

namespace morvane {

class CmdContext;
class PaperIF;

// How much of the command environment a sender stamps before it runs its command: nothing
// (the context is still the one of the last stamp), the locale ids and the frame's tool state,
// or that with the wait cursor shown while the command runs.
enum class Stamp : std::uint8_t { None, Locale, Full };

// What the document's senders need of the document: its command manager, seen through its
// paper interface, the common sending frame (which refreshes after the command), the
// can-edit-now test, the user's modifier keys and the ways it tells the user something. The
// document implements it; tests answer it with a recording double over a real command manager.
class DocSender {
public:
    virtual ~DocSender() = default;

    virtual PaperIF &manager() = 0;
    // The live environment that the next command is stamped with.
    virtual CmdContext &liveContext() = 0;
    // Stamps the live context as asked and runs the command with it; when it ran, the
    // document takes what the engine reports it changed (marks it unsaved and shows it).
    // The command's result.
    virtual bool sendCommand(const CmdParam &command, Stamp stamp) = 0;
    // 0 when the document may be edited now with these flags, else the refusal code.
    virtual std::int32_t checkEditable(std::uint32_t flags) = 0;
    // The first conditions of that test, asked silently: no script plays, the tool allows
    // commands, a view shows the document outside print preview, no text is being typed.
    virtual bool baseTest() = 0;
    // Whether transforms and fills keep to the selection (the Selection menu's switch).
    virtual bool selectionEnabled() = 0;
    virtual void setSelectionEnabled(bool enabled) = 0;

    // Tool windows by number: 1 preview, 2 layers, 3 selection and masks.
    virtual void refreshToolWindow(std::int32_t which) = 0;
    // Points an open filter dialog at another layer; true when none is open.
    virtual bool retargetFilter(std::int32_t layer) = 0;

    // The paper senders between single-colour layers and the selection (group 4 codes 22
    // and 23), with their own checks and messages.
    virtual bool cmdSingleColorToSelection(std::uint16_t combineMode) = 0;
    virtual bool cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                           std::uint32_t color) = 0;

    // The document's paper senders (group 4), each refreshing after success.
    virtual bool cmdPaperSize(std::int32_t anchor, Size size) = 0;
    // The new paper's rectangle in the old paper's coordinates, from the margin dialog.
    virtual bool cmdPaperTrim(const Box &rect) = 0;
    virtual bool cmdPaperResample(Size size) = 0;
    virtual bool cmdPaperDpi(std::int32_t dpi) = 0;
    virtual bool cmdPaperColor(std::uint32_t color) = 0;
    virtual bool cmdPaperColorToLayer() = 0;
    virtual bool cmdClearOutsidePaper() = 0;
    // A script is playing.
    virtual bool playing() = 0;
    // The window a dialog of the document belongs to; none without views.
    virtual QWidget *dialogParent() = 0;

    // The current tool's effect density in thousandths.
    virtual std::uint32_t effectDensity() = 0;
    // The layer window's properties dialog for a layer, and whether it is open now.
    virtual void editLayerProperties(std::int32_t layer) = 0;
    virtual bool propertiesOpen() = 0;
    // The mask window's properties dialog for a mask (0 the selection).
    virtual void editMaskProperties(std::int32_t mask) = 0;

    // The modifier keys at the moment a command runs.
    virtual bool shiftDown() = 0;
    virtual bool altDown() = 0;
    // The drawing colour and the second colour of the colour slots (0xAARRGGBB).
    virtual std::uint32_t currentColor() = 0;
    virtual std::uint32_t secondColor() = 0;

    // Telling the user: an error of the application table, a warning box, a warning beep.
    virtual void showErrorCode(std::int32_t code) = 0;
    virtual void warn(const std::string &text) = 0;
    virtual void beep() = 0;
};

} // namespace morvane
